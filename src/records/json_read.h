// Strict reading of named members from a JSON object, as commands and job
// records need it: a wrong type, a negative or fractional whole number, or
// one beyond 32 bits is an error that names the member. The first error is
// kept; later reads after an error return empty values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/result.h"

namespace tarvo {

using Json = nlohmann::ordered_json;

class JsonReader {
 public:
  // `what` names the record in error texts ("options", "arguments").
  JsonReader(const Json& obj, std::string_view what);

  // Required members: a missing or null member is an error.
  std::string text(std::string_view key);
  // A text that names a file. A NUL in it is an error: no file name holds
  // one, and the system would read the name only up to it, another file.
  std::string path(std::string_view key);
  bool boolean(std::string_view key);
  const Json& value(std::string_view key);  // any JSON value, null allowed

  // Optional members: missing or null gives nullopt / the default.
  std::optional<uint32_t> opt_u32(std::string_view key);
  std::optional<std::string> opt_text(std::string_view key);
  bool opt_bool(std::string_view key, bool fallback = false);
  // The member's JSON, or nullptr when it is missing or null.
  const Json* opt_value(std::string_view key);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Records an error found by the caller while reading a member's value.
  void fail(std::string_view key, std::string_view why);

 private:
  const Json* find(std::string_view key);
  const Json& obj_;
  std::string what_;
  std::string error_;
};

// Why `text` can name no file ("holds a NUL character"), or empty.
std::string_view path_fault(std::string_view text);

// Reads a whole number 0..4294967295; nullopt with `why` set otherwise.
std::optional<uint32_t> json_u32(const Json& v, std::string* why);

// The value as JSON, or null when it is absent: how every record writes an
// optional member.
template <class T>
Json opt_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// A short description of a JSON value for error texts ("a string", "-1").
std::string json_describe(const Json& v);

// How deep JSON read from outside may nest. Tarvo's own records nest a few
// levels; the values nlohmann builds are copied and compared recursively, so
// a text nested thousands deep would overflow the stack in the first copy.
inline constexpr int kFileJsonDepth = 64;       // settings, the rating log, update documents
inline constexpr int kArgumentsJsonDepth = 32;  // a command's arguments

// Parses `text`, refusing it before any value is built when its arrays and
// objects nest deeper than `max_depth`. `watch` is nlohmann's parser
// callback, or nullptr. Errors: "not valid JSON", "nested deeper than
// {max_depth} levels".
Result<Json> parse_json(std::string_view text, int max_depth,
                        const Json::parser_callback_t& watch = nullptr);

}  // namespace tarvo
