#include "engine/focus_crop.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

float clamp_unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.5f; }

}  // namespace

Focus clamp_focus(Focus f) { return Focus{clamp_unit(f.x), clamp_unit(f.y)}; }

Image focus_crop(const Image& in, int w, int h, Focus focus) {
  Focus f = clamp_focus(focus);
  double r = std::max(static_cast<double>(w) / in.width(), static_cast<double>(h) / in.height());
  int sw = static_cast<int>(std::max<long long>(w, round_half_away(in.width() * r)));
  int sh = static_cast<int>(std::max<long long>(h, round_half_away(in.height() * r)));
  Image scaled = resize_lanczos(in, sw, sh);
  long long left = round_half_away(static_cast<double>(f.x) * sw - w / 2.0);
  long long top = round_half_away(static_cast<double>(f.y) * sh - h / 2.0);
  left = std::clamp<long long>(left, 0, sw - w);
  top = std::clamp<long long>(top, 0, sh - h);
  return scaled.extract_area(static_cast<int>(left), static_cast<int>(top), w, h);
}

}  // namespace tarvo
