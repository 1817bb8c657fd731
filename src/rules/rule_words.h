// The tokens of a rule text and the word table that gives a word its kind.
// The table is plain data (rule_words.cc): adding a wording is adding a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "records/records.h"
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
  Stop,        // ".", ";", a line break: ends a clause
  Wide,        // "width", "wide", "ancho": names the side a number gives
  High,        // "height", "high", "alto"
  Between,     // "between", "entre": opens a range whose joiner may be lost
  If,          // "if", "si": the clause describes a case to avoid
  Reject,      // "rejected", "refusé": the clause describes a case to avoid
  Accept,      // "accepted", "allowed": after a Not, like Reject
  For,         // "for", "para", "pour": names whom a limit is for
  Upload,      // "photo", "signature", "firma": an upload a notice names
  Or,          // "or", "ou", "o": «800×600 px or more» bounds the pair
  Filler,      // "de", "of": stands between a number and its side word
  Respectively,  // "respectively": sizes go to the uploads named, in order
  Percent,     // "%": a share, never a size
  Face,        // "face", "head", "visage": a percentage near it is the face's share
  Aside,       // "example", "total": the sentence's sizes are no limit of one file
};

// The unit of a size: already KB, megabytes (x 1024) or bytes (/ 1024).
enum class Size : uint8_t { Kb, Mb, Bytes, Gb };

// One item of the cut-up text; only the member of its kind is meaningful.
// Kept small: a text of punctuation makes one token per byte.
struct Token {
  double number = 0;
  Kind kind = Kind::Other;
  Size size = Size::Kb;
  LengthUnit unit = LengthUnit::Cm;
  OutFormat format = OutFormat::Jpeg;
  bool portrait = false;  // an Upload that is a photograph for an identity document
  bool bracketed = false;  // stands inside round or square brackets
  bool slash = false;      // a "/": «3/4» is a fraction beside a Face word
  // Where the token stands in the normalised text: [begin, end).
  size_t begin = 0;
  size_t end = 0;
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

// What a word does besides its token kind. Each role is a row of the role
// table (rule_words.cc): adding a word is adding it to its row.
enum class Role : uint8_t {
  Elision,    // «l'image», «n'excède»: a French elided word that joins the next
  Million,    // «3 millions d'octets»: multiplies the number before it
  Attribute,  // "size", "format", "tamaño", "حجم": names a property of an upload, not one
  NameEnd,    // "should", "in", "your", "recent": stands outside an upload's name
  Article,    // "the", "a", «la», «le»: stands before a name, never in it
};

struct RoleWords {
  Role role;
  std::vector<std::string_view> words;  // lower case, as after normalising
};

const std::vector<RoleWords>& role_table();

// Whether the lower-cased `word` has `role`.
bool has_role(std::string_view word, Role role);

}  // namespace tarvo::rule
