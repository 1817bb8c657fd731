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

namespace tarvo {

using Json = nlohmann::ordered_json;

class JsonReader {
 public:
  // `what` names the record in error texts ("options", "arguments").
  JsonReader(const Json& obj, std::string_view what);

  // Required members: a missing or null member is an error.
  std::string text(std::string_view key);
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

}  // namespace tarvo
