#include "app/worker_pool.h"

#include <algorithm>

namespace tarvo {

WorkerPool::WorkerPool(size_t core_threads, size_t max_threads, std::chrono::milliseconds idle_end)
    : core_(core_threads == 0 ? 1 : core_threads),
      max_(max_threads < core_ ? core_ : max_threads),
      idle_end_(idle_end) {}

WorkerPool::~WorkerPool() {
  std::vector<std::thread> all;
  {
    std::lock_guard lock(mu_);
    // Once this is set no thread retires, so the lists stay as taken here.
    stopping_ = true;
    all = take_retired();
    for (std::thread& t : threads_) all.push_back(std::move(t));
    threads_.clear();
  }
  cv_.notify_all();
  for (std::thread& t : all) t.join();
}

std::vector<std::thread> WorkerPool::take_retired() {
  std::vector<std::thread> done;
  done.swap(retired_);
  return done;
}

void WorkerPool::post(std::function<void()> task) {
  std::vector<std::thread> ended;
  {
    std::unique_lock lock(mu_);
    ended = take_retired();
    queue_.push_back(std::move(task));
    if (idle_ >= queue_.size() || live_ >= max_) {
      lock.unlock();
      cv_.notify_one();
    } else {
      ++live_;
      threads_.emplace_back([this] { worker_loop(); });
    }
  }
  // These threads have left their loop; joining only waits for their exit.
  for (std::thread& t : ended) t.join();
}

void WorkerPool::worker_loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    bool retire = false;
    while (queue_.empty() && !stopping_) {
      ++idle_;
      bool woke = cv_.wait_for(lock, idle_end_, [this] { return !queue_.empty() || stopping_; });
      --idle_;
      // Threads beyond the core size leave after a quiet spell.
      if (!woke && live_ > core_) {
        retire = true;
        break;
      }
    }
    if (retire) {
      --live_;
      // Hands its own thread object over to be joined by the next post or
      // by the next thread to retire, and joins the ones retired before it.
      std::vector<std::thread> ended = take_retired();
      auto self = std::find_if(threads_.begin(), threads_.end(), [](const std::thread& t) {
        return t.get_id() == std::this_thread::get_id();
      });
      if (self != threads_.end()) {
        retired_.push_back(std::move(*self));
        threads_.erase(self);
      }
      lock.unlock();
      for (std::thread& t : ended) t.join();
      return;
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
