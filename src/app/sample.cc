#include "app/sample.h"

#include <cstddef>
#include <system_error>

#include "app/app_commands.h"
#include "app/app_dirs.h"
#include "app/replace_file.h"
#include "records/records.h"

extern const unsigned char tarvo_sample_jpg[];
extern const size_t tarvo_sample_jpg_size;

namespace tarvo {

std::string_view sample_jpeg() {
  return {reinterpret_cast<const char*>(tarvo_sample_jpg), tarvo_sample_jpg_size};
}

Result<std::filesystem::path> stage_into(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail("sample folder: " + ec.message());
  std::filesystem::path file = folder / kSampleFile;
  // Replaced whole, so a batch reading an earlier copy never sees half a file.
  Status written = replace_file(file, sample_jpeg());
  if (!written) return fail("sample write: " + written.error());
  return file;
}

bool is_staged_sample(const std::string& file) {
  Result<std::filesystem::path> cache = cache_dir();
  if (!cache) return false;
  return std::filesystem::path(file).lexically_normal() == (*cache / "sample" / kSampleFile).lexically_normal();
}

Result<Call> stage_sample_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context&) -> Answer {
      Result<std::filesystem::path> cache = cache_dir();
      if (!cache) return cache.take_error();
      Result<std::filesystem::path> file = stage_into(*cache / "sample");
      if (!file) return file.take_error();
      return Reply{Json(lossy_utf8(file->string()))};
    });
  })(args);
}

}  // namespace tarvo
