// The page in the desktop's dark appearance, in a window of its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Harness } from './harness.mjs';

test('the dark palette follows the desktop\'s dark appearance', async () => {
  const dark = new Harness();
  try {
    await dark.start({ setUp: (home) => {
      mkdirSync(join(home, 'config', 'gtk-3.0'), { recursive: true });
      writeFileSync(join(home, 'config', 'gtk-3.0', 'settings.ini'),
        '[Settings]\ngtk-application-prefer-dark-theme=1\n');
    } });
    await dark.open('index.html');
    await dark.until(`return document.documentElement.dataset.ready === 'true'`, 20000);
    const canvas = (await dark.run(`return getComputedStyle(document.body).backgroundColor`)).ok;
    assert.equal(canvas, 'rgb(23, 22, 27)');
    await dark.screenshot('page-main-en-dark');
  } finally {
    await dark.stop();
  }
});
