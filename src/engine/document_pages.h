// The pages of documents being combined: picture files, one page each, and
// the pages of PDFs, rendered by libvips' PDF loader (poppler). A page is
// made again for every attempt at a scale, so at most one decoded page is
// in memory at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image.h"
#include "records/records.h"
#include "records/result.h"

namespace tarvo {

// A PDF page at scale 1 is rendered at this resolution: text stays readable
// and a printout keeps the page's size, while a 300 dpi scan is not decoded
// at more pixels than a form could want.
inline constexpr int kPdfRenderDpi = 150;
// Documents with more pages are refused: no form asks for a longer upload,
// and each page costs a render.
inline constexpr int kMostPdfPages = 200;

struct PageSource {
  std::string file;
  int page = -1;  // the PDF page, from 0; -1 for a picture file
  // Pixels at scale 1 after the job's dimension step: the picture upright,
  // a PDF page at kPdfRenderDpi. 0 until a picture's header has been read.
  int width = 0;
  int height = 0;
};

// True when the file starts as a PDF ("%PDF-"); false when it cannot be read.
bool is_pdf_file(const std::string& path);

// The number of pages poppler finds in the PDF at `path`, whatever their
// number. Errors: engine.damaged (also when poppler cannot open it),
// engine.pdfEncrypted.
Result<int> pdf_page_count(const std::string& path);

// The pages of `inputs` in order; a PDF gives all its pages. A PDF is
// refused when it is cut short or damaged (engine.damaged), locked with a
// password (engine.pdfEncrypted) or has more than kMostPdfPages pages, or
// all inputs together have (engine.pdfTooManyPages {pages, most}). Picture
// files are not read here.
Result<std::vector<PageSource>> open_pages(const std::vector<std::string>& inputs);

// The page at `scale` of its size (0 < scale <= 1) after the job's
// dimension step (always "within": a document keeps its proportions), as
// 8-bit RGB held in memory; fills in a picture's size at scale 1. A JPEG is
// decoded reduced when that still leaves twice the pixels; a PDF page is
// rendered on white at the resolution that gives the size. Errors: those of
// load_image; engine.pdfPageTooLarge {page, w, h} when the page at that
// resolution is over the pixel limit; engine.damaged or engine.pdfEncrypted
// when poppler cannot render it.
Result<Image> render_page(PageSource& page, double scale, const Options& options);

// The inputs' bytes together (a file that cannot be measured counts 0).
uint64_t input_bytes(const std::vector<std::string>& inputs);

// The time a job may spend making pages; checked before each page.
using Deadline = std::chrono::steady_clock::time_point;
inline constexpr std::chrono::seconds kPagesTimeLimit{300};

// OK before the deadline; engine.pagesTooSlow {seconds} after it.
Status check_deadline(Deadline deadline);

}  // namespace tarvo
