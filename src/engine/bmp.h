// 24-bit BMP writing. Written here rather than through libvips, whose BMP
// saver goes through ImageMagick: that may be missing from a libvips build,
// and it chooses header versions and bit depths on its own.
#pragma once

#include "engine/encode.h"

namespace tarvo {

// A BITMAPINFOHEADER BMP, 24 bits per pixel, no palette, no compression,
// rows bottom-up and padded to 4 bytes. `rgb` is 8-bit RGB (see to_rgb8).
// Error: "bmp encode failed: {}" when the pixels cannot be read or the file
// would exceed the 4 GB a BMP can describe.
Result<Bytes> encode_bmp(const Image& rgb);

}  // namespace tarvo
