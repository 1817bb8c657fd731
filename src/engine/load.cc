// Stand-in until the full loader lands: libvips' own detection and autorotate.
#include "engine/load.h"

#include "engine/msg.h"

namespace tarvo {

bool is_heic(const std::string&) { return false; }

Result<Image> load_image(const std::string& path) {
  ensure_vips();
  try {
    Image img = Image::new_from_file(path.c_str(),
                                     Image::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    return materialize(img.autorot());
  } catch (const vips::VError& e) {
    return fail(msg("engine.decodeFailed", {{"error", vips_error_text(e)}}));
  }
}

}  // namespace tarvo
