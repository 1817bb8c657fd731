// The one table of every command the page may call. Each handler lives with
// the code it serves; this file only names them.
#include "app/print_command.h"
#include "app/registry.h"
#include "app/rule_commands.h"

namespace tarvo {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"parse_rule", Runs::Inline, parse_rule_handler()},
      {"parse_notice", Runs::Inline, parse_notice_handler()},
      {"list_presets", Runs::Inline, list_presets_handler()},
      {"print_record", Runs::Inline, print_record_command},
  };
  return table;
}

}  // namespace tarvo
