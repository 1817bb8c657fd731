// A shell for tests: records every event, runs main-thread work on a
// thread of its own while the caller waits (as the window does), and
// answers the folder panel with a prepared choice.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"

namespace tarvo {

class TestShell : public Shell {
 public:
  TestShell() : main_([this] { main_loop(); }) {}
  ~TestShell() override {
    {
      std::lock_guard lock(main_mu_);
      main_stop_ = true;
    }
    main_cv_.notify_all();
    main_.join();
  }
  TestShell(const TestShell&) = delete;
  TestShell& operator=(const TestShell&) = delete;

  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mu_);
    events_.emplace_back(std::string(event), payload);
  }
  // The work runs on the shell's "main" thread, never on the caller's, so a
  // handler that hands it stack data and does not wait is caught here too.
  void run_on_main(std::function<void()> work) override {
    EXPECT_NE(std::this_thread::get_id(), main_.get_id()) << "run_on_main called on the main thread";
    struct Done {
      std::mutex mu;
      std::condition_variable cv;
      bool done = false;
    } done;
    {
      std::lock_guard lock(main_mu_);
      main_tasks_.push_back([&] {
        work();
        std::lock_guard l(done.mu);
        done.done = true;
        done.cv.notify_all();
      });
    }
    main_cv_.notify_all();
    std::unique_lock lock(done.mu);
    done.cv.wait(lock, [&] { return done.done; });
  }
  Result<std::optional<std::string>> choose_folder(const FolderPanel& panel) override {
    std::lock_guard lock(mu_);
    panels_.push_back(panel);
    return folder_choice;
  }
  Status print_page(bool landscape) override {
    std::lock_guard lock(mu_);
    printed_landscape_.push_back(landscape);
    return ok_status();
  }
  // The orientation asked of each print, in order.
  std::vector<bool> printed_landscape() {
    std::lock_guard lock(mu_);
    return printed_landscape_;
  }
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
  void main_loop() {
    std::unique_lock lock(main_mu_);
    for (;;) {
      main_cv_.wait(lock, [this] { return main_stop_ || !main_tasks_.empty(); });
      if (main_tasks_.empty()) return;
      std::function<void()> task = std::move(main_tasks_.front());
      main_tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::vector<std::pair<std::string, Json>> events_;
  std::vector<FolderPanel> panels_;
  std::vector<std::string> opened_;
  std::vector<bool> printed_landscape_;
  std::vector<std::string> revealed_;
  std::mutex main_mu_;
  std::condition_variable main_cv_;
  std::deque<std::function<void()>> main_tasks_;
  bool main_stop_ = false;
  std::thread main_;  // last: starts once the members above exist
};

}  // namespace tarvo
