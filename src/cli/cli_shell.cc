#include "cli/cli_shell.h"

#include <cstdio>

namespace tarvo {

void CliShell::emit(std::string_view event, const Json& payload) {
  Json line = Json::object();
  line["event"] = std::string(event);
  line["payload"] = payload;
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mu_);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tarvo

namespace tarvo {

Result<std::optional<std::string>> CliShell::choose_folder(const FolderPanel&) {
  return fail("the folder panel needs Tarvo's window; tarvo-cli takes an output folder with --out");
}

Status CliShell::print_page(bool) { return fail("printing needs Tarvo's window"); }

Status CliShell::open_url(std::string_view url) {
  return fail("tarvo-cli does not open a browser; the address is " + std::string(url));
}

Status CliShell::reveal(std::string_view path) {
  return fail("tarvo-cli does not open a file manager; the file is " + std::string(path));
}

}  // namespace tarvo
