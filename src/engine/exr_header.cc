#include "engine/exr_header.h"

#include <cstring>
#include <optional>

namespace tarvo {

namespace {

Error invalid() { return fail("OpenEXR: the header is invalid"); }
Error truncated() { return fail("OpenEXR: the file is truncated"); }

// The length of the NUL-terminated name at `at`, or nullopt when the file
// ends first.
std::optional<size_t> name_length(std::span<const uint8_t> f, size_t at) {
  const void* end = at < f.size() ? std::memchr(f.data() + at, 0, f.size() - at) : nullptr;
  if (end == nullptr) return std::nullopt;
  return static_cast<const uint8_t*>(end) - (f.data() + at);
}

}  // namespace

Status check_exr_header(std::span<const uint8_t> f) {
  // Magic number and version; bit 12 of the version marks several parts,
  // each with its own header, the list ending in an empty one.
  if (f.size() < 8 || std::memcmp(f.data(), "\x76\x2f\x31\x01", 4) != 0) return invalid();
  const bool multipart = (f[5] & 0x10) != 0;
  // OpenEXR stops reading a name at its length limit and takes the rest of
  // it as the next field, so a longer name would be read differently there
  // than here: refuse it.
  const size_t longest_name = (f[5] & 0x04) != 0 ? 255 : 31;
  size_t at = 8;
  for (int header = 0;; ++header) {
    for (int attributes = 0;; ++attributes) {
      std::optional<size_t> name = name_length(f, at);
      if (!name) return truncated();
      if (*name == 0) {
        ++at;
        break;
      }
      if (*name > longest_name) return invalid();
      at += *name + 1;
      std::optional<size_t> type = name_length(f, at);
      if (!type) return truncated();
      if (*type == 0 || *type > longest_name) return invalid();
      at += *type + 1;
      if (f.size() - at < 4) return truncated();
      const int32_t size = static_cast<int32_t>(uint32_t{f[at]} | uint32_t{f[at + 1]} << 8 |
                                                uint32_t{f[at + 2]} << 16 | uint32_t{f[at + 3]} << 24);
      at += 4;
      if (size < 0) return invalid();
      if (f.size() - at < static_cast<size_t>(size)) return truncated();
      at += static_cast<size_t>(size);
    }
    if (!multipart) return ok_status();
    if (at >= f.size()) return truncated();
    if (f[at] == 0) return ok_status();
    if (header > 10000) return invalid();
  }
}

}  // namespace tarvo
