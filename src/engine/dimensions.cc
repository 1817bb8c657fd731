#include "engine/dimensions.h"

#include "engine/focus_crop.h"

#include <algorithm>
#include <cmath>

namespace tarvo {
namespace {

int side(double v) { return static_cast<int>(std::max<long long>(1, round_half_away(v))); }

// Targets are held between 1 (an image has at least one pixel a side) and
// libvips' own limit on a side, so the arithmetic below stays in range.
constexpr uint32_t kMaxSide = 10'000'000;
int target(uint32_t v) { return static_cast<int>(std::clamp<uint32_t>(v, 1, kMaxSide)); }

DimensionPlan keep(int W, int H) { return {W, H, 0, 0, W, H}; }

DimensionPlan scale_to(int sw, int sh) { return {sw, sh, 0, 0, sw, sh}; }

}  // namespace

DimensionPlan plan_dimensions(int W, int H, const Options& o) {
  const double dW = W;
  const double dH = H;
  if (o.width && o.height) {
    const int iw = target(*o.width);
    const int ih = target(*o.height);
    const double w = iw;
    const double h = ih;
    if (o.fit == Fit::Within) {
      if (W <= iw && H <= ih) return keep(W, H);
      const double r = std::min(w / dW, h / dH);
      return scale_to(side(dW * r), side(dH * r));
    }
    const Focus f = clamp_focus(o.focus.value_or(Focus{}));
    // A frame smaller than the largest is the same cut from a larger scaling.
    const double r = std::max(w / dW, h / dH) / f.zoom;
    const int sw = std::max(iw, side(dW * r));
    const int sh = std::max(ih, side(dH * r));
    DimensionPlan p{sw, sh, 0, 0, iw, ih};
    if (!o.focus) {
      p.left = (sw - iw) / 2;
      p.top = (sh - ih) / 2;
      return p;
    }
    const double fx = f.x;
    const double fy = f.y;
    p.left = static_cast<int>(std::clamp<long long>(round_half_away(fx * sw - w / 2), 0, sw - iw));
    p.top = static_cast<int>(std::clamp<long long>(round_half_away(fy * sh - h / 2), 0, sh - ih));
    return p;
  }
  if (o.width) {
    const int iw = target(*o.width);
    if (iw >= W) return keep(W, H);
    return scale_to(iw, side(dH * iw / dW));
  }
  if (o.height) {
    const int ih = target(*o.height);
    if (ih >= H) return keep(W, H);
    return scale_to(side(dW * ih / dH), ih);
  }
  return keep(W, H);
}

Image apply_dimensions(const Image& in, const Options& options) {
  const DimensionPlan p = plan_dimensions(in.width(), in.height(), options);
  const bool scale = p.scaled_w != in.width() || p.scaled_h != in.height();
  const bool cut = p.w != p.scaled_w || p.h != p.scaled_h;
  if (!scale && !cut) return in;
  Image out = scale ? resize_lanczos(in, p.scaled_w, p.scaled_h) : in;
  if (cut) out = out.extract_area(p.left, p.top, p.w, p.h);
  return materialize(out);
}

}  // namespace tarvo
