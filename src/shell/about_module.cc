#include "shell/about_module.h"

#include "app/build_info.h"
#include "app/updater.h"
#include "records/json_read.h"

namespace tarvo {

std::string about_module() {
  // JSON texts are JavaScript string literals, whatever the host holds.
  const Json version = std::string(build_info::version());
  const Json host = opt_json(update_site_host());
  return "export const VERSION = " + version.dump() + ";\nexport const UPDATE_HOST = " +
         host.dump() + ";\n";
}

}  // namespace tarvo
