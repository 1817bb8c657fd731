// Geometry of the exact-size frame on a picture shown W x H CSS pixels.
// Pure logic: no DOM.

// The smallest frame, as a share of the largest: the engine's own floor,
// below which the output would be a few source pixels blown up.
export const SMALLEST_ZOOM = 0.05;

export function clampZoom(zoom) {
  return Number.isFinite(zoom) ? Math.min(Math.max(zoom, SMALLEST_ZOOM), 1) : 1;
}

// The frame with the output's proportions (ratio = width / height): at zoom
// 1 the largest that fits the picture, at a smaller zoom that share of it.
export function frameSize(W, H, ratio, zoom = 1) {
  const z = clampZoom(zoom);
  if (W / H > ratio) return { fw: H * ratio * z, fh: H * z };
  return { fw: W * z, fh: (W / ratio) * z };
}

// The zoom of a frame whose corner is dragged to (px, py) while the opposite
// corner stays at (ox, oy): the larger of the two spans decides, so the
// corner follows the pointer along either side.
export function zoomFromCorner(ox, oy, px, py, W, H, ratio) {
  const { fw, fh } = frameSize(W, H, ratio, 1);
  return clampZoom(Math.max(Math.abs(px - ox) / fw, Math.abs(py - oy) / fh));
}

// One step of the keyboard or the wheel: "+" or a wheel turned away from the
// user grows the frame, "-" or a wheel turned towards the user shrinks it.
const ZOOM_FACTOR = 1.1;
export function zoomStep(zoom, grow) {
  return clampZoom(grow ? zoom * ZOOM_FACTOR : zoom / ZOOM_FACTOR);
}

// The keys that resize the frame: true grows it, false shrinks it, null is
// not a resize key. "=" is "+" without Shift on most layouts.
export function resizeKey(key) {
  if (key === '+' || key === '=' || key === 'Add') return true;
  if (key === '-' || key === '_' || key === 'Subtract' || key === '\u2212') return false;
  return null;
}

// The centre moved back so that the frame stays inside the picture.
export function clampCentre(cx, cy, W, H, fw, fh) {
  const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);
  return { cx: clamp(cx, fw / 2, W - fw / 2), cy: clamp(cy, fh / 2, H - fh / 2) };
}

// The centre as the fractions the engine takes, with the frame's zoom.
export function focusOf(cx, cy, W, H, zoom = 1) {
  return { x: cx / W, y: cy / H, zoom: clampZoom(zoom) };
}

// What assistive technology reads for the frame: its centre and its size as
// shares of the picture and of the largest frame, "50%, 50%, 80%".
export function frameValueText(cx, cy, W, H, zoom = 1) {
  const pct = (v) => `${Math.round(v * 100)}%`;
  return `${pct(cx / W)}, ${pct(cy / H)}, ${pct(clampZoom(zoom))}`;
}

// How far one arrow key press moves the frame.
export function arrowStep(key, shift) {
  const d = shift ? 20 : 4;
  return {
    ArrowLeft: [-d, 0], ArrowRight: [d, 0], ArrowUp: [0, -d], ArrowDown: [0, d],
  }[key] ?? null;
}
