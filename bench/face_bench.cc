// Processor time to find the faces on a 12 MP photograph, loaded as the
// face finder's callers load it (JPEG decoded reduced to the search size).
// Run from the source tree (scripts/bench face); the photos come from
// scripts/bench-photos, and a portrait is composed onto each at phone size.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_photos.h"
#include "engine/faces.h"
#include "engine/load.h"

namespace {

// Processor time of the whole process (every thread libvips starts counts).
double cpu_millis() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Found {
  double millis = 0;  // load and search
  double search = 0;  // search alone
  size_t faces = 0;
};

Found detect(const std::string& path) {
  using namespace tarvo;
  const double t0 = cpu_millis();
  Result<ReducedImage> img = load_image_reduced(path, kFaceSearchSide);
  const double t1 = cpu_millis();
  size_t n = 0;
  if (img) {
    if (auto faces = find_faces(img->image)) n = faces->size();
  }
  const double t2 = cpu_millis();
  return {t2 - t0, t2 - t1, n};
}

}  // namespace

int main() {
  using namespace tarvo;
  ensure_vips();
  const std::string folder = photo_folder();
  std::vector<std::string> photos;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() == ".jpg") photos.push_back(e.path().string());
  }
  std::sort(photos.begin(), photos.end());
  if (photos.size() > 8) photos.resize(8);
  const std::string portrait = "tests/fixtures/faces/astronaut_head.jpg";
  const std::filesystem::path out = "bench/out/faces";
  std::filesystem::create_directories(out);

  // The first search of a thread reads the cascades from disk.
  const Found first = detect(portrait);
  std::printf("first search (cascades read): %.0f ms processor time\n", first.millis);
  std::printf("%-14s %9s %18s %6s %18s %6s\n", "photo", "size", "as is (search)", "faces",
              "portrait (search)", "faces");
  double worst = 0;
  double worst_search = 0;
  size_t found = 0;
  size_t composed = 0;
  for (const std::string& path : photos) {
    Image scene = Image::new_from_file(path.c_str());
    // A phone photo: 4000 x 3000, the head and shoulders a quarter of the height.
    scene = scene.resize(4000.0 / scene.width(), Image::option()->set("vscale", 3000.0 / scene.height()));
    Image head = Image::new_from_file(portrait.c_str());
    head = head.resize(750.0 / head.height());
    scene = scene.insert(head, 1600, 1400);
    const std::string twelve = (out / std::filesystem::path(path).filename()).string();
    scene.jpegsave(twelve.c_str(), Image::option()->set("Q", 90));
    const Found plain = detect(path);
    const Found with = detect(twelve);
    worst = std::max(worst, with.millis);
    worst_search = std::max({worst_search, plain.search, with.search});
    found += with.faces == 1 ? 1 : 0;
    ++composed;
    std::printf("%-14s %4dx%-4d %6.0f ms (%4.0f ms) %6zu %6.0f ms (%4.0f ms) %6zu\n",
                std::filesystem::path(path).filename().string().c_str(), scene.width(),
                scene.height(), plain.millis, plain.search, plain.faces, with.millis, with.search,
                with.faces);
  }
  std::printf("portrait found on %zu of %zu composed 12 MP photos; slowest of them %.0f ms "
              "(goal 150 ms); slowest search alone %.0f ms\n",
              found, composed, worst, worst_search);
  return 0;
}
