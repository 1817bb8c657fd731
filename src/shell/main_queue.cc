#include "shell/main_queue.h"

#include <glib.h>

#include <condition_variable>
#include <memory>
#include <utility>

namespace tarvo {

MainQueue::~MainQueue() { close(); }

void MainQueue::post(std::function<void()> task) {
  std::lock_guard lock(mu_);
  if (closed_) return;
  tasks_.push_back(std::move(task));
  if (!scheduled_) {
    // An idle source rather than g_main_context_invoke, which would run the
    // task at once when posted from the main thread, ahead of queued ones.
    source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
    scheduled_ = true;
  }
}

int MainQueue::drain(void* self) {
  auto* q = static_cast<MainQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(q->mu_);
    batch.swap(q->tasks_);
    q->scheduled_ = false;
    q->source_ = 0;
  }
  for (auto& task : batch) task();
  return G_SOURCE_REMOVE;
}

namespace {

// Wakes the waiter when the task is destroyed, whether it ran or was dropped
// by close(): a worker waiting for the main thread never hangs at exit.
struct Signal {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
};

// Built in place and never copied: a copy's destructor, or a temporary's,
// would wake the waiter before the work has run.
class WakeOnDestroy {
 public:
  explicit WakeOnDestroy(std::shared_ptr<Signal> s) : s_(std::move(s)) {}
  WakeOnDestroy(const WakeOnDestroy&) = delete;
  WakeOnDestroy& operator=(const WakeOnDestroy&) = delete;
  ~WakeOnDestroy() {
    std::lock_guard lock(s_->mu);
    s_->done = true;
    s_->cv.notify_all();
  }

 private:
  std::shared_ptr<Signal> s_;
};

}  // namespace

void MainQueue::run_and_wait(std::function<void()> work) {
  auto signal = std::make_shared<Signal>();
  auto wake = std::make_shared<WakeOnDestroy>(signal);
  post([work = std::move(work), wake = std::move(wake)]() mutable {
    work();
    wake.reset();
  });
  std::unique_lock lock(signal->mu);
  signal->cv.wait(lock, [&] { return signal->done; });
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    dropped.swap(tasks_);
    if (scheduled_) g_source_remove(source_);
    scheduled_ = false;
  }
  // Destroyed outside the lock: their destructors wake waiting workers.
}

}  // namespace tarvo
