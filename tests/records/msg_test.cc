#include "records/msg.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarvo {
namespace {

TEST(Msg, NoArgumentsEndsInAnEmptyObject) {
  std::string m = msg("dest.notChosen");
  EXPECT_EQ(m, std::string("\x01") + "dest.notChosen" + "\x01" + "{}");
  EXPECT_EQ(m.size(), 18u);
}

TEST(Msg, ArgumentsInByteOrderOfNamesAsStrings) {
  EXPECT_EQ(msg("row.converted", {{"w", 800}, {"h", 600}}),
            "\x01row.converted\x01{\"h\":\"600\",\"w\":\"800\"}");
  // Upper-case letters sort before lower-case ones by bytes.
  EXPECT_EQ(msg("k", {{"binary", 1}, {"Bytes", 2}}), "\x01k\x01{\"Bytes\":\"2\",\"binary\":\"1\"}");
}

TEST(Msg, LaterArgumentWithTheSameNameWins) {
  EXPECT_EQ(msg("k", {{"n", 1}, {"n", 2}}), "\x01k\x01{\"n\":\"2\"}");
}

// A nested descriptor or a quote in an argument must not break the framing:
// the page splits at U+0001 and parses the JSON that follows.
TEST(Msg, EscapesQuotesBackslashesAndNestedMarks) {
  std::string inner = msg("engine.openFailed", {{"error", "no \"such\" file\\"}});
  std::string outer = msg("dest.failed", {{"why", inner}});
  ASSERT_EQ(std::count(outer.begin(), outer.end(), '\x01'), 2);
  auto parsed = nlohmann::json::parse(outer.substr(outer.rfind('\x01') + 1));
  EXPECT_EQ(parsed["why"].get<std::string>(), inner);
  auto back = parse_msg(outer);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->key, "dest.failed");
  ASSERT_EQ(back->args.size(), 1u);
  EXPECT_EQ(back->args[0].second, inner);
}

TEST(Msg, ParseRejectsPlainText) { EXPECT_FALSE(parse_msg("write failed: disk full")); }

}  // namespace
}  // namespace tarvo
