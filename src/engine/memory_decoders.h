// Decoders for the formats libvips and ImageMagick do not read (QOI,
// farbfeld), working on the whole file's bytes.
#pragma once

#include <cstdint>
#include <span>

#include "engine/image.h"
#include "records/result.h"

namespace tarvo {

// A QOI file as 8-bit RGB or RGBA, as its header says. Errors are plain
// texts (a bad header, an image over the pixel limit).
Result<Image> decode_qoi(std::span<const uint8_t> file);

// A farbfeld file as 16-bit RGBA. Errors are plain texts (a bad or short
// file, an image over the pixel limit).
Result<Image> decode_farbfeld(std::span<const uint8_t> file);

}  // namespace tarvo
