#include "rules/unicode_text.h"

#include <climits>

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

namespace tarvo {
namespace {

// ICU measures strings in int32_t; texts longer than this are lower-cased
// piece by piece.
constexpr size_t kChunk = size_t{1} << 26;

// Where a piece of at most kChunk bytes may end. Cutting after ASCII white
// space keeps the context rules of lower-casing (final sigma) exact, since
// such a space ends every context; without one, any character boundary does.
size_t chunk_end(std::string_view s, size_t from) {
  size_t limit = from + kChunk;
  if (limit >= s.size()) return s.size();
  for (size_t i = limit; i > from + kChunk / 2; --i) {
    char c = s[i - 1];
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') return i;
  }
  size_t i = limit;
  while (i > from && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

void lower_piece(const UCaseMap* map, std::string_view piece, std::string& out) {
  size_t start = out.size();
  // Lower-casing grows UTF-8 by at most half ("Ⱥ" 2 bytes, "ⱥ" 3), so one
  // pass is enough; a second one covers any miscount.
  size_t cap = piece.size() + piece.size() / 2 + 16;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(start + cap);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToLower(map, out.data() + start, static_cast<int32_t>(cap),
                                     piece.data(), static_cast<int32_t>(piece.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      cap = static_cast<size_t>(n);
      continue;
    }
    if (U_FAILURE(err)) break;
    out.resize(start + static_cast<size_t>(n));
    return;
  }
  // Lower-casing cannot fail on valid UTF-8; should ICU refuse anyway, the
  // piece stays as it was rather than being lost.
  out.resize(start);
  out.append(piece);
}

}  // namespace

std::string lower_case(std::string_view utf8) {
  std::string out;
  UErrorCode err = U_ZERO_ERROR;
  // "" is ICU's root locale: no Turkish or Lithuanian special cases.
  UCaseMap* map = ucasemap_open("", 0, &err);
  if (U_FAILURE(err)) return std::string(utf8);
  out.reserve(utf8.size());
  for (size_t from = 0; from < utf8.size();) {
    size_t to = chunk_end(utf8, from);
    lower_piece(map, utf8.substr(from, to - from), out);
    from = to;
  }
  ucasemap_close(map);
  return out;
}

std::string nfkc(std::string_view utf8) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* norm = icu::Normalizer2::getNFKCInstance(err);
  if (U_FAILURE(err)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  icu::StringByteSink<std::string> sink(&out);
  // ASCII white space is a normalisation boundary, so pieces cut there (or,
  // failing that, at any character) compose as the whole would.
  for (size_t from = 0; from < utf8.size();) {
    size_t to = chunk_end(utf8, from);
    std::string_view piece = utf8.substr(from, to - from);
    size_t before = out.size();
    err = U_ZERO_ERROR;
    norm->normalizeUTF8(0, icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())), sink,
                        nullptr, err);
    if (U_FAILURE(err)) {
      out.resize(before);
      out.append(piece);
    }
    from = to;
  }
  return out;
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_numeric(char32_t c) {
  int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

char32_t next_char(std::string_view s, size_t& i) {
  UChar32 c;
  int32_t at = 0;
  // Step within a window so that offsets stay in int32_t on any length.
  std::string_view w = s.substr(i, 4);
  U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(w.data()), at, static_cast<int32_t>(w.size()), c);
  i += static_cast<size_t>(at);
  return static_cast<char32_t>(c);
}

std::string_view trim_white_space(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t next = begin;
    if (!is_white_space(next_char(s, next))) break;
    begin = next;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the lead byte of the last character.
    size_t lead = end - 1;
    while (lead > begin && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) --lead;
    size_t after = lead;
    if (!is_white_space(next_char(s, after))) break;
    end = lead;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace tarvo
