#include "engine/floor_padding.h"

#include <algorithm>

#include "engine/pdf.h"

namespace tarvo {
namespace {

// A comment segment: the marker, a two-byte length that counts itself, and
// at most 65533 bytes of text.
constexpr uint64_t kSegmentHead = 4;
constexpr uint64_t kLargestSegment = 2 + 65535;
constexpr uint8_t kPaddingByte = ' ';

// Where comments may go: after the JFIF APP0 segment, which must stay the
// first, or right after the start marker of a JPEG without one.
std::optional<size_t> comment_offset(const Bytes& jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[2] != 0xFF) return std::nullopt;
  if (jpeg[3] != 0xE0) return 2;
  if (jpeg.size() < 6) return std::nullopt;
  const size_t end = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
  if (end > jpeg.size()) return std::nullopt;
  return end;
}

// Comment segments of `total` bytes in all, none shorter than its head.
Bytes comments(uint64_t total) {
  Bytes out;
  out.reserve(total);
  while (total > 0) {
    uint64_t segment = std::min(total, kLargestSegment);
    // The last segment must still hold its own head.
    if (total - segment > 0 && total - segment < kSegmentHead) segment -= kSegmentHead;
    const uint64_t counted = segment - 2;
    out.insert(out.end(), {0xFF, 0xFE, uint8_t(counted >> 8), uint8_t(counted & 0xFF)});
    out.insert(out.end(), segment - kSegmentHead, kPaddingByte);
    total -= segment;
  }
  return out;
}

std::optional<Bytes> padded_jpeg(const Bytes& jpeg, uint64_t length) {
  std::optional<size_t> at = comment_offset(jpeg);
  if (!at || length < jpeg.size() + kSegmentHead) return std::nullopt;
  const Bytes pad = comments(length - jpeg.size());
  Bytes out(jpeg.begin(), jpeg.end());
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(*at), pad.begin(), pad.end());
  return out;
}

}  // namespace

bool can_pad(OutFormat format) { return format == OutFormat::Jpeg || format == OutFormat::Pdf; }

std::optional<Bytes> padded_to(const Bytes& out, OutFormat format, uint64_t length, uint32_t w,
                               uint32_t h) {
  if (format == OutFormat::Jpeg) return padded_jpeg(out, length);
  if (format != OutFormat::Pdf) return std::nullopt;
  std::optional<std::span<const uint8_t>> inner = jpeg_in(out);
  if (!inner || length < out.size() + kSegmentHead) return std::nullopt;
  // The document around the JPEG keeps its length but for the digits of the
  // stream's length, which can only grow.
  const Bytes jpeg(inner->begin(), inner->end());
  std::optional<Bytes> longer = padded_jpeg(jpeg, jpeg.size() + (length - out.size()));
  if (!longer) return std::nullopt;
  return wrap_jpeg(*longer, w, h, kDefaultPdfDpi);
}

}  // namespace tarvo
