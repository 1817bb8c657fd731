// Replacing a small file whole, so that a crash, a full disk or a failed
// write never leaves it damaged: the new text goes to a temporary file in
// the same folder, which is then renamed over the old one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace tarvo {

// Writes `bytes` to `file` atomically: readers see the old content or the
// new, never a part. The folder must exist. The error is the system's
// description of the failed step; the old file is then left as it was.
Status replace_file(const std::filesystem::path& file, std::string_view bytes);

// The system's description of an errno value.
std::string errno_text(int err);

}  // namespace tarvo
