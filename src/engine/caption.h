// A caption strip below a photo, as some exam forms ask: the candidate's
// name and the date the photo was taken, printed in black on a white strip
// inside the photo's own pixels.
#pragma once

#include <optional>
#include <string>

#include "engine/image.h"

namespace tarvo {

// Below this output height a strip would leave too little of the photo or
// too little room for two lines a reviewer can read.
inline constexpr int kSmallestCaptionedHeight = 80;

// The strip's height for an output `height` pixels high: about a sixth of
// it, so that two lines stay legible on a 200 x 230 photo. 0 when `height`
// is under kSmallestCaptionedHeight.
int caption_strip_height(int height);

// The date the photo was taken, "DD-MM-YYYY": from the picture's EXIF
// (DateTimeOriginal, else DateTime) when it carries one, else today's local
// date. Day first, as the forms that ask for a date on the photo write it.
std::string photo_date(const Image& image);

// `photo` (w x h') with a white strip `strip` pixels high joined below it,
// carrying `name` and `date` on two lines (one when `name` is empty),
// centred and sized to fit, in a Noto font that covers Latin, Arabic and
// Devanagari. The name is text, never Pango markup. Errors:
// "image processing failed: {}".
Result<Image> with_caption(const Image& photo, int strip, const std::string& name,
                           const std::string& date);

}  // namespace tarvo
