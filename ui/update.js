// The update control: a quiet check at start and once a day, a loud one
// from the window's menu (Check for Updates), and installing what the site
// offers. Native errors are never shown.
import { el } from './dom.js';
import { lang } from './i18n.js';
import { invoke } from './native.js';
// The update site's host, named in the status texts; null in a copy built
// without an update site, which shows no update control.
import { UPDATE_HOST } from './about.js';

const DAY_MS = 86400000;

let control = null;

function setStatus(key, version) {
  control.status = key ? { key, version } : null;
  paint();
}

function paint() {
  if (!control) return;
  control.install.textContent = lang.t('update.install');
  const s = control.status;
  control.line.textContent = s ? lang.t(s.key, { host: UPDATE_HOST, version: s.version ?? '' }) : '';
  control.line.hidden = !s;
}

async function runCheck(loud) {
  if (loud) setStatus('update.checking');
  let offer;
  try {
    offer = await invoke('update_check');
  } catch {
    if (loud) setStatus('update.failed');
    return;
  }
  if (offer) {
    setStatus('update.ready', offer.version);
    control.install.hidden = false;
  } else if (loud) {
    setStatus('update.none');
  }
}

// The check the person asks for from the window's menu.
export async function checkForUpdates() {
  if (!control || control.checking) return;
  control.checking = true;
  control.install.hidden = true;
  await runCheck(true);
  control.checking = false;
}

async function install() {
  control.install.disabled = true;
  setStatus('update.installing');
  try {
    await invoke('update_install');
  } catch {
    setStatus('update.failed');
  }
  control.install.disabled = false;
}

// Builds the control in `slot`, checks quietly now and every 24 hours; does
// nothing in a copy without an update site.
export function mountUpdate(slot) {
  if (!UPDATE_HOST) return;
  const installButton = el('button', { type: 'button', class: 'primary', hidden: true });
  const line = el('p', { class: 'update-status hint', hidden: true, role: 'status', 'aria-live': 'polite' });
  slot.replaceChildren(el('div', { class: 'update' }, installButton, line));
  control = { install: installButton, line, status: null, checking: false };
  installButton.addEventListener('click', install);
  paint();
  runCheck(false);
  setInterval(() => runCheck(false), DAY_MS);
}

export function repaintUpdate() {
  paint();
}
