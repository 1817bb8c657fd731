#include "shell/assets.h"

#include <brotli/decode.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/about_module.h"
#include "shell/mime_type.h"

namespace tarvo {
namespace {

std::optional<std::string> decompress(const EmbeddedAsset& a) {
  std::string out(a.original_size, '\0');
  size_t size = out.size();
  if (BrotliDecoderDecompress(a.size, a.data, &size, reinterpret_cast<uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != a.original_size) {
    return std::nullopt;
  }
  return out;
}

// A relative path that stays inside its folder: no "..", no root, no empty parts.
bool is_contained(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (const auto& part : std::filesystem::path(path)) {
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

std::optional<Asset> from_disk(std::string_view path, const std::string& root) {
  if (!is_contained(path)) return std::nullopt;
  std::ifstream in(std::filesystem::path(root) / path, std::ios::binary);
  if (!in) return std::nullopt;
  Asset a;
  a.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  a.mime = std::string(mime_type_for(path));
  return a;
}

}  // namespace

std::optional<Asset> find_asset(std::string_view path, const std::string* dev_root) {
  // Made for this copy at run time, from a page on disk too.
  if (path == kAboutModulePath) return Asset{std::string(mime_type_for(path)), about_module()};
  if (dev_root) return from_disk(path, *dev_root);
  for (const EmbeddedAsset& e : embedded_assets()) {
    if (e.path != path) continue;
    std::optional<std::string> bytes = decompress(e);
    if (!bytes) return std::nullopt;
    return Asset{std::string(e.mime), std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace tarvo
