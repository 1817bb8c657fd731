// Any JSON goes to every command's argument reader, as the page or
// tarvo-cli could send it. A reader answers a call or an error text; it
// never throws, crashes or runs the command.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvo;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<Json> args = parse_arguments(text);
  if (!args) return 0;
  for (const Command& c : command_table()) {
    Result<Call> call = c.read(*args);
    if (!call && call.error().empty()) {
      std::fprintf(stderr, "broken promise: %s rejected its arguments without saying why\n",
                   std::string(c.name).c_str());
      std::abort();
    }
  }
  return 0;
}
