#include "rules/notice.h"

#include <gtest/gtest.h>

#include "engine/msg.h"

namespace tarvo {
namespace {

const char kNotice[] =
    "Upload the following documents:\n"
    "• Photograph: JPG, 20 to 50 KB, 200 x 230 pixels\n"
    "• Signature – JPG 10-20 KB\n"
    "- Left thumb impression: 20-50 kb\n"
    "Class 10 marksheet: PDF, max 300 KB\n"
    "Photo: 10 to 40 KB\n";

struct Want {
  const char* label;
  const char* name;
  std::optional<uint32_t> min, max, w, h;
  std::optional<OutFormat> format;
};

void expect_slots(const std::vector<Slot>& got, const std::vector<Want>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].label, want[i].label);
    EXPECT_EQ(got[i].output_name, want[i].name);
    EXPECT_EQ(got[i].rule.min_kb, want[i].min);
    EXPECT_EQ(got[i].rule.max_kb, want[i].max);
    EXPECT_EQ(got[i].rule.width, want[i].w);
    EXPECT_EQ(got[i].rule.height, want[i].h);
    EXPECT_EQ(got[i].rule.format, want[i].format);
  }
}

TEST(ParseNotice, SplitsANoticeIntoSlots) {
  Result<std::vector<Slot>> got = parse_notice(kNotice);
  ASSERT_TRUE(got.ok()) << got.error();
  expect_slots(*got, {
      {"Photograph", "photograph", 20, 50, 200, 230, OutFormat::Jpeg},
      {"Signature", "signature", 10, 20, {}, {}, OutFormat::Jpeg},  // through " – "
      {"Left thumb impression", "left-thumb-impression", 20, 50, {}, {}, {}},
      // A digit before ":" makes it no label: the whole line is the rule.
      {"", "file-4", {}, 300, {}, {}, OutFormat::Pdf},
      {"Photo", "photo", 10, 40, {}, {}, {}},
  });
}

