// The decompression-bomb guard: a header may claim any size, so every
// decoder checks the claim before it allocates the pixels. The same limit
// bounds what a job may ask to be made.
#pragma once

#include <cstdint>
#include <optional>

#include "records/records.h"
#include "records/result.h"

namespace tarvo {

// 2^28 pixels (about 268 megapixels, 1 GiB as 8-bit RGBA): above every
// camera sold (the largest phone and medium-format sensors are about 200
// megapixels) while a hostile header claiming 100000 x 100000 is refused.
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// OK when a width x height image may be decoded; otherwise the plain text
// "image too large: W x H pixels (at most N are decoded)". A zero side is
// refused as well, since no decoder can produce such an image.
Status check_pixel_limit(uint64_t width, uint64_t height);

// OK unless the target asks for an output over the pixel limit: "exact"
// with both sides, width x height above kMaxPixels ("60000 x 60000 pixels",
// or a printed size read at a mistyped resolution). "within" and one-side
// targets never enlarge, so any size passes. Otherwise the descriptor
// engine.targetTooLarge {w, h, limit, megapixels}. Shared by the job's
// checks before any work and by the rule reader's notes.
Status check_target_pixels(std::optional<uint32_t> width, std::optional<uint32_t> height, Fit fit);

}  // namespace tarvo
