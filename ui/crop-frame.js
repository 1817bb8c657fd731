// Geometry of the exact-size frame on a picture shown W x H CSS pixels.
// Pure logic: no DOM.

// The largest frame with the output's proportions (ratio = width / height)
// that fits the picture.
export function frameSize(W, H, ratio) {
  if (W / H > ratio) return { fw: H * ratio, fh: H };
  return { fw: W, fh: W / ratio };
}

// The centre moved back so that the frame stays inside the picture.
export function clampCentre(cx, cy, W, H, fw, fh) {
  const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);
  return { cx: clamp(cx, fw / 2, W - fw / 2), cy: clamp(cy, fh / 2, H - fh / 2) };
}

// The centre as the fractions the engine takes.
export function focusOf(cx, cy, W, H) {
  return { x: cx / W, y: cy / H };
}

// What assistive technology reads for the frame: "50%, 50%".
export function frameValueText(cx, cy, W, H) {
  return `${Math.round((cx / W) * 100)}%, ${Math.round((cy / H) * 100)}%`;
}

// How far one arrow key press moves the frame.
export function arrowStep(key, shift) {
  const d = shift ? 20 : 4;
  return {
    ArrowLeft: [-d, 0], ArrowRight: [d, 0], ArrowUp: [0, -d], ArrowDown: [0, d],
  }[key] ?? null;
}
