#include <gtest/gtest.h>

#include "app/app.h"
#include "app/test_shell.h"

namespace tarvo {
namespace {

class RefusingPrinter : public TestShell {
 public:
  Status print_page(bool) override {
    ++prints;
    return fail("print: the printer is out of paper");
  }
  int prints = 0;
};

// The page shows the window's refusal as it stands; a lost error would look
// like a printout that never came.
TEST(PrintRecord, PassesTheWindowsRefusalOnAsItsError) {
  RefusingPrinter shell;
  App app(shell);
  Response r = app.registry().call("print_record", Json::object());
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, "print: the printer is out of paper");
  EXPECT_EQ(shell.prints, 1);
}

TEST(PrintRecord, AnswersNullOncePrinted) {
  TestShell shell;
  App app(shell);
  Response r = app.registry().call("print_record", Json::object());
  ASSERT_EQ(r.status, CallStatus::Answered) << r.error;
  EXPECT_EQ(std::get<Json>(r.reply), Json(nullptr));
}

// A wide record printed in portrait lost its right-hand columns: the
// page's ask for landscape must reach the window, and portrait stays the
// default.
TEST(PrintRecord, TurnsThePaperWhenAsked) {
  TestShell shell;
  App app(shell);
  for (const Json& args : {Json{{"landscape", true}}, Json::object(), Json{{"landscape", false}}}) {
    Response r = app.registry().call("print_record", args);
    ASSERT_EQ(r.status, CallStatus::Answered) << r.error;
  }
  EXPECT_EQ(shell.printed_landscape(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(app.registry().call("print_record", Json{{"landscape", "yes"}}).status,
            CallStatus::BadArguments);
}

}  // namespace
}  // namespace tarvo
