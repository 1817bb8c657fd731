// Writing a whole file so that readers see either the old content or the
// new, never a half-written file.
#pragma once

#include <string>
#include <string_view>

#include "engine/result.h"

namespace tarvo {

// Writes `bytes` to `path`, creating it or replacing it whole: the bytes go
// to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over `path`. On failure `path` is untouched, the
// temporary file is removed, and the error is the system's description of
// the cause. A replaced file keeps its permission bits; a symbolic link at
// `path` is followed, so the file it names is replaced.
Status replace_file(const std::string& path, std::string_view bytes);

}  // namespace tarvo
