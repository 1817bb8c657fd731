// Where an engine call's processor time goes, for the benchmarks. Nothing is
// measured unless a caller installs a tally on its own thread; then each
// costly step adds the process's processor time it took under its name, so
// a tally is only meaningful while one job runs in the process.
#pragma once

#include <map>
#include <string>

namespace tarvo {

struct PhaseTally {
  std::map<std::string, double> seconds;
  std::map<std::string, int> count;
};

// Installs `tally` for the calling thread (nullptr: measure nothing).
void set_phase_tally(PhaseTally* tally);

// Adds the processor time from its construction to its end to the calling
// thread's tally, if any, under `name`.
class PhaseScope {
 public:
  explicit PhaseScope(std::string name);
  ~PhaseScope();
  PhaseScope(const PhaseScope&) = delete;
  PhaseScope& operator=(const PhaseScope&) = delete;

 private:
  std::string name_;
  double start_ = 0;
};

// The label of an encoding step: "{format} encode" and whether the picture
// has at least 4 million pixels ("large") or fewer ("small").
std::string encode_phase(const char* format, int width, int height);

}  // namespace tarvo
