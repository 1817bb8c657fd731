// The shell of tarvo-cli: events go to standard error as JSON lines.
#pragma once

#include <mutex>

#include "app/shell.h"

namespace tarvo {

class CliShell : public Shell {
 public:
  // Writes {"event": ..., "payload": ...} and a newline to standard error.
  void emit(std::string_view event, const Json& payload) override;

 private:
  std::mutex mu_;
};

}  // namespace tarvo
