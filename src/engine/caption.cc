#include "engine/caption.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "records/result.h"

namespace tarvo {
namespace {

// vips_text reads Pango markup, so a typed name such as "A <b> & C" must be
// escaped to be printed as typed.
std::string markup_escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += ch;
    }
  }
  return out;
}

// "2024:05:31 10:20:00 (2024:05:31 ..., ASCII, 20 components)" as libvips
// gives an EXIF text field: its first ten characters, when they are a date.
std::optional<std::string> exif_date(const Image& image, const char* field) {
  if (image.get_typeof(field) == 0) return std::nullopt;
  const char* raw = nullptr;
  if (vips_image_get_string(image.get_image(), field, &raw) != 0 || raw == nullptr) {
    vips_error_clear();
    return std::nullopt;
  }
  int y = 0, m = 0, d = 0;
  if (std::sscanf(raw, "%4d:%2d:%2d", &y, &m, &d) != 3 || y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) {
    return std::nullopt;
  }
  char out[32];
  std::snprintf(out, sizeof out, "%02d-%02d-%04d", d, m, y);
  return std::string(out);
}

}  // namespace

int caption_strip_height(int height) {
  if (height < kSmallestCaptionedHeight) return 0;
  return static_cast<int>(std::lround(height / 6.0));
}

std::string photo_date(const Image& image) {
  for (const char* field : {"exif-ifd2-DateTimeOriginal", "exif-ifd0-DateTime"}) {
    if (std::optional<std::string> date = exif_date(image, field)) return *date;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char out[16];
  std::strftime(out, sizeof out, "%d-%m-%Y", &local);
  return out;
}

Result<Image> with_caption(const Image& photo, int strip, const std::string& name,
                           const std::string& date) {
  try {
    const int w = photo.width();
    const std::string text = name.empty() ? date : markup_escaped(name) + "\n" + date;
    // A margin of a few pixels keeps the letters off the strip's edges.
    const int margin = std::max(1, strip / 12);
    Image ink = Image::text(text.c_str(), Image::option()
                                              ->set("font", "Noto Sans")
                                              ->set("width", std::max(1, w - 2 * margin))
                                              ->set("height", std::max(1, strip - 2 * margin))
                                              ->set("align", VIPS_ALIGN_CENTRE)
                                              ->set("justify", false));
    Image paper = (Image::black(w, strip) + 255).cast(VIPS_FORMAT_UCHAR);
    const int left = std::max(0, (w - ink.width()) / 2);
    const int top = std::max(0, (strip - ink.height()) / 2);
    Image placed = ink.embed(left, top, w, strip);
    Image printed = (paper - placed).cast(VIPS_FORMAT_UCHAR);
    Image band3 = Image::bandjoin({printed, printed, printed})
                      .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    Image rgb = to_rgb8(photo);
    return materialize(rgb.join(band3, VIPS_DIRECTION_VERTICAL));
  } catch (const vips::VError& e) {
    return fail("image processing failed: " + vips_error_text(e));
  }
}

}  // namespace tarvo
