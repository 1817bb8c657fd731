#include "app/print_command.h"

namespace tarvo {

Result<Call> print_record_command(const Json& args) {
  return with_args([](JsonReader& r) {
    const bool landscape = r.opt_bool("landscape");
    return Call([landscape](Context& ctx) -> Answer {
      Status printed = ctx.shell.print_page(landscape);
      if (!printed.ok()) return printed.take_error();
      return Reply(Json(nullptr));
    });
  })(args);
}

}  // namespace tarvo
