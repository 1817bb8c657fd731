// Decompression bombs: files of a few kilobytes whose header honestly
// describes a huge, nearly uniform picture (a flat 16384 x 16384 PNG packs
// into 32 KB, a 16-bit RGBA one into 2 MB). The pixel limit lets them
// through; decoding them takes gigabytes. A real picture that large carries
// detail, and detail costs bytes.
#pragma once

#include "engine/load.h"
#include "records/result.h"

namespace tarvo {

// Pictures whose decoded size is below this are never judged: small
// screenshots and blank scans may pack as tightly as any bomb, and cost
// little to decode.
inline constexpr uint64_t kBombJudgedFrom = uint64_t{128} << 20;

// The most decoded bytes per byte of file that a real picture of `format`
// reaches (see the table in bomb_guard.cc).
uint64_t most_decoded_per_file_byte(ImageFormat format);

// OK unless the header's decoded size is at least kBombJudgedFrom and more
// than most_decoded_per_file_byte times the file's length; then
// engine.bomb {w, h, bytes}.
Status check_packing(const PictureHeader& header);

}  // namespace tarvo
