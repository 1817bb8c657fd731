// The exact-size frame placed on a picture: scale to cover w x h, then cut
// out w x h around a chosen centre.
#pragma once

#include "engine/image.h"
#include "records/records.h"

namespace tarvo {

// Each coordinate clamped to 0..1; a value that is not a finite number
// becomes 0.5.
Focus clamp_focus(Focus f);

// Scales `in` (Lanczos 3) by r = max(w / W, h / H) to sw = max(w, round(W r))
// by sh = max(h, round(H r)), then cuts out w x h with its top-left corner at
// round(x sw - w / 2), round(y sh - h / 2), each clamped into the picture.
// `focus` is clamped first. Precondition: w, h >= 1.
Image focus_crop(const Image& in, int w, int h, Focus focus);

}  // namespace tarvo
