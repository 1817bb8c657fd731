#include "engine/faces.h"

#include <gtest/gtest.h>

#include "engine/fixtures.h"
#include "face_scenes.h"

namespace tarvo {
namespace {

using testing::face_crop;
using testing::KnownFace;
using testing::kAstronaut;
using testing::kMessi;
using testing::place;
using testing::wall;

struct Scene {
  const char* name;
  KnownFace face;
  int W, H;
  double scale;
  int left, top;
};

// Guards against a search that misses faces small in a large phone-style
// scene (the reduced copy and the cascade's smallest window), or that
// reports a box away from the face (coordinates of the copy not turned
// back into fractions of the picture).
TEST(FindFaces, FindsEachRealFaceWhereItIs) {
  const Scene scenes[] = {
      {"astronaut crop", kAstronaut, 182, 210, 1.0, 0, 0},
      {"messi crop", kMessi, 130, 120, 1.0, 0, 0},
      {"astronaut small on a light wall", kAstronaut, 3000, 4000, 4.0, 800, 1200},
      {"messi small on a dark wall", kMessi, 4000, 3000, 4.0, 2000, 1000},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.name);
    Image crop = face_crop(s.face.file);
    Image img = s.scale == 1.0 ? crop : place(wall(s.W, s.H, 200), crop, s.scale, s.left, s.top);
    auto faces = find_faces(img);
    ASSERT_TRUE(faces) << faces.error();
    ASSERT_EQ(faces->size(), 1u);
    const FaceBox& f = faces->front();
    const double want_x = (s.left + s.face.cx * crop.width() * s.scale) / img.width();
    const double want_y = (s.top + s.face.cy * crop.height() * s.scale) / img.height();
    EXPECT_NEAR(f.x + f.w / 2, want_x, 0.03 * crop.width() * s.scale / img.width() + 0.01);
    EXPECT_NEAR(f.y + f.h / 2, want_y, 0.03 * crop.height() * s.scale / img.height() + 0.01);
  }
}

// Guards against false faces in grain and gradients (a photo with no one
// in it must not be framed on a "face"), and against a search that stops
// after the first face.
TEST(FindFaces, CountsNoneOnAPhotoWithoutFacesAndBothOfTwo) {
  auto none = find_faces(testing::photo(1600, 1200));
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());

  Image two = place(wall(2400, 1200, 190), face_crop(kAstronaut.file), 2.5, 200, 300);
  two = place(two, face_crop(kMessi.file), 3.5, 1500, 400);
  auto both = find_faces(two);
  ASSERT_TRUE(both) << both.error();
  EXPECT_EQ(both->size(), 2u);
}

// Guards against the eye refinement moving a box off its face: with both
// eyes found, the eye line lies inside the box's upper half.
TEST(FindFaces, EyesFoundOnAPortraitSitInTheBoxsUpperHalf) {
  auto faces = find_faces(face_crop(kAstronaut.file));
  ASSERT_TRUE(faces) << faces.error();
  ASSERT_EQ(faces->size(), 1u);
  const FaceBox& f = faces->front();
  EXPECT_TRUE(f.eyes);
  EXPECT_GT(f.eye_y, f.y);
  EXPECT_LT(f.eye_y, f.y + f.h / 2);
  EXPECT_NEAR(f.eye_y * 210, kAstronaut.eyes, 6);
}

}  // namespace
}  // namespace tarvo
