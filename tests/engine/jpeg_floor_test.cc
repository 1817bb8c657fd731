#include "engine/jpeg_floor.h"

#include <gtest/gtest.h>

#include "engine/encode.h"
#include "fixtures.h"

namespace tarvo {
namespace {

using testing::photo;

// The proof may only ever claim what the real encoding reaches: a bound
// above the real length would let the search skip a probe it needs. The
// bound over the whole picture must stay at most the real length; on a
// grainy picture it must also be close to it and prove a quarter of the
// length from samples, or the search never saves its probe.
TEST(JpegFloor, NeverClaimsMoreThanTheEncodingHas) {
  struct Case {
    const char* name;
    Image rgb;
    bool proves_quarter;
  } cases[] = {
      {"grainy", photo(1024, 768, 2), true},
      {"grainy portrait", photo(400, 1100, 4), true},
      {"smooth", materialize(to_rgb8(photo(1024, 768, 6).gaussblur(6))), false},
      {"flat", materialize((Image::black(800, 600, Image::option()->set("bands", 3)) + 128)
                               .cast(VIPS_FORMAT_UCHAR)
                               .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))),
       false},
  };
  for (const Case& c : cases) {
    for (int q : {20, 60, 85}) {
      Result<Bytes> real = encode_rgb(c.rgb, OutFormat::Jpeg, q);
      ASSERT_TRUE(real) << real.error();
      EXPECT_FALSE(jpeg_reaches(c.rgb, q, real->size() + 1)) << c.name << " q" << q;
      const uint64_t floor = jpeg_floor(c.rgb, q);
      EXPECT_LE(floor, real->size()) << c.name << " q" << q;
      if (c.proves_quarter) {
        EXPECT_GT(floor, real->size() * 8 / 10) << c.name << " q" << q;
        EXPECT_TRUE(jpeg_reaches(c.rgb, q, real->size() / 4)) << c.name << " q" << q;
      }
    }
  }
  // Too short to sample, and full-resolution chroma: no claim at all.
  EXPECT_FALSE(jpeg_reaches(photo(64, 64), 60, 1));
  EXPECT_FALSE(jpeg_reaches(photo(1024, 768), 95, 1));
}

}  // namespace
}  // namespace tarvo
