#include "checks/format_sniff.h"

#include <array>
#include <cstdint>
#include <filesystem>

#include <libheif/heif.h>

#include "engine/records.h"

namespace tarvo {
namespace {

struct Signature {
  std::string_view bytes;  // at offset 0
  std::string_view name;
};

using namespace std::string_view_literals;

// The signatures the decoders know. TGA has none; it is named by extension.
constexpr std::array<Signature, 23> kSignatures = {{
    {"\x89PNG\r\n\x1a\n"sv, "PNG"},
    {"\xff\xd8\xff"sv, "JPEG"},
    {"GIF87a"sv, "GIF"},
    {"GIF89a"sv, "GIF"},
    {"MM\0*"sv, "TIFF"},
    {"II*\0"sv, "TIFF"},
    {"MM\0+"sv, "TIFF"},  // BigTIFF
    {"II+\0"sv, "TIFF"},
    {"BM"sv, "BMP"},
    {"\0\0\1\0"sv, "ICO"},
    {"#?RADIANCE"sv, "HDR"},
    {"#?RGBE"sv, "HDR"},
    {"v/1\x01"sv, "OPENEXR"},
    {"P1"sv, "PNM"},
    {"P2"sv, "PNM"},
    {"P3"sv, "PNM"},
    {"P4"sv, "PNM"},
    {"P5"sv, "PNM"},
    {"P6"sv, "PNM"},
    {"P7"sv, "PNM"},
    {"farbfeld"sv, "FARBFELD"},
    {"qoif"sv, "QOI"},
    {"DDS "sv, "DDS"},
}};

struct Extension {
  std::string_view ext;
  std::string_view name;
};

constexpr std::array<Extension, 22> kExtensions = {{
    {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"jfif", "JPEG"}, {"png", "PNG"},  {"gif", "GIF"},
    {"webp", "WebP"}, {"tif", "TIFF"},  {"tiff", "TIFF"}, {"bmp", "BMP"},  {"ico", "ICO"},
    {"tga", "TGA"},  {"dds", "DDS"},   {"hdr", "HDR"},   {"exr", "OPENEXR"},
    {"pbm", "PNM"},  {"pgm", "PNM"},   {"ppm", "PNM"},   {"pnm", "PNM"},  {"pam", "PNM"},
    {"ff", "FARBFELD"}, {"qoi", "QOI"}, {"avif", "AVIF"},
}};

// HEIC, HEIF and AVIF share the ISO box layout: an "ftyp" box first whose
// brands say which it is. libheif reads the brands.
std::optional<std::string> heif_family(std::string_view head) {
  if (head.size() < 12 || head.substr(4, 4) != "ftyp") return std::nullopt;
  const auto* data = reinterpret_cast<const uint8_t*>(head.data());
  int len = static_cast<int>(head.size());
  std::string_view mime = heif_get_file_mime_type(data, len);
  if (mime.starts_with("image/avif")) return "AVIF";
  if (mime.starts_with("image/heic")) return "HEIC";
  if (mime.starts_with("image/heif")) {
    // "mif1" only says "some image in a HEIF container"; AV1 pictures in
    // one are AVIF.
    if (heif_has_compatible_brand(data, len, "avif") == 1) return "AVIF";
    return "HEIC";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> format_by_content(std::string_view head) {
  if (auto heif = heif_family(head)) return heif;
  if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP") {
    return "WebP";
  }
  for (const Signature& s : kSignatures) {
    if (head.starts_with(s.bytes)) return std::string(s.name);
  }
  return std::nullopt;
}

std::string lower_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (ext.size() < 2) return {};
  ext.erase(0, 1);
  if (lossy_utf8(ext) != ext) return {};
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

std::optional<std::string> format_by_extension(const std::string& path) {
  std::string ext = lower_extension(path);
  for (const Extension& e : kExtensions) {
    if (e.ext == ext) return std::string(e.name);
  }
  return std::nullopt;
}

}  // namespace tarvo
