// The dimension step of a job: the pixel size the options ask for.
#pragma once

#include "engine/image.h"
#include "records/records.h"

namespace tarvo {

// What the dimension step does to a W x H image: resample it to
// scaled_w x scaled_h (nothing when equal to W x H), then keep the
// w x h region at (left, top) (the whole image when equal to the scaled size).
struct DimensionPlan {
  int scaled_w = 0;
  int scaled_h = 0;
  int left = 0;
  int top = 0;
  int w = 0;
  int h = 0;
};

// The plan for the job's width, height, fit and focus:
//   within (both sides): shrink by min(w/W, h/H) when the image is larger;
//   exact (both sides): cover w x h by max(w/W, h/H) / zoom, then cut the
//     frame out, centred (offset rounded down) or around `focus` (clamped
//     as clamp_focus does);
//   one side only: shrink to it when the image is larger on that side.
// "within" and one-side targets never enlarge; "exact" does. Sizes are
// rounded half away from zero and at least 1.
DimensionPlan plan_dimensions(int W, int H, const Options& options);

// The image after the plan, held in memory (the input itself when the plan
// changes nothing).
Image apply_dimensions(const Image& in, const Options& options);

}  // namespace tarvo
