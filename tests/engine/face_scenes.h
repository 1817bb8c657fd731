// Pictures with real faces for the face finder and what is built on it:
// the fixture crops of tests/fixtures/faces, alone or placed small in a
// large scene, and backgrounds of known kinds.
#pragma once

#include <string>

#include "engine/image.h"

namespace tarvo::testing {

inline std::string face_fixture(const std::string& name) {
  return std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/faces/" + name;
}

// The fixture crop, upright, 8-bit RGB.
inline Image face_crop(const std::string& name) {
  ensure_vips();
  return materialize(to_rgb8(Image::new_from_file(face_fixture(name).c_str())));
}

// A plain grey wall of the given shade.
inline Image wall(int w, int h, double shade) {
  ensure_vips();
  Image flat = Image::black(w, h, Image::option()->set("bands", 3)) + shade;
  return flat.cast(VIPS_FORMAT_UCHAR).copy(
      Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// `face` scaled by `scale` and placed with its top-left corner at
// (left, top) on `scene`.
inline Image place(const Image& scene, const Image& face, double scale, int left, int top) {
  Image big = face.resize(scale, Image::option()->set("kernel", VIPS_KERNEL_LINEAR));
  return materialize(scene.insert(big, left, top));
}

}  // namespace tarvo::testing

namespace tarvo::testing {

// Where each crop's face is, measured on the crops by eye and by the
// finder: the middle of the face as fractions of the crop, and the head
// from crown to chin in the crop's pixels (rows).
struct KnownFace {
  const char* file;
  double cx, cy;
  int crown, chin, eyes;
};
inline constexpr KnownFace kAstronaut{"astronaut_head.jpg", 0.478, 0.381, 11, 120, 71};
inline constexpr KnownFace kMessi{"messi_head.jpg", 0.508, 0.60, 35, 92, 66};

// A wall lit from the left: `bright` at the left edge falling to `dim` at the right.
inline Image shadowed_wall(int w, int h, double bright, double dim) {
  ensure_vips();
  Image x = Image::xyz(w, h)[0];
  Image shade = x * ((dim - bright) / w) + bright;
  return Image::bandjoin({shade, shade, shade})
      .cast(VIPS_FORMAT_UCHAR)
      .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// A cluttered wall: 40-pixel squares of dark and light, like shelves
// or tiles behind the person.
inline Image busy_wall(int w, int h) {
  ensure_vips();
  Image xy = Image::xyz(w, h);
  Image cells = (xy[0] / 40).floor() + (xy[1] / 40).floor();
  Image shade = (cells - (cells / 2).floor() * 2) * 140 + 60;
  return Image::bandjoin({shade, shade, shade})
      .cast(VIPS_FORMAT_UCHAR)
      .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace tarvo::testing
