// Signature clean-up: a photographed signature becomes dark ink on white
// paper, cropped to the ink with a margin. The paper's uneven light is
// divided out first (see paper_light.h), so a shadow neither stays on the
// paper nor counts as ink.
#pragma once

#include "engine/image.h"

namespace tarvo {

// The cleaned-up picture as 8-bit RGB; the same size as the input when
// nothing was cropped. Cannot fail.
Image clean_signature(const Image& in);

}  // namespace tarvo
