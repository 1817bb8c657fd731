// The built-in presets: common targets for users with no rule text to paste.
// Settings remember a preset by its id, so ids never change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"

namespace tarvo {

struct Preset {
  std::string id;     // lower case with hyphens, unique
  std::string label;  // English; the page prefers its dictionary's text
  std::string group;  // English group heading
  std::optional<uint32_t> max_kb;
  std::optional<uint32_t> min_kb;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  Fit fit = Fit::Within;
  OutFormat format = OutFormat::Jpeg;
  bool verified = false;  // false: limits published but never tried on a real form
  std::string note;       // English note on where the limits come from
};

// {id, label, group, maxKb, minKb, width, height, fit, format, verified, note}.
Json to_json(const Preset& p);

namespace presets {

// The 18 presets in display order; the same list on every call.
std::vector<Preset> all();

}  // namespace presets
}  // namespace tarvo
