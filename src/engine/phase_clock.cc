#include "engine/phase_clock.h"

#include <sys/resource.h>

#include <utility>

namespace tarvo {
namespace {

thread_local PhaseTally* current = nullptr;

// libvips computes on its own threads too, so the whole process is counted.
double process_cpu_seconds() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

void set_phase_tally(PhaseTally* tally) { current = tally; }

PhaseScope::PhaseScope(std::string name) : name_(std::move(name)) {
  if (current) start_ = process_cpu_seconds();
}

PhaseScope::~PhaseScope() {
  if (!current) return;
  current->seconds[name_] += process_cpu_seconds() - start_;
  current->count[name_] += 1;
}

std::string encode_phase(const char* format, int width, int height) {
  if (!current) return std::string();
  const long long pixels = static_cast<long long>(width) * height;
  return std::string(format) + (pixels >= 4'000'000 ? " encode large" : " encode small");
}

}  // namespace tarvo
