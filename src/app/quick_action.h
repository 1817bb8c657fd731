// Files handed to a running Tarvo from outside the window ("Open With Tarvo"
// in the file manager, or paths on the command line of a second launch).
// They wait in a queue until the page takes them, however long that is, so
// files that arrive before the page is ready are not lost.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tarvo {

class QuickActionQueue {
 public:
  // Appends `paths` in order.
  void append(const std::vector<std::string>& paths);
  // Every waiting path, in arrival order; the queue is empty afterwards.
  std::vector<std::string> take();

 private:
  std::mutex mu_;
  std::vector<std::string> pending_;
};

struct Context;
// Queues `paths` for the page and tells it with "tarvo://quick-action" (no
// payload). No paths: nothing is queued or sent. Callable from any thread.
void hand_over_files(Context& ctx, const std::vector<std::string>& paths);

}  // namespace tarvo
