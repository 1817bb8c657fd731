#include "shell/hand_off.h"

#include <mutex>

namespace tarvo {
namespace {

// Stand-in until the application core's quick-action queue is merged.
std::mutex pending_mu;
std::vector<std::string> pending;

}  // namespace

void hand_off_files(App& app, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  {
    std::lock_guard lock(pending_mu);
    pending.insert(pending.end(), paths.begin(), paths.end());
  }
  app.context().shell.emit("tarvo://quick-action", nullptr);
}

}  // namespace tarvo
