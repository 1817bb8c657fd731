#include "engine/pdf_intact.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

#include "records/msg.h"

namespace tarvo {
namespace {

// Readers look for the trailer this far from the end: some writers leave
// padding after it.
constexpr std::streamoff kTail = 1024;

Status damaged(std::string_view why) { return fail(msg("engine.damaged", {{"error", why}})); }

// A cross-reference table starts with the keyword "xref" ("startxref" is
// the trailer's pointer, not a table); a stream has the type /XRef. A
// keyword too near the start of a later piece to show what comes before it
// lies wholly in the overlap, and was judged in the piece before.
bool holds_cross_reference(std::string_view text, bool file_start) {
  if (text.find("/XRef") != std::string_view::npos) return true;
  for (size_t at = text.find("xref"); at != std::string_view::npos; at = text.find("xref", at + 1)) {
    if (at < 5 ? file_start : text.substr(at - 5, 5) != "start") return true;
  }
  return false;
}

}  // namespace

Status check_pdf_intact(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return damaged("the PDF could not be read");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff tail_at = std::max<std::streamoff>(0, size - kTail);
  std::string tail(static_cast<size_t>(size - tail_at), '\0');
  in.seekg(tail_at);
  if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return damaged("the PDF could not be read");
  if (tail.find("%%EOF") == std::string::npos) return damaged("the PDF has no end-of-file marker");
  if (tail.find("startxref") == std::string::npos) return damaged("the PDF has no cross-reference table");

  // The table or stream may sit anywhere; read in pieces that overlap by a
  // keyword's length, so one split across two pieces is still found.
  constexpr size_t kPiece = size_t{1} << 20;
  constexpr size_t kOverlap = 16;
  std::vector<char> piece(kPiece + kOverlap);
  size_t kept = 0;
  bool file_start = true;
  in.clear();
  in.seekg(0);
  while (in) {
    in.read(piece.data() + kept, static_cast<std::streamsize>(kPiece));
    const size_t got = kept + static_cast<size_t>(in.gcount());
    if (holds_cross_reference(std::string_view(piece.data(), got), file_start)) return ok_status();
    file_start = false;
    kept = std::min(got, kOverlap);
    std::copy(piece.begin() + static_cast<std::ptrdiff_t>(got - kept),
              piece.begin() + static_cast<std::ptrdiff_t>(got), piece.begin());
  }
  return damaged("the PDF has no cross-reference table");
}

}  // namespace tarvo
