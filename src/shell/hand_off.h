// Files the desktop hands to Tarvo: "Open With Tarvo" in the file manager,
// or the paths of a second launch, which GApplication forwards to the
// running instance. They wait for the page like every quick action's.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace tarvo {

// Queues `paths` for the page's next quick_action_take and tells it with
// "tarvo://quick-action". Main thread.
void hand_off_files(App& app, const std::vector<std::string>& paths);

}  // namespace tarvo
