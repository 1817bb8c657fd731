// A shell for tests: records every event, runs main-thread work on the
// caller, and answers the folder panel with a prepared choice.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"

namespace tarvo {

class TestShell : public Shell {
 public:
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mu_);
    events_.emplace_back(std::string(event), payload);
  }
  void run_on_main(std::function<void()> work) override { work(); }
  Result<std::optional<std::string>> choose_folder(const FolderPanel& panel) override {
    std::lock_guard lock(mu_);
    panels_.push_back(panel);
    return folder_choice;
  }
  Status print_page() override { return ok_status(); }
  Status open_url(std::string_view url) override {
    std::lock_guard lock(mu_);
    opened_.emplace_back(url);
    return ok_status();
  }
  Status reveal(std::string_view path) override {
    std::lock_guard lock(mu_);
    revealed_.emplace_back(path);
    return ok_status();
  }

  std::vector<std::pair<std::string, Json>> events() {
    std::lock_guard lock(mu_);
    return events_;
  }

  std::vector<FolderPanel> panels() {
    std::lock_guard lock(mu_);
    return panels_;
  }

  // What choose_folder answers.
  Result<std::optional<std::string>> folder_choice = std::optional<std::string>();

 private:
  std::mutex mu_;
  std::vector<std::pair<std::string, Json>> events_;
  std::vector<FolderPanel> panels_;
  std::vector<std::string> opened_;
  std::vector<std::string> revealed_;
};

}  // namespace tarvo
