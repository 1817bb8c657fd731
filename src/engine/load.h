// Loading: every picture enters the engine here, upright, in memory.
#pragma once

#include <string>

#include "engine/image.h"
#include "engine/result.h"

namespace tarvo {

// True when the path's extension, lower-cased in ASCII, is "heic" or "heif".
// The content is not looked at.
bool is_heic(const std::string& path);

// Decodes the file at `path` into an upright image held in memory, in the
// pixel layout its decoder produced (8-bit, 16-bit or float; grey or colour;
// with or without alpha). The format is the one the first bytes name, else
// the one the extension names; HEIC/HEIF by name or content goes through
// heic::decode (no orientation step), every other format gets its EXIF
// orientation applied. Anything but a non-empty regular file, truncated or
// damaged data, and images over the pixel limit fail; decoding runs on the
// calling thread only, so a damaged file fails every time.
// Errors: engine.openFailed, engine.detectFailed, engine.decodeFailed
// descriptors, or a plain text from the HEIC decoder.
Result<Image> load_image(const std::string& path);

// A picture for a view no larger than `long_side` pixels on its longer side,
// and the upright size of the whole picture.
struct ReducedImage {
  Image image;     // upright; possibly smaller than width x height
  int width = 0;   // of the whole picture, upright
  int height = 0;
};

// As load_image, with the same checks and errors (the pixel limit applies to
// the whole picture), but a JPEG is decoded at 1/2, 1/4 or 1/8 of its size,
// the smallest whose longer side is still at least `long_side` (libjpeg
// decodes every byte of the data at any scale, so damage is found as in a
// full decode). Other formats are decoded whole.
Result<ReducedImage> load_image_reduced(const std::string& path, int long_side);

}  // namespace tarvo
