// Fitting real photos at camera size to two common form targets. Prints, per
// target, the median time per file, the process's peak memory, and the ratio
// of the whole job's time to an oracle that already knows the answer (decode,
// one resize, one encode at the size and quality the search found).
//
// fit_bench [PHOTO_FOLDER]; without one it asks scripts/bench-photos (run
// from the source tree, as scripts/bench does).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/compress.h"
#include "engine/load.h"
#include "engine/process.h"

namespace fs = std::filesystem;
using namespace tarvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPhotos = 4;  // each gives a landscape and a portrait input

std::string photo_folder(int argc, char** argv) {
  if (argc > 1) return argv[1];
  FILE* p = ::popen("scripts/bench-photos", "r");
  if (!p) return "";
  char buf[4096] = {};
  std::string out;
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The photo resized to cover w x h and cut to it, saved once as a camera-like JPEG.
fs::path make_input(const fs::path& photo, int w, int h, const fs::path& dir) {
  fs::path out = dir / (photo.stem().string() + "-" + std::to_string(w) + "x" + std::to_string(h) + ".jpg");
  if (fs::exists(out)) return out;
  Image img = Image::new_from_file(photo.c_str()).autorot();
  double r = std::max(static_cast<double>(w) / img.width(), static_cast<double>(h) / img.height());
  int sw = std::max(w, static_cast<int>(std::lround(img.width() * r)));
  int sh = std::max(h, static_cast<int>(std::lround(img.height() * r)));
  img = resize_lanczos(img, sw, sh).extract_area((sw - w) / 2, (sh - h) / 2, w, h);
  img.jpegsave(out.c_str(), Image::option()->set("Q", 92));
  return out;
}

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Processor time of the whole process (every libvips thread), in seconds.
double cpu_seconds() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

long peak_rss_mb() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

// Decode, one resize to the final size, one encode at the final quality.
double oracle_seconds(const fs::path& input, const Outcome& o, OutFormat format) {
  auto t = Clock::now();
  Result<Image> img = load_image(input);
  if (!img) return 0;
  Image x = *img;
  if (x.width() != static_cast<int>(o.width) || x.height() != static_cast<int>(o.height)) {
    x = resize_lanczos(x, static_cast<int>(o.width), static_cast<int>(o.height));
  }
  Result<Bytes> b = encode(x, format, o.quality.value_or(0));
  (void)b;
  return seconds_since(t);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Target {
  const char* name;
  Options options;
};

}  // namespace

int main(int argc, char** argv) {
  ensure_vips();
  const std::string folder = photo_folder(argc, argv);
  std::vector<fs::path> photos;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".jpg") photos.push_back(e.path());
  }
  std::sort(photos.begin(), photos.end());
  if (photos.empty()) {
    std::cerr << "fit_bench: no photos in \"" << folder << "\"\n";
    return 1;
  }
  photos.resize(std::min<size_t>(photos.size(), kPhotos));

  const fs::path work = fs::path("bench/out/fit");
  fs::create_directories(work / "inputs");
  std::vector<fs::path> inputs;
  for (const fs::path& p : photos) {
    inputs.push_back(make_input(p, 4000, 3000, work / "inputs"));
    inputs.push_back(make_input(p, 3024, 4032, work / "inputs"));
  }

  Options range;
  range.format = OutFormat::Jpeg;
  range.min_kb = 20;
  range.max_kb = 50;
  Options within;
  within.format = OutFormat::Jpeg;
  within.max_kb = 100;
  within.width = 1200;
  within.height = 1200;
  const Target targets[] = {{"JPEG 20 to 50 KB", range}, {"max 100 KB within 1200x1200", within}};

  std::printf("%zu inputs (4000x3000 and 3024x4032 from %zu real photos)\n", inputs.size(), photos.size());
  for (const Target& t : targets) {
    fs::remove_all(work / "results");
    std::vector<double> times, cpu_times;
    double job_total = 0, oracle_total = 0, job_cpu = 0, oracle_cpu = 0;
    int failed = 0;
    for (const fs::path& in : inputs) {
      auto start = Clock::now();
      const double cpu0 = cpu_seconds();
      Result<Outcome> r = process_file(in, (work / "results").string(), t.options);
      const double s = seconds_since(start);
      const double cpu = cpu_seconds() - cpu0;
      times.push_back(s);
      cpu_times.push_back(cpu);
      job_total += s;
      job_cpu += cpu;
      if (!r) {
        ++failed;
        std::fprintf(stderr, "  %s: %s\n", in.filename().c_str(), r.error().c_str());
        continue;
      }
      const double ocpu0 = cpu_seconds();
      oracle_total += oracle_seconds(in, *r, t.options.format);
      oracle_cpu += cpu_seconds() - ocpu0;
      std::printf("  %-30s %5.2f s (cpu %5.2f s)  %ux%u q%-3d %6llu bytes\n", in.filename().c_str(), s, cpu, r->width,
                  r->height, r->quality.value_or(0), static_cast<unsigned long long>(r->out_bytes));
    }
    std::printf(
        "%s: median %.2f s per file (cpu %.2f s), peak memory %ld MB, job/oracle time %.2f "
        "(cpu %.2f), %d failed\n",
        t.name, median(times), median(cpu_times), peak_rss_mb(),
        oracle_total > 0 ? job_total / oracle_total : 0.0,
        oracle_cpu > 0 ? job_cpu / oracle_cpu : 0.0, failed);
  }
  fs::remove_all(work / "results");
  return 0;
}
