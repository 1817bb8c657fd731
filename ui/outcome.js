// How one sized file's outcome reads, in the main list and in an upload
// set's slot alike: its status line, its notes and its Show and Compare.
import { el, status, ltr } from './dom.js';
import { lang } from './i18n.js';
import { revealFile, errorText, copyText } from './native.js';
import { baseName, folderOf, isPdfPath } from './files.js';
import { openCompare } from './views.js';

// The first status text of an outcome: an error when the minimum was missed,
// a warning, the verdict, or "done".
export function outcomeStatus(outcome) {
  if (outcome.warning && outcome.floorMissed) return status(lang.render(outcome.warning), 'err');
  if (outcome.warning) return status(lang.t('row.check', { warning: lang.render(outcome.warning) }), 'warn');
  if (outcome.verdict) return status(lang.render(outcome.verdict), 'ok');
  return status(lang.t('row.done'), 'ok');
}

// The note lines under an outcome's status: its notes, then both counts.
export function outcomeNotes(outcome) {
  return [...(outcome.notes ?? []), outcome.sizeCounts].filter(Boolean).map((m) => status(lang.render(m), 'note'));
}

// Where "Show" could not open a file manager: beside the file's own row,
// the folder to find it in and a way to copy that path. The shell's own
// words stay in the tooltip.
function showRevealFailed(place, output, error) {
  place.querySelector('.reveal-failed')?.remove();
  const folder = folderOf(output);
  const copy = el('button', { type: 'button', class: 'link', text: lang.t('row.copyPath') });
  copy.addEventListener('click', async () => {
    copy.textContent = lang.t(await copyText(folder) ? 'row.copied' : 'row.copyFailed');
  });
  place.append(el('div', { class: 'reveal-failed status warn', title: lang.render(errorText(error)) },
    lang.t('row.showFailed', { folder: ltr(folder) }), ' ', copy));
}

// "Show" and, unless the output is a PDF, "Compare"; each names its file
// for assistive technology, where a table of them would all read alike.
export function outcomeActions(input, outcome, focus) {
  const name = baseName(outcome.output);
  const actions = [el('button', {
    type: 'button', class: 'link', title: outcome.output, text: lang.t('row.show'),
    'aria-label': lang.t('row.show.label', { name }),
    onclick: (event) => {
      // In a table row the status cell has the room to wrap a long path.
      const button = event.currentTarget;
      const place = button.closest('tr')?.querySelector('.status-cell') ?? button.parentElement;
      revealFile(outcome.output).catch((error) => showRevealFailed(place, outcome.output, error));
    },
  })];
  // The compare view draws pictures; a document's pages are not one.
  if (!isPdfPath(outcome.output) && !isPdfPath(input)) {
    actions.push(el('button', {
      type: 'button', class: 'link', title: lang.t('compare.button.title'), text: lang.t('compare.button'),
      'aria-label': lang.t('compare.button.label', { name }),
      onclick: () => openCompare({ input, output: outcome.output, width: outcome.width, height: outcome.height, focus: focus ?? outcome.focus }),
    }));
  }
  return actions;
}
