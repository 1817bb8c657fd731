// End-to-end test of pasted exam notices laid out as real ones are: limits
// under an upload's heading, a table of uploads and attributes, and prose.
// Each must open an upload set with one slot per upload, named as the text
// names it. Screenshots go to build/e2e-shots/notices-*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Harness } from './harness.mjs';
import { driver } from './driver.mjs';

const h = new Harness();
const { click, value, paste, openPage, ...d } = driver(h);

before(async () => {
  await h.start();
  await openPage();
});

after(() => h.stop());

const slots = () => value(`return [...document.querySelectorAll('#set-slots > li')].map((li) =>
  [li.querySelector('.slot-head strong').textContent, li.querySelector('.slot-head .muted')?.textContent.trim() ?? ''])`)
  // Direction marks around number runs are for the eye, not the words.
  .then((rows) => rows.map((row) => row.map((t) => t.replace(/[\u2066-\u2069]/g, ''))));

const NOTICES = [
  ['headings', [
    'Photograph',
    '1. Recent colour photo on a plain light background',
    '2. Free from shadows and spectacles',
    'Format: JPG   Size: 20 KB to 50 KB   Dimensions: 200 x 230 pixels',
    '',
    'Signature',
    'Sign with black ink on white paper.',
    'Format: JPG   Size: 10 KB to 20 KB   Dimensions: 140 x 60 pixels',
  ].join('\n'), [['Photograph', '20 to 50 KB · 200 × 230 px · JPEG'], ['Signature', '10 to 20 KB · 140 × 60 px · JPEG']]],
  ['table', [
    '| Document | File size | Dimensions |',
    '|---|---|---|',
    '| Photograph | 20–50 KB | 200 × 230 px |',
    '| Signature | 10–20 KB | 140 × 60 px |',
  ].join('\n'), [['Photograph', '20 to 50 KB · 200 × 230 px'], ['Signature', '10 to 20 KB · 140 × 60 px']]],
  ['prose', 'Upload your photograph in JPG format between 20 KB and 50 KB. '
    + 'The signature must be a JPG file of 10 KB to 20 KB.',
  [['photograph', '20 to 50 KB · JPEG'], ['signature', '10 to 20 KB · JPEG']]],
];

for (const [name, notice, want] of NOTICES) {
  test(`a notice written with ${name} opens one slot per upload, named as the text names it`, async () => {
    await paste('#rule', notice);
    await click('#rule-apply');
    await h.until(`return !document.getElementById('set-section').hidden`);
    assert.deepEqual(await slots(), want);
    await d.shot(`notices-${name}`, '#set-section');
    await click('#set-close');
    await h.until(`return document.getElementById('set-section').hidden`);
  });
}
