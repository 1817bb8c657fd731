#include "app/app_commands.h"

#include "app/app_dirs.h"
#include "app/language.h"
#include "app/settings.h"
#include "records/msg.h"
#include "records/records.h"

namespace tarvo {
namespace {

// Reads a record member of the arguments with `read`; its error rejects the call.
template <class T>
T member(JsonReader& r, std::string_view key, Result<T> (*read)(const Json&)) {
  const Json& v = r.value(key);
  if (!r.ok()) return T{};
  Result<T> value = read(v);
  if (!value) {
    r.fail(key, value.error());
    return T{};
  }
  return std::move(value).value();
}

// Reads the file, lets `change` edit it, writes it back and answers the
// saved sets.
template <class Change>
Answer change_sets(Change change) {
  Result<std::filesystem::path> folder = config_dir();
  if (!folder) return folder.take_error();
  SettingsLock lock;
  if (Status locked = lock.take(*folder); !locked) return locked.take_error();
  Result<Settings> changed = change(load_from(*folder));
  if (!changed) return changed.take_error();
  Status saved = save_to(*folder, *changed);
  if (!saved) return saved.take_error();
  return Reply{to_json(changed->upload_sets)};
}

}  // namespace

Result<Call> load_settings_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context&) -> Answer {
      Result<std::filesystem::path> folder = config_dir();
      if (!folder) return Reply{to_json(Settings{})};
      SettingsFile file = read_settings_file(*folder);
      Json answer = to_json(file.settings);
      if (file.unreadable) {
        // The page loads the settings once as it starts, so the user hears
        // of the damage once: the file moves aside here, and later loads
        // find nothing there. Should the move fail, the next save tries
        // again and refuses to write over the file.
        SettingsLock lock;
        Result<std::optional<std::string>> kept = fail(std::string());
        if (lock.take(*folder)) kept = keep_damaged_aside(*folder);
        if (kept && *kept) answer["damaged"] = msg("settings.damaged", {{"file", lossy_utf8(**kept)}});
      }
      return Reply{std::move(answer)};
    });
  })(args);
}

Result<Call> save_settings_command(const Json& args) {
  return with_args([](JsonReader& r) {
    Settings window = member(r, "value", read_settings);
    return Call([window](Context& ctx) -> Answer {
      Result<std::filesystem::path> folder = config_dir();
      if (!folder) return folder.take_error();
      SettingsLock lock;
      if (Status locked = lock.take(*folder); !locked) return locked.take_error();
      Settings stored = load_from(*folder);
      Settings merged = merge_from_window(stored, window);
      Status saved = save_to(*folder, merged);
      if (!saved) return saved.take_error();
      // Here the grant follows the saved folder itself, so a change of
      // either folder or bookmark re-resolves it.
      if (merged.out_dir_bookmark != stored.out_dir_bookmark ||
          merged.last_out_dir != stored.last_out_dir) {
        ctx.grant.replace_from(merged);
      }
      if (merged.language != stored.language) {
        apply_language(merged.language);
        ctx.shell.follow_language(merged.language.value_or("system"));
      }
      return Reply{Json(nullptr)};
    });
  })(args);
}

Result<Call> save_upload_set_command(const Json& args) {
  return with_args([](JsonReader& r) {
    UploadSet set = member(r, "set", read_upload_set);
    return Call([set](Context&) -> Answer {
      return change_sets([&](Settings s) { return put_upload_set(std::move(s), set); });
    });
  })(args);
}

Result<Call> delete_upload_set_command(const Json& args) {
  return with_args([](JsonReader& r) {
    std::string name = r.text("name");
    return Call([name](Context&) -> Answer {
      return change_sets([&](Settings s) -> Result<Settings> {
        return remove_upload_set(std::move(s), name);
      });
    });
  })(args);
}

}  // namespace tarvo
