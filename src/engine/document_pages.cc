#include "engine/document_pages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/dimensions.h"
#include "engine/load.h"
#include "engine/pdf_intact.h"
#include "engine/pixel_limit.h"
#include "records/msg.h"

namespace tarvo {
namespace {

// An encrypted document names its /Encrypt dictionary in the trailer, at the
// end of the file, or at its start when the file is linearised.
constexpr std::streamoff kTrailerReach = 64 * 1024;

bool names_encryption(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  auto holds = [&](std::streamoff from, std::streamoff length) {
    std::string piece(static_cast<size_t>(length), '\0');
    in.seekg(from);
    in.read(piece.data(), length);
    return piece.find("/Encrypt") != std::string::npos;
  };
  const std::streamoff head = std::min(size, kTrailerReach);
  return holds(0, head) || (size > head && holds(std::max(head, size - kTrailerReach),
                                                 size - std::max(head, size - kTrailerReach)));
}

// poppler says "encrypted" or asks for a password when it cannot open a locked file.
bool locked_text(std::string_view why) {
  return why.find("ncrypt") != std::string_view::npos || why.find("assword") != std::string_view::npos;
}

std::string unreadable_pdf(const std::string& why) {
  if (locked_text(why)) return msg("engine.pdfEncrypted");
  return msg("engine.damaged", {{"error", why}});
}

vips::VOption* page_options(int page, double dpi) {
  return vips::VImage::option()
      ->set("page", page)
      ->set("n", 1)
      ->set("dpi", dpi)
      ->set("access", VIPS_ACCESS_SEQUENTIAL)
      ->set("background", std::vector<double>{255.0});
}

Result<std::vector<PageSource>> pdf_pages(const std::string& file) {
  Result<int> count = pdf_page_count(file);
  if (!count) return count.take_error();
  if (*count > kMostPdfPages) {
    return fail(msg("engine.pdfTooManyPages", {{"pages", *count}, {"most", kMostPdfPages}}));
  }
  std::vector<PageSource> pages;
  try {
    for (int i = 0; i < *count; ++i) {
      const Image header = vips::VImage::pdfload(file.c_str(), page_options(i, kPdfRenderDpi));
      pages.push_back(PageSource{file, i, header.width(), header.height()});
    }
  } catch (const vips::VError& e) {
    return fail(unreadable_pdf(vips_error_text(e)));
  }
  if (pages.empty()) return fail(msg("engine.damaged", {{"error", "the PDF has no pages"}}));
  return pages;
}

int scaled_side(double scale, int side) {
  return static_cast<int>(std::max<long long>(1, round_half_away(scale * side)));
}

// Documents keep their proportions: an exact frame would cut text away.
Options within(const Options& options) {
  Options o = options;
  o.fit = Fit::Within;
  return o;
}

Result<Image> render_pdf_page(const PageSource& page, double scale, const Options& options) {
  const DimensionPlan plan = plan_dimensions(page.width, page.height, within(options));
  const int w = scaled_side(scale, plan.w);
  const int h = scaled_side(scale, plan.h);
  if (!check_pixel_limit(static_cast<uint64_t>(w), static_cast<uint64_t>(h))) {
    return fail(msg("engine.pdfPageTooLarge", {{"page", page.page + 1}, {"w", w}, {"h", h}}));
  }
  const double dpi = kPdfRenderDpi * static_cast<double>(w) / static_cast<double>(page.width);
  try {
    Image rendered = vips::VImage::pdfload(page.file.c_str(), page_options(page.page, dpi));
    Image rgb = to_rgb8(rendered);
    // poppler rounds the page's side its own way.
    if (rgb.width() != w || rgb.height() != h) rgb = resize_lanczos(rgb, w, h);
    return materialize(rgb);
  } catch (const vips::VError& e) {
    return fail(unreadable_pdf(vips_error_text(e)));
  }
}

Result<Image> render_picture(PageSource& page, double scale, const Options& options) {
  DimensionPlan plan;
  const DecodePlan reduce = [&](const PictureHeader& header) {
    plan = plan_dimensions(header.width, header.height, within(options));
    const int w = scaled_side(scale, plan.w);
    const int h = scaled_side(scale, plan.h);
    for (int r : {8, 4, 2}) {
      if (header.width / r >= 2 * w && header.height / r >= 2 * h) return r;
    }
    return 1;
  };
  Result<Image> decoded = load_image(page.file, reduce);
  if (!decoded) return decoded.take_error();
  // Decoders that read no header first are planned from the pixels.
  if (plan.w == 0) plan = plan_dimensions(decoded->width(), decoded->height(), within(options));
  page.width = plan.w;
  page.height = plan.h;
  const int w = scaled_side(scale, plan.w);
  const int h = scaled_side(scale, plan.h);
  Image rgb = to_rgb8(*decoded);
  if (rgb.width() != w || rgb.height() != h) rgb = resize_lanczos(rgb, w, h);
  return materialize(rgb);
}

}  // namespace

Result<int> pdf_page_count(const std::string& path) {
  ensure_vips();
  if (Status intact = check_pdf_intact(path); !intact) return intact.take_error();
  if (names_encryption(path)) return fail(msg("engine.pdfEncrypted"));
  try {
    const Image first = vips::VImage::pdfload(path.c_str(), page_options(0, kPdfRenderDpi));
    return first.get_typeof("n-pages") ? first.get_int("n-pages") : 1;
  } catch (const vips::VError& e) {
    return fail(unreadable_pdf(vips_error_text(e)));
  }
}

bool is_pdf_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[5] = {};
  return in.read(head, sizeof head) && std::string_view(head, sizeof head) == "%PDF-";
}

Result<std::vector<PageSource>> open_pages(const std::vector<std::string>& inputs) {
  ensure_vips();
  std::vector<PageSource> pages;
  for (const std::string& file : inputs) {
    if (!is_pdf_file(file)) {
      pages.push_back(PageSource{file});
      continue;
    }
    Result<std::vector<PageSource>> more = pdf_pages(file);
    if (!more) return more.take_error();
    if (pages.size() + more->size() > static_cast<size_t>(kMostPdfPages)) {
      return fail(msg("engine.pdfTooManyPages",
                      {{"pages", pages.size() + more->size()}, {"most", kMostPdfPages}}));
    }
    pages.insert(pages.end(), more->begin(), more->end());
  }
  return pages;
}

Result<Image> render_page(PageSource& page, double scale, const Options& options) {
  ensure_vips();
  try {
    if (page.page >= 0) return render_pdf_page(page, scale, options);
    return render_picture(page, scale, options);
  } catch (const vips::VError& e) {
    return fail("image processing failed: " + vips_error_text(e));
  }
}

uint64_t input_bytes(const std::vector<std::string>& inputs) {
  uint64_t total = 0;
  for (const std::string& file : inputs) {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(file, ec);
    if (!ec) total += n;
  }
  return total;
}

Status check_deadline(Deadline deadline) {
  if (std::chrono::steady_clock::now() < deadline) return ok_status();
  return fail(msg("engine.pagesTooSlow", {{"seconds", kPagesTimeLimit.count()}}));
}

}  // namespace tarvo
