// The real MainQueue on a real GLib main loop: the test's own thread plays
// the GTK main thread and iterates the default main context, while worker
// threads post to it and wait for it, as the window's commands do.
#include "shell/main_queue.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvo {
namespace {

using namespace std::chrono_literals;

// Runs the main loop on this thread until `done` holds, or fails after 10 s.
template <class Done>
void run_main_loop_until(Done done) {
  auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the main loop waited in vain";
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(1ms);
  }
}

// Waits without running the main loop until `done` holds, or fails after 10 s.
template <class Done>
void wait_until(Done done) {
  auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the worker never returned";
    std::this_thread::sleep_for(1ms);
  }
}

// What the work saw, shared so a wrongly early return cannot leave the
// work writing into a finished frame.
struct Seen {
  std::atomic<bool> ran{false};
  std::atomic<bool> worker_returned{false};
  std::atomic<bool> ran_before_return{false};
  std::thread::id ran_on;
};

// The folder panel crash: run_and_wait answered before its work had run,
// and the main thread then ran the work against the worker's dead frame.
TEST(MainQueue, RunAndWaitReturnsOnlyAfterTheWorkRanOnTheMainThread) {
  MainQueue q;
  auto seen = std::make_shared<Seen>();
  std::thread worker([&q, seen] {
    q.run_and_wait([seen] {
      // Slow work: a waiter that does not wait returns well before this ends.
      std::this_thread::sleep_for(50ms);
      seen->ran_on = std::this_thread::get_id();
      seen->ran = true;
    });
    seen->ran_before_return = seen->ran.load();
    seen->worker_returned = true;
  });
  run_main_loop_until([&] { return seen->worker_returned.load(); });
  worker.join();
  EXPECT_TRUE(seen->ran_before_return);
  EXPECT_EQ(seen->ran_on, std::this_thread::get_id());
}

// Quitting while a worker waits for the main thread: the worker must not
// hang (the pool joins it at exit), and the dropped work must not run.
TEST(MainQueue, CloseWakesAWorkerWaitingForTheMainThread) {
  MainQueue q;
  auto seen = std::make_shared<Seen>();
  std::thread worker([&q, seen] {
    q.run_and_wait([seen] { seen->ran = true; });
    seen->worker_returned = true;
  });
  std::this_thread::sleep_for(50ms);  // the worker is waiting by now
  EXPECT_FALSE(seen->worker_returned) << "returned before the main loop ran";
  q.close();
  wait_until([&] { return seen->worker_returned.load(); });
  worker.join();
  // Nothing runs the work later either.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(seen->ran);
}

TEST(MainQueue, AfterCloseRunAndWaitReturnsAtOnceWithoutRunning) {
  MainQueue q;
  q.close();
  bool ran = false;
  std::thread worker([&] { q.run_and_wait([&] { ran = true; }); });
  worker.join();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(ran);
}

// A command's answer must never overtake the progress events it emitted
// before answering, and work posted from the main thread waits its turn.
TEST(MainQueue, RunsTasksInTheOrderPosted) {
  MainQueue q;
  std::mutex mu;
  std::vector<std::string> order;
  auto note = [&](std::string what) {
    return [&, what] {
      std::lock_guard lock(mu);
      order.push_back(what);
    };
  };
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) q.post(note("event " + std::to_string(i)));
    q.run_and_wait(note("waited work"));
    q.post(note("answer"));
    finished = true;
  });
  run_main_loop_until([&] {
    std::lock_guard lock(mu);
    return finished && !order.empty() && order.back() == "answer";
  });
  worker.join();
  std::vector<std::string> want;
  for (int i = 0; i < 20; ++i) want.push_back("event " + std::to_string(i));
  want.push_back("waited work");
  want.push_back("answer");
  EXPECT_EQ(order, want);

  order.clear();
  q.post([&] {
    note("first")();
    q.post(note("posted by first"));
  });
  q.post(note("second"));
  run_main_loop_until([&] {
    std::lock_guard lock(mu);
    return order.size() == 3;
  });
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted by first"}));
}

}  // namespace
}  // namespace tarvo
