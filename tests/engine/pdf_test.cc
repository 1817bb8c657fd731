#include "engine/pdf.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvo {
namespace {

std::vector<uint8_t> fake_jpeg(size_t n) {
  std::vector<uint8_t> j(n);
  for (size_t i = 0; i < n; ++i) j[i] = static_cast<uint8_t>(i * 7 + 3);
  return j;
}

std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The page must have the printed size the resolution implies, written with
// a fixed width so the document's length never depends on it.
TEST(WrapJpeg, PageSizeAtEachResolution) {
  const auto jpeg = fake_jpeg(1000);
  struct Case {
    uint32_t w, h, dpi;
    const char* width;
    const char* height;
  } cases[] = {
      {800, 600, 96, "0000600.0000", "0000450.0000"},
      {800, 600, 300, "0000192.0000", "0000144.0000"},
      {800, 600, 0, "0057600.0000", "0043200.0000"},
      {800, 600, 1, "0057600.0000", "0043200.0000"},
      {200000, 10, 1, "9999999.0000", "0000720.0000"},
      {827, 1, 100, "0000595.4400", "0000000.7200"},
  };
  const size_t length = wrap_jpeg(jpeg, 800, 600, 96).size();
  for (const Case& c : cases) {
    std::string doc = text(wrap_jpeg(jpeg, c.w, c.h, c.dpi));
    std::string box = std::string("/MediaBox[0 0 ") + c.width + " " + c.height + "]";
    EXPECT_NE(doc.find(box), std::string::npos) << c.dpi << " " << box;
    std::string content = std::string("q ") + c.width + " 0 0 " + c.height + " 0 0 cm /Im0 Do Q";
    EXPECT_NE(doc.find(content), std::string::npos) << content;
    if (c.w == 800) {
      EXPECT_EQ(doc.size(), length) << c.dpi;
    }
  }
}

// Readers find objects through the cross-reference offsets; each must point
// exactly at its "N 0 obj".
TEST(WrapJpeg, CrossReferenceOffsetsPointAtObjects) {
  std::string doc = text(wrap_jpeg(fake_jpeg(1000), 640, 480, 96));
  ASSERT_EQ(doc.rfind("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 0), 0u);
  const size_t sx = doc.rfind("startxref\n");
  ASSERT_NE(sx, std::string::npos);
  const size_t xref = std::stoul(doc.substr(sx + 10));
  ASSERT_EQ(doc.compare(xref, 29, "xref\n0 6\n0000000000 65535 f \n"), 0);
  EXPECT_EQ(doc.compare(xref + 29, 20, "0000000015 00000 n \n"), 0);
  for (int obj = 1; obj <= 5; ++obj) {
    const size_t off = std::stoul(doc.substr(xref + 29 + 20 * (obj - 1), 10));
    EXPECT_EQ(doc.compare(off, 8, std::to_string(obj) + " 0 obj\n"), 0) << obj;
  }
  EXPECT_NE(doc.find("<</Length 48>>"), std::string::npos);
  EXPECT_TRUE(doc.ends_with("trailer\n<</Size 6/Root 5 0 R>>\nstartxref\n" + std::to_string(xref) +
                            "\n%%EOF\n"));
}

TEST(JpegIn, RoundTripAndRejects) {
  const auto jpeg = fake_jpeg(1234);
  const auto doc = wrap_jpeg(jpeg, 10, 20, 300);
  auto found = jpeg_in(doc);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::vector<uint8_t>(found->begin(), found->end()), jpeg);

  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  EXPECT_FALSE(jpeg_in(bytes("just a text file\nwith lines\n")));
  EXPECT_FALSE(jpeg_in(bytes("%PDF")));
  EXPECT_FALSE(jpeg_in(bytes("<</Length 99>>\nstream\nshort")));         // runs past the end
  EXPECT_FALSE(jpeg_in(bytes("<</Length -4>>\nstream\nabcd")));          // a sign other than +
  EXPECT_FALSE(jpeg_in(bytes("<</Length 99999999999999999999>>\nstream\nab")));  // over 64 bits
  auto plus = jpeg_in(bytes("<</Length +4 >>\nstream\nabcdef"));
  ASSERT_TRUE(plus);
  EXPECT_EQ(plus->size(), 4u);
}

// An A4 page must stay A4 whatever the picture's pixels, turned for a wide
// picture, with the picture fitted inside and centred, not stretched.
TEST(WrapJpegs, A4PagesHoldThePictureCentred) {
  const auto jpeg = fake_jpeg(100);
  struct Case {
    uint32_t w, h;
    const char* box;
    const char* content;
  } cases[] = {
      {1000, 2000, "[0 0 0000595.2756 0000841.8898]",
       "q 0000420.9449 0 0 0000841.8898 0000087.1654 0000000.0000 cm /Im0 Do Q"},
      {2000, 1000, "[0 0 0000841.8898 0000595.2756]",
       "q 0000841.8898 0 0 0000420.9449 0000000.0000 0000087.1654 cm /Im0 Do Q"},
  };
  for (const Case& c : cases) {
    const PdfPage page{jpeg, c.w, c.h};
    const std::string doc = text(wrap_jpegs(std::span(&page, 1), 300, true));
    EXPECT_NE(doc.find(std::string("/MediaBox") + c.box), std::string::npos) << doc;
    EXPECT_NE(doc.find(c.content), std::string::npos) << doc;
  }
}

}  // namespace
}  // namespace tarvo
