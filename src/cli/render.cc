#include "cli/render.h"

#include <cstddef>
#include <map>

#include "records/json_read.h"
#include "records/msg.h"

extern const unsigned char tarvo_dictionary_json[];
extern const size_t tarvo_dictionary_json_size;

namespace tarvo {
namespace {

const std::map<std::string, std::string>& english() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    std::string_view bytes(reinterpret_cast<const char*>(tarvo_dictionary_json),
                           tarvo_dictionary_json_size);
    Json dict = Json::parse(bytes, nullptr, false);
    if (dict.is_object() && dict.contains("en")) {
      for (auto& [k, v] : dict["en"].items()) {
        if (v.is_string()) t[k] = v.get<std::string>();
      }
    }
    return t;
  }();
  return table;
}

// True when a number filled in at `open` .. `close` of `tmpl` counts
// pixels: it stands before "px" or beside "×", and so reads "4032 × 3024",
// never grouped.
bool counts_pixels(std::string_view tmpl, size_t open, size_t close) {
  std::string_view before = tmpl.substr(0, open);
  std::string_view after = tmpl.substr(close + 1);
  return after.starts_with("px") || after.starts_with(" px") || after.starts_with(" × ") ||
         before.ends_with("× ");
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string grouped(std::string_view digits) {
  std::string out;
  size_t lead = digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (i + 3 - lead) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string grouped_number(uint64_t n) { return grouped(std::to_string(n)); }

std::string sentence(std::string_view text) {
  std::string out(text);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.empty()) return out;
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

std::string render_english(std::string_view text) {
  std::optional<ParsedMsg> m = parse_msg(text);
  if (!m) return std::string(text);
  std::map<std::string, std::string> args;
  for (auto& [name, value] : m->args) {
    args[name] = all_digits(value) ? value : render_english(value);
  }
  // A plural family ("set.done.one", "set.done.other") is chosen by {n}.
  std::string key = m->key;
  auto n = args.find("n");
  if (!english().contains(key) && n != args.end() && all_digits(n->second)) {
    key += n->second == "1" ? ".one" : ".other";
  }
  auto it = english().find(key);
  const std::string& tmpl = it == english().end() ? m->key : it->second;
  // Fill {name} placeholders whose name is an argument; others stay as they are.
  std::string out;
  size_t i = 0;
  while (i < tmpl.size()) {
    size_t open = tmpl.find('{', i);
    if (open == std::string::npos) break;
    size_t close = tmpl.find('}', open + 1);
    if (close == std::string::npos) break;
    out.append(tmpl, i, open - i);
    auto a = args.find(tmpl.substr(open + 1, close - open - 1));
    if (a != args.end()) {
      bool number = all_digits(a->second) && !counts_pixels(tmpl, open, close);
      out += number ? grouped(a->second) : a->second;
      i = close + 1;
    } else {
      out += '{';
      i = open + 1;
    }
  }
  out.append(tmpl, i, std::string::npos);
  return out;
}

}  // namespace tarvo
