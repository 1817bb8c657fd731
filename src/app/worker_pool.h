// A pool of blocking worker threads for worker commands. It grows when every
// thread is busy, so a long batch or a command waiting for the main thread
// never starves another command, and idle threads beyond the core size end
// after a quiet spell and are joined, so their stacks are given back.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvo {

class WorkerPool {
 public:
  explicit WorkerPool(size_t core_threads = 2, size_t max_threads = 64,
                      std::chrono::milliseconds idle_end = std::chrono::seconds(10));
  // Marks the pool stopping, waits for queued and running tasks to finish,
  // then joins every thread.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; it runs on some pool thread, never on the caller's.
  void post(std::function<void()> task);

  // True once the pool is being destroyed, that is, the application quits:
  // a long task stops at its next clean point instead of keeping the
  // process alive. Callable from any thread.
  bool stopping() const { return stopping_.load(); }

 private:
  void worker_loop();
  // Takes the threads that have ended; the caller joins them unlocked.
  std::vector<std::thread> take_retired();
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::list<std::thread> threads_;     // running or waiting for work
  std::vector<std::thread> retired_;   // ended, not joined yet
  size_t core_;
  size_t max_;
  std::chrono::milliseconds idle_end_;
  size_t idle_ = 0;
  size_t live_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace tarvo
