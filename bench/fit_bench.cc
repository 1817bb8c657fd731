// Fitting real photos at camera size (12 megapixels) to the common form
// targets. Prints, per target: where the processor time of one job goes
// (decode, pixels made ready, each kind of encoding), the median time per
// photo, its ratio to an oracle that already knows the answer (decode, one
// resize, one encode at the size and quality the search found) and to
// ImageMagick doing the same job as a user would script it (resize to the
// answer's long edge, then jpeg:extent or webp:target-size), and the peak
// memory of a process doing only that target. Then the speed-up of a batch
// of 16 photos on every core over the same batch on one.
//
// Times are processor seconds (the process's own and ImageMagick's), so
// other work on the machine does not move them; the batch speed-up is wall
// time, as that is what more cores buy.
//
// fit_bench [PHOTO_FOLDER [PHOTOS]]; without a folder it asks
// scripts/bench-photos (run from the source tree, as scripts/bench does).
// PHOTOS (default 4) real photos each give a landscape and a portrait input.
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench_photos.h"
#include "engine/ordered_batch.h"
#include "engine/compress.h"
#include "engine/load.h"
#include "engine/phase_clock.h"
#include "engine/process.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace tarvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBatchFiles = 16;
constexpr double kDecodedMb = 4000.0 * 3000 * 3 / 1e6;  // one 12 MP photo as 8-bit RGB

std::string photo_folder(int argc, char** argv) {
  if (argc > 1) return argv[1];
  return ::photo_folder();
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

double cpu_of(const struct rusage& ru) {
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Processor time of the whole process (every libvips thread), in seconds.
double cpu_seconds() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return cpu_of(ru);
}

double peak_rss_mb() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Runs a program to its end; its processor time, peak memory (MB) and exit status.
struct Child {
  double cpu = 0;
  double wall = 0;
  double peak_mb = 0;
  int status = -1;
};
Child run_child(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Child c;
  auto start = Clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return c;
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  c.wall = std::chrono::duration<double>(Clock::now() - start).count();
  c.cpu = cpu_of(ru);
  c.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return c;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Target {
  const char* name;
  Options options;
};

std::vector<Target> targets() {
  auto opts = [](OutFormat f, uint32_t max_kb) {
    Options o;
    o.format = f;
    o.max_kb = max_kb;
    return o;
  };
  Options range = opts(OutFormat::Jpeg, 50);
  range.min_kb = 20;
  Options within = opts(OutFormat::Jpeg, 100);
  within.width = 1200;
  within.height = 1200;
  return {{"JPEG 20-50 KB", range},
          {"JPEG max 50 KB", opts(OutFormat::Jpeg, 50)},
          {"max 100 KB within 1200x1200", within},
          {"WebP max 30 KB", opts(OutFormat::Webp, 30)},
          {"PDF max 300 KB", opts(OutFormat::Pdf, 300)}};
}

// Decode, one resize to the final size, one encode at the final quality.
double oracle_cpu(const fs::path& input, const Outcome& o, OutFormat format) {
  const double t = cpu_seconds();
  Result<Image> img = load_image(input);
  if (!img) return 0;
  Image x = *img;
  if (x.width() != static_cast<int>(o.width) || x.height() != static_cast<int>(o.height)) {
    x = resize_lanczos(x, static_cast<int>(o.width), static_cast<int>(o.height));
  }
  Result<Bytes> b = encode(x, format, o.quality.value_or(0));
  (void)b;
  return cpu_seconds() - t;
}

// ImageMagick on one thread, as a user would script the job: resize to the
// long edge Tarvo's answer has, then let the encoder search the size. A PDF
// is compared with the JPEG of its cap (ImageMagick's PDF writer ignores
// jpeg:extent).
Child magick(const fs::path& input, const Outcome& o, const Options& opt, const fs::path& dir) {
  const uint32_t edge = std::max(o.width, o.height);
  const std::string box = std::to_string(edge) + "x" + std::to_string(edge);
  const uint64_t cap = static_cast<uint64_t>(*opt.max_kb) * 1000;
  std::vector<std::string> args = {"convert", "-limit", "thread", "1", input.string(), "-resize", box};
  if (opt.format == OutFormat::Webp) {
    args.insert(args.end(), {"-define", "webp:target-size=" + std::to_string(cap),
                             (dir / "magick.webp").string()});
  } else {
    args.insert(args.end(), {"-define", "jpeg:extent=" + std::to_string(cap), (dir / "magick.jpg").string()});
  }
  return run_child(args);
}

std::vector<fs::path> prepare_inputs(const std::string& folder, size_t photos_wanted) {
  std::vector<fs::path> photos;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".jpg") photos.push_back(e.path());
  }
  std::sort(photos.begin(), photos.end());
  photos.resize(std::min(photos.size(), photos_wanted));
  const fs::path dir = fs::path("bench/out/fit/inputs");
  fs::create_directories(dir);
  std::vector<fs::path> inputs;
  for (const fs::path& p : photos) {
    inputs.push_back(make_input(p, 4000, 3000, dir));
    inputs.push_back(make_input(p, 3024, 4032, dir));
  }
  return inputs;
}

