// tarvo-cli fit: size image files to a target from the shell, one output
// file per input, with the same engine the window uses.
#include <charconv>
#include <iostream>
#include <optional>

#include "cli/cli.h"
#include "cli/render.h"
#include "engine/process.h"
#include "engine/records.h"

namespace tarvo::cli {
namespace {

// A whole number 0..4294967295, nothing else.
std::optional<uint32_t> parse_u32(const std::string& s) {
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<uint32_t> json_u32(const Json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_number_unsigned()) return std::nullopt;
  return j[key].get<uint32_t>();
}

// The limits a rule or preset gives, as the options they stand for.
void take_limits(const Json& j, Options& o) {
  o.min_kb = json_u32(j, "minKb");
  o.max_kb = json_u32(j, "maxKb");
  o.width = json_u32(j, "width");
  o.height = json_u32(j, "height");
  if (j.contains("format") && j["format"].is_string()) {
    if (auto f = format_from_name(j["format"].get<std::string>())) o.format = *f;
  }
  if (j.contains("fit") && j["fit"].is_string()) {
    if (auto f = fit_from_name(j["fit"].get<std::string>())) o.fit = *f;
  }
  if (auto dpi = json_u32(j, "dpi")) o.dpi = dpi;
}

// Calls a registry command for --rule/--preset; prints why on failure.
// Exit status on failure, or nullopt with `answer` set.
std::optional<int> ask(const Registry& registry, std::string_view command, const Json& args,
                       std::string_view option, Json& answer) {
  Response r = registry.call(command, args);
  switch (r.status) {
    case CallStatus::Answered:
      if (const Json* j = std::get_if<Json>(&r.reply)) {
        answer = *j;
        return std::nullopt;
      }
      std::cerr << "tarvo-cli: " << command << " answered bytes, not JSON\n";
      return 1;
    case CallStatus::NotFound:
      std::cerr << "tarvo-cli: " << option << " needs the " << command
                << " command, which this build of Tarvo does not have\n";
      return 1;
    case CallStatus::Failed: {
      std::string sentence = render_english(r.error);
      std::cerr << "tarvo-cli: " << option << ": " << sentence << "\n";
      return 1;
    }
    case CallStatus::BadArguments:
      break;
  }
  return misuse(r.error);
}

// One English line for a finished file.
std::string describe(const std::string& file, const Progress& p) {
  if (p.error) return file + ": " + render_english(*p.error);
  const Outcome& o = *p.result;
  std::string line = file + " -> " + o.output + " (" + std::to_string(o.width) + "x" +
                     std::to_string(o.height);
  if (o.quality) line += ", quality " + std::to_string(*o.quality);
  line += "). " + render_english(o.size_counts) + ".";
  if (o.verdict) line += " " + render_english(*o.verdict) + ".";
  for (const std::string& n : o.notes) line += " " + render_english(n) + ".";
  if (o.warning) line += " Warning: " + render_english(*o.warning);
  return line;
}

}  // namespace

int fit_main(const Words& words, const Registry& registry) {
  std::optional<std::string> rule, preset, out_dir;
  std::vector<std::string> files;
  // Options typed on the command line; applied over what --rule/--preset give.
  struct Explicit {
    std::optional<uint32_t> max_kb, min_kb, width, height, dpi;
    std::optional<Fit> fit;
    std::optional<OutFormat> format;
    std::optional<std::string> name;
    bool signature = false, convert_only = false;
  } x;

  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    auto value = [&]() -> const std::string* {
      return i + 1 < words.size() ? &words[++i] : nullptr;
    };
    auto number = [&](std::optional<uint32_t>& into) -> bool {
      const std::string* v = value();
      if (!v) return false;
      into = parse_u32(*v);
      return into.has_value();
    };
    if (w == "--rule" || w == "--preset" || w == "--name" || w == "--out") {
      const std::string* v = value();
      if (!v) return misuse(w + " needs a value");
      (w == "--rule" ? rule : w == "--preset" ? preset : w == "--name" ? x.name : out_dir) = *v;
    } else if (w == "--max" || w == "--min" || w == "--width" || w == "--height" || w == "--dpi") {
      auto& into = w == "--max" ? x.max_kb : w == "--min" ? x.min_kb : w == "--width" ? x.width
                   : w == "--height" ? x.height : x.dpi;
      if (!number(into)) return misuse(w + " needs a whole number from 0 to 4294967295");
    } else if (w == "--fit") {
      const std::string* v = value();
      if (!v || !(x.fit = fit_from_name(*v))) return misuse("--fit is within or exact");
    } else if (w == "--format") {
      const std::string* v = value();
      if (!v || !(x.format = format_from_name(*v))) {
        return misuse("--format is one of jpeg, png, webp, bmp, tiff, pdf");
      }
    } else if (w == "--signature") {
      x.signature = true;
    } else if (w == "--convert-only") {
      x.convert_only = true;
    } else if (w.starts_with("--")) {
      return misuse("unknown option " + w + "; see tarvo-cli fit --help");
    } else {
      files.push_back(w);
    }
  }
  if (files.empty()) return misuse("fit needs at least one image file");
  if (rule && preset) return misuse("give --rule or --preset, not both");

  Options o;
  if (rule) {
    Json args = Json::object();
    args["text"] = lossy_utf8(*rule);
    Json answer;
    if (auto status = ask(registry, "parse_rule", args, "--rule", answer)) return *status;
    take_limits(answer, o);
    if (answer.contains("notes") && answer["notes"].is_array()) {
      for (const Json& n : answer["notes"]) {
        if (n.is_string()) std::cerr << "rule: " << render_english(n.get<std::string>()) << "\n";
      }
    }
  }
  if (preset) {
    Json answer;
    if (auto status = ask(registry, "list_presets", Json::object(), "--preset", answer)) return *status;
    const Json* found = nullptr;
    std::string ids;
    for (const Json& p : answer) {
      if (!p.is_object() || !p.contains("id") || !p["id"].is_string()) continue;
      if (p["id"] == *preset) found = &p;
      ids += (ids.empty() ? "" : ", ") + p["id"].get<std::string>();
    }
    if (!found) return misuse("no preset \"" + *preset + "\"; the presets are: " + ids);
    take_limits(*found, o);
  }
  if (x.max_kb) o.max_kb = x.max_kb;
  if (x.min_kb) o.min_kb = x.min_kb;
  if (x.width) o.width = x.width;
  if (x.height) o.height = x.height;
  if (x.dpi) o.dpi = x.dpi;
  if (x.fit) o.fit = *x.fit;
  if (x.format) o.format = *x.format;
  if (x.name) o.output_name = lossy_utf8(*x.name);
  o.signature = x.signature;
  o.convert_only = x.convert_only;

  bool all_written = true;
  for (size_t i = 0; i < files.size(); ++i) {
    Progress p;
    p.index = i;
    p.total = files.size();
    p.file = lossy_utf8(files[i]);
    Result<Outcome> r = process_file(files[i], out_dir, o);
    if (r) {
      p.result = std::move(*r);
    } else {
      p.error = r.error();
      all_written = false;
    }
    print_json(to_json(p));
    std::cout.flush();
    std::cerr << describe(p.file, p) << "\n";
  }
  return all_written ? 0 : 1;
}

}  // namespace tarvo::cli
