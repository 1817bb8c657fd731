#include "engine/image_format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarvo {

namespace {

// Every extension Tarvo knows a picture file by: the format the decoders
// guess from it (none for PDF, which is checked but never decoded), and
// whether a folder's listing takes files by it. "jpe" and "pam" are only
// guesses for the decoders; a folder is listed by the extensions the window
// offers files by, and PDF.
struct Extension {
  std::string_view ext;
  std::optional<ImageFormat> format;
  bool listed;
};

constexpr Extension kExtensions[] = {
    {"jpg", ImageFormat::Jpeg, true},  {"jpeg", ImageFormat::Jpeg, true},
    {"jfif", ImageFormat::Jpeg, true}, {"jpe", ImageFormat::Jpeg, false},
    {"png", ImageFormat::Png, true},   {"webp", ImageFormat::Webp, true},
    {"gif", ImageFormat::Gif, true},   {"bmp", ImageFormat::Bmp, true},
    {"ico", ImageFormat::Ico, true},   {"tif", ImageFormat::Tiff, true},
    {"tiff", ImageFormat::Tiff, true}, {"tga", ImageFormat::Tga, true},
    {"pnm", ImageFormat::Pnm, true},   {"pbm", ImageFormat::Pnm, true},
    {"pgm", ImageFormat::Pnm, true},   {"ppm", ImageFormat::Pnm, true},
    {"pam", ImageFormat::Pam, false},  {"dds", ImageFormat::Dds, true},
    {"ff", ImageFormat::Farbfeld, true}, {"qoi", ImageFormat::Qoi, true},
    {"hdr", ImageFormat::Hdr, true},   {"exr", ImageFormat::Exr, true},
    {"heic", ImageFormat::Heif, true}, {"heif", ImageFormat::Heif, true},
    {"pdf", std::nullopt, true},
};

const Extension* find_extension(std::string_view path) {
  std::string ext = file_extension(path);
  for (const Extension& e : kExtensions) {
    if (e.ext == ext) return &e;
  }
  return nullptr;
}

bool starts_with(std::span<const uint8_t> head, std::string_view sig, size_t at = 0) {
  return head.size() >= at + sig.size() && std::memcmp(head.data() + at, sig.data(), sig.size()) == 0;
}

// ISO base media files whose major brand is one of HEIF's still-image or
// sequence brands. AVIF brands are left out: the window does not offer them.
bool is_heif_box(std::span<const uint8_t> head) {
  if (!starts_with(head, "ftyp", 4)) return false;
  static constexpr std::array<std::string_view, 10> brands = {
      "heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"};
  return std::any_of(brands.begin(), brands.end(),
                     [&](std::string_view b) { return starts_with(head, b, 8); });
}

}  // namespace

std::string file_extension(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

std::optional<ImageFormat> format_from_extension(std::string_view path) {
  const Extension* e = find_extension(path);
  return e ? e->format : std::nullopt;
}

bool has_listed_extension(std::string_view path) {
  const Extension* e = find_extension(path);
  return e && e->listed;
}

std::optional<ImageFormat> format_from_signature(std::span<const uint8_t> head) {
  using namespace std::string_view_literals;
  using F = ImageFormat;
  struct Signature {
    std::string_view bytes;
    size_t at;
    ImageFormat format;
  };
  // Signatures that contain NUL bytes are written with the sv suffix so the
  // NULs count.
  static constexpr Signature table[] = {
      {"\xFF\xD8\xFF"sv, 0, F::Jpeg},
      {"\x89PNG\r\n\x1A\n"sv, 0, F::Png},
      {"WEBP"sv, 8, F::Webp},  // after "RIFF" and a length, checked below
      {"GIF87a"sv, 0, F::Gif},
      {"GIF89a"sv, 0, F::Gif},
      {"BM"sv, 0, F::Bmp},
      {"\0\0\1\0"sv, 0, F::Ico},
      {"II*\0"sv, 0, F::Tiff},
      {"MM\0*"sv, 0, F::Tiff},
      {"II+\0"sv, 0, F::Tiff},  // BigTIFF
      {"MM\0+"sv, 0, F::Tiff},
      {"DDS "sv, 0, F::Dds},
      {"farbfeld"sv, 0, F::Farbfeld},
      {"qoif"sv, 0, F::Qoi},
      {"#?RADIANCE"sv, 0, F::Hdr},
      {"#?RGBE"sv, 0, F::Hdr},
      {"\x76\x2F\x31\x01"sv, 0, F::Exr},
      {"P7"sv, 0, F::Pam},
  };
  for (const Signature& s : table) {
    if (s.format == F::Webp && !starts_with(head, "RIFF")) continue;
    if (starts_with(head, s.bytes, s.at)) return s.format;
  }
  // Netpbm: "P1" to "P6" (plain and raw bitmaps, greymaps and pixmaps) and
  // "PF"/"Pf" (floating-point maps), then white space.
  if (head.size() >= 3 && head[0] == 'P' &&
      ((head[1] >= '1' && head[1] <= '6') || head[1] == 'F' || head[1] == 'f') &&
      (head[2] == ' ' || head[2] == '\n' || head[2] == '\r' || head[2] == '\t')) {
    return F::Pnm;
  }
  if (is_heif_box(head)) return F::Heif;
  return std::nullopt;
}

std::optional<ImageFormat> detect_format(std::string_view path, std::span<const uint8_t> head) {
  if (std::optional<ImageFormat> f = format_from_signature(head)) return f;
  return format_from_extension(path);
}

std::string_view format_name(ImageFormat f) {
  switch (f) {
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Png: return "png";
    case ImageFormat::Webp: return "webp";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Ico: return "ico";
    case ImageFormat::Tiff: return "tiff";
    case ImageFormat::Tga: return "tga";
    case ImageFormat::Pnm: return "pnm";
    case ImageFormat::Pam: return "pam";
    case ImageFormat::Dds: return "dds";
    case ImageFormat::Farbfeld: return "farbfeld";
    case ImageFormat::Qoi: return "qoi";
    case ImageFormat::Hdr: return "hdr";
    case ImageFormat::Exr: return "exr";
    case ImageFormat::Heif: return "heif";
  }
  return "unknown";
}

}  // namespace tarvo
