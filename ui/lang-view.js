// The page's side of the language: the static texts named in the markup, the
// document's language and direction, and the language menu.
import { lang, LANGUAGES } from './i18n.js';
import { $, el } from './dom.js';

// Fills every element that names a key in data-i18n (text),
// data-i18n-placeholder, data-i18n-title (tooltip) or data-i18n-label
// (accessible name), and sets the document's language and direction.
export function applyStatic(root = document) {
  const html = document.documentElement;
  html.lang = lang.documentLang();
  html.dir = lang.direction();
  for (const node of root.querySelectorAll('[data-i18n]')) node.textContent = lang.t(node.dataset.i18n);
  for (const node of root.querySelectorAll('[data-i18n-placeholder]')) node.placeholder = lang.t(node.dataset.i18nPlaceholder);
  for (const node of root.querySelectorAll('[data-i18n-title]')) node.title = lang.t(node.dataset.i18nTitle);
  for (const node of root.querySelectorAll('[data-i18n-label]')) node.setAttribute('aria-label', lang.t(node.dataset.i18nLabel));
}

let onChoose = () => {};

// Connects the globe button and its menu; `choose(code)` applies and saves.
export function setUpMenu(choose) {
  onChoose = choose;
  const button = $('globe');
  button.addEventListener('click', () => (menuOpen() ? closeMenu(true) : openMenu()));
  document.addEventListener('pointerdown', (event) => {
    if (menuOpen() && !event.target.closest('.globe-wrap')) closeMenu(false);
  });
  $('globe-menu').addEventListener('keydown', menuKeys);
}

function menuOpen() {
  return !$('globe-menu').hidden;
}

function openMenu() {
  buildMenu();
  $('globe-menu').hidden = false;
  $('globe').setAttribute('aria-expanded', 'true');
  paintGlobeTitle();
  $('globe-menu').querySelector('[aria-checked="true"]')?.focus();
}

function closeMenu(focusButton) {
  $('globe-menu').hidden = true;
  $('globe').setAttribute('aria-expanded', 'false');
  paintGlobeTitle();
  if (focusButton) $('globe').focus();
}

function buildMenu() {
  const menu = $('globe-menu');
  const systemName = LANGUAGES.find((l) => l.code === lang.systemLanguage())?.name ?? 'English';
  const items = [
    { code: 'system', text: lang.t('globe.system', { lang: systemName }) },
    ...LANGUAGES.map((l) => ({ code: l.code, text: l.name, lang: l.code, dir: l.dir })),
  ];
  menu.replaceChildren(...items.map((item) => {
    const checked = lang.choice() === item.code;
    return el('button', {
      type: 'button',
      role: 'menuitemradio',
      'aria-checked': String(checked),
      lang: item.lang,
      dir: item.dir,
      tabindex: '-1',
      'data-choice': item.code,
      onclick: () => choose(item.code),
    }, el('span', { class: 'tick', 'aria-hidden': 'true' }, checked ? '✓' : ''), el('span', {}, item.text));
  }));
}

function choose(code) {
  closeMenu(true);
  onChoose(code);
}

function menuKeys(event) {
  const items = [...$('globe-menu').querySelectorAll('[role="menuitemradio"]')];
  const at = items.indexOf(document.activeElement);
  if (event.key === 'Escape') {
    event.preventDefault();
    closeMenu(true);
  } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
    event.preventDefault();
    const step = event.key === 'ArrowDown' ? 1 : -1;
    items[(at + step + items.length) % items.length]?.focus();
  } else if (event.key === 'Home' || event.key === 'End') {
    event.preventDefault();
    items[event.key === 'Home' ? 0 : items.length - 1]?.focus();
  } else if (event.key === 'Tab') {
    closeMenu(false);
  }
}

// The globe's tooltip, but none while its menu is open: WebKitGTK would
// show it again over the menu as soon as the pointer moved on the globe.
function paintGlobeTitle() {
  if (menuOpen()) $('globe').removeAttribute('title');
  else $('globe').title = `${lang.t('globe.label')} · ${lang.appliedName()}`;
}

// Repaints the menu if it is open, and the globe's tooltip.
export function repaintMenu() {
  if (menuOpen()) {
    const focused = document.activeElement?.dataset?.choice;
    buildMenu();
    if (focused) $('globe-menu').querySelector(`[data-choice="${focused}"]`)?.focus();
  }
  paintGlobeTitle();
}
