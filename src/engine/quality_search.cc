#include "engine/quality_search.h"

namespace tarvo {

Result<std::optional<Encoded>> quality_search(const Image& rgb, OutFormat format, uint64_t cap,
                                              int lowest, int highest, JpegCoding coding) {
  std::optional<Encoded> best;
  int lo = lowest;
  int hi = highest;
  while (hi >= lo) {
    const int q = lo + (hi - lo) / 2;
    Result<Bytes> bytes = encode_rgb(rgb, format, q, coding);
    if (!bytes) return bytes.take_error();
    if (bytes->size() <= cap) {
      best = Encoded{std::move(*bytes), q};
      if (q == 255) break;
      lo = q + 1;
    } else {
      if (q == 0) break;
      hi = q - 1;
    }
  }
  return best;
}

}  // namespace tarvo
