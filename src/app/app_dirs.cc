#include "app/app_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// The user's home folder: $HOME, else the password database.
Result<fs::path> home_dir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return fs::path(found->pw_dir);
  }
  return fail("$HOME is not set and the user has no home folder");
}

// $variable when it holds an absolute path (XDG says to ignore relative
// ones), else the home folder joined with `fallback`.
Result<fs::path> base_dir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return fs::path(value);
  Result<fs::path> home = home_dir();
  if (!home) return home.take_error();
  return *home / fallback;
}

Result<fs::path> app_dir(const char* variable, const char* fallback, std::string_view failure) {
  Result<fs::path> base = base_dir(variable, fallback);
  if (!base) return fail(std::string(failure) + base.error());
  return *base / kAppIdentifier;
}

}  // namespace

Result<fs::path> config_dir() { return app_dir("XDG_CONFIG_HOME", ".config", "no config folder: "); }
Result<fs::path> data_dir() { return app_dir("XDG_DATA_HOME", ".local/share", "no data folder: "); }
Result<fs::path> cache_dir() { return app_dir("XDG_CACHE_HOME", ".cache", "cache folder: "); }

}  // namespace tarvo
