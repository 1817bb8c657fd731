// The one table of every command the page may call. Each handler lives with
// the code it serves; this file only names them.
#include "app/registry.h"
#include "app/picture_commands.h"

namespace tarvo {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"preview_image", Runs::Worker, read_preview_image},
      {"compare_image", Runs::Worker, read_compare_image},
      {"signature_preview", Runs::Worker, read_signature_preview},
  };
  return table;
}

}  // namespace tarvo
