// The choices Tarvo remembers between runs and the saved upload sets, kept
// in one small JSON file, "settings.json", in the configuration folder.
// Nothing is cached: every user reads the file, changes what it owns and
// writes the whole file back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_read.h"
#include "records/result.h"

namespace tarvo {

inline constexpr std::string_view kSettingsFile = "settings.json";

// A settings file longer than this is not read (it counts as damaged), so
// no save may write one.
inline constexpr size_t kSettingsMaxBytes = size_t{16} << 20;
// The longest notice a saved set keeps; a form's notice is a page at most.
inline constexpr size_t kNoticeMaxBytes = size_t{64} << 10;

// A named notice with the output name of each of its slots.
struct UploadSet {
  std::string name;  // trimmed when saved
  std::string notice;
  std::vector<std::string> output_names;  // in slot order
  // The DPI that turns the slots' printed sizes into pixels; none when the
  // set was saved without one (and in sets saved before it was kept).
  std::optional<uint32_t> dpi;
  bool operator==(const UploadSet&) const = default;
};

struct Settings {
  bool use_source_folder = true;
  std::optional<std::string> last_out_dir;
  std::optional<std::string> preset_id;       // "" for a custom target
  std::optional<std::string> out_dir_bookmark;  // base64; macOS only
  std::optional<std::string> language;        // "system", a code, or none
  std::vector<UploadSet> upload_sets;         // sorted, see put_upload_set
  bool operator==(const Settings&) const = default;
};

// Lenient readers: a missing member takes its default, an unknown one is
// ignored, null is taken for the texts that may be null; any other value of
// the wrong type makes the whole record unreadable (the error says which).
Result<Settings> read_settings(const Json& v);
Result<UploadSet> read_upload_set(const Json& v);

// Writers; members in their fixed order, absent texts as null.
Json to_json(const UploadSet& s);
Json to_json(const std::vector<UploadSet>& sets);
Json to_json(const Settings& s);

// Reads the text of a settings file. A key that occurs twice in any object
// makes it unreadable, like malformed JSON.
Result<Settings> parse_settings_text(std::string_view text);

// The text of a settings file: two spaces per level, no final newline.
// Throws nlohmann's type_error for a text that is not UTF-8.
std::string settings_text(const Settings& s);

// What reading `folder`/settings.json found.
struct SettingsFile {
  Settings settings;  // the defaults unless the file was read
  // Why a file that is there could not be read as settings (not a regular
  // file, no permission, not valid settings); nullopt when it was read or
  // is missing.
  std::optional<std::string> unreadable;
};

// Reads `folder`/settings.json. Never fails, never blocks (a FIFO or a
// device at the name counts as unreadable), logs nothing.
SettingsFile read_settings_file(const std::filesystem::path& folder);

// The settings in `folder`/settings.json; the defaults when that file is
// missing, unreadable or not valid settings. Never fails, never blocks.
Settings load_from(const std::filesystem::path& folder);

// When something is at `folder`/settings.json (or where its links lead)
// that cannot be read as settings, renames it to
// "settings.json.damaged-<UTC time>" beside it and answers that path, so no
// write ever destroys saved sets it could not read; nullopt when there was
// nothing to keep. Call it holding the SettingsLock. Error: "settings keep:
// {}" when the rename fails.
Result<std::optional<std::string>> keep_damaged_aside(const std::filesystem::path& folder);

// Writes `s` to `folder`/settings.json, creating the folder when needed and
// replacing the file atomically (a symbolic link stays a link, the mode
// stays); an unreadable file there is first kept aside, and temporary files
// of earlier saves that were killed are removed. Call it holding the
// SettingsLock. Settings whose text would pass kSettingsMaxBytes are refused
// and nothing is written: the next read would call the file damaged.
// Errors: "settings folder: {}", "settings encode: {}", the settings.full
// descriptor, "settings keep: {}", "settings write: {}".
Status save_to(const std::filesystem::path& folder, const Settings& s);

// An advisory lock (flock) on "settings.lock" in the configuration folder,
// held around every read-change-write of settings.json so that no two
// writers, in one process or several (the window, tarvo-cli), lose each
// other's change. Released when destroyed.
class SettingsLock {
 public:
  SettingsLock() = default;
  ~SettingsLock();
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

  // Creates the folder when needed and waits for the lock. Error:
  // "settings lock: {}".
  Status take(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
};

inline constexpr std::string_view kSettingsLockFile = "settings.lock";

// Two set names are the same set when their name keys are equal: trimmed of
// Unicode white space, then fully lower-cased.
std::string name_key(std::string_view name);

// Stores `set` under its trimmed name, replacing every set with the same
// name key, and keeps the list sorted by lower-cased name (stable). Fails
// with the set.nameEmpty descriptor when the name is only white space, and
// with set.noticeTooLong {kb} when the notice passes kNoticeMaxBytes.
Result<Settings> put_upload_set(Settings s, UploadSet set);

// Removes every set whose name key matches `name`'s. Never fails.
Settings remove_upload_set(Settings s, std::string_view name);

// What to write when the page saves its choices: the page's folder, preset,
// language and same-folder choice; the stored sets; and the stored bookmark
// only while it still belongs to the same folder.
Settings merge_from_window(const Settings& stored, const Settings& window);

}  // namespace tarvo
