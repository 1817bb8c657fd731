// What the application needs from the window around it. The GTK window
// implements it; tarvo-cli and the tests have their own implementations.
#pragma once

#include <functional>
#include <string_view>

#include "engine/json_read.h"

namespace tarvo {

class Shell {
 public:
  virtual ~Shell() = default;
  // Sends an event ("tarvo://progress", "tarvo://quick-action") to every
  // listener of the page, in emission order. Callable from any thread.
  virtual void emit(std::string_view event, const Json& payload) = 0;
};

}  // namespace tarvo
