// Byte limits of a job. A kilobyte is counted two ways, and an output that
// passes meets the limits under both: the maximum at 1000 bytes per KB, the
// minimum at 1024, unless the range is then empty.
#pragma once

#include <cstdint>
#include <optional>

namespace tarvo {

struct ByteLimits {
  std::optional<uint64_t> cap;    // largest allowed size in bytes; none without maxKb
  std::optional<uint64_t> floor;  // smallest wanted size; set only with both limits
  bool narrow = false;            // the maximum is counted at 1024 (row.rangeNarrow)
};

// cap = max x 1000, or max x 1024 when min x 1024 exceeds max x 1000;
// floor = min x 1024. `narrow` is true only for such a range with max > 0.
// A minimum without a maximum has no effect. 64-bit arithmetic throughout.
ByteLimits byte_limits(std::optional<uint32_t> max_kb, std::optional<uint32_t> min_kb);

}  // namespace tarvo
