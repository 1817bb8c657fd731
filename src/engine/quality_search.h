// The highest encoder quality whose output fits under a byte cap.
#pragma once

#include <optional>

#include "engine/encode.h"

namespace tarvo {

struct Encoded {
  Bytes bytes;
  int quality = 0;
};

// Binary search over the whole qualities lowest..highest, assuming the size
// grows with the quality: the highest quality whose encoding (encode_rgb of
// `rgb`, which should be held in memory) is at most `cap` bytes, with its
// bytes; nullopt when none fits. An encoder error ends the search. A JPEG
// (also inside a PDF) is coded as `coding` says.
Result<std::optional<Encoded>> quality_search(const Image& rgb, OutFormat format, uint64_t cap,
                                              int lowest, int highest, JpegCoding coding = {});

}  // namespace tarvo
