// The MIME type the web view is told for a page file, by its extension.
// Shared by the build tool that packs the page and by the development
// server of the page from disk.
#pragma once

#include <string_view>

namespace tarvo {

// Unknown extensions are served as bytes, which the page cannot run as a
// script or apply as a style sheet.
inline std::string_view mime_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {".html", "text/html"},        {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},
      {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".webp", "image/webp"},
      {".ico", "image/x-icon"},      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  };
  for (const auto& [ext, mime] : table) {
    if (path.ends_with(ext)) return mime;
  }
  return "application/octet-stream";
}

}  // namespace tarvo
