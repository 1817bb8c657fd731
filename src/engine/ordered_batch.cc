#include "engine/ordered_batch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/memory_budget.h"

namespace tarvo {
namespace {

// A 12-megapixel photo decoded to 8-bit RGB is 36 MB; a job holds the base,
// a candidate and the encoder's own buffers.
constexpr unsigned long long kBytesPerFile = 3ull * 36 * 1000 * 1000;

// size(i), with an exception turned into file i's error: escaping a thread
// it would end the process, and the calling thread's batch with it.
Result<SizedFile> size_guarded(const std::function<Result<SizedFile>(size_t)>& size, size_t i) {
  try {
    return size(i);
  } catch (const std::exception& e) {
    return fail(std::string("internal error: ") + e.what());
  } catch (...) {
    return fail(std::string("internal error"));
  }
}

}  // namespace

size_t batch_threads(size_t count) {
  size_t n = std::max(1u, std::thread::hardware_concurrency());
  // Half of what is free, so the rest of the desktop keeps its share.
  if (auto avail = available_memory()) {
    n = std::min<size_t>(n, std::max<unsigned long long>(1, *avail / 2 / kBytesPerFile));
  }
  return std::max<size_t>(1, std::min(n, count));
}

void run_ordered(size_t count, size_t threads,
                 const std::function<Result<SizedFile>(size_t)>& size,
                 const std::function<void(size_t, Result<SizedFile>)>& finish,
                 const std::function<bool()>& stopping) {
  auto stopped = [&] { return stopping && stopping(); };
  if (threads <= 1) {
    for (size_t i = 0; i < count && !stopped(); ++i) finish(i, size_guarded(size, i));
    return;
  }
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::optional<Result<SizedFile>>> done(count);
  size_t next = 0;      // the next index a thread takes
  size_t finished = 0;  // results handed to finish so far
  bool stop = false;    // finish failed: take no more files
  auto worker = [&] {
    std::unique_lock lock(mu);
    for (;;) {
      // At most `threads` files are being sized (one per thread), and at
      // most as many more finished ones wait for their turn: a slow file
      // does not leave the other threads idle, while the results held back
      // (output bytes only, but as large as a decoded picture for an
      // uncompressed format) stay bounded.
      cv.wait(lock, [&] { return stop || next >= count || next < finished + 2 * threads; });
      if (stop || next >= count) return;
      const size_t i = next++;
      lock.unlock();
      Result<SizedFile> r = size_guarded(size, i);
      lock.lock();
      done[i].emplace(std::move(r));
      cv.notify_all();
    }
  };
  std::vector<std::thread> pool;
  // Joins the threads however the loop below ends, a throwing finish included.
  struct Joiner {
    std::vector<std::thread>& pool;
    std::mutex& mu;
    std::condition_variable& cv;
    bool& stop;
    ~Joiner() {
      {
        std::lock_guard lock(mu);
        stop = true;
      }
      cv.notify_all();
      for (std::thread& t : pool) t.join();
    }
  } joiner{pool, mu, cv, stop};
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (size_t i = 0; i < count && !stopped(); ++i) {
    std::optional<Result<SizedFile>> r;
    {
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return done[i].has_value(); });
      r = std::move(done[i]);
      done[i].reset();
    }
    finish(i, std::move(*r));
    {
      std::lock_guard lock(mu);
      finished = i + 1;
    }
    cv.notify_all();
  }
}

}  // namespace tarvo
