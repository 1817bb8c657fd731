// tarvo-cli call reaches the application's own commands, with its folders
// taken from the XDG variables like the window's.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using tarvo::CliRun;
using tarvo::run_cli;
using tarvo::TempDir;

class CliAppCommands : public ::testing::Test {
 protected:
  // The per-user folders of every run.
  std::map<std::string, std::string> env() const {
    return {{"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_DATA_HOME", (root_ / "data").string()},
            {"XDG_CACHE_HOME", (root_ / "cache").string()}};
  }

  // Runs `tarvo-cli call NAME ARGS`.
  CliRun call(const std::string& name, const std::string& args = "{}") const {
    return run_cli({"call", name, args}, "", env());
  }

  fs::path config() const { return root_ / "config" / "app.tarvo.Tarvo"; }

  // The copies of an unreadable settings file kept beside it.
  std::vector<fs::path> kept() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(config())) {
      if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) out.push_back(e.path());
    }
    return out;
  }

  TempDir temp_;
  fs::path root_ = temp_.path();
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
       R"([{"name":"b","notice":"n","outputNames":[],"dpi":null}])"},
      {"save_upload_set", R"({"set":{"name":"A","notice":"n","outputNames":[]}})", 0,
       R"([{"name":"A","notice":"n","outputNames":[],"dpi":null},{"name":"b","notice":"n","outputNames":[],"dpi":null}])"},
      {"delete_upload_set", R"({"name":" a "})", 0, R"([{"name":"b","notice":"n","outputNames":[],"dpi":null}])"},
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
    CliRun r = call(c.name, c.args);
    EXPECT_EQ(r.status, c.status) << c.name << " " << c.args;
    EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.name << " " << c.args;
  }
  CliRun sample = call("stage_sample");
  EXPECT_EQ(sample.status, 0);
  EXPECT_EQ(sample.out, "\"" + (root_ / "cache/app.tarvo.Tarvo/sample/tarvo-sample.jpg").string() + "\"\n");
  // The tool has no folder panel: choosing fails with a plain error.
  CliRun choose = call("choose_output_folder");
  EXPECT_EQ(choose.status, 1);
  EXPECT_NE(choose.out.find("folder panel"), std::string::npos) << choose.out;
}

const char* const kDefaults =
    R"({"useSourceFolder":true,"lastOutDir":null,"presetId":null,"outDirBookmark":null,"language":null,"uploadSets":[]})";

// A settings.json that is a folder aborted every command (status 134) and a
// FIFO made every command wait forever; either now counts as the defaults,
// and the first load says once where the thing at the name was kept.
TEST_F(CliAppCommands, ASettingsFileThatIsNoFileGivesTheDefaults) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
  } cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(config());
    fs::create_directories(config());
    c.make(config() / "settings.json");
    EXPECT_EQ(call("list_presets").status, 0);
    CliRun load = call("load_settings");
    EXPECT_EQ(load.status, 0);
    nlohmann::json answer = nlohmann::json::parse(load.out, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << load.out;
    ASSERT_TRUE(answer.contains("damaged")) << load.out;
    answer.erase("damaged");
    EXPECT_EQ(answer, nlohmann::json::parse(kDefaults));
    EXPECT_EQ(kept().size(), 1u);
    EXPECT_EQ(call("load_settings").out, std::string(kDefaults) + "\n");
  }
}

// One wrong-typed value made the file unreadable and the next save wrote
// "uploadSets": [] over it: every saved set was gone without a word. The
// old file is now kept beside, byte for byte, before anything is written.
TEST_F(CliAppCommands, ADamagedSettingsFileIsKeptBesideBeforeASaveReplacesIt) {
  const std::string damaged =
      R"({"useSourceFolder":"no","uploadSets":[{"name":"Exam","notice":"Photo: JPG 20-50 KB","outputNames":["photo"]}]})";
  fs::create_directories(config());
  std::ofstream(config() / "settings.json", std::ios::binary) << damaged;
  CliRun saved = call("save_upload_set", R"({"set":{"name":"New","notice":"n","outputNames":[]}})");
  ASSERT_EQ(saved.status, 0);
  EXPECT_EQ(saved.out, R"([{"name":"New","notice":"n","outputNames":[],"dpi":null}])"
                       "\n");
  std::vector<fs::path> copies = kept();
  ASSERT_EQ(copies.size(), 1u);
  std::ifstream in(copies[0], std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), damaged);
  // A readable file is never moved aside.
  ASSERT_EQ(call("save_settings", R"({"value":{"language":"fr"}})").status, 0);
  EXPECT_EQ(kept().size(), 1u);
}

// An array nested 50,000 deep, then a second key, overflowed the stack
// while the value was built: every command crashed, the window too, and the
// file was never moved aside, so Tarvo could not start again. Arguments of
// the same shape crashed `call`.
TEST_F(CliAppCommands, JsonNestedDeepIsRefusedBeforeItIsBuilt) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  fs::create_directories(config());
  std::ofstream(config() / "settings.json", std::ios::binary)
      << R"({"uploadSets":)" + nested(50000) + R"(,"language":"fr"})";
  EXPECT_EQ(call("list_presets").status, 0);
  CliRun load = call("load_settings");
  ASSERT_EQ(load.status, 0) << load.err;
  nlohmann::json answer = nlohmann::json::parse(load.out, nullptr, false);
  ASSERT_TRUE(answer.is_object()) << load.out;
  EXPECT_TRUE(answer.contains("damaged")) << load.out;
  EXPECT_EQ(kept().size(), 1u);

  struct Case {
    int depth;  // of the whole argument object
    int status;
  } cases[] = {{50000, 2}, {33, 2}, {32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::string args = R"({"text":"max 50 KB","a":)" + nested(c.depth - 1) + R"(,"b":)" +
                       nested(c.depth - 1) + "}";
    CliRun run = run_cli({"call", "parse_rule", "-"}, args, env());  // longer than one argv word may be
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2) {
      EXPECT_NE(run.err.find("nested deeper than 32 levels"), std::string::npos) << run.err;
    }
  }
}

// Four processes saving upload sets at once lost about a third of them:
// each read the file, added its set and wrote over the others' sets.
TEST_F(CliAppCommands, ProcessesSavingAtOnceLoseNoSet) {
  constexpr int kProcesses = 4;
  constexpr int kEach = 8;
  std::atomic<int> failed = 0;
  std::vector<std::thread> processes;
  for (int p = 0; p < kProcesses; ++p) {
    processes.emplace_back([&, p] {
      for (int i = 1; i <= kEach; ++i) {
        std::string set = R"({"set":{"name":"p)" + std::to_string(p) + "-" + std::to_string(i) +
                          R"(","notice":"n","outputNames":[]}})";
        if (call("save_upload_set", set).status != 0) ++failed;
      }
    });
  }
  for (std::thread& t : processes) t.join();
  EXPECT_EQ(failed, 0) << "some saves failed";
  nlohmann::json now = nlohmann::json::parse(call("load_settings").out, nullptr, false);
  ASSERT_TRUE(now.is_object());
  EXPECT_EQ(now["uploadSets"].size(), size_t{kProcesses * kEach});
}

}  // namespace
