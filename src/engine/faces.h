// Finding faces on a photo: OpenCV's frontal-face cascade, with its eye
// cascade to refine each box, run on a grey copy no larger than
// kFaceSearchSide pixels on its longer side.
#pragma once

#include <vector>

#include "engine/image.h"
#include "records/result.h"

namespace tarvo {

// The longer side of the copy the cascades look at; a caller that loads a
// picture only to find its faces may load it reduced to this size.
inline constexpr int kFaceSearchSide = 640;

// One face, in fractions of the picture's width (x, w) and height (y, h),
// so that it holds for the picture at any size. The box is the cascade's:
// brows to mouth, cheek to cheek; the head reaches above and below it.
struct FaceBox {
  double x = 0;  // left edge
  double y = 0;  // top edge
  double w = 0;
  double h = 0;
  double eye_y = 0;   // the line of the eyes (measured when `eyes`, else estimated)
  bool eyes = false;  // both eyes were found and set eye_y and the box's centre across
};

// The faces on `image` (any size, any pixel layout), the largest first.
// Stateless for the caller and safe on any thread (each thread keeps its
// own cascades). Errors: "face finder: {}" when the cascades of the
// opencv-data package cannot be read, "image processing failed: {}".
Result<std::vector<FaceBox>> find_faces(const Image& image);

}  // namespace tarvo
