// Naming a file's format the way check reports do: from the content's first
// bytes, else from the extension.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

// How many leading bytes format_by_content wants to see; fewer is fine for a
// short file.
inline constexpr size_t kSniffBytes = 64;

// The format named by a file's leading bytes: "PNG", "JPEG", "GIF", "WebP",
// "TIFF", "BMP", "ICO", "HDR", "OPENEXR", "PNM", "FARBFELD", "QOI", "DDS",
// "HEIC" (HEIC and HEIF, told apart from AVIF by their brands) or "AVIF";
// nullopt when no signature matches.
std::optional<std::string> format_by_content(std::string_view head);

// The format a file name's extension names (ASCII case ignored); nullopt for
// no extension, one that is not valid UTF-8, or one no format claims.
std::optional<std::string> format_by_extension(const std::string& path);

// The path's extension without its dot, lower-cased in ASCII; empty when the
// name has none or it is not valid UTF-8. "photo.JPG" gives "jpg"; ".jpg"
// (a hidden file without extension) gives "".
std::string lower_extension(const std::string& path);

}  // namespace tarvo
