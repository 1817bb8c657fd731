#include "engine/pixel_limit.h"

#include <string>

namespace tarvo {

Status check_pixel_limit(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return fail("the image reports zero size");
  // Each side is at most 2^32 here in practice; the division keeps the test
  // free of overflow whatever the header said.
  if (width > kMaxPixels || height > kMaxPixels / width) {
    return fail("image too large: " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels (at most " + std::to_string(kMaxPixels) + " are decoded)");
  }
  return ok_status();
}

}  // namespace tarvo
