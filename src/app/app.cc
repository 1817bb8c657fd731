#include "app/app.h"

namespace tarvo {

App::App(Shell& shell) : ctx_{shell, pool_}, registry_(ctx_), pool_() {}

App::~App() = default;

}  // namespace tarvo
