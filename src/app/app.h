// The application without its window: the setup step's long-lived state, the
// worker pool and the command registry. The window and tarvo-cli each build
// one App around their own Shell.
#pragma once

#include <memory>

#include "app/context.h"
#include "app/registry.h"

namespace tarvo {

class App {
 public:
  // Runs the setup step. Never fails: missing or unreadable settings give
  // the defaults.
  explicit App(Shell& shell);
  ~App();

  const Registry& registry() const { return registry_; }
  Context& context() { return ctx_; }

 private:
  Context ctx_;  // refers to pool_, which is bound here and built below
  Registry registry_;
  // Declared last so it is destroyed first: its destructor waits for running
  // commands while the context they use still exists.
  WorkerPool pool_;
};

}  // namespace tarvo
