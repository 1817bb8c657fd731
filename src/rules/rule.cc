#include "rules/rule.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/msg.h"
#include "rules/rule_tokens.h"

namespace tarvo {

std::string_view length_unit_name(LengthUnit u) {
  switch (u) {
    case LengthUnit::Cm: return "cm";
    case LengthUnit::Mm: return "mm";
    case LengthUnit::In: return "in";
  }
  return "cm";
}

double per_inch(LengthUnit u) {
  switch (u) {
    case LengthUnit::Cm: return 2.54;
    case LengthUnit::Mm: return 25.4;
    case LengthUnit::In: return 1.0;
  }
  return 1.0;
}

namespace {

Json opt_json(const std::optional<uint32_t>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

Json to_json(const Length& l) {
  Json j = Json::object();
  j["width"] = l.width;
  j["height"] = l.height;
  j["unit"] = length_unit_name(l.unit);
  return j;
}

Json to_json(const Rule& r) {
  Json j = Json::object();
  j["minKb"] = opt_json(r.min_kb);
  j["maxKb"] = opt_json(r.max_kb);
  j["width"] = opt_json(r.width);
  j["height"] = opt_json(r.height);
  j["format"] = r.format ? to_json(*r.format) : Json(nullptr);
  j["notes"] = Json::array();
  for (const std::string& n : r.notes) j["notes"].push_back(n);
  j["dpi"] = opt_json(r.dpi);
  j["length"] = r.length ? to_json(*r.length) : Json(nullptr);
  return j;
}

namespace rule {
namespace {

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

// Clamps an already rounded value to 0..4294967295; NaN gives 0.
uint32_t clamp_u32(double v) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(kU32Max)) return kU32Max;
  return static_cast<uint32_t>(v);
}

double in_kb(double v, Size u) {
  switch (u) {
    case Size::Kb: return v;
    case Size::Mb: return v * 1024;
    case Size::Bytes: return v / 1024;
  }
  return v;
}

// A minimum rounds up and a maximum down, so that a range never grows.
uint32_t min_kb(double v, Size u) { return clamp_u32(std::ceil(in_kb(v, u))); }
uint32_t max_kb(double v, Size u) { return clamp_u32(std::floor(in_kb(v, u))); }
// Pixels and resolutions round half away from zero.
uint32_t whole(double v) { return clamp_u32(std::round(v)); }

// A printed size at `dpi`, in pixels: at least 1.
uint32_t to_pixels(double length, LengthUnit unit, uint32_t dpi) {
  double px = std::round(length / per_inch(unit) * dpi);
  if (!(px >= 1)) return 1;
  return clamp_u32(px);
}

enum class Bound { None, AtMost, AtLeast };

// How far a bound word reaches: it applies to a size at most this many
// tokens after it.
constexpr size_t kBoundReach = 6;
// How far back a Not may stand to turn "less" or "more" around.
constexpr size_t kNotReach = 3;

struct BareSize {
  double value;
  Size unit;
};

// Reads the tokens left to right. Each pattern is a small function that
// answers where reading goes on when it matched, or nullopt.
class Reader {
 public:
  explicit Reader(const std::vector<Token>& tokens) : t_(tokens) {}

  Result<Rule> read() {
    size_t i = 0;
    while (i < t_.size()) {
      if (bound_ != Bound::None && i > bound_at_ + kBoundReach) bound_ = Bound::None;
      i = step(i);
    }
    return close();
  }

 private:
  Kind kind(size_t i) const { return i < t_.size() ? t_[i].kind : Kind::Other; }

  void set_bound(Bound b, size_t i) {
    bound_ = b;
    bound_at_ = i;
  }

  bool not_before(size_t i) const {
    for (size_t k = i > kNotReach ? i - kNotReach : 0; k < i; ++k) {
      if (t_[k].kind == Kind::Not) return true;
    }
    return false;
  }

  // Reads token i; answers the index of the next token to read.
  size_t step(size_t i) {
    const Token& tok = t_[i];
    switch (tok.kind) {
      case Kind::AtMost:
      case Kind::Exceed:  // "should not exceed" and "exceeds" both cap the size
        set_bound(Bound::AtMost, i);
        break;
      case Kind::AtLeast:
        set_bound(Bound::AtLeast, i);
        break;
      case Kind::Less:
        set_bound(not_before(i) ? Bound::AtLeast : Bound::AtMost, i);
        break;
      case Kind::More:
        set_bound(not_before(i) ? Bound::AtMost : Bound::AtLeast, i);
        break;
      case Kind::Format:
        add_format(tok.format);
        break;
      case Kind::LengthUnit:
        if (i > 0 && t_[i - 1].kind == Kind::Number) length_seen_ = true;
        break;
      case Kind::Dpi:
        if (kind(i + 1) == Kind::Number) {
          rule_.dpi = whole(t_[i + 1].number);
          return i + 2;
        }
        break;
      case Kind::Number:
        return number(i);
      default:
        break;
    }
    return i + 1;
  }

  size_t number(size_t i) {
    if (auto next = resolution(i)) return *next;
    if (auto next = dimensions(i)) return *next;
    if (auto next = range(i)) return *next;
    if (auto next = size(i)) return *next;
    return i + 1;  // a bare number says nothing
  }

  // "300 dpi".
  std::optional<size_t> resolution(size_t i) {
    if (kind(i + 1) != Kind::Dpi) return std::nullopt;
    rule_.dpi = whole(t_[i].number);
    return i + 2;
  }

  // "200 x 230", "200 px x 230 px", "3.5 cm x 4.5 cm", "35 x 45 mm".
  std::optional<size_t> dimensions(size_t i) {
    size_t j = i + 1;
    std::optional<LengthUnit> first_unit;
    if (kind(j) == Kind::LengthUnit) first_unit = t_[j].unit;
    if (kind(j) == Kind::Pixels || kind(j) == Kind::LengthUnit) ++j;
    if (kind(j) != Kind::By || kind(j + 1) != Kind::Number) return std::nullopt;
    double v = t_[i].number;
    double w = t_[j + 1].number;
    size_t k = j + 2;
    std::optional<LengthUnit> unit = kind(k) == Kind::LengthUnit ? t_[k].unit : first_unit;
    if (unit) {
      rule_.length = Length{v, w, *unit};
      length_seen_ = true;
    } else {
      rule_.width = whole(v);
      rule_.height = whole(w);
    }
    return kind(k) == Kind::Pixels || kind(k) == Kind::LengthUnit ? k + 1 : k;
  }

  // "20 to 50 KB", "20 KB - 1 MB", "٢٠ - ٥٠ كيلوبايت".
  std::optional<size_t> range(size_t i) {
    std::optional<Size> u;
    size_t j = i + 1;
    if (kind(j) == Kind::SizeUnit) u = t_[j++].size;
    if (kind(j) != Kind::To || kind(j + 1) != Kind::Number) return std::nullopt;
    size_t k = j + 2;
    std::optional<Size> w_unit = kind(k) == Kind::SizeUnit ? std::optional(t_[k].size) : u;
    // "20 - 50" alone could be anything: a range needs a size unit.
    if (!w_unit) return i + 1;
    rule_.min_kb = min_kb(t_[i].number, u.value_or(*w_unit));
    rule_.max_kb = max_kb(t_[j + 1].number, *w_unit);
    bound_ = Bound::None;
    return kind(k) == Kind::SizeUnit ? k + 1 : k;
  }

  // "50 KB" after a bound word, "50 KB max", or a bare size.
  std::optional<size_t> size(size_t i) {
    if (kind(i + 1) != Kind::SizeUnit) return std::nullopt;
    double v = t_[i].number;
    Size u = t_[i + 1].size;
    size_t after = i + 2;
    if (kind(after) == Kind::AtMost) {
      rule_.max_kb = max_kb(v, u);
      return after + 1;
    }
    if (kind(after) == Kind::AtLeast) {
      rule_.min_kb = min_kb(v, u);
      return after + 1;
    }
    switch (bound_) {
      case Bound::AtMost: rule_.max_kb = max_kb(v, u); break;
      case Bound::AtLeast: rule_.min_kb = min_kb(v, u); break;
      case Bound::None: bare_.push_back({v, u}); break;
    }
    bound_ = Bound::None;
    return after;
  }

  void add_format(OutFormat f) {
    for (OutFormat seen : formats_) {
      if (seen == f) return;
    }
    formats_.push_back(f);
  }

  Result<Rule> close() {
    if (!rule_.min_kb && !rule_.max_kb && bare_.size() == 1) {
      rule_.max_kb = max_kb(bare_[0].value, bare_[0].unit);
    } else if (!rule_.max_kb && bare_.size() >= 2) {
      rule_.notes.push_back(msg("rule.manySizes"));
    }
    if (rule_.max_kb == 0u) rule_.max_kb.reset();
    if (rule_.min_kb && rule_.max_kb && *rule_.min_kb > *rule_.max_kb) {
      return fail(msg("rule.floorAboveCeiling", {{"min", *rule_.min_kb}, {"max", *rule_.max_kb}}));
    }
    close_format();
    close_length();
    if (!rule_.min_kb && !rule_.max_kb && !rule_.width && !rule_.format && !rule_.length &&
        !rule_.dpi) {
      return fail(msg(bare_.size() >= 2 ? "rule.manySizes" : "rule.nothing"));
    }
    return std::move(rule_);
  }

  // JPEG wins whenever it is allowed («PNG or JPG»); else the first named.
  void close_format() {
    for (OutFormat f : formats_) {
      if (f == OutFormat::Jpeg) {
        rule_.format = f;
        return;
      }
    }
    if (!formats_.empty()) rule_.format = formats_.front();
  }

  void close_length() {
    if (!rule_.length) {
      if (length_seen_ && !rule_.width) rule_.notes.push_back(msg("rule.lengthNotPixels"));
      return;
    }
    const Length& l = *rule_.length;
    std::string w = number_text(l.width), h = number_text(l.height);
    std::string unit(length_unit_name(l.unit));
    if (rule_.width) {
      rule_.notes.push_back(msg("rule.lengthNotPixels"));
    } else if (rule_.dpi) {
      rule_.width = to_pixels(l.width, l.unit, *rule_.dpi);
      rule_.height = to_pixels(l.height, l.unit, *rule_.dpi);
      rule_.notes.push_back(msg("rule.lengthConverted", {{"w", w},
                                                         {"h", h},
                                                         {"unit", unit},
                                                         {"dpi", *rule_.dpi},
                                                         {"pw", *rule_.width},
                                                         {"ph", *rule_.height}}));
    } else {
      rule_.notes.push_back(msg("rule.lengthNeedsDpi", {{"w", w}, {"h", h}, {"unit", unit}}));
    }
  }

  const std::vector<Token>& t_;
  Rule rule_;
  std::vector<OutFormat> formats_;
  std::vector<BareSize> bare_;
  bool length_seen_ = false;
  Bound bound_ = Bound::None;
  size_t bound_at_ = 0;
};

}  // namespace

Result<Rule> parse(std::string_view text) {
  std::vector<Token> tokens = tokenize(normalise(lossy_utf8(text)));
  return Reader(tokens).read();
}

std::string number_text(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-inf" : "inf");
  // The shortest digits that read back as v, from the scientific form
  // ("3.5e+00"), then written out in plain decimal.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = sci.find('e');
  std::string out;
  std::string_view mantissa = sci.substr(0, e);
  if (mantissa.starts_with('-')) {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  int exp = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp);
  // The decimal point stands after digit number exp + 1.
  int point = exp + 1;
  if (digits == "0") {
    out += '0';
  } else if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  }
  return out;
}

}  // namespace rule
}  // namespace tarvo
