// Any bytes are read as a settings file. A text that reads must write back
// to a text that reads to the same settings; nothing may throw or crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/settings.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvo;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<Settings> s = parse_settings_text(text);
  if (!s) {
    require(!s.error().empty(), "an unreadable file says why");
    return 0;
  }
  Result<Settings> again = parse_settings_text(settings_text(*s));
  require(again.ok(), "written settings read back");
  require(*again == *s, "written settings read back the same");
  return 0;
}
