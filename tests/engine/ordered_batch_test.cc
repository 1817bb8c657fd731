#include "engine/ordered_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvo {
namespace {

Result<SizedFile> sized_as(size_t i) {
  SizedFile f;
  f.in_bytes = i;
  return f;
}

// Results that finish out of order (the first file is the slowest) must
// still be finished in input order, on the calling thread, each exactly
// once; and no more files may be in flight than threads were given.
TEST(OrderedBatch, FinishesInInputOrderWhateverOrderTheSizingEnds) {
  for (size_t threads : {1u, 2u, 4u}) {
    std::mutex mu;
    std::condition_variable cv;
    bool last_sized = false;
    std::atomic<int> in_flight{0}, most{0};
    const size_t count = 9;
    std::vector<size_t> order;
    const auto caller = std::this_thread::get_id();
    run_ordered(
        count, threads,
        [&](size_t i) {
          const int now = ++in_flight;
          most = std::max(most.load(), now);
          if (i == 0 && threads > 1) {
            // Holds the first file until a later one is done.
            std::unique_lock lock(mu);
            cv.wait(lock, [&] { return last_sized; });
          }
          if (i == threads - 1) {
            std::lock_guard lock(mu);
            last_sized = true;
            cv.notify_all();
          }
          --in_flight;
          return sized_as(i);
        },
        [&](size_t i, Result<SizedFile> r) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          ASSERT_TRUE(r);
          EXPECT_EQ(r->in_bytes, i);
          order.push_back(i);
        });
    ASSERT_EQ(order.size(), count) << threads;
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(order[i], i) << threads;
    EXPECT_LE(most.load(), static_cast<int>(threads));
  }
}

// A slow file must not leave the other threads idle: while the first file
// of a two-thread batch is still being sized, the second thread goes on
// past the file after it. (Run in lock-step, a batch of photos of mixed
// sizes used two cores at about 1.5 times one.)
TEST(OrderedBatch, ASlowFileDoesNotHoldUpTheOtherThreads) {
  std::mutex mu;
  std::condition_variable cv;
  bool third_sized = false;
  bool overtaken = false;
  std::vector<size_t> order;
  run_ordered(
      6, 2,
      [&](size_t i) {
        std::unique_lock lock(mu);
        if (i == 0) {
          // Waits (bounded, so a lock-step run fails instead of hanging)
          // until the other thread has sized file 2.
          overtaken = cv.wait_for(lock, std::chrono::seconds(30), [&] { return third_sized; });
        }
        if (i == 2) {
          third_sized = true;
          cv.notify_all();
        }
        return sized_as(i);
      },
      [&](size_t i, Result<SizedFile>) { order.push_back(i); });
  EXPECT_TRUE(overtaken) << "the second thread waited for the first file";
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
}

// A sizing that throws must cost only its own file, on one thread as on
// several: the exception escaping would end the batch or the process.
TEST(OrderedBatch, AThrowingFileBecomesThatFilesError) {
  for (size_t threads : {1u, 2u}) {
    std::vector<std::string> errors(3);
    std::vector<size_t> order;
    run_ordered(
        3, threads,
        [](size_t i) -> Result<SizedFile> {
          if (i == 1) throw std::runtime_error("boom");
          return sized_as(i);
        },
        [&](size_t i, Result<SizedFile> r) {
          order.push_back(i);
          if (!r) errors[i] = r.error();
        });
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2})) << threads << " threads";
    EXPECT_EQ(errors, (std::vector<std::string>{"", "internal error: boom", ""})) << threads << " threads";
  }
}

TEST(OrderedBatch, AtLeastOneThreadAndNoMoreThanFiles) {
  EXPECT_EQ(batch_threads(1), 1u);
  EXPECT_GE(batch_threads(64), 1u);
  EXPECT_LE(batch_threads(64), std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(batch_threads(0), 1u);
}

}  // namespace
}  // namespace tarvo
