// The target options that tarvo-cli's subcommands share: a form's wording,
// a preset, or typed limits, where typed limits override the other two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/registry.h"
#include "checks/check.h"
#include "cli/cli.h"

namespace tarvo::cli {

struct TargetFlags {
  std::optional<std::string> rule;    // --rule TEXT
  std::optional<std::string> preset;  // --preset ID
  std::optional<uint32_t> max_kb;     // --max KB
  std::optional<uint32_t> min_kb;     // --min KB
  std::optional<uint32_t> width;      // --width PX
  std::optional<uint32_t> height;     // --height PX
  std::optional<Fit> fit;             // --fit within|exact
  std::optional<OutFormat> format;    // --format jpeg|png|webp|bmp|tiff|pdf
};

// When words[*i] is a target option, reads it and its value into `flags`,
// moves *i onto the value and answers true; answers false for any other
// word. A missing or unreadable value sets *why.
bool read_target_flag(const Words& words, size_t* i, TargetFlags* flags, std::string* why);

// The target the flags describe. --rule goes through parse_rule and
// --preset through list_presets (a rule giving both width and height, or a
// printed size with a DPI, makes the fit exact, as the window does); typed
// limits then override. The rule's notes are written to standard error in
// English. Errors are English sentences for the terminal.
Result<Target> resolve_target(const TargetFlags& flags, const Registry& registry);

}  // namespace tarvo::cli
