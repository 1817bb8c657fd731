#include "checks/format_sniff.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using namespace std::string_literals;

// An ISO base media "ftyp" box with a major brand and compatible brands.
std::string ftyp(const std::string& major, const std::string& compatible) {
  std::string body = "ftyp" + major + "\0\0\0\0"s + compatible;
  uint32_t size = static_cast<uint32_t>(body.size() + 4);
  std::string box = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                     static_cast<char>(size >> 8), static_cast<char>(size)};
  return box + body + "\0\0\0\0meta"s;
}

TEST(FormatByContent, Signatures) {
  struct Case {
    std::string head;
    std::optional<std::string> name;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "PNG"},
      {"\xff\xd8\xff\xe0\0\x10JFIF"s, "JPEG"},
      {"GIF89a\x10\0"s, "GIF"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "WebP"},
      {"RIFF\x10\0\0\0WAVEfmt "s, std::nullopt},
      {"II*\0\x08\0\0\0"s, "TIFF"},
      {"MM\0*\0\0\0\x08"s, "TIFF"},
      {"BM\x36\0\0\0"s, "BMP"},
      {"\0\0\1\0\1\0"s, "ICO"},
      {"#?RADIANCE\n"s, "HDR"},
      {"v/1\x01\x02\0\0\0"s, "OPENEXR"},
      {"P6\n16 16\n255\n"s, "PNM"},
      {"farbfeld\0\0\0\x10"s, "FARBFELD"},
      {"qoif\0\0\0\x10"s, "QOI"},
      {"DDS |\0\0\0"s, "DDS"},
      {ftyp("heic", "mif1heic"), "HEIC"},
      {ftyp("mif1", "mif1heic"), "HEIC"},
      {ftyp("heix", "mif1heix"), "HEIC"},
      {ftyp("avif", "avifmif1"), "AVIF"},
      {ftyp("mif1", "mif1avif"), "AVIF"},
      {ftyp("isom", "isomavc1"), std::nullopt},  // an MP4 video
      {"%PDF-1.7"s, std::nullopt},             // PDFs are told apart before this
      {"hello, world"s, std::nullopt},
      {""s, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_by_content(c.head), c.name) << c.head;
  }
}

TEST(FormatByExtension, NamesWhatTheContentCannot) {
  EXPECT_EQ(format_by_extension("/x/targa.TGA"), "TGA");
  EXPECT_EQ(format_by_extension("a.b.jfif"), "JPEG");
  EXPECT_EQ(format_by_extension("p.pgm"), "PNM");
  EXPECT_EQ(format_by_extension("w.webp"), "WebP");
  EXPECT_EQ(format_by_extension("r.exr"), "OPENEXR");
  EXPECT_EQ(format_by_extension("doc.svg"), std::nullopt);
  EXPECT_EQ(format_by_extension("noextension"), std::nullopt);
  EXPECT_EQ(format_by_extension("photo.heic"), std::nullopt);  // HEIC is named by content only
}

TEST(LowerExtension, Cases) {
  EXPECT_EQ(lower_extension("/a/b/Photo.JPG"), "jpg");
  EXPECT_EQ(lower_extension("archive.tar.GZ"), "gz");
  EXPECT_EQ(lower_extension(".jpg"), "");  // a hidden file without an extension
  EXPECT_EQ(lower_extension("trailing."), "");
  EXPECT_EQ(lower_extension("dir.d/file"), "");
  EXPECT_EQ(lower_extension("bad.jp\xff"), "");  // not valid UTF-8
  EXPECT_EQ(lower_extension("caf\xc3\xa9.PNG"), "png");
}

}  // namespace
}  // namespace tarvo
