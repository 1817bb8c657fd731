// HEIC and HEIF photos, decoded with libheif.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/image.h"
#include "records/result.h"

namespace tarvo::heic {

// The primary image of the HEIC/HEIF file at `path` as 8-bit RGBA with
// straight alpha, exactly as libheif returns it (libheif applies the file's
// own rotation and mirroring; no EXIF orientation is applied on top).
// Errors: engine.decodeFailed when libheif cannot open or read the file
// (with libheif's reason) or the image is over the pixel limit; plain texts
// ("HEIC decode failed: ...") for the rest.
Result<Image> decode(const std::string& path);

// Turns premultiplied RGBA into straight alpha in place: for 0 < a < 255
// each colour c becomes min(255, (a / 2 + c * 255) / a), rounded to
// nearest; pixels with alpha 0 or 255 stay as they are.
void unpremultiply_rgba(uint8_t* rgba, size_t pixels);

}  // namespace tarvo::heic
