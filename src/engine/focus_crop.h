// The exact-size frame placed on a picture: scale to cover w x h, then cut
// out w x h around a chosen centre.
#pragma once

#include "engine/image.h"
#include "records/records.h"

namespace tarvo {

// The smallest frame, as a share of the largest: below it the output would
// be a few source pixels blown up.
inline constexpr float kSmallestZoom = 0.05f;

// x and y clamped to 0..1 (a value that is not a finite number becomes
// 0.5); zoom clamped to kSmallestZoom..1 (not finite: 1).
Focus clamp_focus(Focus f);

// The w x h output of an exact-size job framed by `focus` (see
// plan_dimensions): scaled with Lanczos 3, then cut out.
// Precondition: w, h >= 1.
Image focus_crop(const Image& in, int w, int h, Focus focus);

}  // namespace tarvo
