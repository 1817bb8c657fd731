#include "engine/bmp.h"

#include <cstring>

namespace tarvo {
namespace {

void put_le(Bytes& out, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr size_t kHeaderBytes = 14 + 40;

}  // namespace

Result<Bytes> encode_bmp(const Image& rgb) {
  const uint64_t w = static_cast<uint64_t>(rgb.width());
  const uint64_t h = static_cast<uint64_t>(rgb.height());
  const uint64_t stride = (w * 3 + 3) / 4 * 4;
  const uint64_t total = kHeaderBytes + stride * h;
  if (total > UINT32_MAX || w > INT32_MAX || h > INT32_MAX) {
    return fail("bmp encode failed: the image is too large for a BMP file");
  }
  const uint8_t* pixels = nullptr;
  try {
    pixels = static_cast<const uint8_t*>(rgb.data());
  } catch (const vips::VError& e) {
    return fail("bmp encode failed: " + vips_error_text(e));
  }
  if (pixels == nullptr) return fail("bmp encode failed: the pixels could not be read");

  Bytes out(static_cast<size_t>(total), 0);
  out[0] = 'B';
  out[1] = 'M';
  put_le(out, 2, static_cast<uint32_t>(total), 4);
  put_le(out, 10, kHeaderBytes, 4);       // pixel data offset
  put_le(out, 14, 40, 4);                 // BITMAPINFOHEADER size
  put_le(out, 18, static_cast<uint32_t>(w), 4);
  put_le(out, 22, static_cast<uint32_t>(h), 4);  // positive: rows bottom-up
  put_le(out, 26, 1, 2);                  // planes
  put_le(out, 28, 24, 2);                 // bits per pixel
  put_le(out, 34, static_cast<uint32_t>(stride * h), 4);
  put_le(out, 38, 2835, 4);               // 72 dpi, in pixels per metre
  put_le(out, 42, 2835, 4);
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* src = pixels + y * w * 3;
    uint8_t* dst = out.data() + kHeaderBytes + (h - 1 - y) * stride;
    for (uint64_t x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];  // BMP stores blue, green, red
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return out;
}

}  // namespace tarvo
