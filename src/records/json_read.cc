#include "records/json_read.h"

#include <limits>

namespace tarvo {

std::string json_describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return v.dump();
    default: return "an unreadable value";
  }
}

std::optional<uint32_t> json_u32(const Json& v, std::string* why) {
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  if (v.is_number_unsigned() && v.get<uint64_t>() <= kMax) {
    return static_cast<uint32_t>(v.get<uint64_t>());
  }
  if (v.is_number_integer() && v.get<int64_t>() >= 0 &&
      static_cast<uint64_t>(v.get<int64_t>()) <= kMax) {
    return static_cast<uint32_t>(v.get<int64_t>());
  }
  *why = "expected a whole number from 0 to 4294967295, got " + json_describe(v);
  return std::nullopt;
}

namespace {

// Counts the brackets outside strings, as the parser will open them; a text
// that is not JSON may count wrong, but the parser stops on it no deeper.
bool nests_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

Result<Json> parse_json(std::string_view text, int max_depth, const Json::parser_callback_t& watch) {
  if (!nests_within(text, max_depth)) {
    return fail("nested deeper than " + std::to_string(max_depth) + " levels");
  }
  Json doc = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("not valid JSON");
  return doc;
}

JsonReader::JsonReader(const Json& obj, std::string_view what)
    : obj_(obj), what_(what) {
  if (!obj_.is_object()) {
    error_ = what_ + ": expected a JSON object, got " + json_describe(obj_);
  }
}

void JsonReader::fail(std::string_view key, std::string_view why) {
  if (!error_.empty()) return;
  error_ = what_ + ": `" + std::string(key) + "` " + std::string(why);
}

const Json* JsonReader::find(std::string_view key) {
  if (!ok()) return nullptr;
  auto it = obj_.find(key);
  if (it == obj_.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json& JsonReader::value(std::string_view key) {
  static const Json null_json;
  if (!ok()) return null_json;
  auto it = obj_.find(key);
  if (it == obj_.end()) {
    fail(key, "is missing");
    return null_json;
  }
  return *it;
}

std::string JsonReader::text(std::string_view key) {
  const Json* v = find(key);
  if (!ok()) return {};
  if (!v) {
    fail(key, "is missing");
    return {};
  }
  if (!v->is_string()) {
    fail(key, "expected a string, got " + json_describe(*v));
    return {};
  }
  return v->get<std::string>();
}

std::string_view path_fault(std::string_view text) {
  return text.find('\0') == std::string_view::npos ? std::string_view() : "holds a NUL character";
}

std::string JsonReader::path(std::string_view key) {
  std::string t = text(key);
  if (std::string_view why = path_fault(t); ok() && !why.empty()) {
    fail(key, why);
    return {};
  }
  return t;
}

bool JsonReader::boolean(std::string_view key) {
  const Json* v = find(key);
  if (!ok()) return false;
  if (!v) {
    fail(key, "is missing");
    return false;
  }
  if (!v->is_boolean()) {
    fail(key, "expected true or false, got " + json_describe(*v));
    return false;
  }
  return v->get<bool>();
}

std::optional<uint32_t> JsonReader::opt_u32(std::string_view key) {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  std::string why;
  auto n = json_u32(*v, &why);
  if (!n) fail(key, why);
  return n;
}

std::optional<std::string> JsonReader::opt_text(std::string_view key) {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    fail(key, "expected a string or null, got " + json_describe(*v));
    return std::nullopt;
  }
  return v->get<std::string>();
}

bool JsonReader::opt_bool(std::string_view key, bool fallback) {
  const Json* v = find(key);
  if (!v) return fallback;
  if (!v->is_boolean()) {
    fail(key, "expected true, false or null, got " + json_describe(*v));
    return fallback;
  }
  return v->get<bool>();
}

const Json* JsonReader::opt_value(std::string_view key) { return find(key); }

}  // namespace tarvo
