// Unicode helpers shared by the rule and notice parsers. Every function takes
// valid UTF-8 (run outside text through lossy_utf8 first) and is a pure
// function of its input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// Full Unicode lower-casing in the root locale ("İ" becomes "i̇", "Σ" at a
// word's end "ς"); output is valid UTF-8.
std::string lower_case(std::string_view utf8);

// Unicode White_Space (includes U+00A0, U+2000..U+200A, U+3000).
bool is_white_space(char32_t c);
// Unicode Alphabetic.
bool is_alphabetic(char32_t c);
// General category Nd, Nl or No (digits of any script, numerals, fractions).
bool is_numeric(char32_t c);

// The character that starts at byte `i` of valid UTF-8; advances `i` past it.
char32_t next_char(std::string_view s, size_t& i);

// `s` without White_Space characters at either end.
std::string_view trim_white_space(std::string_view s);

}  // namespace tarvo
