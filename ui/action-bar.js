// The bar that keeps the open view's primary action at the foot of the
// window. The page's bottom padding and scroll padding follow its height, so
// that the end of the page, and a control focused or revealed, are never
// left under it.

export function watchActionBar() {
  const bar = document.getElementById('action-bar');
  new ResizeObserver(() => {
    const height = Math.ceil(bar.getBoundingClientRect().height);
    document.documentElement.style.setProperty('--action-bar-height', `${height}px`);
  }).observe(bar);
}
