#include "engine/limits.h"

namespace tarvo {

ByteLimits byte_limits(std::optional<uint32_t> max_kb, std::optional<uint32_t> min_kb) {
  ByteLimits out;
  if (!max_kb) return out;
  const uint64_t max = *max_kb;
  out.cap = max * 1000;
  if (min_kb) {
    const uint64_t floor = uint64_t{*min_kb} * 1024;
    out.floor = floor;
    if (floor > max * 1000) {
      out.cap = max * 1024;
      out.narrow = max > 0;
    }
  }
  return out;
}

}  // namespace tarvo
