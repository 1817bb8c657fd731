#include "engine/process.h"

#include <filesystem>
#include <system_error>

#include "engine/compress.h"
#include "engine/create_output.h"
#include "engine/load.h"
#include "engine/naming.h"
#include "records/msg.h"

namespace tarvo {
namespace fs = std::filesystem;

Result<SizedFile> size_file(const std::string& input, const Options& options) {
  std::error_code ec;
  (void)fs::status(input, ec);
  if (ec) return fail(msg("engine.statFailed", {{"error", ec.message()}}));
  // A folder or a special file has no size to read; it fails in loading
  // like any other unreadable input.
  Result<Image> image = load_image(input);
  if (!image) return image.take_error();
  const uintmax_t in_bytes = fs::file_size(input, ec);
  if (ec) return fail(msg("engine.statFailed", {{"error", ec.message()}}));
  Result<Compressed> made = compress_image(std::move(*image), options);
  if (!made) return made.take_error();
  return SizedFile{in_bytes, std::move(*made)};
}

Result<Outcome> write_sized(const std::string& input, const std::optional<std::string>& out_dir,
                            const Options& options, SizedFile sized) {
  std::error_code ec;
  Compressed& c = sized.made;
  std::optional<fs::path> folder;
  if (out_dir) folder = fs::path(*out_dir);
  const fs::path plain = output_path(input, folder, options.format);
  if (plain.has_parent_path()) {
    fs::create_directories(plain.parent_path(), ec);
    if (ec) return fail("output folder: " + ec.message());
  }

  std::optional<std::string> safe;
  if (options.output_name) safe = safe_name(*options.output_name);
  const NameSeries names = safe ? named_names(input, folder, *safe, options.format)
                                : default_names(input, folder, options.format);
  Result<fs::path> written =
      create_output(names, first_free_number(names).value_or(1), c.bytes);
  if (!written) return written.take_error();

  Outcome out;
  out.input = lossy_utf8(input);
  out.output = lossy_utf8(written->string());
  out.in_bytes = sized.in_bytes;
  out.out_bytes = c.bytes.size();
  out.quality = c.quality;
  out.width = c.width;
  out.height = c.height;
  out.notes = std::move(c.notes);
  out.size_counts = std::move(c.size_counts);
  out.warning = std::move(c.warning);
  out.verdict = std::move(c.verdict);
  out.floor_missed = c.floor_missed;
  return out;
}

Result<Outcome> process_file(const std::string& input, const std::optional<std::string>& out_dir,
                             const Options& options) {
  Result<SizedFile> sized = size_file(input, options);
  if (!sized) return sized.take_error();
  return write_sized(input, out_dir, options, std::move(*sized));
}

}  // namespace tarvo
