// "about.js", the one page module made when it is asked for: what the page
// shows of this copy (its version) and the update site's host name, which
// the update control names in its texts and without which it is not shown.
#pragma once

#include <string>

namespace tarvo {

inline constexpr const char* kAboutModulePath = "about.js";

// `export const VERSION = "…"; export const UPDATE_HOST = "…" | null;`
std::string about_module();

}  // namespace tarvo
