// The saved upload sets: keeping the open set under a name, and opening or
// deleting one kept before.
import { $, el, show, areas } from './dom.js';
import { state } from './state.js';
import { invoke } from './native.js';
import { askConfirm } from './views.js';
import { openSet } from './upload-set.js';

export function fillSets() {
  const select = $('sets');
  const chosen = select.value;
  select.replaceChildren(...state.savedSets.map((s) => el('option', { value: s.name }, s.name)));
  if (state.savedSets.some((s) => s.name === chosen)) select.value = chosen;
  show($('sets-row'), state.savedSets.length > 0);
}

async function saveSet() {
  if (!state.set) return;
  const name = $('set-name').value.trim();
  try {
    const sets = await invoke('save_upload_set', {
      set: { name, notice: state.set.notice, outputNames: state.set.slots.map((s) => s.name), dpi: state.dpi },
    });
    state.savedSets = Array.isArray(sets) ? sets : [];
    fillSets();
    const saved = state.savedSets.find((s) => s.name.trim().toLowerCase() === name.toLowerCase());
    if (saved) $('sets').value = saved.name;
    areas.setNote.set({ key: 'set.saved', args: { name: saved?.name ?? name } }, 'ok');
  } catch (error) {
    areas.setNote.set(error, 'err');
    $('set-name').focus();
  }
}

async function openSaved() {
  const saved = state.savedSets.find((s) => s.name === $('sets').value);
  if (!saved) return;
  try {
    const slots = await invoke('parse_notice', { text: saved.notice });
    $('rule').value = saved.notice;
    $('set-name').value = saved.name;
    openSet(saved.notice, slots, saved.outputNames ?? [], saved.dpi ?? null);
    areas.setsNote.set({ key: 'sets.opened', args: { name: saved.name } }, 'hint');
  } catch (error) {
    areas.setsNote.set(error, 'err');
  }
}

async function deleteSaved() {
  const name = $('sets').value;
  if (!name) return;
  const sure = await askConfirm({
    title: { key: 'sets.confirm.title', args: { name } },
    body: { key: 'sets.confirm.body' },
    yes: { key: 'sets.confirm.delete' },
    no: { key: 'sets.confirm.cancel' },
  });
  if (!sure) return;
  try {
    const sets = await invoke('delete_upload_set', { name });
    state.savedSets = Array.isArray(sets) ? sets : [];
    fillSets();
    areas.setsNote.set({ key: 'sets.deleted', args: { name } }, 'hint');
  } catch (error) {
    areas.setsNote.set(error, 'err');
  }
}

export function setUpSavedSets() {
  $('set-save').addEventListener('click', saveSet);
  $('set-name').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') saveSet();
  });
  $('sets-open').addEventListener('click', openSaved);
  $('sets-delete').addEventListener('click', deleteSaved);
}
