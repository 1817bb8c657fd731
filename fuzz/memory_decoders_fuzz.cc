// Any bytes go into the QOI and farbfeld decoders. Each answers an image
// whose pixel buffer the file could fill, or a plain text; never a crash, an
// overread or an allocation the file's length does not justify.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/memory_decoders.h"
#include "engine/pixel_limit.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

void check(const tarvo::Result<tarvo::Image>& img, uint64_t most_pixels) {
  if (!img) {
    require(!img.error().empty(), "a failure says why");
    return;
  }
  uint64_t pixels = static_cast<uint64_t>(img->width()) * static_cast<uint64_t>(img->height());
  require(tarvo::check_pixel_limit(static_cast<uint64_t>(img->width()), static_cast<uint64_t>(img->height())).ok(),
          "within the pixel limit");
  require(pixels <= most_pixels, "no more pixels than the file can describe");
  (void)img->getpoint(img->width() - 1, img->height() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvo;
  std::span<const uint8_t> file(data, size);
  // A QOI run chunk covers at most 62 pixels in one byte; farbfeld stores
  // 8 bytes a pixel after its 16-byte header.
  check(decode_qoi(file), uint64_t{size} * 62);
  check(decode_farbfeld(file), size < 16 ? 0 : (uint64_t{size} - 16) / 8);
  return 0;
}
