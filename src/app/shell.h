// What the application needs from the window around it. The GTK window
// implements it; tarvo-cli and the tests have their own implementations.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/json_read.h"
#include "records/result.h"

namespace tarvo {

// The folder panel's texts and where it opens.
struct FolderPanel {
  std::string message;               // "Choose the folder your results go in"
  std::string confirm;               // "Choose"
  std::optional<std::string> start;  // the folder it opens in, when that exists
  std::optional<std::string> cancel; // the desktop's own "Cancel" when absent
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends an event ("tarvo://progress", "tarvo://quick-action") to every
  // listener of the page, in emission order. Callable from any thread.
  virtual void emit(std::string_view event, const Json& payload) = 0;

  // Runs `work` on the main thread and returns when it has run. Called from
  // worker threads only, never from the main thread.
  virtual void run_on_main(std::function<void()> work) = 0;

  // Shows the folder panel and answers the chosen folder, nullopt when the
  // user cancels, or an error text. Called on the main thread.
  virtual Result<std::optional<std::string>> choose_folder(const FolderPanel& panel) = 0;

  // Prints the page, on paper turned landscape when asked (for a wide
  // table). Called on the main thread.
  virtual Status print_page(bool landscape) = 0;

  // Opens a web address in the default browser.
  virtual Status open_url(std::string_view url) = 0;

  // Shows a file in the file manager, selected.
  virtual Status reveal(std::string_view path) = 0;

  // The parts the system draws (file choosers, menus, dialogs) follow the
  // language `choice` ("system" or a language code; empty counts as
  // "system"): their texts through apply_language, which has run, and
  // their direction here. Called on the main thread.
  virtual void follow_language(std::string_view /*choice*/) {}

  // After an update was installed: starts the installed program in place of
  // this one, and returns only when that failed. A shell with no window to
  // bring back (tarvo-cli) has nothing to restart.
  virtual Status restart() { return ok_status(); }
};

}  // namespace tarvo
