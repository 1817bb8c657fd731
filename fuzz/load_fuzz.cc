// Any bytes, under any of the extensions the window accepts, go through the
// whole loader: format sniffing, every decoder, the header checks and the
// orientation step. It must answer an image within the pixel limit or a
// message descriptor; it must never crash, hang or hand back an image of a
// size the file cannot hold.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/load.h"
#include "engine/pixel_limit.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

// HEIC and HEIF are left out: they go to libheif, which is not ours to fuzz.
constexpr const char* kExtensions[] = {"jpg", "png", "webp", "bmp", "tif", "gif", "ico",
                                       "tga", "qoi", "pnm", "pgm", "ppm", "pbm", "dds",
                                       "ff",  "hdr", "exr", "pam", "pfm", "bin"};

std::string scratch_folder() {
  std::string tmpl = "/tmp/tarvo-load-fuzz-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  return tmpl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvo;
  static const std::string folder = scratch_folder();
  if (size == 0) return 0;
  // The first byte picks the name; the rest is the file.
  const char* ext = kExtensions[data[0] % std::size(kExtensions)];
  std::string path = folder + "/input." + ext;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  size_t done = 1;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  ::close(fd);

  Result<Image> img = load_image(path);
  if (!img) {
    require(img.error().starts_with("\x01"), "a load failure is a message descriptor");
    return 0;
  }
  require(img->width() > 0 && img->height() > 0, "a loaded image has pixels");
  require(check_pixel_limit(static_cast<uint64_t>(img->width()), static_cast<uint64_t>(img->height())).ok(),
          "a loaded image is within the pixel limit");
  // The pixels are in memory: reading one must not decode again or fail.
  (void)img->getpoint(img->width() - 1, img->height() - 1);
  return 0;
}
