// Reading a small stored file (settings, the rating log) without ever
// blocking or throwing, whatever sits at its name.
#pragma once

#include <optional>
#include <string>

#include "records/result.h"

namespace tarvo {

// The whole text of the regular file at `path` (symbolic links followed);
// nullopt when nothing is there; an error when something is there that
// cannot be read as a file: a folder, a FIFO, a device, no permission, an
// I/O error, or more than `max_bytes`. Never waits on a FIFO or device.
Result<std::optional<std::string>> read_stored_file(const std::string& path,
                                                    size_t max_bytes = size_t{16} << 20);

}  // namespace tarvo
