// Stand-in until the sizing pipeline lands.
#include "engine/process.h"

namespace tarvo {

Result<Outcome> process_file(const std::string&, const std::optional<std::string>&,
                             const Options&) {
  return fail("process_file: the sizing pipeline is not built yet");
}

}  // namespace tarvo
