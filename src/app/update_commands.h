// The update commands: ask the update site for a newer version, and install
// it. Each call reads the configured site afresh; nothing is kept between
// calls.
#pragma once

#include "app/registry.h"

namespace tarvo {

// update_check {} -> {version, notes} when the site offers a newer version,
// null when it does not; fails when there is no update site or the site
// cannot be asked.
Result<Call> update_check_command(const Json& args);

// update_install {} -> downloads the newer version into the cache folder,
// checks its signature, installs it and restarts the window; fails with
// "no update" when the site offers nothing newer. Answers null where there
// is no window to restart (tarvo-cli).
Result<Call> update_install_command(const Json& args);

}  // namespace tarvo
