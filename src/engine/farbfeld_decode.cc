#include <glib.h>

#include <cstring>

#include "engine/memory_decoders.h"
#include "engine/pixel_limit.h"

namespace tarvo {

namespace {

uint32_t read_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

Result<Image> decode_farbfeld(std::span<const uint8_t> file) {
  ensure_vips();
  // Header: "farbfeld", width, height (big-endian 32-bit); then RGBA with
  // 16 big-endian bits per channel, row by row.
  if (file.size() < 16 || std::memcmp(file.data(), "farbfeld", 8) != 0) {
    return fail("farbfeld: the file is too short or has no farbfeld header");
  }
  uint32_t w = read_be32(file.data() + 8);
  uint32_t h = read_be32(file.data() + 12);
  if (Status s = check_pixel_limit(w, h); !s) return s.take_error();
  size_t samples = size_t{w} * h * 4;
  if (file.size() - 16 < samples * 2) return fail("farbfeld: the file is truncated");
  auto* out = static_cast<uint16_t*>(g_try_malloc(samples * 2));
  if (out == nullptr) return fail("farbfeld: out of memory");
  const uint8_t* in = file.data() + 16;
  for (size_t i = 0; i < samples; ++i) out[i] = static_cast<uint16_t>((in[2 * i] << 8) | in[2 * i + 1]);
  return Image::new_from_memory_steal(out, samples * 2, static_cast<int>(w), static_cast<int>(h), 4,
                                      VIPS_FORMAT_USHORT)
      .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

}  // namespace tarvo
