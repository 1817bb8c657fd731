#include "app/rule_commands.h"

#include "rules/notice.h"
#include "rules/presets.h"
#include "rules/rule.h"

namespace tarvo {

Result<Call> parse_rule_command(const Json& args) {
  return with_args([](JsonReader& r) {
    std::string text = r.text("text");
    return Call([text = std::move(text)](Context&) -> Answer {
      Result<Rule> rule = rule::parse(text);
      if (!rule.ok()) return rule.take_error();
      return Reply{to_json(*rule)};
    });
  })(args);
}

Result<Call> parse_notice_command(const Json& args) {
  return with_args([](JsonReader& r) {
    std::string text = r.text("text");
    return Call([text = std::move(text)](Context&) -> Answer {
      Result<std::vector<Slot>> slots = parse_notice(text);
      if (!slots.ok()) return slots.take_error();
      Json out = Json::array();
      for (const Slot& s : *slots) out.push_back(to_json(s));
      return Reply{std::move(out)};
    });
  })(args);
}

Result<Call> list_presets_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context&) -> Answer {
      Json out = Json::array();
      for (const Preset& p : presets::all()) out.push_back(to_json(p));
      return Reply{std::move(out)};
    });
  })(args);
}

}  // namespace tarvo
