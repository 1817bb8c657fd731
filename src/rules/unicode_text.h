// Text helpers shared by the rule and notice parsers, and by other readers
// of text. The Unicode ones take valid UTF-8 (run outside text through
// lossy_utf8 first); split_lines takes any bytes. All are pure functions of
// their input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// Full Unicode lower-casing in the root locale ("İ" becomes "i̇", "Σ" at a
// word's end "ς"); output is valid UTF-8.
std::string lower_case(std::string_view utf8);

// Unicode compatibility composition (NFKC): full-width forms, ligatures and
// squared units such as "㎅" become their plain letters and digits.
std::string nfkc(std::string_view utf8);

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

// The lines of `text`, split at "\n", each without a "\r" before its break;
// a text ending in a break ends with an empty line, "" is one empty line.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tarvo
