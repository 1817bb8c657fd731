// Views the first screen does not show (the crop, compare and confirm
// dialogs, the check reports) load on first use: start-up fetches and
// compiles only what it paints. Callers use the wrappers below as they
// would the views' own functions.
import { $ } from './dom.js';

// A view module loaded once, set up and painted in the page's language as
// it arrives. `loaded()` is the module, or null before anyone asked for it.
function lazyView(load, setUp) {
  let module = null;
  let arriving = null;
  const get = () => (arriving ??= load().then((m) => {
    setUp(m);
    module = m;
    return m;
  }));
  get.loaded = () => module;
  return get;
}

const dialogs = lazyView(() => import('./dialogs.js'), (m) => {
  m.setUpDialogs();
  m.repaintDialogs();
});

const checks = lazyView(() => import('./checks.js'), (m) => m.setUpChecks());

export const openCrop = (...args) => dialogs().then((m) => m.openCrop(...args));
export const openCompare = (...args) => dialogs().then((m) => m.openCompare(...args));
export const confirmSignature = (...args) => dialogs().then((m) => m.confirmSignature(...args));
export const askConfirm = (...args) => dialogs().then((m) => m.askConfirm(...args));

// The check buttons sit on the first screen; their reports do not.
export function setUpLazyViews() {
  $('check').addEventListener('click', () => checks().then((m) => m.checkFile()));
  $('check-folder').addEventListener('click', () => checks().then((m) => m.checkFolder()));
}

// A change of language repaints only the views that are there.
export function repaintLazyViews() {
  dialogs.loaded()?.repaintDialogs();
  checks.loaded()?.repaintChecks();
}
