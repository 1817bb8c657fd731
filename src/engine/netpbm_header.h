// The Netpbm family (PBM, PGM, PPM, PFM and PAM) read before any decoder
// sees it: the decoders accept absurd headers and fill missing pixels with
// black, so the header's claim is checked against the bytes that follow.
#pragma once

#include <cstdint>
#include <span>

#include "records/result.h"

namespace tarvo {

// OK when `file` is a Netpbm file whose header is sound (sizes from 1 within
// the pixel limit, a maxval from 1 to 65535, a non-zero PFM scale) and whose
// data holds every pixel the header claims. Errors are plain texts: the
// pixel limit's text, "Netpbm: the header is invalid", "Netpbm: the file is
// truncated", or, for a plain bitmap whose digits run together (which the
// decoder misreads), "Netpbm: the bitmap's digits must be separated by white
// space".
Status check_netpbm(std::span<const uint8_t> file);

}  // namespace tarvo
