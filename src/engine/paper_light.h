// The light falling on a photographed sheet of paper, and the picture with
// it divided out. A phone photo of a signature is lit unevenly: the hand or
// the phone casts a shadow, a lamp warms one corner. One black and white
// point for the whole picture then turns the shadowed paper into ink; with
// the light divided out, the paper has one level everywhere.
#pragma once

#include "engine/image.h"

namespace tarvo {

// `rgb` (8-bit RGB) as if the paper were lit evenly by white light at the
// level of its brightest part (the light is estimated channel by channel,
// and its tint divided out with it). The light is estimated on a copy of
// at most 256 pixels a side: a close by ranks (the upper quarter of the
// pixels around, then the lower quarter) wipes out strokes that cover less
// than a quarter of a window a twelfth of that copy wide, a blur smooths it,
// and it is scaled back up; the windows reach past the edges into a point
// reflection of the copy, which continues a shadow's slope there. Where the
// estimate's strongest channel is darker than 0.4 of the brightest level,
// it is taken to be ink rather than shadow and raised to 0.4, all channels
// alike, so a dense blob of ink is lightened at most that much. Evenly lit
// paper keeps its values exactly, and a strip under 16 pixels thin is
// returned as it is.
Image without_paper_light(const Image& rgb);

}  // namespace tarvo
