#include "engine/pictures.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>

#include "engine/focus_crop.h"
#include "engine/load.h"
#include "engine/signature.h"

namespace tarvo {

namespace {

constexpr int kGap = 8;  // between the halves and between the rows

// The composed pictures' paper colour.
Image canvas(int w, int h) {
  return (Image::black(w, h, Image::option()->set("bands", 3)) + std::vector<double>{250, 249, 247})
      .cast(VIPS_FORMAT_UCHAR)
      .copy(Image::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The size of a w x h picture scaled by min(box / w, box / h), each side
// rounded and at least 1.
std::pair<int, int> fit_within(int w, int h, int box) {
  double r = std::min(static_cast<double>(box) / w, static_cast<double>(box) / h);
  return {static_cast<int>(std::max<long long>(1, round_half_away(w * r))),
          static_cast<int>(std::max<long long>(1, round_half_away(h * r)))};
}

PictureBytes take_buffer(void* data, size_t size) {
  PictureBytes out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  g_free(data);
  return out;
}

// PNG with fast deflate and adaptive row filters: the pictures travel to
// the page at once and are thrown away after.
Result<PictureBytes> encode_png(const Image& img) {
  try {
    void* data = nullptr;
    size_t size = 0;
    img.write_to_buffer(".png", &data, &size,
                        Image::option()
                            ->set("compression", 1)
                            ->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL)
                            ->set("strip", true));
    return take_buffer(data, size);
  } catch (const vips::VError& e) {
    return fail("png encode failed: " + vips_error_text(e));
  }
}

int half_size(int limit) { return std::max(16, limit); }

}  // namespace

Result<PictureBytes> preview_jpeg(const std::string& path, int limit) {
  Result<ReducedImage> loaded = load_image_reduced(path, limit);
  if (!loaded) return loaded.take_error();
  try {
    Image img = to_rgb8(loaded->image);
    if (std::max(img.width(), img.height()) > limit) {
      auto [w, h] = fit_within(img.width(), img.height(), limit);
      img = resize_triangle(img, w, h);
    }
    void* data = nullptr;
    size_t size = 0;
    img.write_to_buffer(".jpg", &data, &size, Image::option()->set("Q", 82)->set("strip", true));
    return take_buffer(data, size);
  } catch (const vips::VError& e) {
    return fail("jpeg encode failed: " + vips_error_text(e));
  }
}

Result<PictureBytes> compare_png(const std::string& input, const std::string& output,
                                 std::optional<Focus> focus, int limit) {
  Result<Image> out_loaded = load_image(output);
  if (!out_loaded) return out_loaded.take_error();
  Result<Image> in_loaded = load_image(input);
  if (!in_loaded) return in_loaded.take_error();
  const int s = half_size(limit);
  try {
    Image out = materialize(to_rgb8(*out_loaded));
    const int ow = out.width(), oh = out.height();
    const long long W = in_loaded->width(), H = in_loaded->height();
    // The reference: the input at the output's pixel size, framed the way
    // the sizing job framed it.
    const bool whole = !focus || clamp_focus(*focus).zoom >= 1;
    Image ref = whole && std::llabs(oh * W - ow * H) <= std::max(W, H)
                    ? resize_lanczos(*in_loaded, ow, oh)
                    : focus_crop(*in_loaded, ow, oh, focus.value_or(Focus{0.5f, 0.5f}));
    ref = materialize(to_rgb8(ref));

    const double k = std::min(static_cast<double>(s) / ow, 1.0);
    const int tw = static_cast<int>(std::max<long long>(1, round_half_away(ow * k)));
    const int th = static_cast<int>(std::max<long long>(1, round_half_away(oh * k)));
    const int cw = std::min(ow, s);
    const int ch = std::max(1, std::min(oh, s / 2));
    const int right = s + kGap;
    const int cx = (ow - cw) / 2, cy = (oh - ch) / 2;

    Image pic = canvas(2 * s + kGap, th + kGap + ch)
                    .insert(resize_triangle(ref, tw, th), (s - tw) / 2, 0)
                    .insert(resize_triangle(out, tw, th), right + (s - tw) / 2, 0)
                    .insert(ref.extract_area(cx, cy, cw, ch), (s - cw) / 2, th + kGap)
                    .insert(out.extract_area(cx, cy, cw, ch), right + (s - cw) / 2, th + kGap);
    return encode_png(pic);
  } catch (const vips::VError& e) {
    return fail("png encode failed: " + vips_error_text(e));
  }
}

Result<PictureBytes> signature_preview_png(const std::string& path, int limit) {
  Result<Image> loaded = load_image(path);
  if (!loaded) return loaded.take_error();
  const int s = half_size(limit);
  try {
    Image cleaned = clean_signature(*loaded);
    auto scaled = [s](const Image& img) {
      auto [w, h] = fit_within(img.width(), img.height(), s);
      return resize_triangle(to_rgb8(img), w, h);
    };
    Image a = scaled(*loaded);
    Image b = scaled(cleaned);
    const int height = std::max(a.height(), b.height());
    Image pic = canvas(2 * s + kGap, height)
                    .insert(a, (s - a.width()) / 2, (height - a.height()) / 2)
                    .insert(b, s + kGap + (s - b.width()) / 2, (height - b.height()) / 2);
    return encode_png(pic);
  } catch (const vips::VError& e) {
    return fail("png encode failed: " + vips_error_text(e));
  }
}

}  // namespace tarvo
