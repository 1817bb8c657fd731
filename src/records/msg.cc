#include "records/msg.h"

#include <map>

#include <nlohmann/json.hpp>

namespace tarvo {

std::string msg(std::string_view key, const std::vector<MsgArg>& args) {
  // std::map orders std::string keys by their bytes, which is the order the
  // page and the tests expect.
  std::map<std::string, std::string> ordered;
  for (const MsgArg& a : args) ordered[a.name] = a.value;
  nlohmann::json obj = nlohmann::json::object();
  for (auto& [name, value] : ordered) obj[name] = value;
  std::string out;
  out += kMsgMark;
  out += key;
  out += kMsgMark;
  // Replacement of invalid UTF-8 keeps a descriptor writable whatever the
  // system's error text holds.
  out += obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return out;
}

std::string msg(std::string_view key, std::initializer_list<MsgArg> args) {
  return msg(key, std::vector<MsgArg>(args));
}

std::optional<ParsedMsg> parse_msg(std::string_view text) {
  if (text.empty() || text[0] != kMsgMark) return std::nullopt;
  ParsedMsg out;
  std::string_view rest = text.substr(1);
  size_t sep = rest.find(kMsgMark);
  out.key = std::string(rest.substr(0, sep));
  if (sep == std::string_view::npos) return out;
  std::string_view json_text = rest.substr(sep + 1);
  size_t third = json_text.find(kMsgMark);
  if (third != std::string_view::npos) json_text = json_text.substr(0, third);
  nlohmann::json obj = nlohmann::json::parse(json_text, nullptr, false);
  if (!obj.is_object()) return out;
  for (auto& [name, value] : obj.items()) {
    if (value.is_string()) out.args.emplace_back(name, value.get<std::string>());
    else out.args.emplace_back(name, value.dump());
  }
  return out;
}

}  // namespace tarvo
