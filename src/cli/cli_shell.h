// The shell of tarvo-cli: events go to standard error as JSON lines; what
// needs a window (the folder panel, printing) answers a clear error.
#pragma once

#include <mutex>

#include "app/shell.h"

namespace tarvo {

class CliShell : public Shell {
 public:
  // Writes {"event": ..., "payload": ...} and a newline to standard error.
  void emit(std::string_view event, const Json& payload) override;
  // The tool has no main loop: the work runs on the calling thread.
  void run_on_main(std::function<void()> work) override { work(); }
  Result<std::optional<std::string>> choose_folder(const FolderPanel& panel) override;
  Status print_page(bool landscape) override;
  Status open_url(std::string_view url) override;
  Status reveal(std::string_view path) override;

 private:
  std::mutex mu_;
};

}  // namespace tarvo
