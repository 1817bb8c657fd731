// The one table of every command the page may call. Each handler lives with
// the code it serves; this file only names them.
#include "app/registry.h"
#include "app/picture_commands.h"
#include "app/rule_commands.h"
#include "app/check_commands.h"

namespace tarvo {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"parse_rule", Runs::Inline, parse_rule_handler()},
      {"parse_notice", Runs::Inline, parse_notice_handler()},
      {"list_presets", Runs::Inline, list_presets_handler()},
      {"check_file", Runs::Worker, read_check_file},
      {"check_folder", Runs::Worker, read_check_folder},
      {"save_record", Runs::Worker, read_save_record},
      {"preview_image", Runs::Worker, read_preview_image},
      {"compare_image", Runs::Worker, read_compare_image},
      {"signature_preview", Runs::Worker, read_signature_preview},
  };
  return table;
}

}  // namespace tarvo
