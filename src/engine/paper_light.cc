#include "engine/paper_light.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvo {
namespace {

// The light changes slowly across a sheet: this much detail is plenty, and
// keeps the estimate cheap for a 12 MP photo.
constexpr double kEstimateSide = 256.0;
// Strokes narrower than this share of the copy's longer side are wiped out.
constexpr int kWindowShare = 12;
// Darker than this share of the brightest light is taken for ink.
constexpr double kDarkestLight = 0.4;
constexpr int kThinnestSheet = 16;

}  // namespace

Image without_paper_light(const Image& rgb) {
  const int w = rgb.width();
  const int h = rgb.height();
  // A strip a few pixels thin holds no sheet to estimate the light of, and
  // the reduced copy would have no rows.
  if (std::min(w, h) < kThinnestSheet) return rgb;
  const double shrink = std::max(1.0, std::max(w, h) / kEstimateSide);
  // A box average never rings, so a copy of even paper stays exactly even.
  Image small = rgb.cast(VIPS_FORMAT_FLOAT);
  if (shrink > 1) small = small.shrink(shrink, shrink);
  const int longest = std::max(small.width(), small.height());
  const int window = std::max(3, longest / kWindowShare) | 1;
  // A close by ranks rather than by the brightest and darkest: a speck of
  // glare or grain brighter than the paper would otherwise spread over a
  // whole window and dim the paper around it.
  const int area = window * window;
  // The windows reach past the edges. Copied edge pixels would flatten a
  // steep shadow there (the brighter side wins the rank, and the dark edge
  // stays tinted after the division); a point reflection continues the
  // light's slope instead, and keeps even paper even.
  const int margin = window;
  const int wide = small.width() + 2 * margin, tall = small.height() + 2 * margin;
  Image copied = small.embed(margin, margin, wide, tall, Image::option()->set("extend", VIPS_EXTEND_COPY));
  Image mirrored = small.embed(margin, margin, wide, tall, Image::option()->set("extend", VIPS_EXTEND_MIRROR));
  Image extended = copied * 2 - mirrored;
  extended = (extended < 0).ifthenelse(0, extended);
  Image light = extended.rank(window, window, area * 3 / 4).rank(window, window, area / 4);
  light = materialize(light.gaussblur(window / 4.0 + 0.5).crop(margin, margin, small.width(), small.height()));

  std::vector<double> brightest(3);
  for (int band = 0; band < 3; ++band) brightest[band] = std::max(1.0, light.extract_band(band).max());
  // Judged on the light's strongest channel and raised in all three alike:
  // held channel by channel, a warm shadow's weak blue would be held first
  // and its tint left on the paper.
  const double darkest = *std::max_element(brightest.begin(), brightest.end()) * kDarkestLight;
  Image red = light.extract_band(0), green = light.extract_band(1), blue = light.extract_band(2);
  Image strongest = (red > green).ifthenelse(red, green);
  strongest = (strongest > blue).ifthenelse(strongest, blue);
  Image raise = (strongest < darkest).ifthenelse(darkest / ((strongest < 1).ifthenelse(1, strongest)), 1);
  light = materialize(light * raise);
  if (light.width() != w || light.height() != h) {
    light = light
                .resize(static_cast<double>(w) / light.width(),
                        Image::option()
                            ->set("vscale", static_cast<double>(h) / light.height())
                            ->set("kernel", VIPS_KERNEL_LINEAR))
                .embed(0, 0, w, h, Image::option()->set("extend", VIPS_EXTEND_COPY));
  }
  // One level for every channel: the light's tint goes with the light, so
  // the paper comes out neutral and the white point of the stretch fits
  // every channel.
  const double level = *std::max_element(brightest.begin(), brightest.end());
  Image even = (rgb.cast(VIPS_FORMAT_FLOAT) * level / light).rint();
  return even.cast(VIPS_FORMAT_UCHAR).copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace tarvo
