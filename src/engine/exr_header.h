// OpenEXR headers read before the library sees them: it allocates whatever
// size an attribute claims (gigabytes from a file of a few bytes) before
// finding that the file is shorter.
#pragma once

#include <cstdint>
#include <span>

#include "records/result.h"

namespace tarvo {

// OK when every attribute of every header in `file` fits inside the file.
// Errors are plain texts: "OpenEXR: the header is invalid", "OpenEXR: the
// file is truncated".
Status check_exr_header(std::span<const uint8_t> file);

}  // namespace tarvo
