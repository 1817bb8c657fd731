#include "engine/jpeg_floor.h"

#include <jpeglib.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/encode.h"
#include "engine/phase_clock.h"

namespace tarvo {
namespace {

// Rows of one MCU at 4:2:0; a band that starts and ends on these holds the
// same blocks as the whole image there.
constexpr int kMcuRows = 16;
// Bands taken, spread over the picture, before giving up.
constexpr int kChunks = 8;
// The bound must pass the length by this much, so that nothing short of a
// different encoder library could make the answer differ.
constexpr double kSafety = 1.02;
constexpr double kMostSampled = 0.65;

// The position in a block (row-major) of the k-th coefficient in zig-zag order.
constexpr std::array<int, 64> kNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Bit length of a coefficient's magnitude, as the Huffman symbols count it.
int magnitude_bits(int v) {
  int a = v < 0 ? -v : v;
  int n = 0;
  while (a) {
    ++n;
    a >>= 1;
  }
  return n;
}

// Symbol counts of the four Huffman tables (DC and AC, luma and the chroma
// table Cb and Cr share) and the magnitude bits sent after the symbols as
// they are.
struct SymbolTally {
  std::array<std::array<uint64_t, 256>, 4> symbols{};
  uint64_t extra_bits = 0;

  void add_dc(int diff, int table) {
    const int nbits = magnitude_bits(diff);
    ++symbols[table][nbits];
    extra_bits += static_cast<uint64_t>(nbits);
  }

  void add_ac(const JCOEF* block, int table) {
    int run = 0;
    for (int k = 1; k < 64; ++k) {
      const int v = block[kNatural[k]];
      if (v == 0) {
        ++run;
        continue;
      }
      while (run > 15) {
        ++symbols[2 + table][0xF0];
        run -= 16;
      }
      const int nbits = magnitude_bits(v);
      ++symbols[2 + table][(run << 4) | nbits];
      extra_bits += static_cast<uint64_t>(nbits);
      run = 0;
    }
    if (run > 0) ++symbols[2 + table][0x00];
  }

