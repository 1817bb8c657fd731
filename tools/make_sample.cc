// Draws Tarvo's sample picture, an evening landscape (sky with clouds and a
// low sun, three ranges of hills, a lake that mirrors them, grass in front),
// and writes it as a baseline JPEG: make_sample OUT.jpg. Everything comes
// from a fixed seed, so every build draws the same picture. The picture is
// full of fine texture on purpose: fitting it into a small file takes real
// work, as a photograph would.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// The canvas is kW by kH pixels, and every buffer below is indexed as y * kW + x; the horizon sits
// at row 896, and the sun's centre is at (1512, 720).
constexpr int kW = 2400;
constexpr int kH = 1600;
constexpr float kHorizon = kH * 0.56f;
constexpr float kSunX = kW * 0.63f;
constexpr float kSunY = kH * 0.45f;
// Passed to jpeg_set_quality with force_baseline TRUE, so the quantization tables stay within
// baseline limits.
constexpr int kJpegQuality = 79;  // about 430 KB

// Channels are on a 0..255 scale and may leave that range while drawing; they are clamped only
// when main converts them to bytes.
struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
// The t argument is not clamped here: 0 gives a, 1 gives b, and callers clamp t where it could
// leave 0..1.
Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smoothstep(float a, float b, float v) {
  float t = clamp01((v - a) / (b - a));
  return t * t * (3 - 2 * t);
}

// Each seed gives an independent field over integer coordinates, so the layers of the picture can
// pick different seeds and stay uncorrelated.
uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u);
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return h;
}

