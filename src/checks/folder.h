// The folder check: the file check run on every image directly inside one
// folder, in name order, one row per file with totals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checks/check.h"

namespace tarvo {

// One checked file: exactly one of report and error is set.
struct Row {
  std::string file;  // full path, display form
  std::string name;  // last path component, display form
  uint64_t bytes = 0;  // 0 when the metadata could not be read
  std::optional<Report> report;
  std::optional<std::string> error;
};

struct FolderReport {
  std::string folder;  // display form
  std::vector<Row> rows;
  uint64_t passed = 0;
  uint64_t failed = 0;
  uint64_t unreadable = 0;  // passed + failed + unreadable == rows.size()
  uint64_t total_bytes = 0;
};

Json to_json(const Row& r);
Json to_json(const FolderReport& f);

// The image files directly inside `folder`: regular files (symbolic links
// followed) whose extension is one the check reads, sorted by their name
// lower-cased with full Unicode case mapping, stable for equal keys.
// Sub-folders are never entered. Error: folder.readFailed.
Result<std::vector<std::string>> images_in(const std::string& folder);

// The sort key of a file name: invalid UTF-8 replaced, then lower-cased.
std::string name_sort_key(const std::string& name);

// Checks every image of `folder` against `target`, one file at a time; a
// file that cannot be checked gives a row with its error. Error: that of
// images_in.
Result<FolderReport> check_folder(const std::string& folder, const Target& target);

}  // namespace tarvo
