// Which decoder reads a file: guessed from the name's extension, then
// decided by the first bytes of the content when they carry a signature.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvo {

enum class ImageFormat {
  Jpeg, Png, Webp, Gif, Bmp, Ico, Tiff, Tga, Pnm, Pam, Dds, Farbfeld, Qoi, Hdr, Exr, Heif,
};

// How many leading bytes `format_from_signature` looks at.
inline constexpr size_t kSignatureBytes = 16;

// The extension of the path's last component, without its dot, lower-cased
// in ASCII; empty when there is none (".jpg" alone is a hidden name without
// one). Other bytes are kept as they are.
std::string file_extension(std::string_view path);

// The format named by the path's extension (ASCII case ignored), or nullopt.
std::optional<ImageFormat> format_from_extension(std::string_view path);

// Whether a folder's listing takes the file by its extension (ASCII case
// ignored): jpg, jpeg, jfif, png, webp, heic, heif, bmp, tif, tiff, gif, ico,
// tga, qoi, pnm, pgm, ppm, pbm, dds, ff, hdr, exr and pdf.
bool has_listed_extension(std::string_view path);

// The format whose signature the first bytes carry, or nullopt. TGA has no
// signature and is known only by its extension.
std::optional<ImageFormat> format_from_signature(std::span<const uint8_t> head);

// The format that decides how a file is decoded: the content's signature
// when it has one, else the extension's guess.
std::optional<ImageFormat> detect_format(std::string_view path, std::span<const uint8_t> head);

// A short lower-case name for error texts and tests ("jpeg", "tga").
std::string_view format_name(ImageFormat f);

}  // namespace tarvo
