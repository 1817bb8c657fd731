#include "rules/notice.h"

#include <array>
#include <optional>
#include <unordered_set>

#include "rules/unicode_text.h"

namespace tarvo {
namespace {

// A label is a short name: a longer text before a colon is a sentence.
constexpr size_t kMaxLabelWords = 5;

// Tried in this order; only the first occurrence of each counts.
constexpr std::array<std::string_view, 4> kSeparators = {":", "：", " - ", " – "};

constexpr std::string_view kBullet = "•";

// The line without leading "*", "•" and "-" bullets and the space after them.
std::string_view strip_bullets(std::string_view line) {
  while (true) {
    if (line.starts_with('*') || line.starts_with('-')) line.remove_prefix(1);
    else if (line.starts_with(kBullet)) line.remove_prefix(kBullet.size());
    else break;
  }
  return trim_white_space(line);
}

// Not empty, at most five words, and no numeric character: «Class 10
// marksheet» names a thing by a number and is read as part of the rule.
bool is_label(std::string_view text) {
  if (text.empty()) return false;
  size_t words = 0;
  bool in_word = false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = next_char(text, i);
    if (is_numeric(c)) return false;  // ASCII digits are numeric too
    bool space = is_white_space(c);
    if (!space && !in_word && ++words > kMaxLabelWords) return false;
    in_word = !space;
  }
  return true;
}

struct Split {
  std::string_view label;
  std::string_view rule_text;
};

Split split_label(std::string_view line) {
  for (std::string_view sep : kSeparators) {
    size_t at = line.find(sep);
    if (at == std::string_view::npos) continue;
    std::string_view label = trim_white_space(line.substr(0, at));
    if (is_label(label)) return {label, line.substr(at + sep.size())};
  }
  return {{}, line};
}

bool keeps_in_name(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return c >= 0xAA && (is_alphabetic(c) || is_numeric(c));
}

}  // namespace

Json to_json(const Slot& s) {
  Json j = Json::object();
  j["label"] = s.label;
  j["rule"] = to_json(s.rule);
  j["outputName"] = s.output_name;
  return j;
}

std::string output_name_for(std::string_view label, size_t n) {
  std::string lower = lower_case(label);
  std::string name;
  for (size_t i = 0; i < lower.size();) {
    size_t start = i;
    char32_t c = next_char(lower, i);
    if (keeps_in_name(c)) name.append(lower, start, i - start);
    else if (!name.empty() && name.back() != '-') name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) name = "file-" + std::to_string(n);
  return name;
}

Result<std::vector<Slot>> parse_notice(std::string_view raw) {
  std::string text = lossy_utf8(raw);
  std::vector<Slot> slots;
  std::unordered_set<std::string> names;
  std::optional<std::string> first_error;
  std::string_view rest = text;
  while (true) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = strip_bullets(trim_white_space(line));
    if (!line.empty()) {
      Split split = split_label(line);
      Result<Rule> rule = rule::parse(split.rule_text);
      if (!rule.ok()) {
        if (!first_error) first_error = rule.error();
      } else {
        size_t n = slots.size() + 1;
        std::string name = output_name_for(split.label, n);
        // One check suffices: a name from a label never ends in a digit,
        // so a name with the slot's own number cannot be taken.
        if (!names.insert(name).second) {
          name += "-" + std::to_string(n);
          names.insert(name);
        }
        slots.push_back(Slot{std::string(split.label), std::move(rule).value(), std::move(name)});
      }
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  if (!slots.empty()) return slots;
  return fail(first_error.value_or(std::string()));
}

}  // namespace tarvo
