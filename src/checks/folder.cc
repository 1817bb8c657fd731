#include "checks/folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "engine/image_format.h"
#include "records/msg.h"
#include "rules/unicode_text.h"

namespace tarvo {

namespace fs = std::filesystem;

std::string name_sort_key(const std::string& name) { return lower_case(lossy_utf8(name)); }

Result<std::vector<std::string>> images_in(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(msg("folder.readFailed", {{"error", ec.message()}}));
  struct Kept {
    std::string key;
    std::string path;
  };
  std::vector<Kept> kept;
  // An entry that fails while listing ends the listing (the iterator turns
  // into the end one); what was read so far is kept.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    std::string name = p.filename().string();
    if (!has_listed_extension(name)) continue;
    std::error_code st;
    // Follows symbolic links; a dangling link or a loop is not a regular file.
    if (!fs::is_regular_file(p, st)) continue;
    kept.push_back({name_sort_key(name), p.string()});
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Kept& a, const Kept& b) { return a.key < b.key; });
  std::vector<std::string> paths;
  paths.reserve(kept.size());
  for (Kept& k : kept) paths.push_back(std::move(k.path));
  return paths;
}

Result<FolderReport> check_folder(const std::string& folder, const Target& target) {
  Result<std::vector<std::string>> paths = images_in(folder);
  if (!paths) return paths.take_error();
  FolderReport out;
  out.folder = lossy_utf8(folder);
  out.rows.reserve(paths->size());
  for (const std::string& path : *paths) {
    Row row;
    row.file = lossy_utf8(path);
    row.name = lossy_utf8(fs::path(path).filename().string());
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) row.bytes = static_cast<uint64_t>(st.st_size);
    Result<Report> report = check_file(path, target);
    if (report) {
      (report->pass ? out.passed : out.failed) += 1;
      row.report = std::move(report).value();
    } else {
      out.unreadable += 1;
      row.error = report.error();
    }
    out.total_bytes += row.bytes;
    out.rows.push_back(std::move(row));
  }
  return out;
}

Json to_json(const Row& r) {
  Json j = Json::object();
  j["file"] = r.file;
  j["name"] = r.name;
  j["bytes"] = r.bytes;
  j["report"] = r.report ? to_json(*r.report) : Json(nullptr);
  j["error"] = opt_json(r.error);
  return j;
}

Json to_json(const FolderReport& f) {
  Json j = Json::object();
  j["folder"] = f.folder;
  Json rows = Json::array();
  for (const Row& r : f.rows) rows.push_back(to_json(r));
  j["rows"] = std::move(rows);
  j["passed"] = f.passed;
  j["failed"] = f.failed;
  j["unreadable"] = f.unreadable;
  j["totalBytes"] = f.total_bytes;
  return j;
}

}  // namespace tarvo
