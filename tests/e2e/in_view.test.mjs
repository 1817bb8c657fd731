// What stays in view and what gets out of the way, in a web view the size
// of a 1366x768 laptop screen under GNOME's top bar and the window's header
// bar: Compress and the run's progress in their bar at the window's foot,
// and the language menu's tooltip while the menu is open. Screenshots go to
// build/e2e-shots/in-view-*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { Harness, waitFor, shotsDir } from './harness.mjs';
import { driver, picture, q } from './driver.mjs';

const WIDTH = 1366;
const HEIGHT = 690;
// Enough rows for the list to run well past the window's foot.
const ROWS = 24;

const h = new Harness();
const d = driver(h);
let files;

before(async () => {
  await h.start({
    setUp: (home) => {
      const first = picture(join(home, 'files', 'photo-1.jpg'), '-seed', '1', '-size', '300x200', 'plasma:');
      files = [first];
      for (let i = 2; i <= ROWS; i += 1) {
        const copy = join(home, 'files', `photo-${i}.jpg`);
        copyFileSync(first, copy);
        files.push(copy);
      }
    },
  });
  await h.cmd('POST', '/window/rect', { width: WIDTH, height: HEIGHT });
  await d.openPage();
  await h.until(`return innerWidth === ${WIDTH} && innerHeight === ${HEIGHT}`);
});

after(() => h.stop());

// Where `selector` is, in the viewport: its box, and whether a point at its
// centre reaches it (nothing lies over it).
const place = (selector) => d.value(`
  const el = document.querySelector(${q(selector)});
  const b = el.getBoundingClientRect();
  const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
  return { top: b.top, bottom: b.bottom, reached: el.contains(hit) };`);

function assertInView(box, what) {
  assert.ok(box.top >= 0 && box.bottom <= HEIGHT, `${what} lies inside the window: ${JSON.stringify(box)}`);
  assert.ok(box.reached, `${what} is not covered: ${JSON.stringify(box)}`);
}

// Compress below the fold of a laptop screen on first start, and, once the
// bar was at the window's foot, target controls left under it.
test('on first start Compress is in view and the bar covers none of the controls, in four languages', async () => {
  for (const code of ['en', 'es', 'fr', 'ar']) {
    await d.language(code);
    await h.painted();
    assertInView(await place('#go'), `${code}: Compress`);
    const controls = await place('#controls');
    const bar = await place('#action-bar');
    assert.ok(controls.bottom <= bar.top, `${code}: the controls end above the bar (${controls.bottom} > ${bar.top})`);
    await d.shot(`in-view-first-${code}`);
  }
  await d.language('en');
});

// A bar that scrolled away with a long list, a last row left under the
// bar, a control reached by Tab hidden under it, or the bar's buttons
// before the list in keyboard order.
test('with a long list the bar stays in view, nothing stays under it, and Tab reaches it after the list', async () => {
  // An exact frame gives every row a focusable "Place crop" button.
  await d.paste('#width', '200');
  await d.paste('#height', '230');
  await d.value(`const fit = document.getElementById('fit');
    fit.value = 'exact'; fit.dispatchEvent(new Event('change', { bubbles: true }));`);
  await d.drop(files);
  await h.until(`return document.querySelectorAll('#results-rows tr').length === ${ROWS}
    && !document.querySelector('#results-rows .crop-button').hidden`);

  for (const at of ['#results-section', '#results-rows tr:nth-child(12)']) {
    await d.value(`document.querySelector(${q(at)}).scrollIntoView({ block: 'start' })`);
    await h.painted();
    assertInView(await place('#go'), `Compress with ${at} at the top`);
  }
  await d.shot('in-view-list-en', '#results-rows tr:nth-child(8)');

  // A crop button right under the bar, reached from the one above it by Tab,
  // is scrolled clear of the bar.
  const under = await d.value(`
    const rows = [...document.querySelectorAll('#results-rows tr')];
    const bar = document.getElementById('action-bar');
    const row = rows[10];
    scrollBy(0, row.getBoundingClientRect().top - bar.getBoundingClientRect().top - 4);
    rows[9].querySelector('.crop-button').focus({ preventScroll: true });
    const b = row.querySelector('.crop-button').getBoundingClientRect();
    return b.bottom > bar.getBoundingClientRect().top;`);
  assert.ok(under, 'the fixture puts the next crop button under the bar');
  await d.press('\uE004');
  await h.until(`return document.activeElement === document.querySelector('#results-rows tr:nth-child(11) .crop-button')`);
  await h.painted();
  const focused = await place('#results-rows tr:nth-child(11) .crop-button');
  const bar = await place('#action-bar');
  assert.ok(focused.bottom <= bar.top && focused.reached, `the focused button is clear of the bar: ${JSON.stringify({ focused, bar })}`);

  // The end of the page: the last row lies above the bar, and Tab goes from
  // the last row's button to Compress.
  await d.value(`scrollTo(0, document.documentElement.scrollHeight)`);
  await h.painted();
  const last = await place('#results-rows tr:last-child');
  assert.ok(last.bottom <= (await place('#action-bar')).top, 'the last row ends above the bar');
  await d.value(`document.querySelector('#results-rows tr:last-child .crop-button').focus()`);
  await d.press('\uE004');
  await h.until(`return document.activeElement === document.getElementById('go')`);

  // Arabic: the bar mirrors and still holds Compress in view.
  await d.language('ar');
  await d.value(`document.querySelector('#results-rows tr:nth-child(8)').scrollIntoView({ block: 'start' })`);
  await h.painted();
  assertInView(await place('#go'), 'ar: Compress over the list');
  await d.shot('in-view-list-ar', '#results-rows tr:nth-child(8)');
  await d.language('en');
  await d.clearList();
});

