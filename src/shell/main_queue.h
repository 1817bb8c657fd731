// Work handed to the GTK main thread from any thread, run there in the order
// it was posted. Events to the page and the answers of worker commands both
// go through it, so a command's answer never overtakes the events it emitted.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tarvo {

class MainQueue {
 public:
  MainQueue() = default;
  ~MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // Queues `task` to run on the default GLib main context. Callable from any
  // thread. After close() the task is dropped without running.
  void post(std::function<void()> task);

  // Posts `work` and returns once it has run, or once the queue has closed
  // without running it. Must not be called on the main thread.
  void run_and_wait(std::function<void()> work);

  // Drops queued tasks and refuses new ones; called on the main thread when
  // the main loop ends.
  void close();

 private:
  static int drain(void* self);
  std::mutex mu_;
  std::deque<std::function<void()>> tasks_;
  unsigned source_ = 0;
  bool scheduled_ = false;
  bool closed_ = false;
};

}  // namespace tarvo
