// print_record {landscape?} -> null: prints the calling window's page (the
// folder check's table, by the page's print style sheet) through the
// system's print dialog, on paper turned landscape when `landscape` is true
// (the page asks for it when its table is too wide for portrait). Fails with
// the window's own error text when it refuses.
#pragma once

#include "app/registry.h"

namespace tarvo {

Result<Call> print_record_command(const Json& args);

}  // namespace tarvo
