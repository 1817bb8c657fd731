// Folder access that outlives a launch: the seam where a system that grants
// folder access per folder (a sandboxed macOS build, through security-scoped
// bookmarks) keeps the user's grant to write into the output folder. Linux
// has no such grant: here `capture` and `resolve` answer Unsupported, and the
// grant comes from the saved folder path instead (destination.h). The base64
// form of a bookmark (settings' `outDirBookmark`) is the same everywhere, so
// a settings file can move between systems.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvo::folder_access {

struct Error {
  enum class Case { CaptureFailed, ResolveFailed, Moved, Refused, Unreadable, Unsupported };
  Case which;
  std::string cause;  // the system's description (CaptureFailed, ResolveFailed)

  // The display text, e.g. "could not bookmark that folder: {cause}".
  std::string text() const;
};

// The folder a bookmark names now.
struct Resolved {
  std::string path;
  bool stale = false;  // the folder was moved or renamed since the bookmark was made
};

class Bookmark {
 public:
  explicit Bookmark(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Bookmarks the folder at `path`. Unsupported off macOS.
  static std::variant<Bookmark, Error> capture(std::string_view path);

  // Decodes standard padded base64 after trimming white space at both ends;
  // any other character or a wrong padding gives Unreadable.
  static std::variant<Bookmark, Error> from_base64(std::string_view text);

  // Standard base64 with "=" padding.
  std::string to_base64() const;

  // The folder the bookmark names now. Unsupported off macOS.
  std::variant<Resolved, Error> resolve() const;

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace tarvo::folder_access
