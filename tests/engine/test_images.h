// Small generated pictures for the engine's tests.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

// Light across a photographed sheet: even, a shadow deepening linearly to
// half at the left edge, or one falling to half in the top left corner; or
// a lamp's warm shadow, deepening to a third of the blue at the left edge.
enum class Shadow { None, Linear, Corner, Warm };

inline constexpr std::array<double, 3> kBlackInk = {30, 30, 35};
inline constexpr std::array<double, 3> kBlueInk = {35, 55, 170};

// A phone photo of a signature: two crossing strokes over the middle half
// of a cream sheet, under the given light, with sensor grain of `grain`
// (the same grain every run).
struct Scribble {
  Image photo;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // where the ink lies, inclusive
};

inline Scribble scribble(int w, int h, std::array<double, 3> ink, Shadow shadow, double grain = 2.0) {
  ensure_vips();
  Image xy = Image::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
  Image x = xy[0];
  Image y = xy[1];
  const double left = w * 0.25, right = w * 0.75, middle = h * 0.5, reach = h * 0.12;
  const double half = std::max(1.5, h / 120.0);
  // vips takes angles in degrees: two and a half turns across the strokes.
  Image turn = (x - left) * (900.0 / (right - left));
  Image first = turn.sin() * reach + middle;
  Image second = (turn * 1.7).cos() * (reach * 0.6) + middle;
  Image mask = (((y - first).abs() < half) | ((y - second).abs() < half)) & (x >= left) & (x <= right);
  mask = materialize(mask);

  Image light = Image::black(w, h) + 1.0;
  if (shadow == Shadow::Linear) light = x * (0.5 / w) + 0.5;
  if (shadow == Shadow::Corner) {
    const double spread = 0.36 * (double(w) * w + double(h) * h);
    light = 1.0 - ((x * x + y * y) * (-1.0 / spread)).exp() * 0.5;
  }
  if (shadow == Shadow::Warm) {
    Image ramp = x * (1.0 / w);
    light = (ramp * 0.45 + 0.55).bandjoin(ramp * 0.5 + 0.5).bandjoin(ramp * 0.66 + 0.34);
  }
  const std::vector<double> paper = {238, 234, 226};
  Image sheet = mask.ifthenelse(std::vector<double>(ink.begin(), ink.end()), paper) * light;
  if (grain > 0) sheet = sheet + Image::gaussnoise(w, h, Image::option()->set("sigma", grain)->set("mean", 0.0)->set("seed", 7));
  Scribble s;
  s.photo = materialize(sheet.cast(VIPS_FORMAT_UCHAR).copy(
      Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));

  size_t n = 0;
  auto* m = static_cast<uint8_t*>(mask.write_to_memory(&n));
  s.x0 = w;
  s.y0 = h;
  s.x1 = -1;
  s.y1 = -1;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (!m[size_t(j) * w + i]) continue;
      s.x0 = std::min(s.x0, i);
      s.x1 = std::max(s.x1, i);
      s.y0 = std::min(s.y0, j);
      s.y1 = std::max(s.y1, j);
    }
  }
  g_free(m);
  return s;
}

}  // namespace tarvo
