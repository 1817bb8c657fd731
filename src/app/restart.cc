#include "app/restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tarvo {

Status exec_installed_self() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return fail(std::string("restart: ") + std::strerror(errno));
  std::string path(buf.data(), static_cast<size_t>(n));
  // The file this process runs from was replaced: the kernel names it so.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  char* argv[] = {path.data(), nullptr};
  execv(path.c_str(), argv);
  return fail("restart: " + path + ": " + std::strerror(errno));
}

}  // namespace tarvo
