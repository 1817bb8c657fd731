// Work on several files at once whose results are still taken one by one in
// input order: what lets a batch use every core while its progress events,
// names and answer stay those of a one-at-a-time run.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/process.h"

namespace tarvo {

// How many files of a batch of `count` to size at once: one per core, no
// more than the files, and no more than the memory that is free now allows
// (about three decoded 12-megapixel photos each); at least 1. A larger
// picture also waits in size_file for its share of sizing_memory()
// (memory_budget.h), so large files do not decode side by side.
size_t batch_threads(size_t count);

// Runs size(i) for every i below `count` on up to `threads` threads of its
// own, and finish(i, result) on the calling thread in increasing i, each as
// soon as result i is ready. With `threads` <= 1 both run on the calling
// thread, one file after the other. An exception thrown by `size` becomes
// that file's error ("internal error: ..."). `size` runs at most
// 2 x `threads` files ahead of the last one finished, so one slow file does
// not hold up the other threads. When `stopping` answers
// true before a file is finished, that file and the rest are dropped.
void run_ordered(size_t count, size_t threads,
                 const std::function<Result<SizedFile>(size_t)>& size,
                 const std::function<void(size_t, Result<SizedFile>)>& finish,
                 const std::function<bool()>& stopping = nullptr);

}  // namespace tarvo
