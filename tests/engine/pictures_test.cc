#include "engine/pictures.h"

#include <gtest/gtest.h>

#include "engine/focus_crop.h"
#include "records/msg.h"
#include "support/temp_dir.h"
#include "test_images.h"

namespace tarvo {
namespace {

constexpr std::array<int, 3> kPaper{250, 249, 247}, kRed{255, 0, 0}, kGreen{0, 255, 0};

Image decode(const PictureBytes& bytes) {
  return Image::new_from_buffer(bytes.data(), bytes.size(), "");
}

std::string saved_png(const TempDir& dir, const std::string& name, const Image& img) {
  std::string path = dir.file(name);
  img.pngsave(path.c_str(), Image::option()->set("compression", 1));
  return path;
}

TEST(PreviewJpeg, ShrinksLargePhotosOnlyAndIsAJpeg) {
  TempDir dir;
  struct Case {
    int w, h, want_w, want_h;
  } cases[] = {{4000, 3000, 900, 675}, {800, 600, 800, 600}, {600, 400, 600, 400}, {1000, 3000, 300, 900}};
  for (const Case& c : cases) {
    std::string path = dir.file("p.jpg");
    quadrants(c.w, c.h).jpegsave(path.c_str());
    Result<PictureBytes> bytes = preview_jpeg(path, 900);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    ASSERT_GE(bytes->size(), 3u);
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8);
    Image img = decode(*bytes);
    EXPECT_EQ(img.width(), c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(img.height(), c.want_h) << c.w << "x" << c.h;
  }
}

TEST(ComparePng, MatchingProportionsResizeTheInput) {
  TempDir dir;
  std::string input = saved_png(dir, "in.png", quadrants(4000, 3000));
  std::string output = saved_png(dir, "out.png", quadrants(1200, 900));
  Result<PictureBytes> bytes = compare_png(input, output, std::nullopt, 440);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  Image img = decode(*bytes);
  // Thumbnails 440 x 330, details 440 x 220, 8 pixels between.
  EXPECT_EQ(img.width(), 888);
  EXPECT_EQ(img.height(), 558);
  EXPECT_EQ(rgb_at(img, 444, 100), kPaper);  // the gap between the halves
  EXPECT_EQ(rgb_at(img, 100, 334), kPaper);  // the gap between the rows
  EXPECT_TRUE(near(rgb_at(img, 5, 5), kRed, 2));
  EXPECT_TRUE(near(rgb_at(img, 448 + 5, 5), kRed, 2));
}

// A square output of a wide photo: the reference is the frame the job cut,
// centred without a focus, at the left edge with x = 0. Thumbnails of a
// picture smaller than the half are not enlarged but centred.
TEST(ComparePng, DifferentProportionsCropLikeTheExactJob) {
  TempDir dir;
  std::string input = saved_png(dir, "in.png", quadrants(1000, 500));
  std::string output = saved_png(dir, "out.png", quadrants(300, 300));
  struct Case {
    std::optional<Focus> focus;
    std::array<int, 3> top_right;  // of the reference thumbnail
  } cases[] = {{std::nullopt, kGreen}, {Focus{0.0f, 0.5f}, kRed}, {Focus{NAN, 0.5f}, kGreen}};
  for (const Case& c : cases) {
    Result<PictureBytes> bytes = compare_png(input, output, c.focus, 440);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    Image img = decode(*bytes);
    EXPECT_EQ(img.width(), 888);
    EXPECT_EQ(img.height(), 300 + 8 + 220);
    EXPECT_EQ(rgb_at(img, 69, 5), kPaper);  // thumbnail starts at (440 - 300) / 2 = 70
    EXPECT_TRUE(near(rgb_at(img, 70 + 5, 5), kRed, 2));
    EXPECT_TRUE(near(rgb_at(img, 70 + 294, 5), c.top_right, 2));
    EXPECT_EQ(rgb_at(img, 70 + 300, 5), kPaper);
  }
}

// A tighter frame on a picture of the output's proportions: the reference
// is that frame, not the whole picture shrunk. Guards against the compare
// view showing a different picture from the one the job made.
TEST(ComparePng, ZoomedFrameIsComparedAsFramed) {
  TempDir dir;
  std::string input = saved_png(dir, "in.png", quadrants(1000, 500));
  std::string output = saved_png(dir, "out.png", quadrants(300, 150));
  Result<PictureBytes> bytes = compare_png(input, output, Focus{0.25f, 0.25f, 0.5f}, 440);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  Image img = decode(*bytes);
  // The top-left quarter, enlarged: red from corner to corner.
  EXPECT_TRUE(near(rgb_at(img, 70 + 5, 5), kRed, 2));
  EXPECT_TRUE(near(rgb_at(img, 70 + 294, 144), kRed, 2));
}

TEST(ComparePng, MissingFilesAnswerTheLoadError) {
  TempDir dir;
  std::string input = saved_png(dir, "in.png", quadrants(100, 100));
  Result<PictureBytes> bytes = compare_png(input, dir.file("gone.jpg"), std::nullopt, 440);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), msg("engine.openFailed", {{"error", "No such file or directory"}}));
  bytes = compare_png(dir.file("gone.jpg"), input, std::nullopt, 440);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(parse_msg(bytes.error())->key, "engine.openFailed");
}

