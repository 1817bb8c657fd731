// The folder of real photographs the benchmarks read, as scripts/bench-photos
// prepares it (run from the source tree).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

inline std::string photo_folder() {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen("scripts/bench-photos", "r"), pclose);
  char line[4096] = {};
  if (!p || !fgets(line, sizeof line, p.get())) return {};
  std::string s(line);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}
