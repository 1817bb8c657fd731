#include "engine/image.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using vips::VImage;

VImage grey(int w, int h, double v) { ensure_vips(); return (VImage::black(w, h) + v).cast(VIPS_FORMAT_UCHAR); }

// Each layout a decoder can produce must reach the encoders as 8-bit RGB.
TEST(ToRgb8, EveryLayoutBecomesThreeUcharBands) {
  VImage g = grey(4, 3, 100);
  struct Case {
    const char* name;
    VImage in;
  } cases[] = {
      {"grey", g},
      {"grey+alpha", VImage::bandjoin({g, g})},
      {"rgb", VImage::bandjoin({g, g, g})},
      {"rgba", VImage::bandjoin({g, g, g, g})},
      {"grey16", (g.cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16))},
      {"rgb16", (VImage::bandjoin({g, g, g}).cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))},
  };
  for (const Case& c : cases) {
    VImage out = to_rgb8(c.in);
    EXPECT_EQ(out.bands(), 3) << c.name;
    EXPECT_EQ(out.format(), VIPS_FORMAT_UCHAR) << c.name;
    EXPECT_EQ(out.width(), 4) << c.name;
    EXPECT_NEAR(out.getpoint(1, 1)[0], 100, 1) << c.name;
  }
}

TEST(ToRgba8, KeepsAlphaOrAddsOpaque) {
  VImage g = grey(2, 2, 10);
  VImage a = grey(2, 2, 128);
  EXPECT_EQ(to_rgba8(VImage::bandjoin({g, g, g, a})).getpoint(0, 0)[3], 128);
  EXPECT_EQ(to_rgba8(g).getpoint(0, 0)[3], 255);
  EXPECT_EQ(to_rgba8(g).bands(), 4);
}

TEST(Resize, ExactSizeForAwkwardRatios) {
  VImage one = grey(1000, 333, 50);
  VImage g = VImage::bandjoin({one, one, one});
  for (auto [w, h] : {std::pair{299, 101}, {1, 1}, {1000, 1}, {7, 333}, {1201, 400}}) {
    VImage out = resize_lanczos(g, w, h);
    EXPECT_EQ(out.width(), w);
    EXPECT_EQ(out.height(), h);
    VImage t = resize_triangle(g, w, h);
    EXPECT_EQ(t.width(), w);
    EXPECT_EQ(t.height(), h);
  }
}

TEST(Round, HalfAwayFromZero) {
  EXPECT_EQ(round_half_away(2.5), 3);
  EXPECT_EQ(round_half_away(3.5), 4);
  EXPECT_EQ(round_half_away(-2.5), -3);
  EXPECT_EQ(round_half_away(2.4999), 2);
}

}  // namespace
}  // namespace tarvo
