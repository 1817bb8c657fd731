// The form-rule commands: reading a rule text or a notice, and the presets.
// All three answer at once on the caller's thread.
#pragma once

#include "app/registry.h"

namespace tarvo {

// parse_rule {text}: the Rule as JSON; fails with the rule.* descriptor.
ArgReader parse_rule_handler();
// parse_notice {text}: the array of Slots; fails with the first line's
// error, or an empty text for an empty notice.
ArgReader parse_notice_handler();
// list_presets {}: the array of every Preset in display order.
ArgReader list_presets_handler();

}  // namespace tarvo