// Windows line ends must not leak a "\r" into labels or rules.
TEST(ParseNotice, CrLfReadsLikeLf) {
  std::string crlf;
  for (char c : std::string(kNotice)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(*parse_notice(crlf), *parse_notice(kNotice));
}

TEST(ParseNotice, NamesAreUnique) {
  const std::pair<const char*, std::vector<Want>> rows[] = {
      {"JPG, 20 to 50 KB", {{"", "file-1", 20, 50, {}, {}, OutFormat::Jpeg}}},
      {"Photo: 20 KB\nPhoto: 30 KB", {{"Photo", "photo", {}, 20, {}, {}, {}}, {"Photo", "photo-2", {}, 30, {}, {}, {}}}},
      // Six words are a sentence, not a label.
      {"Photo: 20 KB\nthe photo of the candidate here: 30 KB",
       {{"Photo", "photo", {}, 20, {}, {}, {}}, {"", "file-2", {}, 30, {}, {}, {}}}},
      // A label of symbols only makes no name of its own.
      {"Photo: 20 KB\n★★ : 30 KB", {{"Photo", "photo", {}, 20, {}, {}, {}}, {"★★", "file-2", {}, 30, {}, {}, {}}}},
      // Leading bullets go, even when they leave no label before the ":".
      {"*** : 30 KB", {{"", "file-1", {}, 30, {}, {}, {}}}},
      {"Photo (colour) / ID：20 KB\nالصورة الشخصية: ٢٠ كيلوبايت",
       {{"Photo (colour) / ID", "photo-colour-id", {}, 20, {}, {}, {}},
        {"الصورة الشخصية", "الصورة-الشخصية", {}, 20, {}, {}, {}}}},
      // A numeral of another script is as much a number as an ASCII digit.
      {"Class Ⅻ sheet: 30 KB", {{"", "file-1", {}, 30, {}, {}, {}}}},
      // The first separator that gives a valid label wins.
      {"Form 2: sign - 30 KB", {{"", "file-1", {}, 30, {}, {}, {}}}},
      {"Signature - 30 KB", {{"Signature", "signature", {}, 30, {}, {}, {}}}},
  };
  for (const auto& [text, want] : rows) {
    SCOPED_TRACE(text);
    Result<std::vector<Slot>> got = parse_notice(text);
    ASSERT_TRUE(got.ok()) << got.error();
    expect_slots(*got, want);
  }
}

TEST(ParseNotice, FailsWithTheFirstLinesErrorOrEmpty) {
  EXPECT_EQ(parse_notice("Please read carefully.\n50 KB or 100 KB").error(), msg("rule.nothing"));
  EXPECT_EQ(parse_notice("50 KB or 100 KB\nPlease read carefully.").error(), msg("rule.manySizes"));
  EXPECT_EQ(parse_notice("").error(), "");
  EXPECT_EQ(parse_notice("  \n\r\n * \n•-*•\n\t").error(), "");
}

// Notices as real forms lay them out: each row guards one way of naming an
// upload that used to become a slot per line, or none.
TEST(ParseNotice, ReadsUploadsAsLaidOut) {
  const std::pair<const char*, std::vector<Want>> rows[] = {
      // A label line of its own gathers the lines with limits below it.
      {"Signature:\nSign on white paper.\nDimensions 140 x 60 pixels.\nSize between 10 KB and 20 KB.",
       {{"Signature", "signature", 10, 20, 140, 60, {}}}},
      // Property lines («File type:») belong to the upload above them.
      {"Photo: 20-50 KB\nFile type: jpg\nSignature: 10-20 KB\nFile type: png",
       {{"Photo", "photo", 20, 50, {}, {}, OutFormat::Jpeg},
        {"Signature", "signature", 10, 20, {}, {}, OutFormat::Png}}},
      // A heading without a colon, and list markers before labels.
      {"Photograph\na) Size: 20 to 50 KB\nb) Format: JPG\nSignature\na) Size: 10 to 20 KB",
       {{"Photograph", "photograph", 20, 50, {}, {}, OutFormat::Jpeg},
        {"Signature", "signature", 10, 20, {}, {}, {}}}},
      // Sections that each give one property complete the same upload.
      {"1. Formats\na. PHOTO (.jpg)\nb. CERTIFICATE (.pdf)\n2. Maximum size\na. PHOTO - upto 200 KB\n"
       "b. CERTIFICATE - upto 2 MB",
       {{"PHOTO", "photo", {}, 200, {}, {}, OutFormat::Jpeg},
        {"CERTIFICATE", "certificate", {}, 2048, {}, {}, OutFormat::Pdf}}},
      // One sentence, two uploads, each with its own limit.
      {"Photo 20-50 KB and signature 10-20 KB, both JPG.",
       {{"Photo", "photo", 20, 50, {}, {}, OutFormat::Jpeg},
        {"signature", "signature", 10, 20, {}, {}, OutFormat::Jpeg}}},
      // Two uploads sharing one limit stay one rule.
      {"Photograph and signature must each be 20 to 50 KB.", {{"", "file-1", 20, 50, {}, {}, {}}}},
  };
  for (const auto& [text, want] : rows) {
    SCOPED_TRACE(text);
    Result<std::vector<Slot>> got = parse_notice(text);
    ASSERT_TRUE(got.ok()) << got.error();
    expect_slots(*got, want);
  }
}

// Odd bytes and huge notices must neither crash nor produce invalid JSON.
TEST(ParseNotice, SurvivesOddInput) {
  Result<std::vector<Slot>> got = parse_notice("Ph\xffoto\xc3: 20 KB\n\xe2\x80\xa2\xe2\x80");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->at(0).label, "Ph\uFFFDoto\uFFFD");
  EXPECT_NO_THROW(to_json(got->at(0)).dump());
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "Photo: 20 KB\n";
  got = parse_notice(many);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->size(), 20000u);
  EXPECT_EQ(got->back().output_name, "photo-20000");
}

TEST(ParseNotice, SlotJsonOrder) {
  Result<std::vector<Slot>> got = parse_notice("Photo: 20 KB");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(to_json(got->at(0)).dump(),
            R"({"label":"Photo","rule":{"minKb":null,"maxKb":20,"width":null,"height":null,)"
            R"("format":null,"notes":[],"dpi":null,"length":null},"outputName":"photo"})");
}

TEST(OutputName, FromLabel) {
  const std::pair<const char*, const char*> rows[] = {
      {"Left  thumb -- impression!", "left-thumb-impression"},
      {"  Photo", "photo"},            // never starts with "-"
      {"ÉCOLE Öffentlich", "école-öffentlich"},
      {"", "file-3"},
      {"★ ✓", "file-3"},
      {"ΟΔΟΣ", "οδος"},                // full lower-casing: final sigma
  };
  for (auto [label, want] : rows) EXPECT_EQ(output_name_for(label, 3), want) << label;
}

}  // namespace
}  // namespace tarvo
