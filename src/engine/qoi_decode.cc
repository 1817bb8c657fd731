// The one translation unit that holds libqoi's implementation.
#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/memory_decoders.h"
#include "engine/pixel_limit.h"

namespace tarvo {

namespace {

uint32_t read_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

Result<Image> decode_qoi(std::span<const uint8_t> file) {
  ensure_vips();
  // Header: "qoif", width, height (big-endian 32-bit), channels, colour space.
  if (file.size() < 14 + 8 || std::memcmp(file.data(), "qoif", 4) != 0) {
    return fail("QOI: the file is too short or has no QOI header");
  }
  if (Status s = check_pixel_limit(read_be32(file.data() + 4), read_be32(file.data() + 8)); !s) {
    return s.take_error();
  }
  if (file.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return fail("QOI: the file is too large");
  }
  // libqoi fills whatever is missing with the last pixel; a stream that does
  // not end in the end marker was cut short.
  static constexpr uint8_t end_marker[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  if (std::memcmp(file.data() + file.size() - 8, end_marker, 8) != 0) {
    return fail("QOI: the file is truncated");
  }
  // One byte of run chunk covers at most 62 pixels, so a stream shorter
  // than that cannot hold the picture its header claims; libqoi would fill
  // the rest with the last pixel.
  const uint64_t claimed = uint64_t{read_be32(file.data() + 4)} * read_be32(file.data() + 8);
  if ((file.size() - 14 - 8) * uint64_t{62} < claimed) return fail("QOI: the file is truncated");
  qoi_desc desc{};
  void* pixels = qoi_decode(file.data(), static_cast<int>(file.size()), &desc, 0);
  if (pixels == nullptr) return fail("QOI: the header is invalid");
  size_t size = size_t{desc.width} * desc.height * desc.channels;
  // libqoi allocates with malloc; glib frees with free, so the buffer is
  // handed to the image without a copy.
  return Image::new_from_memory_steal(pixels, size, static_cast<int>(desc.width),
                                      static_cast<int>(desc.height), desc.channels,
                                      VIPS_FORMAT_UCHAR)
      .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace tarvo
