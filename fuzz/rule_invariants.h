// What every Rule the parser answers must hold, whatever the text. A broken
// promise aborts, which libFuzzer reports with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/pixel_limit.h"
#include "rules/rule.h"

namespace tarvo::fuzz {

inline void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

inline void check_rule(const Rule& r) {
  require(r.max_kb != 0u, "maxKb is never 0");
  require(r.width.has_value() == r.height.has_value(), "width and height come together");
  require(!(r.min_kb && r.max_kb) || *r.min_kb <= *r.max_kb, "minKb <= maxKb");
  require(r.min_kb || r.max_kb || r.width || r.format || r.length || r.dpi, "a rule says something");
  require(!r.width || uint64_t{*r.width} * *r.height <= kMaxPixels, "pixel targets stay within the limit");
  require(!r.face_share || (*r.face_share > 0 && *r.face_share <= 1), "a face share is a fraction");
  for (const std::string& note : r.notes) require(note.starts_with("\x01rule."), "notes are rule descriptors");
  // The strict writer throws on invalid UTF-8; an exception ends the run as a crash.
  (void)to_json(r).dump();
}

inline void check_rule_error(const std::string& e) {
  require(e.starts_with("\x01rule.nothing\x01") || e.starts_with("\x01rule.manySizes\x01") ||
              e.starts_with("\x01rule.floorAboveCeiling\x01") ||
              e.starts_with("\x01rule.sizeTooLarge\x01") ||
              e.starts_with("\x01rule.pixelsOverLimit\x01") || e.starts_with("\x01rule.noticeBlank\x01"),
          "a rule fails with one of its descriptors");
}

}  // namespace tarvo::fuzz
