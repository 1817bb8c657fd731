// The form-rule commands: reading a rule text or a notice, and the presets.
// All three answer at once on the caller's thread.
#pragma once

#include "app/registry.h"

namespace tarvo {

// parse_rule {text}: the Rule as JSON; fails with the rule.* descriptor.
Result<Call> parse_rule_command(const Json& args);
// parse_notice {text}: the array of Slots; fails with the first line's
// error, or an empty text for an empty notice.
Result<Call> parse_notice_command(const Json& args);
// list_presets {}: the array of every Preset in display order.
Result<Call> list_presets_command(const Json& args);

}  // namespace tarvo
