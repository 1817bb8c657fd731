#include "rules/presets.h"

namespace tarvo {
namespace {

constexpr const char* kBulletinNote =
    "Range read from an exam authority's own published bulletin, 2026-08-31; no upload form "
    "has been tested with it.";
constexpr const char* kCommonRangeNote = "A common upload range; no upload form has been tested with it.";
constexpr const char* kGenericNote = "Generic target.";
constexpr const char* kPresets = "Presets";
constexpr const char* kGeneral = "General targets";

std::optional<uint32_t> none() { return std::nullopt; }


// An exam range from a published source, not yet tried on a form.
Preset exam(const char* id, const char* label, uint32_t min, uint32_t max, const char* note) {
  return Preset{id, label, kPresets, max, min, none(), none(), Fit::Within, OutFormat::Jpeg, false, note};
}

// A general target; width and height apply with `fit`.
Preset general(const char* id, const char* label, uint32_t max,
               std::optional<uint32_t> width = std::nullopt,
               std::optional<uint32_t> height = std::nullopt, Fit fit = Fit::Within) {
  return Preset{id, label, kGeneral, max, none(), width, height, fit, OutFormat::Jpeg, true, kGenericNote};
}

}  // namespace

Json to_json(const Preset& p) {
  Json j = Json::object();
  j["id"] = p.id;
  j["label"] = p.label;
  j["group"] = p.group;
  j["maxKb"] = opt_json(p.max_kb);
  j["minKb"] = opt_json(p.min_kb);
  j["width"] = opt_json(p.width);
  j["height"] = opt_json(p.height);
  j["fit"] = to_json(p.fit);
  j["format"] = to_json(p.format);
  j["verified"] = p.verified;
  j["note"] = p.note;
  return j;
}

namespace presets {

std::vector<Preset> all() {
  // Megabytes count 1024 KB, as everywhere a rule is read.
  return {
      exam("nta-signature", "JPEG 10 to 30 KB", 10, 30, kBulletinNote),
      exam("ssc-form", "JPEG 20 to 50 KB", 20, 50, kCommonRangeNote),
      exam("nta-postcard", "JPEG 50 to 300 KB", 50, 300, kBulletinNote),
      exam("nta-photo", "JPEG 10 to 200 KB", 10, 200, kBulletinNote),
      general("under-20", "Under 20 KB", 20),
      general("under-30", "Under 30 KB", 30),
      general("under-50", "Under 50 KB", 50),
      general("under-100", "Under 100 KB", 100),
      general("under-200", "Under 200 KB", 200),
      general("under-300", "Under 300 KB", 300),
      general("under-500", "Under 500 KB", 500),
      general("signature-scan", "Signature scan · under 20 KB", 20),
      general("square-400", "Square profile picture · 400x400, under 100 KB", 100, 400, 400, Fit::Exact),
      general("square-512", "Square avatar · 512x512, under 200 KB", 200, 512, 512, Fit::Exact),
      general("square-600", "Square ID photo · 600x600, under 200 KB", 200, 600, 600, Fit::Exact),
      general("web-1920", "Web upload · 1920 px wide, under 500 KB", 500, 1920),
      general("email-1mb", "Email-friendly · under 1 MB", 1024),
      general("email-5mb", "Email attachment · under 5 MB", 5120),
  };
}

}  // namespace presets
}  // namespace tarvo
