#include "rules/rule_words.h"

#include <set>

#include <gtest/gtest.h>

#include "rules/rule_tokens.h"

namespace tarvo::rule {
namespace {

// A table word that normalising changes, or that the tokenizer cuts into
// pieces, could never be matched.
TEST(WordTable, EveryWordIsReachable) {
  std::set<std::string_view> seen;
  for (const WordGroup& g : word_table()) {
    for (std::string_view w : g.words) {
      EXPECT_TRUE(seen.insert(w).second) << "listed twice: " << w;
      std::vector<Token> tokens = tokenize(normalise(w));
      ASSERT_EQ(tokens.size(), 1u) << w;
      EXPECT_EQ(tokens[0].kind, g.token.kind) << w;
    }
  }
}

TEST(Tokenize, NumbersTakeOneSeparatorBetweenDigits) {
  const std::pair<const char*, std::vector<double>> rows[] = {
      {"1,5", {1.5}},          {"2.50", {2.5}},      {"1,000", {1000}},
      {"1.000", {1000}},       {"1.234.567", {1234567}}, {"1,,5", {1, 5}},
      {"20.", {20}},           {"12.5.6", {1256}},   {"007", {7}},
  };
  for (const auto& [text, want] : rows) {
    std::vector<double> got;
    for (const Token& t : tokenize(text)) {
      if (t.kind == Kind::Number) got.push_back(t.number);
    }
    EXPECT_EQ(got, want) << text;
  }
}

TEST(Tokenize, WordsAndSingleCharacters) {
  auto kinds = [](const char* text) {
    std::vector<Kind> out;
    for (const Token& t : tokenize(normalise(text))) out.push_back(t.kind);
    return out;
  };
  using K = Kind;
  // "x" between numbers, glued units, a word's inner dot (the dot of "e.g."
  // ends no sentence), the thin no-break space.
  EXPECT_EQ(kinds("200x230px"), (std::vector<K>{K::Number, K::By, K::Number, K::Pixels}));
  EXPECT_EQ(kinds("50KB"), (std::vector<K>{K::Number, K::SizeUnit}));
  EXPECT_EQ(kinds("e.g. 1"), (std::vector<K>{K::Aside, K::Other, K::Number}));
  EXPECT_EQ(kinds("20\u202f\u3000kb"), (std::vector<K>{K::Number, K::SizeUnit}));
  EXPECT_EQ(kinds("≤ ≥ – — ~ ×"), (std::vector<K>{K::AtMost, K::AtLeast, K::To, K::To, K::To, K::By}));
  EXPECT_EQ(kinds("mustn't"), (std::vector<K>{K::Other, K::Not}));
  // "و" splits off only when the rest is a table word.
  EXPECT_EQ(kinds("وأقل ولد"), (std::vector<K>{K::To, K::Less, K::Other}));
  // Digits of other scripts are single characters of their own.
  EXPECT_EQ(kinds("२०"), (std::vector<K>{K::Other, K::Other}));
}

TEST(Normalise, FoldsDigitsAndReplacesInOrder) {
  EXPECT_EQ(normalise("٠١٢٣٤٥٦٧٨٩ ۰۱۲۳۴۵۶۷۸۹ ١٫٥ ١٬٠"), "0123456789 0123456789 1.5 1,0");
  EXPECT_EQ(normalise("UP TO 5 K.B."), "upto 5  kb ");
  EXPECT_EQ(normalise("١٠ ك.ب"), "10  kb ");
  EXPECT_EQ(normalise("Shouldn’t"), "shouldn't");  // typographic apostrophes fold
  EXPECT_EQ(normalise("İ"), "i\u0307");  // full lower-casing, root locale
}

}  // namespace
}  // namespace tarvo::rule