// One target in a process of its own (so its peak memory is its own).
int run_target(const Target& t, const std::vector<fs::path>& inputs) {
  // One core: libvips computes on the calling thread only, ImageMagick too.
  vips_concurrency_set(1);
  const fs::path work = fs::path("bench/out/fit/results");
  fs::remove_all(work);
  fs::create_directories(work);
  std::vector<double> times, oracles, magicks;
  std::map<std::string, double> phase_total;
  std::map<std::string, int> phase_count;
  double decode_total = 0;
  int failed = 0;
  for (const fs::path& in : inputs) {
    PhaseTally tally;
    const double cpu0 = cpu_seconds();
    Result<SizedFile> sized = fail("");
    Result<Image> img = load_image(in);
    const double decoded = cpu_seconds();
    if (!img) {
      sized = img.take_error();
    } else {
      set_phase_tally(&tally);
      Result<Compressed> made = compress_image(std::move(*img), t.options);
      set_phase_tally(nullptr);
      if (made) sized = SizedFile{fs::file_size(in), std::move(*made)};
      else sized = made.take_error();
    }
    Result<Outcome> r = sized ? write_sized(in, work.string(), t.options, std::move(*sized))
                              : Result<Outcome>(sized.take_error());
    const double cpu = cpu_seconds() - cpu0;
    if (!r) {
      ++failed;
      std::fprintf(stderr, "  %s: %s\n", in.filename().c_str(), r.error().c_str());
      continue;
    }
    times.push_back(cpu);
    decode_total += decoded - cpu0;
    for (const auto& [name, s] : tally.seconds) phase_total[name] += s;
    for (const auto& [name, n] : tally.count) phase_count[name] += n;
    oracles.push_back(oracle_cpu(in, *r, t.options.format));
    Child im = magick(in, *r, t.options, work);
    magicks.push_back(im.status == 0 ? im.cpu : 0);
    std::printf("  %-28s %5.2f s  oracle %5.2f s  magick %5.2f s  %4ux%-4u q%-3d %7llu bytes\n",
                in.filename().c_str(), cpu, oracles.back(), magicks.back(), r->width, r->height,
                r->quality.value_or(0), static_cast<unsigned long long>(r->out_bytes));
  }
  const double n = static_cast<double>(std::max<size_t>(1, times.size()));
  std::printf("  per photo: decode %.3f s", decode_total / n);
  for (const auto& [name, s] : phase_total) {
    std::printf(" | %s %.3f s (%.1fx)", name.c_str(), s / n, phase_count[name] / n);
  }
  std::printf("\n");
  // Ratios of medians: the job against the same photo's oracle and ImageMagick run.
  std::vector<double> to_oracle, to_magick;
  for (size_t i = 0; i < times.size(); ++i) {
    if (oracles[i] > 0) to_oracle.push_back(times[i] / oracles[i]);
    if (magicks[i] > 0) to_magick.push_back(times[i] / magicks[i]);
  }
  const double peak = peak_rss_mb();
  std::printf(
      "%s: median %.3f s per photo (one core, cpu), job/oracle %.2f, job/ImageMagick %.2f "
      "(ImageMagick median %.3f s), peak memory %.0f MB (%.1f decoded 12 MP photos), %d failed\n",
      t.name, median(times), median(to_oracle), median(to_magick), median(magicks), peak,
      peak / kDecodedMb, failed);
  fs::remove_all(work);
  return failed == 0 ? 0 : 1;
}