TEST(SignaturePreviewPng, PhotoAndCleanUpSideBySide) {
  TempDir dir;
  // Ink 1072 x 272 on white: margin 64, so the clean-up is 1200 x 400.
  Image white = (Image::black(3000, 1000, Image::option()->set("bands", 3)) + 255).cast(VIPS_FORMAT_UCHAR);
  Image ink = Image::black(1072, 272, Image::option()->set("bands", 3)).cast(VIPS_FORMAT_UCHAR);
  std::string path = saved_png(dir, "sig.png", white.insert(ink, 1000, 300)
                                                   .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
  Result<PictureBytes> bytes = signature_preview_png(path, 440);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  Image img = decode(*bytes);
  EXPECT_EQ(img.width(), 888);
  EXPECT_EQ(img.height(), 147);
  EXPECT_EQ(rgb_at(img, 444, 70), kPaper);
  // The clean-up's ink fills its middle; the photo's ink is a smaller patch.
  EXPECT_EQ(rgb_at(img, 448 + 220, 73)[0], 0);
  EXPECT_EQ(rgb_at(img, 448 + 20, 73)[0], 255);
}

TEST(SignaturePreviewPng, NotAnImageFailsToDecode) {
  TempDir dir;
  Result<PictureBytes> bytes = signature_preview_png(dir.write("notes.png", "plain text"), 440);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(parse_msg(bytes.error())->key, "engine.decodeFailed");
}

// The frame's corner follows the focus and stays inside the picture.
TEST(FocusCrop, PlacesTheFrameAroundTheFocus) {
  Image wide = quadrants(1000, 500);
  struct Case {
    Focus focus;
    std::array<int, 3> top_left, top_right;
  } cases[] = {
      {{0.5f, 0.5f}, kRed, kGreen},
      {{0.0f, 0.5f}, kRed, kRed},
      {{-3.0f, 0.5f}, kRed, kRed},
      {{1.0f, 0.5f}, kGreen, kGreen},
      {{INFINITY, 0.5f}, kRed, kGreen},
      // A frame half as large around the left quarter: all of it red.
      {{0.25f, 0.5f, 0.5f}, kRed, kRed},
  };
  for (const Case& c : cases) {
    Image out = focus_crop(wide, 300, 300, c.focus);
    ASSERT_EQ(out.width(), 300);
    ASSERT_EQ(out.height(), 300);
    EXPECT_TRUE(near(rgb_at(out, 5, 5), c.top_left, 2)) << c.focus.x;
    EXPECT_TRUE(near(rgb_at(out, 294, 5), c.top_right, 2)) << c.focus.x;
  }
}

}  // namespace
}  // namespace tarvo
