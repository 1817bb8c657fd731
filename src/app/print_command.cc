#include "app/print_command.h"

namespace tarvo {

Result<Call> print_record_command(const Json&) {
  return Call([](Context& ctx) -> Answer {
    Status printed = ctx.shell.print_page();
    if (!printed.ok()) return printed.take_error();
    return Reply(Json(nullptr));
  });
}

}  // namespace tarvo
