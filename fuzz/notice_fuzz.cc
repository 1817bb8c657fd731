// Any bytes go into the notice parser: every slot must carry a sound Rule
// and a distinct, tidy output name; failures are a rule error or empty.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "rule_invariants.h"
#include "rules/notice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvo;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<std::vector<Slot>> slots = parse_notice(text);
  if (!slots.ok()) {
    fuzz::check_rule_error(slots.error());
    return 0;
  }
  fuzz::require(!slots->empty(), "a notice that answers has a slot");
  std::set<std::string> names;
  for (const Slot& s : *slots) {
    fuzz::check_rule(s.rule);
    const std::string& n = s.output_name;
    fuzz::require(!n.empty() && n.front() != '-' && n.back() != '-', "names are trimmed of -");
    fuzz::require(n.find("--") == std::string::npos, "one - between words");
    fuzz::require(names.insert(n).second, "names are distinct");
    (void)to_json(s).dump();
  }
  return 0;
}
