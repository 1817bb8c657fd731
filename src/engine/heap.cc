#include "engine/heap.h"

#include <malloc.h>

namespace tarvo {
namespace {

// Allocations up to this size come from the heap and stay there when freed:
// above one decoded 12 MP photo (36 MB as 8-bit RGB).
constexpr int kKeptAllocation = 64 << 20;

}  // namespace

void tune_heap_for_pictures() {
  // One arena for every thread. glibc gives threads that contend for the
  // heap arenas of their own (up to eight per core); each keeps what its
  // threads freed for its own next use, and an arena other than the main one
  // grows in heaps of at most 64 MB, so a decoded photo there was mapped
  // afresh every time. A 16-photo batch on two cores, one arena per core
  // against one arena: peak 239 MB against 209 MB, processor time 0.91.
  mallopt(M_ARENA_MAX, 1);
  // By default glibc maps each large buffer afresh and unmaps it when freed,
  // so the kernel faults in and zeroes every page of the next one again:
  // about a quarter of a job's processor time on 12 MP photos. Kept in the
  // heap (and not trimmed away at once), the next picture reuses them.
  mallopt(M_MMAP_THRESHOLD, kKeptAllocation);
  mallopt(M_TRIM_THRESHOLD, 4 * kKeptAllocation);
}

void release_free_memory() { malloc_trim(0); }

}  // namespace tarvo
