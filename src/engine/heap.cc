#include "engine/heap.h"

#include <malloc.h>

#include <algorithm>
#include <thread>

namespace tarvo {
namespace {

// Allocations up to this size come from the heap and stay there when freed:
// above one decoded 12 MP photo (36 MB as 8-bit RGB).
constexpr int kKeptAllocation = 64 << 20;

}  // namespace

void tune_heap_for_pictures() {
  // glibc gives threads that contend for the heap arenas of their own, up to
  // eight per core, and keeps what a picture freed in its arena for that
  // arena's next use; with libvips' worker threads a batch then holds
  // pictures' worth of memory nobody uses (a 16-photo batch on two cores
  // peaked at 271 MB, with one arena per core at 194 MB, no slower).
  mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
  // By default glibc maps each large buffer afresh and unmaps it when freed,
  // so the kernel faults in and zeroes every page of the next one again:
  // about a third of a job's processor time on 12 MP photos. Kept in the
  // heap (and not trimmed away at once), the next picture reuses them.
  mallopt(M_MMAP_THRESHOLD, kKeptAllocation);
  mallopt(M_TRIM_THRESHOLD, 4 * kKeptAllocation);
}

void release_free_memory() { malloc_trim(0); }

}  // namespace tarvo