// Keeps the top 24 bits and scales them by 2^-24, so the result lies in [0, 1) and never reaches
// 1.
float hash01(int32_t x, int32_t y, uint32_t seed) { return (hash(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

// Smooth value noise in 0..1.
float noise(float x, float y, uint32_t seed) {
  // Floor rather than truncation keeps negative coordinates right: x = -0.25 gives ix = -1 and tx
  // = 0.75; at integer points the result equals the corner hash.
  float fx = std::floor(x), fy = std::floor(y);
  int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal noise in 0..1 with `octaves` layers, each twice as fine.
float fbm(float x, float y, int octaves, uint32_t seed) {
  // Amplitudes run 0.5, 0.25, and so on, and dividing by their sum keeps the result in 0..1;
  // octaves must be at least 1, or both sum and norm stay 0.
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise(x, y, seed + static_cast<uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f;
    y *= 2.03f;
  }
  return sum / norm;
}

// A deterministic stream of numbers in 0..1.
struct Random {
  // The whole sequence follows from the starting state, so the same seed always yields the same
  // stream.
  uint64_t state;
  float next() {
    state += 0x9e3779b97f4a7c15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
  }
};

struct Canvas {
  std::vector<Rgb> px = std::vector<Rgb>(static_cast<size_t>(kW) * kH);
  // No bounds check; only paint guards its coordinates, so direct callers must stay inside the
  // canvas.
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * kW + x]; }
  // Blends `c` over the pixel with coverage `a`.
  void paint(int x, int y, Rgb c, float a) {
    // Skipping off-canvas pixels lets blades and flowers near the edges be drawn in part.
    if (x < 0 || y < 0 || x >= kW || y >= kH || a <= 0) return;
    Rgb& p = at(x, y);
    p = mix(p, c, clamp01(a));
  }
  // Bilinear read, clamped to the picture.
  Rgb sample(float x, float y) {
    // Clamping just below kW - 1 keeps ix + 1 inside: x = 2399 becomes 2398.999, so ix = 2398 and
    // the read takes column 2399.
    x = std::clamp(x, 0.0f, kW - 1.001f);
    y = std::clamp(y, 0.0f, kH - 1.001f);
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    float tx = x - ix, ty = y - iy;
    return mix(mix(at(ix, iy), at(ix + 1, iy), tx), mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
  }
};

Rgb sky_gradient(float y) {
  struct Stop {
    float t;
    Rgb c;
  };
  static const Stop stops[] = {{0.00f, {18, 22, 64}},    {0.30f, {78, 48, 112}},
                               {0.58f, {196, 92, 98}},   {0.82f, {244, 150, 86}},
                               {1.00f, {255, 212, 140}}};
  // Piecewise linear in y / kHorizon: y = 448 gives t = 0.5, which falls between the 0.30 and 0.58
  // stops at fraction 0.2 / 0.28 ≈ 0.71.
  float t = clamp01(y / kHorizon);
  for (size_t i = 1; i < std::size(stops); ++i) {
    if (t <= stops[i].t) {
      return mix(stops[i - 1].c, stops[i].c, (t - stops[i - 1].t) / (stops[i].t - stops[i - 1].t));
    }
  }
  return stops[std::size(stops) - 1].c;
}

Rgb sky(float x, float y) {
  Rgb c = sky_gradient(y);
  // Scaling dy stretches distance vertically, making the glow flatter than it is wide; the halos
  // fall off over about 150 and 560 pixels.
  float dx = x - kSunX, dy = (y - kSunY) * 1.15f;
  float d = std::sqrt(dx * dx + dy * dy);
  c = c + Rgb{255, 190, 120} * (0.45f * std::exp(-d / 150) + 0.22f * std::exp(-d / 560));
  // Long evening clouds, lit from below by the sun.
  float warp = fbm(x / 900, y / 300, 3, 7) * 2.5f;
  float n = fbm(x / 520 + warp, y / 68, 6, 11);
  // Clouds fade in between 5% and 20% of the horizon height and fade out between 70% and 92%.
  float band = smoothstep(0.05f, 0.2f, y / kHorizon) * (1 - smoothstep(0.7f, 0.92f, y / kHorizon));
  // Density is 0 wherever n is below 0.5 and reaches the band's full value above 0.74.
  float density = smoothstep(0.5f, 0.74f, n) * band;
  if (density > 0) {
    float fine = fbm(x / 36, y / 10, 3, 23);
    float lit = clamp01(0.35f + 0.9f * (fbm(x / 160, y / 30, 4, 31) - 0.5f) + 0.5f * std::exp(-d / 700) +
                        0.3f * (fine - 0.5f));
    Rgb cloud = mix(Rgb{84, 44, 86}, Rgb{255, 156, 112}, lit);
    c = mix(c, cloud, 0.92f * density);
  }
  // A few early stars high up.
  float h = hash01(static_cast<int32_t>(x), static_cast<int32_t>(y), 97);
  // About 0.08% of pixels pass the hash test; their brightness drops with cloud density and
  // reaches zero at 35% of the horizon height, near row 314.
  if (h > 0.9992f) c = c + Rgb{200, 200, 220} * ((1 - density) * clamp01(1 - y / (kHorizon * 0.35f)));
  // The sun's disk is solid within 52 pixels and fades out by 58.
  if (d < 58) c = mix(c, Rgb{255, 242, 206}, smoothstep(58, 52, d));
  return c;
}

// The base and amp values are heights in pixels above the horizon, scale is the ridge's frequency
// along x, rough adds fine bumps, rim colours the crest, and haze is how far the range is blended
// toward the sky.
struct Range {
  float base, amp, scale, rough;
  uint32_t seed;
  Rgb color, rim;
  float haze;
};

// Ordered far to near; draw_land_and_sky blends them in this order so nearer ranges cover farther
// ones.
const Range kRanges[] = {
    {170, 520, 1.0f / 900, 0.0f, 41, {108, 72, 124}, {250, 170, 130}, 0.5f},
    {90, 440, 1.0f / 520, 5.0f, 43, {58, 44, 82}, {230, 130, 110}, 0.28f},
    {24, 300, 1.0f / 340, 15.0f, 47, {26, 38, 36}, {150, 110, 70}, 0.08f},
};

float ridge(const Range& r, float x) {
  // A fixed y coordinate turns fbm into a one-dimensional profile along x for each seed.
  float h = r.base + r.amp * (fbm(x * r.scale, 3.7f, 5, r.seed) - 0.5f);
  // Trees along the nearer ridges.
  h += r.rough * fbm(x / 9, 8.1f, 3, r.seed + 5);
  // Answers the crest's row; clamping the height at 0 keeps the crest from ever falling below the
  // horizon.
  return kHorizon - std::max(h, 0.0f);
}

Rgb hill(const Range& r, float x, float y, float top) {
  float tex = fbm(x / 70, y / 26, 5, r.seed + 9) - 0.5f;
  float fine = noise(x / 3.1f, y / 3.1f, r.seed + 13) - 0.5f;
  Rgb c = r.color * (1 + 0.5f * tex + 0.28f * fine);
  // The rim colour decays with an e-folding of 10 pixels below the crest.
  c = mix(c, r.rim, 0.55f * std::exp(-(y - top) / 10));  // the sunlit crest
  // The depth runs from 0 at the crest to 1 at the horizon; the max with 1 avoids dividing by zero
  // when the crest sits on the horizon.
  float depth = clamp01((y - top) / std::max(kHorizon - top, 1.0f));
  return mix(c, sky_gradient(kHorizon * 0.93f), r.haze * (0.4f + 0.6f * depth));
}

// The shoreline row wanders about 23 pixels either side of row 1280.
float shore(float x) { return kH * 0.8f + 46 * (fbm(x / 340, 1.3f, 4, 59) - 0.5f); }

void draw_land_and_sky(Canvas& cv) {
  // Crest rows are computed once per column so the ridge noise is not repeated for every row.
  std::vector<float> tops[3];
  for (int k = 0; k < 3; ++k) {
    tops[k].resize(kW);
    for (int x = 0; x < kW; ++x) tops[k][x] = ridge(kRanges[k], static_cast<float>(x));
  }
  for (int y = 0; y < static_cast<int>(kHorizon) + 1; ++y) {
    for (int x = 0; x < kW; ++x) {
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      Rgb c = sky(fx, fy);
      for (int k = 0; k < 3; ++k) {
        float top = tops[k][x];
        // One pixel of soft edge keeps the crests from stair-stepping.
        float cover = clamp01(fy - top + 0.5f);
        if (cover > 0) c = mix(c, hill(kRanges[k], fx, fy, top), cover);
      }
      cv.at(x, y) = c;
    }
  }
}

// Reflects rows that draw_land_and_sky has already drawn, so it must run after it.
void draw_lake(Canvas& cv) {
  for (int x = 0; x < kW; ++x) {
    float fx = static_cast<float>(x);
    // The rows from int(shore) on are later overwritten by draw_ground, which starts there.
    int end = std::min(kH, static_cast<int>(shore(fx)) + 3);
    for (int y = static_cast<int>(kHorizon) + 1; y < end; ++y) {
      float fy = static_cast<float>(y);
      float dist = fy - kHorizon;
      float wave = noise(fx / 85, fy / 6.5f, 61);
      float dx = (2 + dist * 0.05f) * std::sin(fy * 0.8f + 6.3f * wave) + 3 * (fbm(fx / 40, fy / 2.5f, 3, 67) - 0.5f);
      // Mirrors about the horizon: row 897 (dist 1) reads near row 895, and the wave term
      // stretches the reflection by up to ±1%.
      float ry = kHorizon - dist * (1 + 0.02f * (wave - 0.5f)) - 1;
      Rgb c = cv.sample(fx + dx, std::max(ry, 0.0f));
      float streak = 1 + 0.16f * (fbm(fx / 260, fy / 2.2f, 4, 71) - 0.5f);
      // The reflection is darkened and tinted toward deep blue more with distance: at dist 400 the
      // tint weight is 0.37.
      c = mix(c * (0.74f * streak), Rgb{34, 42, 86}, 0.12f + 0.25f * dist / (kH * 0.25f));
      // Glitter of the sun on the ripples.
      float column = std::exp(-std::abs(fx - kSunX) / (45 + dist * 0.55f));
      float sparkle = smoothstep(0.82f, 0.97f, noise(fx / 2.2f, fy / 1.3f, 73));
      c = c + Rgb{255, 205, 150} * (0.9f * column * sparkle + 0.12f * column);
      cv.at(x, y) = c;
    }
  }
}

void draw_ground(Canvas& cv) {
  for (int x = 0; x < kW; ++x) {
    float fx = static_cast<float>(x);
    int start = static_cast<int>(shore(fx));
    for (int y = std::max(start, 0); y < kH; ++y) {
      float fy = static_cast<float>(y);
      // Runs from 0 at the shore to 1 at the bottom row.
      float depth = clamp01((fy - start) / (kH - start));
      Rgb base = mix(Rgb{74, 78, 38}, Rgb{32, 44, 20}, depth);
      float streaks = fbm(fx / 2.6f, fy / 36, 4, 79) - 0.5f;
      float patches = fbm(fx / 180, fy / 60, 4, 83) - 0.5f;
      Rgb c = base * (1 + 0.7f * streaks + 0.5f * patches);
      c = c + Rgb{60, 34, 4} * clamp01(0.4f + patches);  // warm evening light
      // The first five rows below the shoreline are darkened.
      if (fy - start < 5) c = c * 0.55f;                   // the wet edge of the shore
      cv.at(x, y) = c;
    }
  }
}

// Blades of grass, back to front, each a tapering curved stroke.
void draw_blades(Canvas& cv, Random& rnd) {
  struct Blade {
    float x, y;
  };
  std::vector<Blade> blades(110000);
  for (Blade& b : blades) {
    // The 40-pixel margin on each side lets blades rooted off the canvas lean into view.
    b.x = rnd.next() * (kW + 80) - 40;
    float s = shore(b.x);
    // pow(r, 0.8) is never below r on 0..1, which biases roots toward the bottom; roots can lie up
    // to 60 pixels below the canvas and still reach up into it.
    b.y = s - 4 + std::pow(rnd.next(), 0.8f) * (kH + 60 - s);
  }
  // Painting in increasing y draws farther blades first, so nearer ones cover them; the random
  // draws below follow this sorted order, so changing the blade count changes every later stroke.
  std::sort(blades.begin(), blades.end(), [](const Blade& a, const Blade& b) { return a.y < b.y; });
  for (const Blade& b : blades) {
    // Zero above row 1248 and 1 at the bottom row; it scales height and width.
    float near = clamp01((b.y - kH * 0.78f) / (kH * 0.22f));
    float height = (8 + 150 * std::pow(near, 1.4f)) * (0.5f + rnd.next());
    float width = 0.8f + 2.6f * near;
    float lean = (rnd.next() - 0.5f) * 0.7f + 0.18f;
    float bend = (rnd.next() - 0.3f) * 0.5f;
    float hue = rnd.next();
    Rgb root = mix(Rgb{24, 40, 16}, Rgb{48, 44, 18}, hue);
    Rgb tip = mix(Rgb{120, 150, 60}, Rgb{200, 160, 80}, hue);
    // About 1.3 steps per pixel of height leaves no vertical gaps in the stroke.
    int steps = static_cast<int>(height * 1.3f) + 2;
    for (int i = 0; i <= steps; ++i) {
      float s = static_cast<float>(i) / steps;
      float cx = b.x + height * (lean * s + bend * s * s);
      float cy = b.y - height * s;
      float half = 0.5f * width * (1 - 0.85f * s);
      Rgb c = mix(root, tip, s * s);
      int y = static_cast<int>(std::lround(cy));
      for (int x = static_cast<int>(std::floor(cx - half - 1)); x <= static_cast<int>(std::ceil(cx + half + 1)); ++x) {
        // Coverage is the pixel's overlap with the stroke's half-width, which softens its edges.
        float cover = clamp01(half + 0.5f - std::abs(x + 0.5f - cx));
        cv.paint(x, y, c, cover * 0.9f);
      }
    }
  }
  // Small flowers in the nearer grass.
  const Rgb petals[] = {{240, 236, 220}, {250, 214, 80}, {170, 120, 210}};
  for (int i = 0; i < 2600; ++i) {
    float x = rnd.next() * kW;
    float y = shore(x) + 20 + rnd.next() * (kH - shore(x));
    float near = clamp01((y - kH * 0.78f) / (kH * 0.22f));
    float r = 0.8f + 3.2f * near * rnd.next();
    // Scaling by 2.999 keeps the index within 0..2.
    Rgb c = petals[static_cast<int>(rnd.next() * 2.999f)];
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) {
        float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        // The 9 by 9 window fits the largest radius, 4 pixels, with its half-pixel soft edge.
        cv.paint(static_cast<int>(x) + dx, static_cast<int>(y) + dy, c, clamp01(r + 0.5f - d));
      }
    }
  }
}

// Baseline JPEG with a JFIF header at 72 DPI and nothing else.
bool write_jpeg(const char* path, const std::vector<uint8_t>& rgb) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // libjpeg's standard error manager ends the process on a fatal error, so only the fopen and
  // fclose failures reach the return value.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = kW;
  cinfo.image_height = kH;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Defaults depend on in_color_space, so they must follow it; the density fields are set
  // afterwards because jpeg_set_defaults resets them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
  cinfo.density_unit = 1;
  cinfo.X_density = 72;
  cinfo.Y_density = 72;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The const_cast only satisfies libjpeg's non-const row type; the rows are read and not
    // written.
    JSAMPROW row = const_cast<uint8_t*>(&rgb[static_cast<size_t>(cinfo.next_scanline) * kW * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means bad usage and 1 means the file could not be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample OUT.jpg\n");
    return 2;
  }
  Canvas cv;
  // A fixed seed makes every run draw the same picture.
  Random rnd{20240601};
  // Order matters: the lake reflects the sky and hills, the ground overwrites the lake's last
  // rows, and the blades are blended over the ground.
  draw_land_and_sky(cv);
  draw_lake(cv);
  draw_ground(cv);
  draw_blades(cv, rnd);
  std::vector<uint8_t> bytes(static_cast<size_t>(kW) * kH * 3);
  for (size_t i = 0; i < cv.px.size(); ++i) {
    const Rgb& p = cv.px[i];
    // Values outside 0..255 from additive light are clamped, then rounded to the nearest byte.
    bytes[3 * i] = static_cast<uint8_t>(std::lround(std::clamp(p.r, 0.0f, 255.0f)));
    bytes[3 * i + 1] = static_cast<uint8_t>(std::lround(std::clamp(p.g, 0.0f, 255.0f)));
    bytes[3 * i + 2] = static_cast<uint8_t>(std::lround(std::clamp(p.b, 0.0f, 255.0f)));
  }
  if (!write_jpeg(argv[1], bytes)) {
    std::fprintf(stderr, "make_sample: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
