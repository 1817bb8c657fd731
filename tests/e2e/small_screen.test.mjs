// The window on a laptop screen whose work area is shorter than the window's
// usual height, in a desktop of its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { Harness } from './harness.mjs';

// On a 1366x768 screen under GNOME's top bar the window opened at its usual
// height, taller than the work area, and its foot (Compress with it) lay
// off screen.
test('on a screen too short for the usual height the window opens within it, Compress on screen', async () => {
  const small = new Harness();
  try {
    await small.start({ screen: '1366x736' });
    await small.open('index.html');
    await small.until(`return document.documentElement.dataset.ready === 'true'`, 20000);
    const sx = (...args) => execFileSync(args[0], args.slice(1),
      { env: { ...process.env, DISPLAY: small.env.DISPLAY }, stdio: 'pipe' }).toString();
    const [window] = sx('xdotool', 'search', '--onlyvisible', '--pid', String(small.windowPid())).split('\n');
    const [, y, height] = sx('xdotool', 'getwindowgeometry', '--shell', window)
      .match(/Y=(-?\d+)\s+WIDTH=\d+\s+HEIGHT=(\d+)/).map(Number);
    assert.ok(y >= 0 && y + height <= 736, `the window spans ${y} to ${y + height} on a 736 px screen`);
    const go = (await small.run(`const b = document.getElementById('go').getBoundingClientRect();
      return { bottom: b.bottom, inner: innerHeight }`)).ok;
    assert.ok(go.bottom <= go.inner, `Compress ends at ${go.bottom} in a page ${go.inner} px tall`);
  } finally {
    await small.stop();
  }
});
