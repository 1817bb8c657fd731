#include "engine/jfif.h"

#include <algorithm>
#include <cstring>

namespace tarvo {

void set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi) {
  if (jpeg.size() < 18) return;
  static constexpr uint8_t kStart[] = {0xFF, 0xD8, 0xFF, 0xE0};
  if (std::memcmp(jpeg.data(), kStart, 4) != 0) return;
  if (std::memcmp(jpeg.data() + 6, "JFIF\0", 5) != 0) return;
  const uint32_t d = dpi == 0 ? 1 : std::min<uint32_t>(dpi, 65535);
  jpeg[13] = 1;  // density in dots per inch
  jpeg[14] = jpeg[16] = static_cast<uint8_t>(d >> 8);
  jpeg[15] = jpeg[17] = static_cast<uint8_t>(d & 0xFF);
}

}  // namespace tarvo
