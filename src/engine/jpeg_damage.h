// Whether a JPEG's coded picture data is whole. libjpeg reads past damage
// with a warning and paints what it could not decode grey, so a file cut in
// its scan (with an end marker put back) decodes "successfully" to a picture
// that is two-thirds grey; the warning is the only sign of it.
#pragma once

#include <cstdint>
#include <span>

#include "records/result.h"

namespace tarvo {

// Decodes all of `bytes` as libjpeg does (at 1/8 scale: every coefficient is
// still entropy-decoded, so every damage warning still comes) and judges
// each warning by the table in jpeg_damage.cc: damage in the scan ("Corrupt
// JPEG data: premature end of data segment", "... bad Huffman code",
// "Premature end of JPEG file") fails with libjpeg's text of the first one;
// benign ones ("... 3 extraneous bytes before marker 0xda") and any warning
// the table does not know pass. A file libjpeg cannot decode at all fails
// with libjpeg's error text.
Status check_jpeg_scan(std::span<const uint8_t> bytes);

}  // namespace tarvo
