// Throughput of the rule and notice parsers on 1 MB texts of several shapes:
// a realistic notice repeated, one long run of digits, punctuation, and
// Arabic wording with Arabic-Indic digits. Prints MB/s per shape (best of
// several runs). The parsers must stay linear: a shape far slower than the
// others points at a step that rescans.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "rules/notice.h"
#include "rules/rule.h"

namespace {

constexpr size_t kSize = size_t{1} << 20;

std::string repeat_to_size(const std::string& unit) {
  std::string out;
  out.reserve(kSize + unit.size());
  while (out.size() < kSize) out += unit;
  return out;
}

double best_mb_per_s(const std::string& text, const std::function<void(const std::string&)>& run) {
  double best = 0;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    run(text);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, static_cast<double>(text.size()) / (1 << 20) / s);
  }
  return best;
}

}  // namespace

int main() {
  using namespace tarvo;
  const std::string notice_unit =
      "• Photograph: JPG, 20 to 50 KB, 200 x 230 pixels\n"
      "• Signature – JPG 10-20 KB\n"
      "Class 10 marksheet: PDF, max 300 KB\n"
      "Taille maximale : 2 Mo. tamaño máximo 500 KB\n";
  struct Shape {
    const char* name;
    std::string text;
  };
  const std::vector<Shape> shapes = {
      {"notice text", repeat_to_size(notice_unit)},
      {"digits", std::string(kSize, '7')},
      {"digit groups", repeat_to_size("1.")},
      {"punctuation", repeat_to_size(",.:;-/()")},
      {"max max max", repeat_to_size("max ")},
      {"arabic", repeat_to_size("حجم الصورة لا يزيد عن ١٠٠ كيلوبايت وأقل من ٢٠ ك.ب ")},
      // Pasted tables: a thousand rows and far more must read in one pass.
      {"pipe table", "| Upload | Size | Pixels |\n|---|---|---|\n" +
                         repeat_to_size("| Photograph of candidate | 20 KB to 50 KB | 200 x 230 |\n")},
      {"flat table", "|\nUpload |\nSize |\n" + repeat_to_size("|\nSignature of candidate |\n10 kb to 20 kb |\n")},
      {"label lines", repeat_to_size("Photo Size\n350×450 px\nPhoto Max\n10–100 KB\n")},
      {"html list", repeat_to_size("## Photo\n<ul>\n<li>Taille : entre 10 Ko et 5 Mo.</li>\n</ul>\n")},
      // One long sentence naming uploads over and over.
      {"prose uploads",
       repeat_to_size("photo and signature below 50 KB & 20 KB respectively, while the thumb is 30 KB ")},
  };
  auto rule_run = [](const std::string& t) { (void)rule::parse(t); };
  auto notice_run = [](const std::string& t) { (void)parse_notice(t); };
  std::printf("%-14s %12s %12s\n", "shape (1 MB)", "parse MB/s", "notice MB/s");
  for (const Shape& s : shapes) {
    std::printf("%-14s %12.1f %12.1f\n", s.name, best_mb_per_s(s.text, rule_run),
                best_mb_per_s(s.text, notice_run));
  }
  return 0;
}
