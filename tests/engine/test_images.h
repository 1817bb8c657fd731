// Small generated pictures for the engine's tests.
#pragma once

#include <array>

#include "engine/image.h"

namespace tarvo {

// A w x h 8-bit RGB picture in four solid quarters: red top left, green top
// right, blue bottom left, white bottom right. Which colour sits in which
// corner tells how a picture was turned or mirrored.
inline Image quadrants(int w, int h) {
  ensure_vips();
  auto solid = [](int qw, int qh, std::array<double, 3> c) {
    return (Image::black(qw, qh, Image::option()->set("bands", 3)) + std::vector<double>(c.begin(), c.end()))
        .cast(VIPS_FORMAT_UCHAR);
  };
  int hw = w / 2;
  int hh = h / 2;
  Image top = solid(hw, hh, {255, 0, 0}).join(solid(w - hw, hh, {0, 255, 0}), VIPS_DIRECTION_HORIZONTAL);
  Image bottom = solid(hw, h - hh, {0, 0, 255}).join(solid(w - hw, h - hh, {255, 255, 255}),
                                                       VIPS_DIRECTION_HORIZONTAL);
  return materialize(top.join(bottom, VIPS_DIRECTION_VERTICAL)
                         .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

// The 8-bit RGB colour at (x, y), whatever the image's layout.
inline std::array<int, 3> rgb_at(const Image& img, int x, int y) {
  std::vector<double> p = to_rgb8(img).getpoint(x, y);
  return {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])};
}

// True when every channel of `got` is within `tolerance` of `want`.
inline bool near(std::array<int, 3> got, std::array<int, 3> want, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  }
  return true;
}

}  // namespace tarvo
