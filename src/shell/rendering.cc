#include "shell/rendering.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tarvo {
namespace {

bool is_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

// Mesa's software rasterisers, as GALLIUM_DRIVER names them.
bool forces_software_driver() {
  const char* v = std::getenv("GALLIUM_DRIVER");
  return v && (std::strcmp(v, "llvmpipe") == 0 || std::strcmp(v, "softpipe") == 0);
}

// Without a render node Mesa cannot reach a GPU and falls back to llvmpipe.
bool has_render_node(const std::filesystem::path& devices) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(devices, ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

bool renders_in_software(const std::filesystem::path& devices) {
  return is_set("LIBGL_ALWAYS_SOFTWARE") || forces_software_driver() || !has_render_node(devices);
}

}  // namespace tarvo
