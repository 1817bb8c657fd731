// The long-lived state that command handlers reach: the shell around the
// application and the worker pool.
#pragma once

#include "app/shell.h"
#include "app/worker_pool.h"

namespace tarvo {

struct Context {
  Shell& shell;
  WorkerPool& pool;
};

}  // namespace tarvo
