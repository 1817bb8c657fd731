// English rendering of message descriptors for people at a terminal, from
// the same dictionary the page uses.
#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// The English text of a descriptor with its arguments filled in; digit-only
// arguments are grouped ("20,480") and nested descriptors rendered first.
// A text that is not a descriptor comes back as it is; an unknown key shows
// the key itself.
std::string render_english(std::string_view text);

}  // namespace tarvo
