// A shell for tests: records every event it is asked to emit.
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
  std::vector<std::pair<std::string, Json>> events() {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  std::mutex mu_;
  std::vector<std::pair<std::string, Json>> events_;
};

}  // namespace tarvo
