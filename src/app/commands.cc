// The one table of every command the page may call. Each handler lives with
// the code it serves; this file only names them.
#include "app/print_command.h"
#include "app/registry.h"

namespace tarvo {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"print_record", Runs::Inline, print_record_command},
  };
  return table;
}

}  // namespace tarvo
