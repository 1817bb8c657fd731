// Unicode-aware trimming and lower-casing for names the user types.
#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// `text` without the Unicode white space (the White_Space property) at
// either end.
std::string trim_white(std::string_view text);

// The full Unicode lower-case mapping of UTF-8 `text`, independent of the
// locale ("İ" becomes two code points, "ẞ" becomes "ß").
std::string lower_case(std::string_view text);

}  // namespace tarvo
