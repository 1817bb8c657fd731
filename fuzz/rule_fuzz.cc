// Any bytes go into the rule parser: it must answer a sound Rule or one of
// its own errors, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rule_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvo;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<Rule> r = rule::parse(text);
  if (r.ok()) fuzz::check_rule(*r);
  else fuzz::check_rule_error(r.error());
  return 0;
}
