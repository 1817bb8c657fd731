#include "app/worker_pool.h"

#include <chrono>

namespace tarvo {

WorkerPool::WorkerPool(size_t core_threads, size_t max_threads)
    : core_(core_threads == 0 ? 1 : core_threads),
      max_(max_threads < core_ ? core_ : max_threads) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void WorkerPool::post(std::function<void()> task) {
  std::unique_lock lock(mu_);
  queue_.push_back(std::move(task));
  if (idle_ >= queue_.size() || live_ >= max_) {
    lock.unlock();
    cv_.notify_one();
    return;
  }
  ++live_;
  threads_.emplace_back([this] { worker_loop(); });
}

void WorkerPool::worker_loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    while (queue_.empty() && !stopping_) {
      ++idle_;
      bool woke = cv_.wait_for(lock, std::chrono::seconds(10),
                               [this] { return !queue_.empty() || stopping_; });
      --idle_;
      // Threads beyond the core size leave after a quiet spell; the thread
      // object stays joinable and is joined by the destructor.
      if (!woke && live_ > core_) {
        --live_;
        return;
      }
    }
    if (queue_.empty()) {  // stopping, nothing left
      --live_;
      return;
    }
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace tarvo
