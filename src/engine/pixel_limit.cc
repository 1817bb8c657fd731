#include "engine/pixel_limit.h"

#include <string>

#include "records/msg.h"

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

Status check_target_pixels(std::optional<uint32_t> width, std::optional<uint32_t> height, Fit fit) {
  if (fit != Fit::Exact || !width || !height) return ok_status();
  // Both factors are below 2^32, so the product fits 64 bits.
  if (uint64_t{*width} * *height <= kMaxPixels) return ok_status();
  return fail(msg("engine.targetTooLarge", {{"w", *width},
                                            {"h", *height},
                                            {"limit", kMaxPixels},
                                            {"megapixels", kMaxPixels / 1'000'000}}));
}

}  // namespace tarvo
