// Every view of the page at the default and the smallest window size, in
// English and Arabic, on the light and the dark desktop: the pictures go to
// build/e2e-shots/view-*.png for a person to look at, and the folder table,
// the widest thing on the page, must stay inside its box.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Harness } from './harness.mjs';
import { driver, picture, q } from './driver.mjs';

const SIZES = [[960, 720], [700, 520]];
const LANGUAGES = ['en', 'ar'];
const VIEWS = { main: null, results: '#results-section', set: '#set-section', folder: '#folder-section' };

function makeFixtures(home, dark) {
  if (dark) {
    mkdirSync(join(home, 'config', 'gtk-3.0'), { recursive: true });
    writeFileSync(join(home, 'config', 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-application-prefer-dark-theme=1\n');
  }
  const dir = join(home, 'files');
  const folder = join(home, 'scans');
  mkdirSync(folder);
  picture(join(folder, 'passport-photo-final-version.jpg'), '-seed', '1', '-size', '1600x1200', 'plasma:');
  picture(join(folder, 'small.jpg'), '-seed', '2', '-size', '300x200', 'plasma:', '-quality', '70');
  writeFileSync(join(folder, 'scan-from-the-office.jpg'), 'not a picture');
  return {
    folder,
    a: picture(join(dir, 'holiday-by-the-sea-2024.jpg'), '-seed', '3', '-size', '1200x900', 'plasma:'),
    b: picture(join(dir, 'portrait.png'), '-seed', '4', '-size', '600x800', 'plasma:'),
    broken: (writeFileSync(join(dir, 'not-a-photo.jpg'), 'words\n'), join(dir, 'not-a-photo.jpg')),
  };
}

// The folder table and its scrolling box against the panel that holds them.
const FOLDER_BOX = `
  const panel = document.getElementById('folder-section').getBoundingClientRect();
  const wrap = document.querySelector('#folder-section .table-wrap');
  const box = wrap.getBoundingClientRect();
  const table = document.getElementById('folder-table').getBoundingClientRect();
  return { panel: [panel.left, panel.right], box: [box.left, box.right], table: [table.left, table.right],
           scrolls: wrap.scrollWidth > wrap.clientWidth + 1 };`;

async function views(dark) {
  const h = new Harness();
  const d = driver(h);
  let f;
  try {
    await h.start({ setUp: (home) => { f = makeFixtures(home, dark); } });
    // Pictures of `views` at every size and language; answers the folder
    // table's boxes.
    const shoot = async (views) => {
      const boxes = {};
      for (const [width, height] of SIZES) {
        await h.cmd('POST', '/window/rect', { width, height });
        for (const code of LANGUAGES) {
          await d.language(code);
          await h.until(`return innerWidth <= ${width}`);
          const name = `${dark ? 'dark' : 'light'}-${code}-${width}x${height}`;
          for (const [view, selector] of Object.entries(views)) {
            if (selector) await d.value(`document.querySelector(${q(selector)}).scrollIntoView({ block: 'start' })`);
            else await d.value(`window.scrollTo(0, 0)`);
            await h.screenshot(`view-${view}-${name}`);
          }
          boxes[name] = await d.value(FOLDER_BOX);
        }
      }
      return boxes;
    };
    await d.openPage();
    // The results of a batch, one of them a failure.
    await d.drop([f.a, f.b, f.broken]);
    await h.until(`return document.querySelectorAll('#results-rows tr').length === 3`);
    await d.paste('#maxkb', '40');
    await d.click('#go');
    await h.until(`return document.getElementById('results-hint').textContent === '2 of 3 done, 1 failed: see their rows'`, 60000);
    // An upload set with one slot filled and checked.
    await d.paste('#rule', 'Photo: 200 x 230 pixels, 20-50 KB\nSignature: 140 x 60 pixels, 10-20 KB');
    await d.click('#rule-apply');
    await h.until(`return !document.getElementById('set-section').hidden`);
    await d.drop([f.a], '#set-slots li[data-slot="0"]');
    await h.until(`return document.querySelector('#set-slots li[data-slot="0"]').classList.contains('has-file')`);
    await d.click('#set-slots li[data-slot="0"] .slot-file .link');
    await h.until(`return /target/.test(document.querySelector('#set-slots li[data-slot="0"] .slot-status').textContent)`, 20000);
    // The set takes the page alone: its pictures now, the others once it is closed.
    await shoot({ set: VIEWS.set });
    await d.click('#set-close');
    // A folder check with a pass, a failure of several clauses and an unreadable file.
    await d.paste('#maxkb', '30');
    await d.paste('#width', '800');
    await d.paste('#height', '600');
    await d.seam('shell:test_prepare_dialogs', { answers: [f.folder] });
    await d.click('#check-folder');
    await h.until(`return document.querySelectorAll('#folder-rows tr').length === 3`, 30000);

    const { set, ...others } = VIEWS;
    return await shoot(others);
  } finally {
    await h.stop();
  }
}

function assertInside(boxes) {
  for (const [name, b] of Object.entries(boxes)) {
    assert.ok(b.box[0] >= b.panel[0] - 0.5 && b.box[1] <= b.panel[1] + 0.5, `${name}: the box stays in its panel ${JSON.stringify(b)}`);
    assert.ok(!b.scrolls && b.table[0] >= b.box[0] - 0.5 && b.table[1] <= b.box[1] + 0.5,
      `${name}: the table fits its box ${JSON.stringify(b)}`);
  }
}

test('light desktop: the folder table fits its box at every size in English and Arabic', async () => {
  assertInside(await views(false));
});

test('dark desktop: the same views, in the dark palette', async () => {
  assertInside(await views(true));
});