// A batch of `inputs` to "JPEG max 50 KB" as compress_batch runs it, on
// `threads` files at once; prints its wall and processor time. The
// one-file-at-a-time run is held to one processor: libvips would otherwise
// spread each file's resize over every core, and the speed-up would be
// measured against more than one core.
int run_batch(const std::vector<fs::path>& inputs, size_t threads) {
  if (threads == 1) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        break;
      }
    }
  }
  const fs::path work = fs::path("bench/out/fit/batch-" + std::to_string(threads));
  fs::remove_all(work);
  fs::create_directories(work);
  Options o;
  o.format = OutFormat::Jpeg;
  o.max_kb = 50;
  int failed = 0;
  const auto start = Clock::now();
  run_ordered(
      inputs.size(), threads, [&](size_t i) { return size_file(inputs[i].string(), o); },
      [&](size_t i, Result<SizedFile> sized) {
        Result<Outcome> r = sized ? write_sized(inputs[i].string(), work.string(), o, std::move(*sized))
                                  : Result<Outcome>(sized.take_error());
        if (!r) ++failed;
      });
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%zu %.3f %.3f %.1f %d\n", threads, wall, cpu_seconds(), peak_rss_mb(), failed);
  fs::remove_all(work);
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ensure_vips();
  // Inner runs: fit_bench --target K FOLDER PHOTOS | --batch THREADS FOLDER PHOTOS
  if (argc == 5 && (std::string(argv[1]) == "--target" || std::string(argv[1]) == "--batch")) {
    const size_t k = std::stoul(argv[2]);
    const size_t photos = std::stoul(argv[4]);
    if (std::string(argv[1]) == "--target") {
      return run_target(targets().at(k), prepare_inputs(argv[3], photos));
    }
    return run_batch(prepare_inputs(argv[3], photos), k);
  }
  const std::string folder = fs::absolute(photo_folder(argc, argv)).string();
  const size_t photos = argc > 2 ? std::stoul(argv[2]) : 4;
  const std::vector<fs::path> inputs = prepare_inputs(folder, photos);
  if (inputs.empty()) {
    std::cerr << "fit_bench: no photos in \"" << folder << "\"\n";
    return 1;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::printf("%zu inputs (4000x3000 and 3024x4032 from %zu real photos)\n", inputs.size(),
              inputs.size() / 2);
  std::fflush(stdout);
  int status = 0;
  for (size_t k = 0; k < targets().size(); ++k) {
    Child c = run_child({self, "--target", std::to_string(k), folder, std::to_string(photos)});
    if (c.status != 0) status = 1;
  }

  // The batch: 16 inputs (from 8 photos), one core against every core.
  prepare_inputs(folder, kBatchFiles / 2);
  const size_t all = batch_threads(kBatchFiles);
  std::printf("batch of %d photos to JPEG max 50 KB: threads wall_s cpu_s peak_MB failed\n", kBatchFiles);
  std::fflush(stdout);
  Child one = run_child({self, "--batch", "1", folder, std::to_string(kBatchFiles / 2)});
  Child many = run_child({self, "--batch", std::to_string(all), folder, std::to_string(kBatchFiles / 2)});
  std::printf("batch speed-up on %zu cores over one: %.2f (wall %.2f s against %.2f s); peak memory "
              "%.0f MB on %zu files in flight = %.1f decoded 12 MP photos each\n",
              all, many.wall > 0 ? one.wall / many.wall : 0.0, many.wall, one.wall, many.peak_mb, all,
              many.peak_mb / kDecodedMb / static_cast<double>(all));
  if (one.status != 0 || many.status != 0) status = 1;
  return status;
}
