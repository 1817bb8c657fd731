#include "engine/floor_padding.h"

#include <gtest/gtest.h>

#include "engine/pdf.h"
#include "fixtures.h"

namespace tarvo {
namespace {

using testing::photo;

using testing::decoded_pixels;

// Padding that changed the picture, broke the file, moved the JFIF header
// the resolution step writes into, or missed the asked length by a byte
// would each defeat its purpose. The amounts cross the 65537-byte limit of
// one comment segment, and land 1 to 3 bytes past it, where a careless split
// leaves a segment too short to hold its own head.
TEST(FloorPadding, JpegReachesTheLengthExactlyAndKeepsItsPicture) {
  const Bytes jpeg = *encode_rgb(photo(120, 80), OutFormat::Jpeg, 80);
  const std::string picture = decoded_pixels(jpeg);
  for (uint64_t added : {4u, 5u, 1000u, 65537u, 65538u, 65540u, 65541u, 131074u, 200000u}) {
    SCOPED_TRACE(added);
    std::optional<Bytes> padded = padded_to(jpeg, OutFormat::Jpeg, jpeg.size() + added, 120, 80);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->size(), jpeg.size() + added);
    EXPECT_EQ(Bytes(padded->begin(), padded->begin() + 20), Bytes(jpeg.begin(), jpeg.begin() + 20));
    EXPECT_EQ(decoded_pixels(*padded), picture);
  }
}

// A PDF's JPEG is padded and the document rebuilt, so its cross-reference
// offsets still hold and the page shows the same picture.
TEST(FloorPadding, PdfPadsItsJpeg) {
  const Bytes pdf = *encode_rgb(photo(120, 80), OutFormat::Pdf, 80);
  const auto inner = jpeg_in(pdf);
  ASSERT_TRUE(inner);
  const std::string picture = decoded_pixels(Bytes(inner->begin(), inner->end()));
  // 5000 bytes more makes the stream's length a digit longer.
  std::optional<Bytes> padded = padded_to(pdf, OutFormat::Pdf, pdf.size() + 5000, 120, 80);
  ASSERT_TRUE(padded);
  EXPECT_GE(padded->size(), pdf.size() + 5000);
  EXPECT_LE(padded->size(), pdf.size() + 5008);
  const auto padded_inner = jpeg_in(*padded);
  ASSERT_TRUE(padded_inner);
  EXPECT_EQ(decoded_pixels(Bytes(padded_inner->begin(), padded_inner->end())), picture);
}

// Formats without a place for skipped bytes, lengths too close to pad, and
// bytes that are not the asked format are refused, never mangled.
TEST(FloorPadding, RefusesWhatItCannotPadSoundly) {
  const Bytes jpeg = *encode_rgb(photo(64, 64), OutFormat::Jpeg, 80);
  const Bytes png = *encode(photo(64, 64), OutFormat::Png, 0);
  EXPECT_FALSE(padded_to(jpeg, OutFormat::Jpeg, jpeg.size() + 3, 64, 64));
  EXPECT_FALSE(padded_to(jpeg, OutFormat::Jpeg, jpeg.size(), 64, 64));
  EXPECT_FALSE(padded_to(png, OutFormat::Png, png.size() + 5000, 64, 64));
  EXPECT_FALSE(padded_to(png, OutFormat::Jpeg, png.size() + 5000, 64, 64));
  EXPECT_FALSE(padded_to(jpeg, OutFormat::Pdf, jpeg.size() + 5000, 64, 64));
  EXPECT_FALSE(can_pad(OutFormat::Webp));
}

}  // namespace
}  // namespace tarvo
