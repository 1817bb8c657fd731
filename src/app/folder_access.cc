// Folder access on Linux: bookmarks do not exist; their base64 form still
// reads and writes, so a stored one survives.
#include "app/folder_access.h"

#include "rules/unicode_text.h"

namespace tarvo::folder_access {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string Error::text() const {
  switch (which) {
    case Case::CaptureFailed: return "could not bookmark that folder: " + cause;
    case Case::ResolveFailed: return "could not reopen the saved folder: " + cause;
    case Case::Moved:
      return "the saved folder has moved, so macOS will not grant access to it any more; "
             "choose the folder again";
    case Case::Refused: return "macOS refused access to the saved folder; choose the folder again";
    case Case::Unreadable: return "the stored folder permission is not readable";
    case Case::Unsupported: return "security-scoped bookmarks are macOS-only";
  }
  return "the folder permission failed";
}

std::variant<Bookmark, Error> Bookmark::capture(std::string_view) {
  return Error{Error::Case::Unsupported, {}};
}

std::variant<Resolved, Error> Bookmark::resolve() const {
  return Error{Error::Case::Unsupported, {}};
}

std::string Bookmark::to_base64() const {
  std::string out;
  out.reserve((bytes_.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes_.size(); i += 3) {
    uint32_t n = uint32_t{bytes_[i]} << 16;
    if (i + 1 < bytes_.size()) n |= uint32_t{bytes_[i + 1]} << 8;
    if (i + 2 < bytes_.size()) n |= bytes_[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes_.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes_.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

std::variant<Bookmark, Error> Bookmark::from_base64(std::string_view text) {
  const Error unreadable{Error::Case::Unreadable, {}};
  std::string trimmed = std::string(trim_white_space(text));
  if (trimmed.size() % 4 != 0) return unreadable;
  std::vector<uint8_t> bytes;
  bytes.reserve(trimmed.size() / 4 * 3);
  for (size_t i = 0; i < trimmed.size(); i += 4) {
    const bool last = i + 4 == trimmed.size();
    const int pad = last ? (trimmed[i + 3] == '=') + (trimmed[i + 2] == '=') : 0;
    if (pad == 1 && trimmed[i + 2] == '=') return unreadable;  // "x=y=" style
    int s[4];
    for (int k = 0; k < 4; ++k) {
      s[k] = k >= 4 - pad ? 0 : sextet(trimmed[i + k]);
      if (s[k] < 0) return unreadable;
    }
    uint32_t n = (uint32_t(s[0]) << 18) | (uint32_t(s[1]) << 12) | (uint32_t(s[2]) << 6) | uint32_t(s[3]);
    // Padded groups must not carry bits in the dropped positions.
    if ((pad == 1 && (n & 0xFF)) || (pad == 2 && (n & 0xFFFF))) return unreadable;
    bytes.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) bytes.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) bytes.push_back(static_cast<uint8_t>(n));
  }
  return Bookmark(std::move(bytes));
}

}  // namespace tarvo::folder_access
