#include "engine/load.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/heic.h"
#include "engine/image_format.h"
#include "engine/memory_decoders.h"
#include "engine/msg.h"
#include "engine/pixel_limit.h"

namespace tarvo {

namespace {

std::string decode_failed(std::string_view why) {
  return msg("engine.decodeFailed", {{"error", why}});
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `n` bytes from the current offset; short only at the end of
// the file. Errors: the system's description.
Result<std::vector<uint8_t>> read_upto(int fd, size_t n) {
  std::vector<uint8_t> buf(n);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, buf.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail(std::strerror(errno));
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  buf.resize(got);
  return buf;
}

Result<std::vector<uint8_t>> read_whole(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (::lseek(fd, 0, SEEK_SET) < 0) return fail(std::strerror(errno));
  return read_upto(fd, static_cast<size_t>(st.st_size));
}

// Every libvips loader stops at truncated data instead of filling the rest
// with grey, and streams its pixels once into the caller's memory image.
vips::VOption* load_options() {
  return Image::option()
      ->set("access", VIPS_ACCESS_SEQUENTIAL)
      ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
}

// ImageMagick reads the formats libvips has no loader for. The format is
// named in front of the path so ImageMagick uses exactly that reader and
// never guesses from the content (which could select a delegate such as
// Ghostscript or a script format).
std::string magick_name(ImageFormat f, const std::string& path) {
  switch (f) {
    case ImageFormat::Bmp: return "BMP:" + path;
    case ImageFormat::Ico: return "ICO:" + path;
    case ImageFormat::Tga: return "TGA:" + path;
    case ImageFormat::Dds: return "DDS:" + path;
    case ImageFormat::Pam: return "PAM:" + path;
    default: return {};
  }
}

// An icon file holds several sizes; the largest is the picture.
int largest_icon_page(const std::string& name) {
  Image first = Image::magickload(name.c_str());
  int pages = first.get_typeof("n-pages") ? first.get_int("n-pages") : 1;
  int best = 0;
  long long best_area = static_cast<long long>(first.width()) * first.height();
  for (int i = 1; i < pages; ++i) {
    Image p = Image::magickload(name.c_str(), Image::option()->set("page", i));
    long long area = static_cast<long long>(p.width()) * p.height();
    if (area > best_area) best = i, best_area = area;
  }
  return best;
}

// The header of the file in its format, pixels not yet decoded. Throws
// vips::VError when the loader cannot read the header.
Image open_with_vips(ImageFormat f, const std::string& path) {
  const char* p = path.c_str();
  switch (f) {
    case ImageFormat::Jpeg: return Image::jpegload(p, load_options());
    case ImageFormat::Png: return Image::pngload(p, load_options());
    case ImageFormat::Webp: return Image::webpload(p, load_options());
    case ImageFormat::Gif: return Image::gifload(p, load_options());
    case ImageFormat::Tiff: return Image::tiffload(p, load_options());
    case ImageFormat::Pnm: return Image::ppmload(p, load_options());
    case ImageFormat::Hdr: return Image::radload(p, load_options());
    case ImageFormat::Exr: return Image::openexrload(p, load_options());
    case ImageFormat::Ico: {
      std::string name = magick_name(f, path);
      return Image::magickload(name.c_str(), load_options()->set("page", largest_icon_page(name)));
    }
    default: {
      std::string name = magick_name(f, path);
      return Image::magickload(name.c_str(), load_options());
    }
  }
}

// Applies the stored EXIF orientation (all eight) so the picture is upright.
// An image without a readable orientation is used as stored.
Image upright(const Image& in) {
  int orientation = 1;
  if (in.get_typeof(VIPS_META_ORIENTATION) == G_TYPE_INT) {
    orientation = in.get_int(VIPS_META_ORIENTATION);
  }
  if (orientation < 2 || orientation > 8) return in;
  return materialize(in.autorot());
}

Result<Image> decode_with_vips(ImageFormat f, const std::string& path) {
  try {
    Image lazy = open_with_vips(f, path);
    if (Status s = check_pixel_limit(static_cast<uint64_t>(lazy.width()),
                                     static_cast<uint64_t>(lazy.height()));
        !s) {
      return fail(decode_failed(s.error()));
    }
    // Radiance stores packed RGBE; unpack it to floating-point RGB, the
    // layout every later step reads.
    if (lazy.coding() == VIPS_CODING_RAD) lazy = lazy.rad2float();
    Image img = materialize(lazy);
    // ImageMagick reports the row order a TGA was stored in as an
    // orientation although it has already put the rows upright; none of the
    // formats it reads here carries EXIF.
    return magick_name(f, path).empty() ? upright(img) : img;
  } catch (const vips::VError& e) {
    return fail(decode_failed(vips_error_text(e)));
  }
}

Result<Image> decode_in_memory(ImageFormat f, int fd) {
  Result<std::vector<uint8_t>> bytes = read_whole(fd);
  if (!bytes) return fail(decode_failed(bytes.error()));
  Result<Image> img = f == ImageFormat::Qoi ? decode_qoi(*bytes) : decode_farbfeld(*bytes);
  if (!img) return fail(decode_failed(img.error()));
  try {
    return materialize(*img);
  } catch (const vips::VError& e) {
    return fail(decode_failed(vips_error_text(e)));
  }
}

}  // namespace

bool is_heic(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  size_t dot = name.find_last_of('.');
  // A name that only starts with a dot (".heic") has no extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  if (!g_utf8_validate(ext.data(), static_cast<gssize>(ext.size()), nullptr)) return false;
  return g_ascii_strcasecmp(std::string(ext).c_str(), "heic") == 0 ||
         g_ascii_strcasecmp(std::string(ext).c_str(), "heif") == 0;
}

Result<Image> load_image(const std::string& path) {
  ensure_vips();
  if (is_heic(path)) return heic::decode(path);

  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return fail(msg("engine.openFailed", {{"error", std::strerror(errno)}}));
  // Opening a folder succeeds on Linux; it is no more an image than a
  // missing file.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    return fail(msg("engine.openFailed", {{"error", std::strerror(errno)}}));
  }
  if (S_ISDIR(st.st_mode)) return fail(msg("engine.openFailed", {{"error", std::strerror(EISDIR)}}));

  Result<std::vector<uint8_t>> head = read_upto(fd.get(), kSignatureBytes);
  if (!head) return fail(msg("engine.detectFailed", {{"error", head.error()}}));
  std::optional<ImageFormat> format = detect_format(path, *head);
  if (!format) return fail(decode_failed("the image format could not be determined"));

  switch (*format) {
    // A HEIC photo under another name is known by its content like any
    // other format.
    case ImageFormat::Heif: return heic::decode(path);
    case ImageFormat::Qoi:
    case ImageFormat::Farbfeld: return decode_in_memory(*format, fd.get());
    default: return decode_with_vips(*format, path);
  }
}

}  // namespace tarvo
