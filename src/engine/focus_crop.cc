#include "engine/focus_crop.h"

#include <algorithm>
#include <cmath>

#include "engine/dimensions.h"

namespace tarvo {

namespace {

float clamp_or(float v, float lo, float hi, float otherwise) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : otherwise;
}

}  // namespace

Focus clamp_focus(Focus f) {
  return Focus{clamp_or(f.x, 0.0f, 1.0f, 0.5f), clamp_or(f.y, 0.0f, 1.0f, 0.5f),
               clamp_or(f.zoom, kSmallestZoom, 1.0f, 1.0f)};
}

Image focus_crop(const Image& in, int w, int h, Focus focus) {
  Options o;
  o.width = static_cast<uint32_t>(w);
  o.height = static_cast<uint32_t>(h);
  o.fit = Fit::Exact;
  o.focus = focus;
  const DimensionPlan p = plan_dimensions(in.width(), in.height(), o);
  return resize_lanczos(in, p.scaled_w, p.scaled_h).extract_area(p.left, p.top, p.w, p.h);
}

}  // namespace tarvo
