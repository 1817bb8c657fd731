// A pool of blocking worker threads for worker commands. It grows when every
// thread is busy, so a long batch or a command waiting for the main thread
// never starves another command, and idle threads beyond the core size end
// after a short wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvo {

class WorkerPool {
 public:
  explicit WorkerPool(size_t core_threads = 2, size_t max_threads = 64);
  // Waits for queued and running tasks to finish, then joins every thread.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; it runs on some pool thread, never on the caller's.
  void post(std::function<void()> task);

 private:
  void worker_loop();
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  size_t core_;
  size_t max_;
  size_t idle_ = 0;
  size_t live_ = 0;
  bool stopping_ = false;
};

}  // namespace tarvo
