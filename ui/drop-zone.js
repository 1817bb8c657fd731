// The drop zone and where a drop goes: onto an upload set's slot when it
// lands on one, else into the main list.
import { $, show, areas } from './dom.js';
import { lang } from './i18n.js';
import { state, subscribe } from './state.js';
import { onDragDrop } from './native.js';
import { isImagePath } from './files.js';
import { addFiles } from './batch.js';
import { waitingCount } from './batch-state.js';
import { slotAt, highlightSlot, giveSlotFile } from './upload-set.js';

// {hover: false} at rest, or {hover: true, count} while files hover (count
// null when only the position is known).
let zone = { hover: false };

export function paintZone() {
  const title = $('drop-title');
  const n = state.batch.length;
  $('drop').classList.toggle('hover', zone.hover);
  if (zone.hover) {
    title.textContent = zone.count ? lang.plural('drop.release', zone.count) : lang.t('drop.releaseEmpty');
  } else {
    title.textContent = lang.t(n ? 'drop.titleMore' : 'drop.title');
  }
  show($('sample'), n === 0);
  // Files that could not be read are listed, but they are not ready; sized
  // ones are done.
  const ready = waitingCount(state);
  show($('queued'), ready > 0);
  $('queued').textContent = ready ? lang.plural('drop.queued', ready) : '';
}

function setZone(next) {
  zone = next;
  paintZone();
}

function handleDrag(event) {
  const slot = slotAt(event.position);
  if (event.type === 'drop' && slot != null) {
    highlightSlot(null);
    setZone({ hover: false });
    const path = (event.paths ?? []).find(isImagePath);
    if (path) giveSlotFile(slot, path);
    else areas.setNote.set({ key: 'add.noneImages' }, 'err');
    return;
  }
  highlightSlot(event.type === 'enter' || event.type === 'over' ? slot : null);
  if (slot != null) {
    setZone({ hover: false });
    return;
  }
  switch (event.type) {
    case 'enter':
      setZone({ hover: true, count: (event.paths ?? []).filter(isImagePath).length });
      break;
    case 'over':
      if (!zone.hover) setZone({ hover: true, count: null });
      break;
    case 'drop':
      setZone({ hover: false });
      // While a set is open the main list is out of sight: a file belongs on a slot.
      if (state.set) areas.setNote.set({ key: 'set.dropOnSlot' }, 'err');
      else addFiles(event.paths ?? []);
      break;
    default:
      setZone({ hover: false });
  }
}

export function setUpDropZone() {
  // A new list leaves nothing hovering, and the zone counts its files; a
  // finished run leaves none waiting.
  subscribe((what) => {
    if (what === 'batch') setZone({ hover: false });
    if (what === 'results') paintZone();
  });
}

export async function listenDragDrop() {
  await onDragDrop(handleDrag);
}
