// The page's files, compiled into the executable Brotli-compressed (the
// table is generated at build time by tools/pack_assets.cc).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvo {

struct EmbeddedAsset {
  std::string_view path;  // under the page's origin, e.g. "index.html"
  std::string_view mime;
  const unsigned char* data;  // Brotli stream
  size_t size;
  size_t original_size;
};

// Every embedded file, in the order they were packed.
std::span<const EmbeddedAsset> embedded_assets();

struct Asset {
  std::string mime;
  std::string bytes;
};

// The file at `path` ("index.html", "e2e/page.js"), decompressed; nullopt
// when there is none. `dev_root`, when given, serves files from that folder
// instead (development builds only; see window.cc).
std::optional<Asset> find_asset(std::string_view path, const std::string* dev_root = nullptr);

}  // namespace tarvo
