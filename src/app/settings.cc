#include "app/settings.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <set>
#include <system_error>
#include <utility>

#include "app/read_file.h"
#include "app/replace_file.h"
#include "records/msg.h"
#include "rules/unicode_text.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

Status read_text(const Json& v, std::string_view key, std::string* out) {
  if (!v.is_string()) return fail("`" + std::string(key) + "` expected a string, got " + json_describe(v));
  *out = v.get<std::string>();
  return ok_status();
}

Status read_opt_text(const Json& v, std::string_view key, std::optional<std::string>* out) {
  if (v.is_null()) {
    out->reset();
    return ok_status();
  }
  if (!v.is_string()) {
    return fail("`" + std::string(key) + "` expected a string or null, got " + json_describe(v));
  }
  *out = v.get<std::string>();
  return ok_status();
}

Status read_texts(const Json& v, std::string_view key, std::vector<std::string>* out) {
  if (!v.is_array()) return fail("`" + std::string(key) + "` expected a list, got " + json_describe(v));
  out->clear();
  for (const Json& item : v) {
    if (!item.is_string()) {
      return fail("`" + std::string(key) + "` expected texts, got " + json_describe(item));
    }
    out->push_back(item.get<std::string>());
  }
  return ok_status();
}

// A set's DPI: null, or a whole number from 1 to 2400 as the page's box takes.
Status read_dpi(const Json& v, std::optional<uint32_t>* out) {
  out->reset();
  if (v.is_null()) return ok_status();
  std::string why;
  std::optional<uint32_t> n = json_u32(v, &why);
  if (!n || *n < 1 || *n > 2400) return fail("`dpi` expected a whole number from 1 to 2400 or null, got " + json_describe(v));
  *out = n;
  return ok_status();
}

}  // namespace

Result<UploadSet> read_upload_set(const Json& v) {
  if (!v.is_object()) return fail("upload set: expected a JSON object, got " + json_describe(v));
  UploadSet set;
  for (const auto& [key, value] : v.items()) {
    Status read = ok_status();
    if (key == "name") read = read_text(value, key, &set.name);
    else if (key == "notice") read = read_text(value, key, &set.notice);
    else if (key == "outputNames") read = read_texts(value, key, &set.output_names);
    else if (key == "dpi") read = read_dpi(value, &set.dpi);
    if (!read) return fail("upload set: " + read.error());
  }
  return set;
}

Result<Settings> read_settings(const Json& v) {
  if (!v.is_object()) return fail("settings: expected a JSON object, got " + json_describe(v));
  Settings s;
  for (const auto& [key, value] : v.items()) {
    Status read = ok_status();
    if (key == "useSourceFolder") {
      if (value.is_boolean()) s.use_source_folder = value.get<bool>();
      else read = fail("`useSourceFolder` expected true or false, got " + json_describe(value));
    } else if (key == "lastOutDir") {
      read = read_opt_text(value, key, &s.last_out_dir);
    } else if (key == "presetId") {
      read = read_opt_text(value, key, &s.preset_id);
    } else if (key == "outDirBookmark") {
      read = read_opt_text(value, key, &s.out_dir_bookmark);
    } else if (key == "language") {
      read = read_opt_text(value, key, &s.language);
    } else if (key == "uploadSets") {
      if (!value.is_array()) {
        read = fail("`uploadSets` expected a list, got " + json_describe(value));
      } else {
        for (const Json& item : value) {
          Result<UploadSet> set = read_upload_set(item);
          if (!set) return fail("settings: `uploadSets` " + set.error());
          s.upload_sets.push_back(std::move(set).value());
        }
      }
    }
    if (!read) return fail("settings: " + read.error());
  }
  return s;
}

Json to_json(const UploadSet& s) {
  Json j = Json::object();
  j["name"] = s.name;
  j["notice"] = s.notice;
  j["outputNames"] = s.output_names;
  j["dpi"] = opt_json(s.dpi);
  return j;
}

Json to_json(const std::vector<UploadSet>& sets) {
  Json j = Json::array();
  for (const UploadSet& s : sets) j.push_back(to_json(s));
  return j;
}

Json to_json(const Settings& s) {
  Json j = Json::object();
  j["useSourceFolder"] = s.use_source_folder;
  j["lastOutDir"] = opt_json(s.last_out_dir);
  j["presetId"] = opt_json(s.preset_id);
  j["outDirBookmark"] = opt_json(s.out_dir_bookmark);
  j["language"] = opt_json(s.language);
  j["uploadSets"] = to_json(s.upload_sets);
  return j;
}

