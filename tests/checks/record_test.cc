#include "checks/record.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

// A spreadsheet evaluates a cell that starts like a formula; numbers must
// stay numbers.
TEST(CsvCell, FormulaGuardAndQuoting) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"=SUM(A1)", "'=SUM(A1)"},
      {"-abc", "'-abc"},
      {"+cmd", "'+cmd"},
      {"@user", "'@user"},
      {"\tx", "'\tx"},
      {"-", "'-"},
      {"- 5", "'- 5"},
      {"-5 ", "'-5 "},
      {"-1e", "'-1e"},
      {"-.", "'-."},
      {"-5", "-5"},
      {"-12.5", "-12.5"},
      {"-1e3", "-1e3"},
      {"+3", "+3"},
      {"-.5", "-.5"},
      {"-5.", "-5."},
      {"-2E-7", "-2E-7"},
      {"-inf", "-inf"},
      {"+Infinity", "+Infinity"},
      {"-NaN", "-NaN"},
      {"-infin", "'-infin"},
      {"", ""},
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=1,2", "\"'=1,2\""},
      // A leading carriage return is both guarded and quoted.
      {"\rx", "\"'\rx\""},
      {"photo.jpg", "photo.jpg"},
      {"200 × 230", "200 × 230"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csv_cell(c.in), c.out) << c.in;
  }
}

TEST(IsFloatLiteral, Grammar) {
  for (const char* yes : {"0", "5", "+3", "-12.5", ".5", "5.", "1e3", "1E+3", "1.5e-3", "inf",
                          "INF", "infinity", "nan", "-nan"}) {
    EXPECT_TRUE(is_float_literal(yes)) << yes;
  }
  for (const char* no : {"", "+", "-", ".", "e3", "1e", "1e+", "1.2.3", " 1", "1 ", "0x10",
                         "infinit", "nana", "1_000", "١"}) {
    EXPECT_FALSE(is_float_literal(no)) << no;
  }
}

TEST(RecordCsv, ByteOrderMarkAndCrLfAfterEveryLine) {
  EXPECT_EQ(record_csv({}), "\xEF\xBB\xBF");
  EXPECT_EQ(record_csv({{"File", "Bytes"}, {"a.jpg", "50001", "extra"}, {}, {"=x"}}),
            "\xEF\xBB\xBF"
            "File,Bytes\r\n"
            "a.jpg,50001,extra\r\n"
            "\r\n"
            "'=x\r\n");
}

}  // namespace
}  // namespace tarvo
