// Fetching from the update site: HTTPS only (redirects too), the server's
// certificate checked, a bounded number of redirects, time-outs, and a cap on
// the size of what arrives.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/result.h"

namespace tarvo {

struct FetchLimits {
  size_t max_bytes = 0;        // the answer is refused once it grows past this
  long total_seconds = 0;      // the whole transfer
  long connect_seconds = 15;
  long stalled_seconds = 30;   // no byte for this long ends the transfer
  long max_redirects = 5;
  // A PEM file of certificates trusted besides the system's own.
  std::optional<std::filesystem::path> extra_ca;
};

// The body of a successful (2xx) answer. Errors name the address: "{url}:
// the site answered 404", "{url}: larger than N bytes", "{url}: {cause}".
Result<std::string> https_get(std::string_view url, const FetchLimits& limits);

// Writes the body of a successful answer to `file` (created or replaced);
// on any error the file is removed. Errors as https_get.
Status https_download(std::string_view url, const std::filesystem::path& file,
                      const FetchLimits& limits);

}  // namespace tarvo
