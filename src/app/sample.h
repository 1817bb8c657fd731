// The sample picture a new user can try Tarvo with: a detailed landscape,
// 2400 x 1600 pixels, baseline JPEG, built into the executable
// (tools/make_sample.cc draws it at build time).
#pragma once

#include <filesystem>
#include <string_view>

#include "records/result.h"

namespace tarvo {

inline constexpr std::string_view kSampleFile = "tarvo-sample.jpg";

// The sample's JPEG bytes.
std::string_view sample_jpeg();

// Writes the sample to `folder`/tarvo-sample.jpg, creating the folder and
// replacing any earlier copy whole, and answers its path. Errors:
// "sample folder: {}", "sample write: {}".
Result<std::filesystem::path> stage_into(const std::filesystem::path& folder);

// True when `file` is the sample stage_sample writes (in the cache folder).
// Its results go beside it, in that folder of its own, whatever folder the
// batch writes into: a try of Tarvo never lands among real uploads.
bool is_staged_sample(const std::string& file);

}  // namespace tarvo
