#include "rules/notice.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "rules/rule_tokens.h"
#include "rules/unicode_text.h"

namespace tarvo {
namespace {

// A label is a short name: a longer text before a colon is a sentence.
constexpr size_t kMaxLabelWords = 5;

// Tried in this order; only the first occurrence of each counts. A label
// may also stand before a bracket: «PHOTOGRAPH ( .jpg / .jpeg )».
constexpr std::array<std::string_view, 6> kSeparators = {":", "：", " - ", " – ", " — ", "("};

// Words that name a property of an upload rather than an upload: a line
// labelled «File Size:» or «Dimensions:» belongs to the upload above it,
// and «Allowed File Formats» heads a section, not an upload.
constexpr std::array<std::string_view, 32> kPropertyWords = {
    "size",       "file",     "type",      "format",      "formats",    "dimension",
    "dimensions", "resolution", "weight",  "pixels",      "taille",     "poids",
    "fichier",    "résolution", "tamaño",  "peso",        "formato",    "formatos",
    "archivo",    "dimensiones", "resolución", "حجم",      "الحجم",      "مقاس",
    "المقاس",     "أبعاد",    "الأبعاد",   "صيغة",        "الصيغة",     "نوع",
    "الملف",      "ملف"};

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

// A list marker that numbers a line: "1.", "a.", "ii)", "(b)".
std::string_view strip_list_marker(std::string_view line) {
  size_t i = 0;
  bool bracketed = line.starts_with('(');
  if (bracketed) ++i;
  size_t start = i;
  while (i < line.size() && i - start < 4 &&
         ((line[i] >= '0' && line[i] <= '9') || (line[i] >= 'a' && line[i] <= 'z') ||
          (line[i] >= 'A' && line[i] <= 'Z'))) {
    ++i;
  }
  std::string_view mark = line.substr(start, i - start);
  if (mark.empty() || i >= line.size()) return line;
  // One letter, up to two digits, or a Roman numeral.
  bool digits = mark.find_first_not_of("0123456789") == std::string_view::npos;
  bool roman = mark.find_first_not_of("ivxIVX") == std::string_view::npos;
  if (!(mark.size() == 1 || (digits && mark.size() <= 2) || roman)) return line;
  char close = line[i];
  if (bracketed ? close != ')' : (close != '.' && close != ')')) return line;
  std::string_view rest = line.substr(i + 1);
  size_t after = 0;
  if (rest.empty() || !is_white_space(next_char(rest, after))) return line;
  return trim_white_space(rest);
}

struct Split {
  std::string_view label;
  std::string_view rule_text;
};

Split split_label(std::string_view line) {
  for (std::string_view sep : kSeparators) {
    size_t at = line.find(sep);
    if (at == std::string_view::npos) continue;
    // Before a bracket only when the bracket holds the rest of the line.
    if (sep == "(" && (!line.ends_with(')') || line.find('(', at + 1) != std::string_view::npos)) {
      continue;
    }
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

namespace {

enum class LabelKind { None, Upload, Property };

// An upload's name («Signature», «Left thumb impression», «OTHER
// DOCUMENTS»), or a property of one («File Size», «Dimensions»): a label
// with a property word and no upload word.
LabelKind label_kind(std::string_view label) {
  if (label.empty()) return LabelKind::None;
  std::string words = rule::normalise(label);
  bool property = false;
  for (const rule::Token& t : rule::tokenize(words)) {
    if (t.kind == rule::Kind::Upload) return LabelKind::Upload;
    std::string_view w = std::string_view(words).substr(t.begin, t.end - t.begin);
    for (std::string_view p : kPropertyWords) property = property || w == p;
  }
  return property ? LabelKind::Property : LabelKind::Upload;
}

// A line that names what follows it, without a colon: «Photograph» or
// «Left thumb impression» alone on its line. Not a sentence: it does not end
// with sentence punctuation and does not start in lower case (which would
// continue the line above).
bool is_heading(std::string_view line) {
  if (!is_label(line) || line.ends_with('.') || line.ends_with(',') || line.ends_with(';')) {
    return false;
  }
  size_t i = 0;
  char32_t first = next_char(line, i);
  return !(first >= 'a' && first <= 'z');
}

// One upload being collected: its label and the rule texts of its lines.
struct Block {
  std::string label;
  std::vector<std::string_view> texts;
  Rule rule;
};

bool overlaps(const Rule& a, const Rule& b) {
  return ((a.min_kb || a.max_kb) && (b.min_kb || b.max_kb)) || (a.width && b.width) ||
         (a.format && b.format) || (a.dpi && b.dpi) || (a.length && b.length);
}

// The block's lines read as one text, each line a sentence of its own.
Result<Rule> read_block(const Block& b) {
  std::string text;
  for (std::string_view t : b.texts) {
    text.append(t);
    text += '\n';
  }
  return rule::parse(text);
}

}  // namespace

Result<std::vector<Slot>> parse_notice(std::string_view raw) {
  std::string text = lossy_utf8(raw);
  std::vector<Block> blocks;
  std::optional<std::string> first_error;
  // The upload that unlabelled and property lines add to: one named by a
  // label line of its own («Signature:») collects every line with limits
  // until the next upload; one named on a line with its limits collects
  // only property lines («File Size: 20 KB – 50 KB»).
  std::optional<size_t> current;
  bool heading_block = false;
  auto open_block = [&](std::string_view label, bool heading) {
    blocks.push_back(Block{std::string(label), {}, {}});
    current = blocks.size() - 1;
    heading_block = heading;
  };
  std::string_view rest = text;
  while (true) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = strip_list_marker(strip_bullets(trim_white_space(line)));
    if (!line.empty()) {
      Split split = split_label(line);
      LabelKind kind = label_kind(split.label);
      Result<Rule> rule = rule::parse(split.rule_text);
      std::vector<rule::NamedRule> uploads;
      if (rule.ok()) uploads = rule::split_uploads(split.label, split.rule_text);
      if (!uploads.empty()) {
        // One sentence, several uploads: a slot each.
        for (rule::NamedRule& u : uploads) {
          blocks.push_back(Block{u.name, {}, std::move(u.rule)});
        }
        current.reset();
      } else if (!rule.ok()) {
        if (!first_error) first_error = rule.error();
        if (kind == LabelKind::Upload) open_block(split.label, true);
        else if (kind == LabelKind::Property) current.reset();  // a section heading
        else if (is_heading(line) && label_kind(line) == LabelKind::Upload) open_block(line, true);
      } else if (current && (kind == LabelKind::Property || (kind == LabelKind::None && heading_block))) {
        blocks[*current].texts.push_back(split.rule_text);
      } else {
        open_block(split.label, false);
        blocks.back().texts.push_back(split.rule_text);
        if (kind != LabelKind::Upload) current.reset();
      }
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  // Read each block; a later block with the same label that adds only what
  // the earlier one lacks («1. Formats: PHOTOGRAPH (.jpg)» then «2. Sizes:
  // PHOTOGRAPH – upto 200 KB») completes it.
  std::vector<Block> done;
  // The first block of each label (lower-cased), the one a later one completes.
  std::unordered_map<std::string, size_t> first_of;
  for (Block& b : blocks) {
    if (!b.texts.empty()) {
      Result<Rule> rule = read_block(b);
      if (!rule.ok()) {
        if (!first_error) first_error = rule.error();
        continue;
      }
      b.rule = std::move(rule).value();
    } else if (b.rule == Rule{}) {
      continue;  // a heading that no limits followed
    }
    std::string key = lower_case(b.label);
    auto first = b.label.empty() || b.texts.empty() ? first_of.end() : first_of.find(key);
    if (first != first_of.end()) {
      Block& earlier = done[first->second];
      if (!overlaps(earlier.rule, b.rule)) {
        earlier.texts.insert(earlier.texts.end(), b.texts.begin(), b.texts.end());
        if (Result<Rule> merged = read_block(earlier); merged.ok()) earlier.rule = std::move(merged).value();
        continue;
      }
    } else if (!b.label.empty() && !b.texts.empty()) {
      first_of.emplace(std::move(key), done.size());
    }
    done.push_back(std::move(b));
  }
  std::vector<Slot> slots;
  std::unordered_set<std::string> names;
  for (Block& b : done) {
    size_t n = slots.size() + 1;
    std::string name = output_name_for(b.label, n);
    // One check suffices: a name from a label never ends in a digit,
    // so a name with the slot's own number cannot be taken.
    if (!names.insert(name).second) {
      name += "-" + std::to_string(n);
      names.insert(name);
    }
    slots.push_back(Slot{std::move(b.label), std::move(b.rule), std::move(name)});
  }
  if (!slots.empty()) return slots;
  return fail(first_error.value_or(std::string()));
}

}  // namespace tarvo
