// One input file to one written output file that meets the job's options.
#pragma once

#include <optional>
#include <string>

#include "engine/records.h"
#include "engine/result.h"

namespace tarvo {

// Sizes the file at `input` by `options` and writes the result into
// `out_dir` (the input's own folder when none). Never replaces an existing
// file. Errors are message descriptors or "step: cause" texts.
Result<Outcome> process_file(const std::string& input, const std::optional<std::string>& out_dir,
                             const Options& options);

}  // namespace tarvo
