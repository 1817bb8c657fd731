// Time to load real photographs and to draw the dialogs' pictures from them.
// Run from the source tree (scripts/bench load); the photos come from
// scripts/bench-photos.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_photos.h"
#include "engine/load.h"
#include "engine/pictures.h"
#include "engine/signature.h"

namespace {

template <class F>
double millis(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  using namespace tarvo;
  std::string folder = photo_folder();
  std::vector<std::string> photos;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() == ".jpg") photos.push_back(e.path().string());
  }
  std::sort(photos.begin(), photos.end());
  if (photos.size() > 12) photos.resize(12);
  std::printf("%-14s %9s %8s %8s %8s %8s %8s\n", "photo", "size", "load", "clean", "preview",
              "compare", "sig-pic");
  for (const std::string& path : photos) {
    Result<Image> img = Result<Image>(Error{"not loaded"});
    double load = millis([&] { img = load_image(path); });
    if (!img) {
      std::printf("%s: %s\n", path.c_str(), img.error().c_str());
      continue;
    }
    double clean = millis([&] { (void)clean_signature(*img); });
    double preview = millis([&] { (void)preview_jpeg(path, 900); });
    double compare = millis([&] { (void)compare_png(path, path, std::nullopt, 440); });
    double sig = millis([&] { (void)signature_preview_png(path, 440); });
    std::printf("%-14s %4dx%-4d %6.0fms %6.0fms %6.0fms %6.0fms %6.0fms\n",
                std::filesystem::path(path).filename().string().c_str(), img->width(), img->height(),
                load, clean, preview, compare, sig);
  }
  return 0;
}
