// The resolution recorded in a JPEG's JFIF header.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvo {

// Writes `dpi` (at most 65535; 0 is written as 1) as the horizontal and
// vertical density in dots per inch into the JFIF APP0 segment that starts
// the file. A JPEG without that segment right after its start marker is left
// as it is. The length never changes.
void set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi);

}  // namespace tarvo
