#include "engine/netpbm_header.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/pixel_limit.h"

namespace tarvo {

namespace {

Error invalid() { return fail("Netpbm: the header is invalid"); }
Error truncated() { return fail("Netpbm: the file is truncated"); }

bool is_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads header tokens: white space and "#" comments to the end of the line
// separate them.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> f) : f_(f) {}

  void skip_space_and_comments() {
    while (pos_ < f_.size()) {
      if (is_space(f_[pos_])) {
        ++pos_;
      } else if (f_[pos_] == '#') {
        while (pos_ < f_.size() && f_[pos_] != '\n' && f_[pos_] != '\r') ++pos_;
      } else {
        break;
      }
    }
  }

  // A decimal count without sign; nullopt for anything else or a value past
  // 2^32 (no header field may be larger).
  std::optional<uint64_t> number() {
    skip_space_and_comments();
    size_t start = pos_;
    uint64_t v = 0;
    while (pos_ < f_.size() && is_digit(f_[pos_])) {
      v = v * 10 + (f_[pos_] - '0');
      if (v > (uint64_t{1} << 32)) return std::nullopt;
      ++pos_;
    }
    if (pos_ == start) return std::nullopt;
    return v;
  }

  // The next run of non-space bytes.
  std::string_view word() {
    skip_space_and_comments();
    size_t start = pos_;
    while (pos_ < f_.size() && !is_space(f_[pos_])) ++pos_;
    return {reinterpret_cast<const char*>(f_.data()) + start, pos_ - start};
  }

  // The single white space byte that ends a header before raw data.
  bool end_of_header() {
    if (pos_ >= f_.size() || !is_space(f_[pos_])) return false;
    ++pos_;
    return true;
  }

  size_t left() const { return f_.size() - pos_; }
  std::span<const uint8_t> rest() const { return f_.subspan(pos_); }

 private:
  std::span<const uint8_t> f_;
  size_t pos_ = 0;
};

// The plain formats give white-space-separated numbers. Netpbm lets a P1
// bitmap run its digits together, but libvips reads "1000" as one sample
// and fills the rest of the picture with black: such a file is refused.
Status check_plain(std::span<const uint8_t> data, uint64_t samples, bool bits) {
  uint64_t seen = 0;
  size_t i = 0;
  while (seen < samples) {
    while (i < data.size() && (is_space(data[i]) || data[i] == '#')) {
      if (data[i] == '#') {
        while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
      } else {
        ++i;
      }
    }
    if (i >= data.size()) return truncated();
    if (!is_digit(data[i])) return invalid();
    size_t start = i;
    while (i < data.size() && is_digit(data[i])) ++i;
    if (bits && (i - start != 1 || data[start] > '1')) {
      return fail("Netpbm: the bitmap's digits must be separated by white space");
    }
    ++seen;
  }
  return ok_status();
}

Status check_pam(Reader& r) {
  std::optional<uint64_t> w, h, depth, maxval;
  for (;;) {
    std::string_view key = r.word();
    if (key.empty()) return truncated();
    if (key == "ENDHDR") break;
    if (key == "TUPLTYPE") {
      r.word();
      continue;
    }
    std::optional<uint64_t> v = r.number();
    if (!v) return invalid();
    if (key == "WIDTH") w = v;
    else if (key == "HEIGHT") h = v;
    else if (key == "DEPTH") depth = v;
    else if (key == "MAXVAL") maxval = v;
    else return invalid();
  }
  if (!w || !h || !depth || !maxval) return invalid();
  if (*depth < 1 || *depth > 4 || *maxval < 1 || *maxval > 65535) return invalid();
  if (Status s = check_pixel_limit(*w, *h); !s) return s;
  // ENDHDR ends its line.
  while (r.left() > 0 && r.rest()[0] != '\n') {
    if (!is_space(r.rest()[0])) return invalid();
    r.end_of_header();
  }
  if (!r.end_of_header()) return truncated();
  uint64_t need = *w * *h * *depth * (*maxval > 255 ? 2 : 1);
  if (r.left() < need) return truncated();
  return ok_status();
}

}  // namespace

Status check_netpbm(std::span<const uint8_t> file) {
  if (file.size() < 2 || file[0] != 'P') return invalid();
  const uint8_t kind = file[1];
  Reader r(file.subspan(2));
  if (kind == '7') return check_pam(r);

  std::optional<uint64_t> w = r.number();
  std::optional<uint64_t> h = r.number();
  if (!w || !h) return r.left() == 0 ? truncated() : invalid();
  if (Status s = check_pixel_limit(*w, *h); !s) return s;

  if (kind == 'F' || kind == 'f') {
    // The scale: a non-zero real number whose sign gives the byte order.
    std::string scale(r.word());
    if (scale.empty()) return truncated();
    char* end = nullptr;
    double v = std::strtod(scale.c_str(), &end);
    if (end != scale.c_str() + scale.size() || v == 0 || !std::isfinite(v)) return invalid();
    if (!r.end_of_header()) return truncated();
    uint64_t need = *w * *h * (kind == 'F' ? 3 : 1) * 4;
    return r.left() < need ? truncated() : ok_status();
  }

  uint64_t maxval = 1;
  if (kind != '1' && kind != '4') {
    std::optional<uint64_t> m = r.number();
    if (!m) return r.left() == 0 ? truncated() : invalid();
    if (*m < 1 || *m > 65535) return invalid();
    maxval = *m;
  }
  const bool raw = kind >= '4';
  if (raw && !r.end_of_header()) return r.left() == 0 ? truncated() : invalid();
  const uint64_t bytes_per_sample = maxval > 255 ? 2 : 1;
  switch (kind) {
    case '1': return check_plain(r.rest(), *w * *h, true);
    case '2': return check_plain(r.rest(), *w * *h, false);
    case '3': return check_plain(r.rest(), *w * *h * 3, false);
    case '4': return r.left() < (*w + 7) / 8 * *h ? truncated() : ok_status();
    case '5': return r.left() < *w * *h * bytes_per_sample ? truncated() : ok_status();
    case '6': return r.left() < *w * *h * 3 * bytes_per_sample ? truncated() : ok_status();
    default: return invalid();
  }
}

}  // namespace tarvo
