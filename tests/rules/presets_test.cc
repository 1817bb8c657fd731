#include "rules/presets.h"

#include <set>

#include <gtest/gtest.h>

namespace tarvo {
namespace {

// Settings remember presets by id: the ids and their order must not drift.
TEST(Presets, IdsInOrderAndDistinct) {
  const std::vector<std::string> want = {
      "nta-signature", "ssc-form",  "nta-postcard", "nta-photo",      "under-20",
      "under-30",      "under-50",  "under-100",    "under-200",      "under-300",
      "under-500",     "signature-scan", "square-400", "square-512",  "square-600",
      "web-1920",      "email-1mb", "email-5mb"};
  std::vector<std::string> got;
  std::set<std::string> distinct;
  for (const Preset& p : presets::all()) {
    got.push_back(p.id);
    distinct.insert(p.id);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(distinct.size(), want.size());
}

TEST(Presets, LimitsAndFit) {
  std::vector<Preset> all = presets::all();
  for (size_t i = 0; i < all.size(); ++i) {
    const Preset& p = all[i];
    SCOPED_TRACE(p.id);
    EXPECT_TRUE(p.max_kb.has_value());
    EXPECT_EQ(p.min_kb.has_value(), i < 4);  // only the exam ranges have a floor
    EXPECT_EQ(p.verified, i >= 4);
    EXPECT_EQ(p.format, OutFormat::Jpeg);
    EXPECT_EQ(p.fit == Fit::Exact, p.id.starts_with("square-"));
    if (p.min_kb) {
      EXPECT_LE(*p.min_kb, *p.max_kb);
    }
  }
  const Preset& web = all[15];
  EXPECT_EQ(web.width, 1920u);
  EXPECT_FALSE(web.height.has_value());
  EXPECT_EQ(web.fit, Fit::Within);
  EXPECT_EQ(all[16].max_kb, 1024u);  // a megabyte is 1024 KB
  EXPECT_EQ(all[17].max_kb, 5120u);
}

TEST(Presets, JsonMembersInOrder) {
  EXPECT_EQ(to_json(presets::all()[12]).dump(),
            R"({"id":"square-400","label":"Square profile picture · 400x400, under 100 KB",)"
            R"("group":"General targets","maxKb":100,"minKb":null,"width":400,"height":400,)"
            R"("fit":"exact","format":"jpeg","verified":true,"note":"Generic target."})");
  EXPECT_EQ(to_json(presets::all()[0]).dump(),
            R"({"id":"nta-signature","label":"JPEG 10 to 30 KB","group":"Presets","maxKb":30,)"
            R"("minKb":10,"width":null,"height":null,"fit":"within","format":"jpeg","verified":false,)"
            R"("note":"Range read from an exam authority's own published bulletin, 2026-08-31; )"
            R"(no upload form has been tested with it."})");
}

}  // namespace
}  // namespace tarvo
