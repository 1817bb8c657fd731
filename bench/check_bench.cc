// Folder check speed and memory on real photographs: checks a folder of 200
// photos (copies and resized copies of the wallpaper set from
// scripts/bench-photos) through the check_folder command, and prints files
// per second and the process's peak resident memory. Run from the source
// root, as scripts/bench does.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_photos.h"
#include "engine/image.h"

namespace fs = std::filesystem;
using namespace tarvo;

namespace {

constexpr int kFiles = 200;

// The benchmark has no window; nothing it runs needs one.
class BenchShell : public Shell {
 public:
  void emit(std::string_view, const Json&) override {}
  void run_on_main(std::function<void()> work) override { work(); }
  Result<std::optional<std::string>> choose_folder(const FolderPanel&) override {
    return fail("no window");
  }
  Status print_page(bool) override { return fail("no window"); }
  Status open_url(std::string_view) override { return fail("no window"); }
  Status reveal(std::string_view) override { return fail("no window"); }
};


// Fills `folder` with kFiles photos: each source photo once as it is, then
// resized copies at the sizes phones and cameras write, round the set.
bool make_folder(const std::string& photos, const fs::path& folder) {
  std::vector<fs::path> sources;
  for (auto& e : fs::directory_iterator(photos)) {
    if (e.path().extension() == ".jpg") sources.push_back(e.path());
  }
  std::sort(sources.begin(), sources.end());
  if (sources.empty()) return false;
  fs::create_directories(folder);
  const int widths[] = {4032, 3000, 2048, 1600, 1200};
  ensure_vips();
  for (int i = 0; i < kFiles; ++i) {
    fs::path out = folder / ("photo-" + std::to_string(1000 + i) + ".jpg");
    if (fs::exists(out)) continue;
    const fs::path& src = sources[static_cast<size_t>(i) % sources.size()];
    if (static_cast<size_t>(i) < sources.size()) {
      fs::copy_file(src, out);
      continue;
    }
    int width = widths[(static_cast<size_t>(i) / sources.size()) % std::size(widths)];
    Image img = Image::thumbnail(src.c_str(), width,
                                 Image::option()->set("size", VIPS_SIZE_FORCE)->set("height", width * 3 / 4));
    img.jpegsave(out.c_str(), Image::option()->set("Q", 88));
  }
  return true;
}

long peak_rss_mib() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;  // KiB on Linux
}

// Makes the folder and describes it in a child process, so the memory that
// resizing photos takes does not count in the check's peak.
bool prepare(const fs::path& folder) {
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::string photos = photo_folder();
    if (photos.empty() || !make_folder(photos, folder)) {
      std::cerr << "no photographs: run scripts/bench-photos\n";
      std::_Exit(1);
    }
    uint64_t pixels = 0;
    uint64_t bytes = 0;
    for (auto& e : fs::directory_iterator(folder)) {
      Image h = Image::new_from_file(e.path().c_str());
      pixels += static_cast<uint64_t>(h.width()) * static_cast<uint64_t>(h.height());
      bytes += e.file_size();
    }
    std::cout << "folder: " << folder.string() << ", " << kFiles << " JPEG photos, "
              << bytes / (1024 * 1024) << " MiB, " << pixels / 1000000 << " megapixels" << std::endl;
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  fs::path folder = fs::path("bench/out/check-200");
  if (!prepare(folder)) return 1;
  std::cout << "peak memory before checking: " << peak_rss_mib() << " MiB\n";

  BenchShell shell;
  App app(shell);
  Json args = {{"path", folder.string()},
               {"target", {{"fit", "within"}, {"maxKb", 500}, {"minKb", 20}, {"format", "jpeg"}}}};
  for (int run = 1; run <= 2; ++run) {
    auto start = std::chrono::steady_clock::now();
    Response r = app.registry().call("check_folder", args);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (r.status != CallStatus::Answered) {
      std::cerr << "check_folder failed: " << r.error << "\n";
      return 1;
    }
    const Json& report = std::get<Json>(r.reply);
    size_t rows = report["rows"].size();
    std::printf("run %d: %zu files in %.2f s = %.1f files/s; passed %llu, failed %llu, "
                "unreadable %llu; peak memory %ld MiB\n",
                run, rows, seconds, rows / seconds,
                static_cast<unsigned long long>(report["passed"].get<uint64_t>()),
                static_cast<unsigned long long>(report["failed"].get<uint64_t>()),
                static_cast<unsigned long long>(report["unreadable"].get<uint64_t>()), peak_rss_mib());
    std::fflush(stdout);
  }
  return 0;
}
