#include "app/rating.h"

#include <limits>

#include "app/app_fixture.h"

namespace tarvo {
namespace {

using RatingTest = AppTest;

Progress clean_file() {
  Progress p;
  p.result = Outcome{};
  return p;
}
Progress warned_file() {
  Progress p = clean_file();
  p.result->warning = "below";
  return p;
}
Progress floor_missed_file() {
  Progress p = clean_file();
  p.result->floor_missed = true;
  return p;
}
Progress failed_file() {
  Progress p;
  p.error = "decode failed";
  return p;
}

constexpr std::time_t kDay = 86400;

TEST(RatingLog, LandedSaturates) {
  RatingLog log;
  log.landed = std::numeric_limits<uint32_t>::max() - 1;
  add_run(log, 5, 10);
  EXPECT_EQ(log.landed, 4294967295u);
  add_run(log, std::numeric_limits<uint64_t>::max(), 11);
  EXPECT_EQ(log.landed, 4294967295u);
}

TEST(RatingLog, KeepsTheFirstThreeDistinctDays) {
  RatingLog log;
  for (int64_t day : {5, 5, 6, 7, 8}) add_run(log, 1, day);
  EXPECT_EQ(log.days, (std::vector<int64_t>{5, 6, 7}));
  EXPECT_EQ(log.landed, 5u);
  add_run(log, 0, 9);  // a run with nothing clean changes nothing
  EXPECT_EQ(log.landed, 5u);
}

TEST(RatingLog, DayNumbers) {
  EXPECT_EQ(day_number(0), 0);
  EXPECT_EQ(day_number(kDay - 1), 0);
  EXPECT_EQ(day_number(20000 * kDay + 5), 20000);
  EXPECT_EQ(day_number(-5), 0);
}

TEST(RatingLog, UnreadableLogsCountAsEmpty) {
  for (const char* text : {"", "{", "[]", R"({"landed":-1})", R"({"landed":4294967296})",
                           R"({"days":"x"})", R"({"days":[1.5]})", R"({"versions":[1]})"}) {
    RatingLog log = parse_rating_log(text);
    EXPECT_EQ(log.landed, 0u) << text;
    EXPECT_TRUE(log.days.empty()) << text;
  }
  RatingLog log = parse_rating_log(R"({"landed":7,"asked":[3],"versions":["0.4.0"],"other":1})");
  EXPECT_EQ(log.landed, 7u);
  EXPECT_EQ(log.asked, (std::vector<int64_t>{3}));
  EXPECT_EQ(log.versions, (std::vector<std::string>{"0.4.0"}));
}

// One file with a warning: two landed, and the run is not clean. The
// members the log does not use are written back unchanged.
TEST_F(RatingTest, KeepRunCountsCleanFiles) {
  fs::path folder = data_folder();
  write_file(folder / "rating.json", R"({"landed":1,"days":[3],"asked":[2],"versions":["0.4.0"]})");
  ASSERT_TRUE(keep_run(folder, {clean_file(), warned_file(), clean_file()}, 9 * kDay + 100).ok());
  EXPECT_EQ(read_file(folder / "rating.json"),
            "{\n  \"landed\": 3,\n  \"days\": [\n    3,\n    9\n  ],\n  \"asked\": [\n    2\n  ],\n"
            "  \"versions\": [\n    \"0.4.0\"\n  ]\n}");
}

TEST_F(RatingTest, RunWithoutCleanFilesStillWritesTheLog) {
  fs::path folder = data_folder();
  ASSERT_TRUE(keep_run(folder, {failed_file(), floor_missed_file()}, 9 * kDay).ok());
  RatingLog log = parse_rating_log(read_file(folder / "rating.json"));
  EXPECT_EQ(log.landed, 0u);
  EXPECT_TRUE(log.days.empty());
}

TEST_F(RatingTest, LogThatCannotBeWrittenIsAnError) {
  write_file(temp("file"), "x");
  Status r = keep_run(temp("file") / "sub", {clean_file()}, 0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("could not keep the rating count: ", 0), 0u) << r.error();
}

TEST_F(RatingTest, NotingARunSetsThePendingFlag) {
  struct Case {
    std::vector<Progress> run;
    bool pending;
  } cases[] = {
      {{clean_file(), clean_file()}, true},
      {{clean_file(), warned_file()}, false},
      {{clean_file(), floor_missed_file()}, false},
      {{failed_file()}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    ctx().rating.set(!c.pending);
    note_run(ctx(), c.run);
    EXPECT_EQ(ctx().rating.take(), c.pending);
  }
  // The log is kept in store builds only.
  EXPECT_EQ(fs::exists(data_folder() / "rating.json"), kStoreBuild);
}

TEST_F(RatingTest, MomentConsumesTheFlagAndNeverAsks) {
  ctx().rating.set(true);
  EXPECT_EQ(answer("rating_moment"), false);
  EXPECT_FALSE(ctx().rating.take());
  EXPECT_EQ(answer("rating_moment"), false);
}

TEST_F(RatingTest, NoStorePage) {
  EXPECT_EQ(answer("review_page"), nullptr);
  Response r = call("open_review_page");
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, "this copy has no store page to rate it on");
  EXPECT_TRUE(shell.events().empty());
}

}  // namespace
}  // namespace tarvo
