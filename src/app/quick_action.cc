#include "app/quick_action.h"

#include <utility>

#include "app/app_commands.h"
#include "records/records.h"

namespace tarvo {

void QuickActionQueue::append(const std::vector<std::string>& paths) {
  std::lock_guard lock(mu_);
  pending_.insert(pending_.end(), paths.begin(), paths.end());
}

std::vector<std::string> QuickActionQueue::take() {
  std::lock_guard lock(mu_);
  return std::exchange(pending_, {});
}

void hand_over_files(Context& ctx, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  ctx.quick_action.append(paths);
  ctx.shell.emit("tarvo://quick-action", Json(nullptr));
}

Result<Call> quick_action_take_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context& ctx) -> Answer {
      Json paths = Json::array();
      for (std::string& p : ctx.quick_action.take()) paths.push_back(lossy_utf8(p));
      return Reply{std::move(paths)};
    });
  })(args);
}

}  // namespace tarvo
