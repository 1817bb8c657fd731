#include "engine/faces.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

namespace tarvo {
namespace {

// Where Debian's opencv-data (and a local OpenCV install) put the cascades.
constexpr std::array<const char*, 3> kCascadeDirs = {
    "/usr/share/opencv4/haarcascades",
    "/usr/share/opencv/haarcascades",
    "/usr/local/share/opencv4/haarcascades",
};
constexpr const char* kFaceCascade = "haarcascade_frontalface_default.xml";
constexpr const char* kEyeCascade = "haarcascade_eye.xml";

// The cascade's own window is 24 pixels; smaller faces are not found, and
// the search stays fast because every larger window is 1.1 times the last.
constexpr int kSmallestFace = 24;
constexpr double kScaleStep = 1.1;
// Overlapping hits a face needs: fewer lets patterned walls pass as faces.
constexpr int kFaceNeighbours = 5;
constexpr int kEyeNeighbours = 3;
// Without eyes found, the eye line of a frontal box lies this far down it.
constexpr double kEstimatedEyeLine = 0.4;

struct Cascades {
  cv::CascadeClassifier face;
  cv::CascadeClassifier eye;
  std::string error;  // empty once both are loaded
};

// A classifier keeps scratch buffers while it searches, so each thread
// keeps a pair of its own, read from disk on the thread's first photo.
Cascades& cascades() {
  thread_local std::unique_ptr<Cascades> c;
  if (c) return *c;
  c = std::make_unique<Cascades>();
  namespace fs = std::filesystem;
  for (const char* dir : kCascadeDirs) {
    std::error_code ec;
    if (!fs::exists(fs::path(dir) / kFaceCascade, ec)) continue;
    if (c->face.load((fs::path(dir) / kFaceCascade).string()) &&
        c->eye.load((fs::path(dir) / kEyeCascade).string())) {
      return *c;
    }
    c->error = std::string("the cascades in ") + dir + " could not be read";
    return *c;
  }
  c->error = std::string("no ") + kFaceCascade + " (is opencv-data installed?)";
  return *c;
}

// The grey copy the cascades look at, at most kFaceSearchSide a side, in a
// buffer libvips allocated (freed by the holder).
struct GreyCopy {
  std::unique_ptr<void, decltype(&std::free)> data{nullptr, &std::free};
  int width = 0;
  int height = 0;
};

GreyCopy grey_copy(const Image& image) {
  const Image grey = grey_within(image, kFaceSearchSide);
  GreyCopy out;
  size_t size = 0;
  out.data.reset(grey.write_to_memory(&size));
  out.width = grey.width();
  out.height = grey.height();
  return out;
}

// Both eyes in the upper part of the face: the largest hit in each half.
std::optional<std::pair<cv::Point2d, cv::Point2d>> find_eyes(Cascades& c, const cv::Mat& grey,
                                                            const cv::Rect& face) {
  const cv::Rect upper(face.x, face.y + face.height / 8, face.width, face.height / 2);
  std::vector<cv::Rect> hits;
  const int smallest = std::max(8, face.width / 8);
  c.eye.detectMultiScale(grey(upper), hits, kScaleStep, kEyeNeighbours, 0,
                         cv::Size(smallest, smallest), cv::Size(face.width / 2, face.width / 2));
  const cv::Rect* left = nullptr;
  const cv::Rect* right = nullptr;
  for (const cv::Rect& e : hits) {
    const bool is_left = e.x + e.width / 2 < upper.width / 2;
    const cv::Rect*& slot = is_left ? left : right;
    if (!slot || e.area() > slot->area()) slot = &e;
  }
  if (!left || !right) return std::nullopt;
  auto centre = [&](const cv::Rect& e) {
    return cv::Point2d(upper.x + e.x + e.width / 2.0, upper.y + e.y + e.height / 2.0);
  };
  return std::pair{centre(*left), centre(*right)};
}

}  // namespace

Result<std::vector<FaceBox>> find_faces(const Image& image) {
  ensure_vips();
  // OpenCV would spread each search over a pool of its own threads; the
  // callers already size several files side by side.
  static std::once_flag once;
  std::call_once(once, [] { cv::setNumThreads(1); });
  Cascades& c = cascades();
  if (!c.error.empty()) return fail("face finder: " + c.error);

  GreyCopy copy;
  try {
    copy = grey_copy(image);
  } catch (const vips::VError& e) {
    return fail("image processing failed: " + vips_error_text(e));
  }
  // No histogram equalisation: on a plain wall it squeezes the face into a
  // few grey levels, and each cascade window normalises its own contrast.
  const cv::Mat grey(copy.height, copy.width, CV_8UC1, copy.data.get());

  std::vector<cv::Rect> hits;
  c.face.detectMultiScale(grey, hits, kScaleStep, kFaceNeighbours, 0,
                          cv::Size(kSmallestFace, kSmallestFace));
  std::sort(hits.begin(), hits.end(),
            [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });

  const double W = copy.width;
  const double H = copy.height;
  std::vector<FaceBox> faces;
  for (const cv::Rect& r : hits) {
    FaceBox f{r.x / W, r.y / H, r.width / W, r.height / H, (r.y + kEstimatedEyeLine * r.height) / H,
              false};
    if (auto eyes = find_eyes(c, grey, r)) {
      const double mid_x = (eyes->first.x + eyes->second.x) / 2;
      f.x = (mid_x - r.width / 2.0) / W;
      f.eye_y = (eyes->first.y + eyes->second.y) / 2 / H;
      f.eyes = true;
    }
    faces.push_back(f);
  }
  return faces;
}

}  // namespace tarvo
