// Normalising and cutting a rule text into tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_words.h"

namespace tarvo::rule {

// Lower-cases valid UTF-8 (full Unicode, root locale), folds Arabic-Indic and
// Extended Arabic-Indic digits to ASCII (U+066B to ".", U+066C to ","), then
// applies the fixed replacements in order: "ك.ب" and "k.b." become " kb ",
// "م.ب" " mb ", "shouldn't"/"mustn't" gain a space before "n't", and
// "up to" becomes "upto". With `cased`, also gives the same text without
// lower-casing, lined up byte for byte with the answer, or empty when
// lower-casing changed a length.
std::string normalise(std::string_view utf8, std::string* cased = nullptr);

// Cuts normalised text into tokens: ASCII digit runs (with single "," or "."
// between digits) are Numbers; runs of letters, apostrophes and "." before a
// letter are words; white space is skipped; any other character is a
// one-character word. Words take their kind from the word table.
std::vector<Token> tokenize(std::string_view normalised);

// The value of a number's text (ASCII digits with single "," or "." between
// them): one piece reads as decimal; two pieces whose second does not have
// exactly three digits read as a decimal fraction ("1,5" is 1.5); otherwise
// the separators group thousands ("1.000" and "1,000,000" are whole). Too
// many digits give infinity.
double number_value(std::string_view digits);

}  // namespace tarvo::rule
