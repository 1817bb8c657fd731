// Which paths the page takes as images, and how it names files and sizes.
// Pure logic: no DOM.

// The extensions Tarvo reads; also the filter of every file dialog that picks
// images. A PDF is read as its pages.
export const IMAGE_EXTENSIONS = [
  'jpg', 'jpeg', 'jfif', 'png', 'webp', 'heic', 'heif', 'bmp', 'tif', 'tiff', 'gif',
  'ico', 'tga', 'qoi', 'pnm', 'pgm', 'ppm', 'pbm', 'dds', 'ff', 'hdr', 'exr', 'pdf',
];

// The text after the last ".", lower-cased; a path without "." is all
// extension, so it is never mistaken for an image.
export function extensionOf(path) {
  const dot = path.lastIndexOf('.');
  return path.slice(dot + 1).toLowerCase();
}

export function isImagePath(path) {
  return typeof path === 'string' && IMAGE_EXTENSIONS.includes(extensionOf(path));
}

// The text after the last "/" or "\".
export function baseName(path) {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

// Appends the image paths not yet in `list`, in the order given. Answers the
// new list, how many were added, and whether any path was an image at all.
export function appendImages(list, paths) {
  const next = [...list];
  const seen = new Set(list);
  let images = 0;
  for (const path of paths) {
    if (!isImagePath(path)) continue;
    images += 1;
    if (seen.has(path)) continue;
    seen.add(path);
    next.push(path);
  }
  return { list: next, added: next.length - list.length, images };
}

// The folder part of a path: the text before the last "/" or "\", or the
// root itself for a file at the root.
export function folderOf(path) {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut <= 0 ? path.slice(0, cut + 1) : path.slice(0, cut);
}

// The whole kilobytes shown for a byte count: rounded down, at least 1.
export function wholeKb(bytes) {
  return Math.max(1, Math.floor(Number(bytes) / 1024));
}

// True when an output's name ends in ".pdf", in any case.
export function isPdfPath(path) {
  return /\.pdf$/i.test(path ?? '');
}
