#include "app/app.h"

#include "app/app_dirs.h"
#include "app/language.h"
#include "app/settings.h"

namespace tarvo {

App::App(Shell& shell) : ctx_{shell, pool_}, registry_(ctx_), pool_() {
  // The setup step: the settings are read once, for the language and the
  // output folder, and not kept; missing or unreadable ones are the defaults.
  Result<std::filesystem::path> folder = config_dir();
  Settings settings = folder ? load_from(*folder) : Settings{};
  apply_language(settings.language);
  shell.follow_language(settings.language.value_or("system"));
  ctx_.grant.replace_from(settings);
}

App::~App() = default;

}  // namespace tarvo
