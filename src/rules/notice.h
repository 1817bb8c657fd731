// The notice parser: splits a pasted exam or job notice that lists several
// uploads into upload slots, each with its label, its rule and an output
// file name made from the label. Uploads come one per line («Photograph:
// JPG, 20 to 50 KB»), as a heading with lines or list items below it, as
// label lines with value lines, as rows of a pasted table (Markdown pipes,
// one cell per line, tabs), or several in one sentence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/result.h"
#include "rules/rule.h"

namespace tarvo {

// One upload of a notice.
struct Slot {
  std::string label;        // as written, trimmed; empty when the line has none
  Rule rule;
  std::string output_name;  // lower case, "-" between words, unique in the list
  bool operator==(const Slot&) const = default;
};

// {label, rule, outputName}.
Json to_json(const Slot& s);

// One slot per upload that carries a usable rule, in text order; never
// empty. Time linear in the text's length.
// Fails with the first line's rule error, or with rule.noticeBlank when no
// line held anything but white space and bullets. Invalid UTF-8 counts as U+FFFD.
Result<std::vector<Slot>> parse_notice(std::string_view text);

// The output name for a label: lower-cased letters and digits with one "-"
// for each run of anything else, no "-" at either end; "file-N" when that
// leaves nothing.
std::string output_name_for(std::string_view label, size_t n);

}  // namespace tarvo
