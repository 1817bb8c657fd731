// tarvo-cli call reaches the application's own commands, with its folders
// taken from the XDG variables like the window's.
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out;
};

class CliAppCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvo-cli-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs `tarvo-cli call NAME 'ARGS'`; standard error is dropped.
  Ran call(const std::string& name, const std::string& args = "{}") {
    std::string command = "XDG_CONFIG_HOME=" + root_.string() + "/config XDG_DATA_HOME=" + root_.string() +
                          "/data XDG_CACHE_HOME=" + root_.string() + "/cache " TARVO_CLI " call " + name +
                          " '" + args + "' 2>/dev/null";
    Ran run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  fs::path root_;
};

TEST_F(CliAppCommands, EveryCommandAnswers) {
  struct Case {
    const char* name;
    const char* args;
    int status;
    const char* out;  // the whole standard output
  } cases[] = {
      {"load_settings", "{}", 0,
       R"({"useSourceFolder":true,"lastOutDir":null,"presetId":null,"outDirBookmark":null,"language":null,"uploadSets":[]})"},
      {"save_upload_set", R"({"set":{"name":"b","notice":"n","outputNames":[]}})", 0,
       R"([{"name":"b","notice":"n","outputNames":[]}])"},
      {"save_upload_set", R"({"set":{"name":"A","notice":"n","outputNames":[]}})", 0,
       R"([{"name":"A","notice":"n","outputNames":[]},{"name":"b","notice":"n","outputNames":[]}])"},
      {"delete_upload_set", R"({"name":" a "})", 0, R"([{"name":"b","notice":"n","outputNames":[]}])"},
      {"save_settings", R"({"value":{"presetId":"ssc-form"}})", 0, "null"},
      {"destination_state", "{}", 0, R"({"besideAllowed":true,"folder":null,"note":"\u0001dest.notChosen\u0001{}"})"},
      {"rating_moment", "{}", 0, "false"},
      {"review_page", "{}", 0, "null"},
      {"open_review_page", "{}", 1, R"("this copy has no store page to rate it on")"},
      {"quick_action_take", "{}", 0, "[]"},
      {"compress_batch",
       R"({"args":{"files":["a.jpg"],"outDir":"/x","options":{"fit":"within","format":"jpeg"}}})", 1,
       R"("\u0001dest.notChosen\u0001{}")"},
      {"compress_slot", R"({"args":{"file":"a.jpg","outDir":"/x","options":{"fit":"within","format":"jpeg"}}})",
       1, R"("\u0001dest.notChosen\u0001{}")"},
      {"compress_batch", R"({"args":{"files":[],"outDir":null,"options":{"fit":"within","format":"jpeg"}}})", 0,
       "[]"},
  };
  for (const Case& c : cases) {
    Ran r = call(c.name, c.args);
    EXPECT_EQ(r.status, c.status) << c.name << " " << c.args;
    EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.name << " " << c.args;
  }
  Ran sample = call("stage_sample");
  EXPECT_EQ(sample.status, 0);
  EXPECT_EQ(sample.out, "\"" + (root_ / "cache/app.tarvo.Tarvo/sample/tarvo-sample.jpg").string() + "\"\n");
  // The tool has no folder panel: choosing fails with a plain error.
  Ran choose = call("choose_output_folder");
  EXPECT_EQ(choose.status, 1);
  EXPECT_NE(choose.out.find("folder panel"), std::string::npos) << choose.out;
}

}  // namespace
