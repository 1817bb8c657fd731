// The records that cross between the page and the engine as JSON: the
// options of one sizing job, the outcome of one sized file and the per-file
// report of a batch. Writers keep the member order fixed and write absent
// values as null; readers are strict (see json_read.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_read.h"
#include "records/result.h"

namespace tarvo {

// Output format. Lossy formats reach a size by quality and scale, lossless
// ones by scale alone.
enum class OutFormat { Jpeg, Png, Webp, Bmp, Tiff, Pdf };

// How width and height apply: shrink to fit inside, or cover and cut away.
enum class Fit { Within, Exact };

// "jpeg", "png", "webp", "bmp", "tiff", "pdf".
std::string_view format_name(OutFormat f);
// The inverse of format_name; nullopt for any other text.
std::optional<OutFormat> format_from_name(std::string_view s);
// True for jpeg, webp and pdf.
bool is_lossy(OutFormat f);
// The output file extension: "jpg", "png", "webp", "bmp", "tif", "pdf".
std::string_view format_extension(OutFormat f);

std::string_view fit_name(Fit f);
std::optional<Fit> fit_from_name(std::string_view s);

// Centre of the exact-size frame as fractions of the scaled picture.
struct Focus {
  float x = 0.5f;
  float y = 0.5f;
  bool operator==(const Focus&) const = default;
};

// The options of one sizing job.
struct Options {
  std::optional<uint32_t> max_kb;
  std::optional<uint32_t> min_kb;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  Fit fit = Fit::Within;
  OutFormat format = OutFormat::Jpeg;
  bool convert_only = false;
  std::optional<std::string> output_name;
  std::optional<Focus> focus;
  std::optional<uint32_t> dpi;
  bool signature = false;
};

// The result of one sized file.
struct Outcome {
  std::string input;
  std::string output;
  uint64_t in_bytes = 0;
  uint64_t out_bytes = 0;
  std::optional<uint8_t> quality;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::string> notes;
  std::string size_counts;
  std::optional<std::string> warning;
  std::optional<std::string> verdict;
  bool floor_missed = false;
};

// The report of one file of a batch: exactly one of result and error is set.
struct Progress {
  uint64_t index = 0;
  uint64_t total = 0;
  std::string file;
  std::optional<Outcome> result;
  std::optional<std::string> error;
};

// Readers. The error text names the member that could not be read.
Result<OutFormat> read_format(const Json& v);
Result<Fit> read_fit(const Json& v);
Result<Focus> read_focus(const Json& v);  // {x, y} or [x, y]
Result<Options> read_options(const Json& v);

// Writers, members in their fixed order.
Json to_json(OutFormat f);
Json to_json(Fit f);
Json to_json(const Focus& f);
Json to_json(const Options& o);
Json to_json(const Outcome& o);
Json to_json(const Progress& p);

// A path as text: bytes that are not valid UTF-8 become U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace tarvo
