// The one table of every command the page may call. Each handler lives with
// the code it serves; this file only names them.
#include "app/registry.h"

namespace tarvo {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
  };
  return table;
}

}  // namespace tarvo
