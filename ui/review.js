// The review row and the calm moment after a finished run: 3 seconds after
// the last interaction, with the window focused and visible, the page asks
// rating_moment once.
import { $, show, areas } from './dom.js';
import { state } from './state.js';
import { invoke } from './native.js';

const CALM_MS = 3000;
let armed = false;
let timer = null;

function stopTimer() {
  clearTimeout(timer);
  timer = null;
}

function check() {
  stopTimer();
  if (!armed || state.batchRunning || state.setRunning) return;
  if (document.visibilityState !== 'visible' || !document.hasFocus()) return;
  timer = setTimeout(() => {
    timer = null;
    armed = false;
    invoke('rating_moment').catch(() => {});
  }, CALM_MS);
}

// Called at the end of every batch and every upload-set run.
export function armMoment() {
  armed = true;
  check();
}

// Called when Compress is pressed.
export function disarmMoment() {
  armed = false;
  stopTimer();
}

export async function setUpReview() {
  const options = { capture: true, passive: true };
  for (const type of ['pointerdown', 'keydown', 'wheel']) window.addEventListener(type, check, options);
  window.addEventListener('focus', check);
  window.addEventListener('blur', stopTimer);
  document.addEventListener('visibilitychange', check);
  try {
    const page = await invoke('review_page');
    if (!page) return;
    show($('rate-row'), true);
    $('rate-tarvo').addEventListener('click', () => {
      invoke('open_review_page').catch((error) =>
        areas.banner.set({ key: 'rate.failed', args: { error } }, 'err'));
    });
  } catch {
    // no row
  }
}