Result<Settings> parse_settings_text(std::string_view text) {
  // The parser keeps the last of two equal keys without a word; a stack of
  // the keys seen in each open object finds them.
  std::vector<std::set<std::string>> open_objects;
  bool duplicate = false;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second) {
          duplicate = true;
        }
        break;
      default:
        break;
    }
    return true;
  };
  Result<Json> doc = parse_json(text, kFileJsonDepth, watch);
  if (!doc) return fail("settings: " + doc.error());
  if (duplicate) return fail("settings: a key occurs twice");
  return read_settings(*doc);
}

std::string settings_text(const Settings& s) { return to_json(s).dump(2); }

SettingsFile read_settings_file(const fs::path& folder) {
  SettingsFile f;
  Result<std::optional<std::string>> text = read_stored_file(folder / kSettingsFile, kSettingsMaxBytes);
  if (!text) {
    f.unreadable = text.error();
    return f;
  }
  if (!*text) return f;
  Result<Settings> s = parse_settings_text(**text);
  if (s) f.settings = std::move(s).value();
  else f.unreadable = s.error();
  return f;
}

Settings load_from(const fs::path& folder) { return read_settings_file(folder).settings; }

Result<std::optional<std::string>> keep_damaged_aside(const fs::path& folder) {
  if (!read_settings_file(folder).unreadable) return std::optional<std::string>();
  // The file itself moves, not a link to it: the link then names a new file.
  std::string target = link_target(folder / kSettingsFile);
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::string kept = target + ".damaged-" + stamp;
  struct stat st;
  for (int n = 2; ::lstat(kept.c_str(), &st) == 0; ++n) {
    kept = target + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  if (::rename(target.c_str(), kept.c_str()) != 0) return fail("settings keep: " + errno_text(errno));
  return std::optional<std::string>(kept);
}

Status save_to(const fs::path& folder, const Settings& s) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("settings folder: " + ec.message());
  std::string text;
  try {
    text = settings_text(s);
  } catch (const Json::exception& e) {
    return fail(std::string("settings encode: ") + e.what());
  }
  if (text.size() > kSettingsMaxBytes) return fail(msg("settings.full"));
  Result<std::optional<std::string>> kept = keep_damaged_aside(folder);
  if (!kept) return kept.take_error();
  // Every writer holds the settings lock, so no write is under way: a
  // temporary file here is what a killed save left.
  remove_stale_temporaries(folder / kSettingsFile);
  Status written = replace_file(folder / kSettingsFile, text);
  if (!written) return fail("settings write: " + written.error());
  return ok_status();
}

SettingsLock::~SettingsLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

Status SettingsLock::take(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("settings lock: " + ec.message());
  const std::string file = folder / kSettingsLockFile;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return fail("settings lock: " + errno_text(errno));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    ::close(fd);
    return fail("settings lock: " + errno_text(err));
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return ok_status();
}

std::string name_key(std::string_view name) { return lower_case(trim_white_space(name)); }

Result<Settings> put_upload_set(Settings s, UploadSet set) {
  set.name = std::string(trim_white_space(set.name));
  if (set.name.empty()) return fail(msg("set.nameEmpty"));
  if (set.notice.size() > kNoticeMaxBytes) return fail(msg("set.noticeTooLong", {{"kb", kNoticeMaxBytes >> 10}}));
  const std::string key = lower_case(set.name);
  std::erase_if(s.upload_sets, [&](const UploadSet& old) { return name_key(old.name) == key; });
  s.upload_sets.push_back(std::move(set));
  std::vector<std::pair<std::string, UploadSet>> keyed;
  keyed.reserve(s.upload_sets.size());
  for (UploadSet& u : s.upload_sets) keyed.emplace_back(lower_case(u.name), std::move(u));
  // std::string compares bytes as unsigned char, so a prefix sorts first.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  s.upload_sets.clear();
  for (auto& [k, u] : keyed) s.upload_sets.push_back(std::move(u));
  return s;
}

Settings remove_upload_set(Settings s, std::string_view name) {
  const std::string key = name_key(name);
  std::erase_if(s.upload_sets, [&](const UploadSet& old) { return name_key(old.name) == key; });
  return s;
}

Settings merge_from_window(const Settings& stored, const Settings& window) {
  Settings merged;
  merged.use_source_folder = window.use_source_folder;
  merged.last_out_dir = window.last_out_dir;
  merged.preset_id = window.preset_id;
  merged.language = window.language;
  merged.upload_sets = stored.upload_sets;
  if (stored.last_out_dir == window.last_out_dir) merged.out_dir_bookmark = stored.out_dir_bookmark;
  return merged;
}

}  // namespace tarvo
