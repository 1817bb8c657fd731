// Restarting after an update: the package tool has replaced the program's
// file, so the program is started again from that path, not from the copy
// still in memory.
#pragma once

#include "records/result.h"

namespace tarvo {

// Replaces this process with the program installed where this one was
// started from, with no arguments. Returns only on failure.
Status exec_installed_self();

}  // namespace tarvo
