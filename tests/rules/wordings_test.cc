// Real wordings from public forms and notices, scored against the reading a
// person makes of them (tests/fixtures/wordings/). A wording read otherwise
// is a user whose output the form will refuse.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/msg.h"
#include "rules/notice.h"
#include "rules/rule.h"

namespace tarvo {
namespace {

// Of the single wordings a person reads unambiguously, at least this share
// must read as meant.
constexpr double kAgreementBar = 0.95;
// Of the real notices, at least this share must read as meant; the notices
// written in their shapes must all read as meant.
constexpr double kRealNoticeBar = 0.9;

std::vector<Json> read_jsonl(const std::string& name) {
  std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/wordings/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<Json> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(Json::parse(line));
  }
  return out;
}

// The scored fields of a rule, as the fixtures write them.
Json scored(const Rule& r) {
  Json j = to_json(r);
  j.erase("notes");
  return j;
}

// Compares a reading with the meaning field by field; lengths as numbers.
// Answers the differences, empty when they agree.
std::string differences(const Json& got, const Json& meant) {
  std::string out;
  for (const auto& [key, want] : meant.items()) {
    if (key == "label") continue;
    const Json& have = got.contains(key) ? got.at(key) : Json(nullptr);
    bool same = have == want;
    if (key == "length" && have.is_object() && want.is_object()) {
      same = have.at("unit") == want.at("unit") &&
             std::abs(have.at("width").get<double>() - want.at("width").get<double>()) < 1e-9 &&
             std::abs(have.at("height").get<double>() - want.at("height").get<double>()) < 1e-9;
    }
    if (!same) out += " " + key + "=" + have.dump() + " (meant " + want.dump() + ")";
  }
  return out;
}

TEST(RealWordings, MostReadAsMeant) {
  size_t scored_count = 0, agreed = 0;
  for (const Json& w : read_jsonl("wordings.jsonl")) {
    const Json& meant = w.at("meaning");
    if (meant.contains("ambiguous")) continue;
    ++scored_count;
    std::string text = w.at("text").get<std::string>();
    Result<Rule> got = rule::parse(text);
    std::string diff;
    if (meant.contains("none")) {
      if (got.ok()) diff = " read " + scored(*got).dump() + " (meant no limit)";
    } else if (!got.ok()) {
      diff = " failed with " + parse_msg(got.error())->key;
    } else {
      diff = differences(scored(*got), meant);
    }
    if (diff.empty()) {
      ++agreed;
    } else {
      std::printf("  disagrees %s «%s»:%s\n", w.at("id").get<std::string>().c_str(), text.c_str(),
                  diff.c_str());
    }
  }
  double share = scored_count ? static_cast<double>(agreed) / scored_count : 0;
  std::printf("real wordings read as meant: %zu of %zu (%.1f%%)\n", agreed, scored_count, share * 100);
  EXPECT_GE(share, kAgreementBar);
}

// A notice, real or written in the shape of real ones, gives one slot per
// upload with that upload's limits.
TEST(RealWordings, NoticesReadAsMeant) {
  for (const char* file : {"notices.jsonl", "notices-written.jsonl"}) {
    bool written = std::string(file) == "notices-written.jsonl";
    size_t agreed = 0, count = 0;
    for (const Json& n : read_jsonl(file)) {
      ++count;
      std::string id = n.at("id").get<std::string>();
      Result<std::vector<Slot>> got = parse_notice(n.at("text").get<std::string>());
      const Json& meant = n.at("meaning");
      std::string diff;
      if (!got.ok()) {
        diff = " failed";
      } else if (got->size() != meant.size()) {
        diff = " " + std::to_string(got->size()) + " slots (meant " + std::to_string(meant.size()) + "):";
        for (const Slot& s : *got) diff += " «" + s.label + "»";
      } else {
        for (size_t i = 0; i < meant.size(); ++i) {
          const Slot& s = (*got)[i];
          std::string label = meant[i].at("label").get<std::string>();
          if (s.label != label) diff += " label «" + s.label + "» (meant «" + label + "»)";
          std::string d = differences(scored(s.rule), meant[i]);
          if (!d.empty()) diff += " " + label + ":" + d;
        }
      }
      if (diff.empty()) ++agreed;
      else std::printf("  disagrees %s:%s\n", id.c_str(), diff.c_str());
      if (written) {
        EXPECT_TRUE(diff.empty()) << id << diff;
      }
    }
    std::printf("%s read as meant: %zu of %zu\n", file, agreed, count);
    if (!written) {
      EXPECT_GE(static_cast<double>(agreed), kRealNoticeBar * static_cast<double>(count));
    }
  }
}

// Wordings from real forms that each exposed one misreading; the row says
// which.
struct Meant {
  const char* text;
  const char* why;
  std::optional<uint32_t> min{}, max{}, w{}, h{};
  std::optional<Length> length{};
};

const Meant kMeant[] = {
    {"Photo: Min 20 KB Max 50 KB (JPG only)", "a bound word before a number opens it", 20, 50},
    {"Photo size 20 KB upto 50 KB", "'upto' joins two sizes into a range", 20, 50},
    {"Min 20 KB Max: 50 KB", "a waiting bound word is not closed by the next one", 20, 50},
    {"Minimum file size of the photo is 20 KB", "a bound word reaches eight tokens", 20},
    {"Files over 2MB will not be accepted.", "a refusing sentence turns 'over' around", {}, 2048},
    {"Les fichiers de plus de 2 Mo seront refusés.", "refusal in French", {}, 2048},
    {"If the size of the image is more than 80 kb resize it", "an if-clause names what to avoid", {}, 80},
    {"Photo size should not be more than 2 MBs", "plural units", {}, 2048},
    {"not more than 1 M.B.", "dotted units", {}, 1024},
    {"Signature file shouldn’t be less than 10 KB", "typographic apostrophe", 10},
    {"La photo ne doit pas dépasser 200 ko", "a French bound after a Not", {}, 200},
    {"El archivo no puede ser inferior a 10 KB ni superior a 1 MB", "'ni' negates", 10, 1024},
    {"ＪＰＧ ２０～５０ＫＢ", "full-width forms fold (NFKC)", 20, 50},
    {"Size of file should be between 10kb 20kb", "'between' with its joiner lost", 10, 20},
    {"The signature must be exactly 236 pixels wide x 79 pixels high", "side words", {}, {}, 236, 79},
    {"Dimensión 240*288 pixeles", "'*' joins a pair", {}, {}, 240, 288},
    {"414 sur 532 pixels", "'sur' joins a pair", {}, {}, 414, 532},
    {"Be sized in 600(height) x 400(width) pixels", "side words in brackets", {}, {}, 400, 600},
    {"The image size of the signature should be 100×300 (Height × Width) in pixels",
     "order words after the pair", {}, {}, 300, 100},
    {"Width: 200 px, Height: 230 px", "sides named one by one", {}, {}, 200, 230},
    {"Photo - JPG - Max 50 KB - 200 x 230 px", "a number starting a pair ends no range", {}, 50, 200, 230},
    {"United Kingdom 600×750 px minimum, JPEG, max 10 MB.", "a pixel bound is no target", {}, 10240},
    {"4.0 cm (width) x 2.0 cm (height)", "side words on a printed size", {}, {}, {}, {},
     Length{4, 2, LengthUnit::Cm}},
    {"Please draw a box of size 2 cm × 6 cm (Height × Width)", "printed size given height first",
     {}, {}, {}, {}, Length{6, 2, LengthUnit::Cm}},
    {"وبمقاس 35×45 ملم", "Arabic millimetres", {}, {}, {}, {}, Length{35, 45, LengthUnit::Mm}},
    {"Tamaño pasaporte (4.5 cm X 3.5 cm)", "a photograph is upright", {}, {}, {}, {},
     Length{3.5, 4.5, LengthUnit::Cm}},
    {"Signature box 50mm x 20mm", "a signature box is not", {}, {}, {}, {},
     Length{50, 20, LengthUnit::Mm}},
};

TEST(ParseRule, ReadsRealWordingsAsMeant) {
  for (const Meant& row : kMeant) {
    SCOPED_TRACE(std::string(row.text) + " — " + row.why);
    Result<Rule> got = rule::parse(row.text);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got->min_kb, row.min);
    EXPECT_EQ(got->max_kb, row.max);
    EXPECT_EQ(got->width, row.w);
    EXPECT_EQ(got->height, row.h);
    EXPECT_EQ(got->length, row.length);
  }
}

// The maximum stated in a sentence is not undone by a pixel bound, and a
// bound-only pixel pair is no rule at all.
TEST(ParseRule, PixelBoundsAreNoTarget) {
  EXPECT_EQ(rule::parse("The maximum image size of the signature should be 160×560 in pixels.").error(),
            msg("rule.nothing"));
  EXPECT_EQ(rule::parse("Las dimensiones mínimas aceptables son 600 pixeles (ancho) x 600 pixeles (altura).")
                .error(),
            msg("rule.nothing"));
}

}  // namespace
}  // namespace tarvo
