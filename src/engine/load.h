// Loading: every picture enters the engine here, upright, in memory.
#pragma once

#include <string>

#include "engine/image.h"
#include "records/result.h"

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

}  // namespace tarvo
