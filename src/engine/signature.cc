// Stand-in until the clean-up lands: only the pixel layout changes.
#include "engine/signature.h"

namespace tarvo {

Image clean_signature(const Image& in) { return materialize(to_rgb8(in)); }

}  // namespace tarvo
