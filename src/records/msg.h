// Message descriptors: how native code hands a user-facing message to the
// page. A descriptor is U+0001, a dictionary key, U+0001, and a compact JSON
// object of string arguments in ascending byte order of their names. The page
// renders it in the user's language; a text without the leading U+0001 is
// shown as it stands.
#pragma once

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo {

inline constexpr char kMsgMark = '\x01';

// One named argument of a descriptor, already in its plain text form:
// integers as decimal digits without grouping, texts as they are.
struct MsgArg {
  std::string name;
  std::string value;

  MsgArg(std::string_view n, std::string_view v) : name(n), value(v) {}
  MsgArg(std::string_view n, const std::string& v) : name(n), value(v) {}
  MsgArg(std::string_view n, const char* v) : name(n), value(v) {}
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  MsgArg(std::string_view n, I v) : name(n), value(std::to_string(v)) {}
};

// Builds the descriptor for `key`; a later argument with the same name
// replaces an earlier one. Cannot fail.
std::string msg(std::string_view key, std::initializer_list<MsgArg> args = {});
std::string msg(std::string_view key, const std::vector<MsgArg>& args);

// A descriptor taken apart again.
struct ParsedMsg {
  std::string key;
  std::vector<std::pair<std::string, std::string>> args;  // in name order
};

// Reads a descriptor; nullopt when `text` is not one (no leading U+0001).
// Unreadable arguments give an empty argument list, as the page does.
std::optional<ParsedMsg> parse_msg(std::string_view text);

}  // namespace tarvo
