// The pictures the window's dialogs show: encoded bytes drawn from image
// files (the crop frame's photo, an output beside its source, a signature
// beside its clean-up).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "records/result.h"

namespace tarvo {

using PictureBytes = std::vector<uint8_t>;

// The picture at `path`, upright, shrunk (triangle filter) to fit within
// limit x limit when larger, as a JPEG at quality 82; a large JPEG is
// decoded reduced first (load_image_reduced). Errors: those of load_image,
// "jpeg encode failed: {}".
Result<PictureBytes> preview_jpeg(const std::string& path, int limit);

// A PNG of width 2s + 8 (s = max(16, limit)): on the left the input brought
// to the output's pixel size (resized when the proportions agree and the
// frame is the largest, else framed by `focus` or the centre like an
// exact-size job), on the right
// the output; thumbnails of both on top, their middles at real pixels
// below. Errors: those of load_image for either file, "png encode failed: {}".
Result<PictureBytes> compare_png(const std::string& input, const std::string& output,
                                 std::optional<Focus> focus, int limit);

// A PNG of width 2s + 8 (s = max(16, limit)): the photo at `path` and its
// signature clean-up side by side, each scaled to fit s x s. Errors: those
// of load_image, "png encode failed: {}".
Result<PictureBytes> signature_preview_png(const std::string& path, int limit);

}  // namespace tarvo