  // Fewest bits any prefix code can spend on these symbols, plus the magnitude bits.
  double bits() const {
    double total = static_cast<double>(extra_bits);
    for (const auto& table : symbols) {
      double n = 0;
      for (uint64_t c : table) n += static_cast<double>(c);
      for (uint64_t c : table) {
        if (c) total += static_cast<double>(c) * std::log2(n / static_cast<double>(c));
      }
    }
    return total;
  }
};

// Encodes rows [top, top + rows) of the packed RGB pixels as a JPEG of
// their own with the settings of the real encoder, reads its quantised
// coefficients back and adds their AC symbols. False when libjpeg fails.
bool tally_band(const uint8_t* pixels, int width, int top, int rows, int quality, SymbolTally& tally) {
  ErrorJump err;
  jpeg_compress_struct c{};
  jpeg_decompress_struct d{};
  unsigned char* mem = nullptr;
  unsigned long mem_size = 0;
  bool c_made = false, d_made = false;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_error;
  if (setjmp(err.jump)) {
    if (c_made) jpeg_destroy_compress(&c);
    if (d_made) jpeg_destroy_decompress(&d);
    std::free(mem);
    return false;
  }
  jpeg_create_compress(&c);
  c_made = true;
  jpeg_mem_dest(&c, &mem, &mem_size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(rows);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + (static_cast<size_t>(top) + c.next_scanline) * width * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  c_made = false;

  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_error;
  jpeg_create_decompress(&d);
  d_made = true;
  jpeg_mem_src(&d, mem, mem_size);
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* coefs = jpeg_read_coefficients(&d);
  const bool four_two_zero = d.num_components == 3 && d.comp_info[0].h_samp_factor == 2 &&
                             d.comp_info[0].v_samp_factor == 2 && d.comp_info[1].h_samp_factor == 1 &&
                             d.comp_info[1].v_samp_factor == 1 && d.comp_info[2].h_samp_factor == 1 &&
                             d.comp_info[2].v_samp_factor == 1;
  // Blocks in the order the encoder codes them: MCU by MCU, each
  // component's blocks of the MCU row by row. A block's DC is coded as the
  // difference from the one before it of its component, so only the first
  // of each component differs from the whole image (its predecessor lies
  // above the band) and is left out; the padding blocks at the right edge
  // repeat their row's last DC and are left out with their differences of 0.
  const int mcu_rows = four_two_zero ? rows / kMcuRows : 0;
  const JDIMENSION mcu_cols = (d.comp_info[0].width_in_blocks + 1) / 2;
  std::array<bool, 3> started{};
  std::array<int, 3> last_dc{};
  for (int my = 0; my < mcu_rows; ++my) {
    for (JDIMENSION mx = 0; mx < mcu_cols; ++mx) {
      for (int ci = 0; ci < 3; ++ci) {
        jpeg_component_info& comp = d.comp_info[ci];
        const int table = ci == 0 ? 0 : 1;
        const int v = comp.v_samp_factor;
        const int h = comp.h_samp_factor;
        JBLOCKARRAY band = (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), coefs[ci],
                                                       static_cast<JDIMENSION>(my * v), static_cast<JDIMENSION>(v),
                                                       FALSE);
        for (int yy = 0; yy < v; ++yy) {
          for (int xx = 0; xx < h; ++xx) {
            const JDIMENSION bx = mx * static_cast<JDIMENSION>(h) + static_cast<JDIMENSION>(xx);
            if (bx >= comp.width_in_blocks) continue;
            const JCOEF* block = band[yy][bx];
            if (started[ci]) tally.add_dc(block[0] - last_dc[ci], table);
            started[ci] = true;
            last_dc[ci] = block[0];
            tally.add_ac(block, table);
          }
        }
      }
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::free(mem);
  return four_two_zero;
}

}  // namespace

uint64_t jpeg_floor(const Image& rgb, int quality) {
  if (quality >= 90 || rgb.bands() != 3 || rgb.format() != VIPS_FORMAT_UCHAR) return 0;
  const int mcu_rows = rgb.height() / kMcuRows;
  Result<const uint8_t*> pixels = rgb_pixels(rgb, "jpeg");
  if (mcu_rows == 0 || !pixels) return 0;
  SymbolTally tally;
  if (!tally_band(*pixels, rgb.width(), 0, mcu_rows * kMcuRows, quality, tally)) return 0;
  return static_cast<uint64_t>(tally.bits() / 8.0);
}

bool jpeg_reaches(const Image& rgb, int quality, uint64_t length) {
  if (quality >= 90 || rgb.bands() != 3 || rgb.format() != VIPS_FORMAT_UCHAR) return false;
  PhaseScope phase("jpeg floor (sampled bands)");
  const int width = rgb.width();
  // Only whole MCU rows above any padded last row.
  const int mcu_rows = rgb.height() / kMcuRows;
  if (mcu_rows < kChunks) return false;
  Result<const uint8_t*> pixels = rgb_pixels(rgb, "jpeg");
  if (!pixels) return false;
  const double want = static_cast<double>(length) * 8.0 * kSafety;
  // Spread over the picture: chunk i of eight, taken in this order.
  constexpr int order[kChunks] = {0, 4, 2, 6, 1, 5, 3, 7};
  SymbolTally tally;
  int sampled = 0;
  for (int n = 0; n < kChunks; ++n) {
    const int first = mcu_rows * order[n] / kChunks;
    const int last = mcu_rows * (order[n] + 1) / kChunks;
    if (last <= first) continue;
    if (!tally_band(*pixels, width, first * kMcuRows, (last - first) * kMcuRows, quality, tally)) return false;
    sampled += last - first;
    const double bits = tally.bits();
    if (bits >= want) return true;
    // Not worth going on when, at this rate, more than about two thirds of
    // the picture would be needed: the real encoding is then cheaper.
    if (bits * mcu_rows / sampled * kMostSampled < want) return false;
  }
  return false;
}

}  // namespace tarvo
