#include <gtest/gtest.h>

#include "rules/rule.h"

namespace tarvo {
namespace {

// Each shape's example is read as the row says, and nothing else is read
// from it: a shape whose function drifted from its row, or a row placed
// after one that now takes its words, fails here by name.
TEST(RuleShapes, EachRowsExampleReadsAsTheRowSays) {
  ASSERT_FALSE(rule::shapes().empty());
  for (const rule::Shape& shape : rule::shapes()) {
    SCOPED_TRACE(std::string(shape.name) + ": " + std::string(shape.example));
    Result<Rule> read = rule::parse(shape.example);
    ASSERT_TRUE(read) << read.error();
    Json got = to_json(*read);
    const Json want = Json::parse(shape.reads);
    for (const auto& [key, value] : got.items()) {
      if (key == "notes") continue;
      EXPECT_EQ(value, want.contains(key) ? want[key] : Json(nullptr)) << key;
    }
    EXPECT_FALSE(shape.spans.empty());
  }
}

}  // namespace
}  // namespace tarvo
