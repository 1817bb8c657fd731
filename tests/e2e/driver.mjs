// Driving the page of one Harness as a person would: clicks and keys through
// WebDriver, scripts in the page, the window's test seams, generated pictures.
import { execFileSync } from 'node:child_process';

export const q = (selector) => JSON.stringify(selector);

// Small generated pictures, made with ImageMagick.
export function picture(path, ...args) {
  execFileSync('convert', [...args, path]);
  return path;
}

export function driver(h) {
  const d = {
    async find(selector) {
      const el = await h.cmd('POST', '/element', { using: 'css selector', value: selector });
      return Object.values(el)[0];
    },
    // Waits until `selector` is shown, usable (enabled, not outside an open
    // modal dialog) and still (a smooth scroll of the page has ended: the
    // driver clicks where the element was), then clicks it once, as the
    // pointer would. A click that is lost fails the wait after it. An
    // element that something covers (the action bar at the window's foot)
    // is scrolled to the middle first, as a person would.
    async click(selector) {
      await h.until(`const el = document.querySelector(${q(selector)});
        const modal = document.querySelector('dialog:modal');
        if (!el || el.getClientRects().length === 0 || el.disabled || el.closest('[inert]')
            || (modal && !modal.contains(el))) return false;
        const box = el.getBoundingClientRect();
        if (!el.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2))) {
          el.scrollIntoView({ block: 'center', inline: 'nearest' });
        }
        const at = () => JSON.stringify(el.getBoundingClientRect());
        const before = at();
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        return at() === before`);
      await h.cmd('POST', `/element/${await d.find(selector)}/click`, {});
    },
    // Presses keys together, as a keyboard does (WebDriver key codes:
    // Control \uE009, Shift \uE008, Escape \uE00C).
    async press(...codes) {
      const down = codes.map((value) => ({ type: 'keyDown', value }));
      const up = [...codes].reverse().map((value) => ({ type: 'keyUp', value }));
      await h.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
    },
    async value(js) {
      const r = await h.run(js);
      if ('rejected' in r) throw new Error(r.rejected);
      return r.ok;
    },
    text: (selector) => d.value(`return document.querySelector(${q(selector)})?.textContent ?? null`),
    // Pastes into a text box as a paste does: the whole text at once.
    paste: (selector, content) => d.value(`
      const box = document.querySelector(${q(selector)});
      box.focus(); box.value = ${JSON.stringify(content)};
      box.dispatchEvent(new Event('input', { bubbles: true }));`),
    // A call to the window's test seams (prepared dialog answers, drops).
    seam: (name, args) => d.value(`
      const t = await import('./transport.js');
      return t.invoke(${q(name)}, ${JSON.stringify(args)});`),
    async openPage() {
      await h.open('index.html');
      await h.until(`return document.documentElement.dataset.ready === 'true'`, 20000);
    },
    // Drops files on the window at the centre of `selector`, in physical pixels.
    async drop(paths, selector = 'body') {
      const at = await d.value(`
        const el = document.querySelector(${q(selector)});
        el.scrollIntoView({ block: 'center' });
        const r = el.getBoundingClientRect(), k = devicePixelRatio;
        return { x: (r.left + r.width / 2) * k, y: (r.top + Math.min(r.height / 2, 40)) * k };`);
      await d.seam('shell:test_drop', { paths, x: at.x, y: at.y });
    },
    // A screenshot named `name`, with `selector` in view (the top of the
    // page when none).
    async shot(name, selector) {
      if (selector) await d.value(`document.querySelector(${q(selector)}).scrollIntoView({ block: 'start' })`);
      else await d.value(`window.scrollTo(0, 0)`);
      return h.screenshot(name);
    },
    // Chooses a language from the globe menu.
    async language(code) {
      await d.click('#globe');
      await h.until(`return !document.getElementById('globe-menu').hidden`);
      await d.click(`#globe-menu [data-choice="${code}"]`);
      await h.until(`return document.documentElement.lang === ${q(code)}`);
    },
    async clearList() {
      if (await d.value(`return !document.getElementById('clear').disabled`)) {
        await d.click('#clear');
        await h.until(`return document.querySelectorAll('#results-rows tr').length === 0`);
      }
    },
  };
  return d;
}
