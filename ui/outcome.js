// How one sized file's outcome reads, in the main list and in an upload
// set's slot alike: its status line, its notes and its Show and Compare.
import { el, status, areas } from './dom.js';
import { lang } from './i18n.js';
import { revealFile } from './native.js';
import { baseName, isPdfPath } from './files.js';
import { openCompare } from './dialogs.js';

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

// "Show" and, unless the output is a PDF, "Compare"; each names its file
// for assistive technology, where a table of them would all read alike.
export function outcomeActions(input, outcome, focus) {
  const name = baseName(outcome.output);
  const actions = [el('button', {
    type: 'button', class: 'link', title: outcome.output, text: lang.t('row.show'),
    'aria-label': lang.t('row.show.label', { name }),
    onclick: () => revealFile(outcome.output).catch((error) =>
      areas.banner.set({ key: 'row.showFailed', args: { error } }, 'err')),
  })];
  if (!isPdfPath(outcome.output)) {
    actions.push(el('button', {
      type: 'button', class: 'link', title: lang.t('compare.button.title'), text: lang.t('compare.button'),
      'aria-label': lang.t('compare.button.label', { name }),
      onclick: () => openCompare({ input, output: outcome.output, width: outcome.width, height: outcome.height, focus }),
    }));
  }
  return actions;
}