// The upload set's own Compress scrolled away with its slots.
test('an upload set\'s Compress stays in view while its slots scroll, and the list\'s comes back after it', async () => {
  await d.paste('#rule', 'Photo: 200 x 230 pixels, 20-50 KB\nSignature: 140 x 60 pixels, 10-20 KB');
  await d.click('#rule-apply');
  await h.until(`return !document.getElementById('set-section').hidden`);
  await d.value(`document.getElementById('set-section').scrollIntoView({ block: 'start' })`);
  await h.painted();
  assert.ok(await d.value(`return document.documentElement.scrollHeight > innerHeight + 100`), 'the set runs past the window');
  assertInView(await place('#set-go'), 'the set\'s Compress');
  assert.equal(await d.value(`return document.getElementById('go').getClientRects().length`), 0, 'the list\'s Compress steps aside');
  await d.shot('in-view-set-en', '#set-section');
  await d.click('#set-close');
  await h.until(`return document.getElementById('set-section').hidden`);
  assertInView(await place('#go'), 'the list\'s Compress after the set');
});

// ---- Tooltips ----

// xdotool, xwininfo and xprop on the test's display.
const x = (command, ...args) =>
  execFileSync(command, args, { env: { ...process.env, DISPLAY: h.env.DISPLAY }, stdio: 'pipe' }).toString();

// Whether GTK shows a tooltip window now.
function tooltipShown() {
  const children = x('xwininfo', '-root', '-children');
  return [...children.matchAll(/^\s+(0x[0-9a-f]+)/gm)].some(([, id]) => {
    try {
      return /IsViewable/.test(x('xwininfo', '-id', id))
        && /_NET_WM_WINDOW_TYPE_TOOLTIP/.test(x('xprop', '-id', id, '_NET_WM_WINDOW_TYPE'));
    } catch {
      return false;  // gone between the listing and the question
    }
  });
}

// Moves the real pointer to the viewport point (cx, cy) and waits until the
// page has seen it there. `origin` is the viewport's place on the screen.
async function pointTo(origin, cx, cy, ms = 10000) {
  const sx = Math.round(origin.x + cx);
  const sy = Math.round(origin.y + cy);
  // Two steps: a move onto the point itself may come as no motion at all.
  x('xdotool', 'mousemove', String(sx - 1), String(sy));
  x('xdotool', 'mousemove', String(sx), String(sy));
  await h.until(`const p = window.lastPointer; return p && Math.abs(p.x - ${cx}) <= 1.5 && Math.abs(p.y - ${cy}) <= 1.5`, ms);
}

// The globe's tooltip came back over its own open menu as soon as the
// pointer moved on the globe.
test('the language menu opens without the globe\'s tooltip over it, and the tooltip comes back once it closes', async () => {
  await d.value(`window.lastPointer = null;
    document.addEventListener('mousemove', (e) => { window.lastPointer = { x: e.clientX, y: e.clientY, sx: e.screenX, sy: e.screenY }; });`);
  // Where the viewport sits on the screen, from a real move over the page.
  // A motion still on its way from before would give a wrong place, so a
  // second move checks the first.
  const [window] = x('xdotool', 'search', '--onlyvisible', '--pid', String(h.windowPid())).split('\n');
  const [, wx, wy, ww, wh] = x('xdotool', 'getwindowgeometry', '--shell', window)
    .match(/X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+)/).map(Number);
  const centre = (shift) => ({ x: wx + Math.round(ww / 2) + shift, y: wy + Math.round(wh / 2) + shift });
  const origin = await waitFor(async () => {
    await d.value(`window.lastPointer = null`);
    x('xdotool', 'mousemove', String(centre(0).x), String(centre(0).y));
    const seen = await h.until(`return window.lastPointer`);
    const guess = { x: centre(0).x - seen.x, y: centre(0).y - seen.y };
    try {
      await pointTo(guess, centre(9).x - guess.x, centre(9).y - guess.y, 2000);
      return guess;
    } catch {
      return null;
    }
  }, 'the viewport\'s place on the screen', 30000);

  const globe = await d.value(`window.scrollTo(0, 0); const g = document.getElementById('globe');
    const b = g.getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, title: g.title };`);
  const { title } = globe;
  assert.ok(title, 'the globe has a tooltip while its menu is closed');
  await pointTo(origin, globe.x, globe.y);
  await waitFor(tooltipShown, 'the globe\'s tooltip');

  x('xdotool', 'click', '1');
  await h.until(`return !document.getElementById('globe-menu').hidden`);
  await pointTo(origin, globe.x + 2, globe.y + 1);
  // WebKitGTK shows the title of what lies under the pointer: there is none.
  assert.equal(await d.value(`const p = window.lastPointer;
    return document.elementFromPoint(p.x, p.y)?.closest('[title]')?.id ?? null;`), null);
  mkdirSync(shotsDir, { recursive: true });
  x('import', '-window', 'root', join(shotsDir, 'in-view-menu-open.png'));
  await d.press('\uE00C');
  await h.until(`return document.getElementById('globe-menu').hidden`);
  assert.equal(await d.value(`return document.getElementById('globe').title`), title);
});
