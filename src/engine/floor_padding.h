// Lengthening an output to a form's minimum without touching its picture.
// Some forms refuse small files only to screen out poor scans; a good small
// picture then needs bytes that decoders skip. Only formats with a standard
// place for such bytes are padded: a JPEG's comment segments, and the JPEG
// inside a one-page PDF. PNG, WebP, BMP and TIFF are never padded.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/encode.h"

namespace tarvo {

// True for the formats padded_to can lengthen: jpeg and pdf.
bool can_pad(OutFormat format);

// `out` (an encoding in `format` of a w x h picture, as encode_rgb makes it)
// lengthened with comment (COM) segments to at least `length` bytes: a JPEG
// to exactly `length`, a PDF to at most a few bytes more, where its stream
// length grows a digit. Comments go right after the JFIF header, so the
// header stays first. Decoding gives the same pixels as `out`. nullopt when
// the format cannot be padded, `out` is not such an encoding, or `length`
// is less than 4 bytes (the smallest comment segment) beyond it.
std::optional<Bytes> padded_to(const Bytes& out, OutFormat format, uint64_t length, uint32_t w,
                               uint32_t h);

}  // namespace tarvo
