#include "engine/signature.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/paper_light.h"

namespace tarvo {

namespace {

constexpr double kPaperPercentile = 0.9;
constexpr double kInkPercentile = 0.01;
constexpr int kBlackOffset = 40;   // the black point is at most this far below the paper
constexpr int kWhiteOffset = 12;   // the white point sits this far below the paper
constexpr int kSmallestSpread = 24;
constexpr int kInkThreshold = 200;  // luminance below this, after the stretch, is ink
constexpr double kMarginShare = 0.06;
constexpr int kSmallestMargin = 8;
// A column or row is part of the signature when this many of its pixels are
// ink, or one in kGrainShare of them on a large picture.
constexpr int kLeastInkInLine = 2;
constexpr int kGrainShare = 500;

int luminance(const uint8_t* px) {
  double y = 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
  return std::min(255, static_cast<int>(y));
}

// The first level at which the running count passes `share` of `total`
// (truncated), or 255 when it never does.
int percentile(const std::array<uint64_t, 256>& histogram, uint64_t total, double share) {
  uint64_t limit = static_cast<uint64_t>(static_cast<double>(total) * share);
  uint64_t running = 0;
  for (int level = 0; level < 256; ++level) {
    running += histogram[level];
    if (running > limit) return level;
  }
  return 255;
}

struct GFree {
  void operator()(void* p) const { g_free(p); }
};

}  // namespace

Image clean_signature(const Image& in) {
  // Uneven light would leave the shadowed paper darker than the black point.
  Image rgb = without_paper_light(to_rgb8(in));
  const int w = rgb.width();
  const int h = rgb.height();
  size_t size = 0;
  std::unique_ptr<uint8_t, GFree> buf(static_cast<uint8_t*>(rgb.write_to_memory(&size)));
  uint8_t* px = buf.get();
  const size_t pixels = size / 3;

  std::array<uint64_t, 256> histogram{};
  for (size_t i = 0; i < pixels; ++i) ++histogram[luminance(px + 3 * i)];
  const uint64_t total = std::max<uint64_t>(1, uint64_t(w) * uint64_t(h));
  const int paper = percentile(histogram, total, kPaperPercentile);
  const int ink = percentile(histogram, total, kInkPercentile);

  const int black = std::max(0, std::min(ink, paper - kBlackOffset));
  const int white = std::max(paper - kWhiteOffset, black + kSmallestSpread);
  const double spread = white - black;

  // The stretch depends on the channel value alone, so it is worked out
  // once per level.
  std::array<uint8_t, 256> stretch{};
  for (int c = 0; c < 256; ++c) {
    double v = std::clamp((c - black) / spread, 0.0, 1.0);
    stretch[c] = static_cast<uint8_t>(std::min<long long>(255, round_half_away(v * 255.0)));
  }

  // Ink is counted per column and per row; the crop takes the columns and
  // rows that hold a stroke's worth of it. A lone dark grain of the paper,
  // which dividing out a deep shadow makes stronger, then cannot hold the
  // crop open to the picture's edge.
  std::vector<int> ink_in_column(size_t(w), 0), ink_in_row(size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = px + size_t(y) * size_t(w) * 3;
    for (int x = 0; x < w; ++x) {
      uint8_t* p = row + 3 * size_t(x);
      p[0] = stretch[p[0]];
      p[1] = stretch[p[1]];
      p[2] = stretch[p[2]];
      if (luminance(p) < kInkThreshold) {
        ++ink_in_column[size_t(x)];
        ++ink_in_row[size_t(y)];
      }
    }
  }
  int column_needs = std::max(kLeastInkInLine, h / kGrainShare);
  int row_needs = std::max(kLeastInkInLine, w / kGrainShare);
  // A mark too small for those counts (a dot, a tick) is still the ink.
  auto holds = [](const std::vector<int>& counts, int needs) {
    return std::any_of(counts.begin(), counts.end(), [&](int n) { return n >= needs; });
  };
  if (!holds(ink_in_column, column_needs) || !holds(ink_in_row, row_needs)) column_needs = row_needs = 1;
  auto first = [](const std::vector<int>& counts, int needs) {
    auto at = std::find_if(counts.begin(), counts.end(), [&](int n) { return n >= needs; });
    return at == counts.end() ? -1 : static_cast<int>(at - counts.begin());
  };
  auto last = [](const std::vector<int>& counts, int needs) {
    auto at = std::find_if(counts.rbegin(), counts.rend(), [&](int n) { return n >= needs; });
    return at == counts.rend() ? -1 : static_cast<int>(counts.rend() - at) - 1;
  };
  const int x0 = first(ink_in_column, column_needs), y0 = first(ink_in_row, row_needs);
  const int x1 = y0 < 0 ? -1 : last(ink_in_column, column_needs);
  const int y1 = last(ink_in_row, row_needs);

  Image whitened = Image::new_from_memory_steal(buf.release(), size, w, h, 3, VIPS_FORMAT_UCHAR)
                       .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  if (x1 < 0) return whitened;

  const int margin = std::max(kSmallestMargin, static_cast<int>(std::max(x1 - x0, y1 - y0) * kMarginShare));
  const int left = std::max(0, x0 - margin);
  const int right = std::min(w - 1, x1 + margin);
  const int top = std::max(0, y0 - margin);
  const int bottom = std::min(h - 1, y1 + margin);
  if (left == 0 && top == 0 && right == w - 1 && bottom == h - 1) return whitened;
  return materialize(whitened.extract_area(left, top, right - left + 1, bottom - top + 1));
}

}  // namespace tarvo
