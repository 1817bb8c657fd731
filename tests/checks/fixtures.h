// Small generated files for the check tests: pictures of a chosen pixel
// size, PDFs of an exact byte count, and a temporary folder that cleans up
// after itself.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/image.h"

namespace tarvo::testing {

// A fresh folder under the system's temporary folder, removed (with
// everything in it) when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Files made unreadable by a test must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A grey picture of w x h saved by libvips; `saver` picks the format
// ("jpegsave", "pngsave", "gifsave", "tiffsave", "webpsave", "heifsave").
inline void write_picture(const std::string& path, int w, int h, const char* saver = "pngsave") {
  ensure_vips();
  Image img = (Image::black(w, h, Image::option()->set("bands", 3)) + 128).cast(VIPS_FORMAT_UCHAR);
  Image::call(saver, Image::option()->set("in", img)->set("filename", path.c_str()));
}

// A file that starts like a PDF and is exactly `bytes` long (at least 5).
inline void write_pdf(const std::string& path, size_t bytes) {
  std::string body = "%PDF-1.4\n";
  body.resize(bytes, ' ');
  write_bytes(path, body.substr(0, bytes));
}

}  // namespace tarvo::testing
