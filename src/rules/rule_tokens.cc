#include "rules/rule_tokens.h"

#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "rules/unicode_text.h"

namespace tarvo::rule {
namespace {

// Replaces every occurrence of `find`, left to right, without looking again
// at what was put in.
std::string replace_all(std::string text, std::string_view find, std::string_view with) {
  size_t at = text.find(find);
  if (at == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + text.size() / find.size() * with.size());
  size_t from = 0;
  for (; at != std::string::npos; at = text.find(find, from)) {
    out.append(text, from, at - from);
    out.append(with);
    from = at + find.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Arabic-Indic digits U+0660..U+0669 are D9 A0..D9 A9 in UTF-8, with the
// decimal separator U+066B at D9 AB and the thousands separator U+066C at
// D9 AC; Extended Arabic-Indic digits U+06F0..U+06F9 are DB B0..DB B9.
std::string fold_digits(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c == 0xD9 || c == 0xDB) && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      char folded = 0;
      if (c == 0xD9 && d >= 0xA0 && d <= 0xA9) folded = static_cast<char>('0' + (d - 0xA0));
      else if (c == 0xD9 && d == 0xAB) folded = '.';
      else if (c == 0xD9 && d == 0xAC) folded = ',';
      else if (c == 0xDB && d >= 0xB0 && d <= 0xB9) folded = static_cast<char>('0' + (d - 0xB0));
      if (folded) {
        out += folded;
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kReplacements = {{
    {"ك.ب", " kb "},
    {"م.ب", " mb "},
    {"k.b.", " kb "},
    // Split contracted negatives so that "n't" is a word of its own.
    {"shouldn't", "should n't"},
    {"mustn't", "must n't"},
    {"up to", "upto"},
}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == ',' || c == '.'; }

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return c >= 0xAA && is_alphabetic(c);
}

// Where the number that starts at `i` ends: digits, and a single "," or "."
// only when a digit follows it directly.
size_t number_end(std::string_view s, size_t i) {
  while (i < s.size()) {
    if (is_digit(s[i])) ++i;
    else if (is_separator(s[i]) && i + 1 < s.size() && is_digit(s[i + 1])) ++i;
    else break;
  }
  return i;
}

// Where the word that starts at `i` ends: letters and apostrophes, and a "."
// directly followed by a letter.
size_t word_end(std::string_view s, size_t i) {
  while (i < s.size()) {
    size_t next = i;
    char32_t c = next_char(s, next);
    if (c == '\'' || is_letter(c)) {
      i = next;
      continue;
    }
    if (c == '.' && next < s.size()) {
      size_t after = next;
      if (is_letter(next_char(s, after))) {
        i = next;
        continue;
      }
    }
    break;
  }
  return i;
}

constexpr std::string_view kWaw = "و";  // the Arabic "and", often written joined

void push_word(std::string_view word, std::vector<Token>& out) {
  std::optional<Token> t = find_word(word);
  if (!t && word.size() > 2 && word.starts_with(kWaw)) {
    if (std::optional<Token> rest = find_word(word.substr(kWaw.size()))) {
      out.push_back(Token{.kind = Kind::To});
      out.push_back(*rest);
      return;
    }
  }
  out.push_back(t.value_or(Token{}));
}

// Reads plain ASCII decimal text ("1234" or "1.5"). from_chars leaves the
// value alone when it is out of range: then it is too large when a non-zero
// digit stands before any ".", else too small.
double read_decimal(std::string_view text) {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) {
    size_t nonzero = text.find_first_not_of("0.");
    bool large = nonzero != std::string_view::npos && nonzero < text.find('.');
    return large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return r.ec == std::errc() ? v : 0.0;
}

}  // namespace

std::string normalise(std::string_view utf8) {
  std::string text = fold_digits(lower_case(utf8));
  for (const auto& [find, with] : kReplacements) text = replace_all(std::move(text), find, with);
  return text;
}

double number_value(std::string_view digits) {
  size_t first = digits.find_first_of(",.");
  if (first == std::string_view::npos) return read_decimal(digits);
  size_t second = digits.find_first_of(",.", first + 1);
  if (second == std::string_view::npos && digits.size() - first - 1 != 3) {
    std::string text(digits);
    text[first] = '.';
    return read_decimal(text);
  }
  std::string joined;
  joined.reserve(digits.size());
  for (char c : digits) {
    if (!is_separator(c)) joined += c;
  }
  return read_decimal(joined);
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    if (is_digit(s[i])) {
      size_t end = number_end(s, i);
      out.push_back(Token{.kind = Kind::Number, .number = number_value(s.substr(i, end - i))});
      i = end;
      continue;
    }
    size_t next = i;
    char32_t c = next_char(s, next);
    if (c == '\'' || is_letter(c)) {
      size_t end = word_end(s, i);
      push_word(s.substr(i, end - i), out);
      i = end;
    } else if (is_white_space(c)) {
      i = next;
    } else {
      push_word(s.substr(i, next - i), out);
      i = next;
    }
  }
  return out;
}

}  // namespace tarvo::rule
