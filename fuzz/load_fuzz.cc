// Any bytes, under any of the extensions the window accepts, go through the
// whole loader: format sniffing, every decoder, the header checks and the
// orientation step. It must answer an image within the pixel limit or a
// message descriptor; it must never crash, hang or hand back an image of a
// size the file cannot hold. Bytes that start as a PDF go the way documents
// go: their pages opened and the first rendered small.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document_pages.h"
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

// A document's pages are counted and checked, and the first one rendered
// at most 256 pixels on its longer side.
void open_document(const std::string& path) {
  using namespace tarvo;
  Result<std::vector<PageSource>> pages = open_pages({path});
  if (!pages) {
    require(pages.error().starts_with("\x01"), "a refused document is a message descriptor");
    return;
  }
  require(!pages->empty() && pages->size() <= static_cast<size_t>(kMostPdfPages), "a document has 1 to 200 pages");
  PageSource& first = pages->front();
  const int longer = std::max(first.width, first.height);
  const double scale = longer > 256 ? 256.0 / longer : 1.0;
  Result<Image> page = render_page(first, scale, Options{});
  if (!page) return;
  require(check_pixel_limit(static_cast<uint64_t>(page->width()), static_cast<uint64_t>(page->height())).ok(),
          "a rendered page is within the pixel limit");
}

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

  if (size > 6 && std::string_view(reinterpret_cast<const char*>(data) + 1, 5) == "%PDF-") {
    open_document(path);
    return 0;
  }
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
