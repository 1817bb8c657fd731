// A proof that a JPEG encoding is at least some length, found without the
// encoding: the size search only needs to know that a probe is far over the
// cap, and a large photo's probe costs as much as the rest of the job.
#pragma once

#include <cstdint>

#include "engine/image.h"

namespace tarvo {

// True only when encode_rgb(rgb, jpeg, quality) is certainly at least
// `length` bytes long; false when that could not be shown cheaply (which
// says nothing about the length). Works on sampled bands of 16 rows: their
// quantised coefficients are those the whole encoding has, and the AC
// symbols of any part (and the DC differences after each component's
// first block), Huffman-coded with any table, cost at least their entropy. For qualities below 90 (4:2:0 chroma) and images held in memory.
bool jpeg_reaches(const Image& rgb, int quality, uint64_t length);

// The bound itself over every whole 16-row band of the picture, in bytes
// (0 where jpeg_reaches never claims anything): what the proofs rest on.
uint64_t jpeg_floor(const Image& rgb, int quality);

}  // namespace tarvo
