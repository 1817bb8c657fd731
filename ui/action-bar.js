// The bars that keep a view's primary action at the foot of the window (the
// main list's, and the upload set's). The page's scroll padding follows the
// height of the one shown, so that focusing or revealing a control never
// leaves it under the bar.

const BARS = ['action-bar', 'set-actions'];

export function watchActionBars() {
  const bars = BARS.map((id) => document.getElementById(id));
  const observer = new ResizeObserver(() => {
    const height = Math.max(...bars.map((bar) => bar.getBoundingClientRect().height));
    document.documentElement.style.setProperty('--action-bar-height', `${Math.ceil(height)}px`);
  });
  for (const bar of bars) observer.observe(bar);
}
