// Loading: every picture enters the engine here, upright, in memory.
#pragma once

#include <string>

#include "engine/image.h"
#include "engine/result.h"

namespace tarvo {

// True when the path's extension, lower-cased in ASCII, is "heic" or "heif".
// The content is not looked at.
bool is_heic(const std::string& path);

// Decodes the file at `path` into an upright image held in memory.
// Errors: engine.openFailed, engine.detectFailed, engine.decodeFailed
// descriptors, heic.mac, or a plain text.
Result<Image> load_image(const std::string& path);

}  // namespace tarvo
