// The tokens of a rule text and the word table that gives a word its kind.
// The table is plain data (rule_words.cc): adding a wording is adding a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/records.h"
#include "rules/rule.h"

namespace tarvo::rule {

enum class Kind : uint8_t {
  Number,      // number
  SizeUnit,    // size
  Pixels,
  LengthUnit,  // unit
  Dpi,
  By,          // "x", "by": joins width and height
  To,          // "-", "to", "and": joins the two ends of a range
  AtMost,      // "max", "upto", "<"
  AtLeast,     // "min", "least", ">"
  Less,        // "less", "under": at most, or at least after a Not
  More,        // "more", "over": at least, or at most after a Not
  Exceed,      // "exceed": at most, with or without a Not
  Not,
  Format,      // format
  Other,
};

// The unit of a size: already KB, megabytes (x 1024) or bytes (/ 1024).
enum class Size : uint8_t { Kb, Mb, Bytes };

// One item of the cut-up text; only the member of its kind is meaningful.
struct Token {
  Kind kind = Kind::Other;
  double number = 0;
  Size size = Size::Kb;
  LengthUnit unit = LengthUnit::Cm;
  OutFormat format = OutFormat::Jpeg;
};

// Words that share one token.
struct WordGroup {
  Token token;
  std::vector<std::string_view> words;  // lower case, as after normalising
};

// The whole table, in a fixed order.
const std::vector<WordGroup>& word_table();

// The table's token for a lower-cased word, compared byte for byte;
// nullopt when the table lacks it.
std::optional<Token> find_word(std::string_view word);

}  // namespace tarvo::rule
