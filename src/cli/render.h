// English rendering of message descriptors for people at a terminal, from
// the same dictionary the page uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo {

// The English text of a descriptor with its arguments filled in; digit-only
// arguments are grouped ("20,480") except pixels ("4032 × 3024"), nested
// descriptors rendered first, and a plural family's member ("set.done.one")
// chosen by the argument {n}. A text that is not a descriptor comes back as
// it is; an unknown key shows the key itself.
std::string render_english(std::string_view text);

// A whole number as render_english groups it: "20,480", "900".
std::string grouped_number(uint64_t n);

// `text` as one sentence of a line: its first letter in capitals and one
// full stop at its end (none added after "." "!" or "?").
std::string sentence(std::string_view text);

}  // namespace tarvo
