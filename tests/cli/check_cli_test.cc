// tarvo-cli check, run as a user runs it: the built binary, its exit status,
// its JSON lines and its sentences.
#include <sys/wait.h>

#include <sstream>

#include <gtest/gtest.h>

#include "app/registry.h"
#include "checks/fixtures.h"
#include "engine/json_read.h"

namespace tarvo {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using testing::write_pdf;
using testing::write_picture;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<Json> lines;  // stdout, one JSON value per line
};

std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

CliRun run_cli(const std::vector<std::string>& words) {
  TempDir io;
  std::string command = quoted(TARVO_CLI);
  for (const auto& w : words) command += " " + quoted(w);
  command += " >" + quoted(io / "out") + " 2>" + quoted(io / "err") + " </dev/null";
  int raw = std::system(command.c_str());
  CliRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_bytes(io / "out");
  r.err = read_bytes(io / "err");
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    r.lines.push_back(Json::parse(line, nullptr, false));
  }
  return r;
}

TEST(CheckCli, ExitStatusSaysWhetherEveryFileMeetsTheTarget) {
  TempDir dir;
  write_pdf(dir / "small.pdf", 50000);
  write_pdf(dir / "big.pdf", 50001);
  CliRun pass = run_cli({"check", "--max", "50", dir / "small.pdf"});
  EXPECT_EQ(pass.status, 0) << pass.err;
  ASSERT_EQ(pass.lines.size(), 1u);
  EXPECT_EQ(pass.lines[0]["pass"], true);
  EXPECT_NE(pass.err.find("This file meets the target."), std::string::npos) << pass.err;

  CliRun failing = run_cli({"check", "--max", "50", dir / "small.pdf", dir / "big.pdf"});
  EXPECT_EQ(failing.status, 1);
  ASSERT_EQ(failing.lines.size(), 2u);
  EXPECT_EQ(failing.lines[1]["bytes"], 50001);
  EXPECT_NE(failing.err.find("only if the form counts 1,024 bytes per KB"), std::string::npos) << failing.err;
  // Numbers are grouped in threes from the right, never inside short ones.
  EXPECT_NE(failing.err.find("Exact size: 50,001 bytes. Size: 48 KB at 1,024 bytes per KB, 50 KB"),
            std::string::npos)
      << failing.err;
}

TEST(CheckCli, TargetOptionsReachTheCheck) {
  TempDir dir;
  write_picture(dir / "p.jpg", 30, 20, "jpegsave");
  CliRun r = run_cli({"check", "--width", "30", "--height", "20", "--fit", "exact", "--format", "png",
                   dir / "p.jpg"});
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 1u);
  const Json& clauses = r.lines[0]["clauses"];
  ASSERT_EQ(clauses.size(), 3u);
  EXPECT_EQ(clauses[0]["pass"], false);  // JPEG, asked PNG
  EXPECT_EQ(clauses[1]["pass"], true);   // exact width
  EXPECT_NE(r.err.find("Width: 30 px, exactly 30 px asked"), std::string::npos) << r.err;
}

TEST(CheckCli, MissingFileGivesOneLineAndStatusOne) {
  TempDir dir;
  CliRun r = run_cli({"check", dir / "gone.jpg"});
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0]["file"], dir / "gone.jpg");
  EXPECT_TRUE(r.lines[0]["error"].is_string());
  EXPECT_NE(r.err.find("stat failed: No such file or directory"), std::string::npos) << r.err;
}

TEST(CheckCli, FolderWithRecord) {
  TempDir dir;
  TempDir out;
  write_pdf(dir / "b.pdf", 2048);
  write_bytes(dir / "a.jpg", "broken");
  write_bytes(dir / "notes.txt", "skipped");
  CliRun r = run_cli({"check", "--max", "50", "--csv", out / "record.csv", dir.path()});
  EXPECT_EQ(r.status, 1) << r.err;  // a.jpg cannot be read
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0]["rows"].size(), 2u);
  EXPECT_NE(r.err.find("Files checked: 2. Meet the target: 1. Do not: 0. Could not be read: 1."),
            std::string::npos)
      << r.err;
  std::string csv = read_bytes(out / "record.csv");
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF" "File,Bytes,\"KB at 1,000\",\"KB at 1,024\",Pixels,Format,Verdict,Reason\r\n", 0), 0u)
      << csv;
  EXPECT_NE(csv.find("\r\nb.pdf,2048,2.0,2.0,,PDF,Pass,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\na.jpg,6,0.0,0.0,,,Not read,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nTotal,2054,"), std::string::npos) << csv;
}

TEST(CheckCli, FailedRecordSaveIsReported) {
  TempDir dir;
  write_pdf(dir / "b.pdf", 100);
  CliRun r = run_cli({"check", "--csv", dir / "nowhere/record.csv", dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Could not save the record: No such file or directory"), std::string::npos)
      << r.err;
}

TEST(CheckCli, Misuse) {
  TempDir dir;
  write_pdf(dir / "b.pdf", 100);
  const std::vector<std::vector<std::string>> cases = {
      {"check"},
      {"check", "--max"},
      {"check", "--max", "fifty", dir / "b.pdf"},
      {"check", "--max", "-1", dir / "b.pdf"},
      {"check", "--max", "4294967296", dir / "b.pdf"},
      {"check", "--fit", "inside", dir / "b.pdf"},
      {"check", "--format", "jpg", dir / "b.pdf"},
      {"check", "--colour", "red", dir / "b.pdf"},
      {"check", "--csv", dir / "r.csv", dir / "b.pdf"},           // a file, not a folder
      {"check", "--csv", dir / "r.csv", dir.path(), dir.path()},  // two folders
      {"check", "--rule", "JPG", "--preset", "under-50", dir / "b.pdf"},
  };
  for (const auto& words : cases) {
    CliRun r = run_cli(words);
    EXPECT_EQ(r.status, 2) << words.back() << ": " << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("tarvo-cli: "), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "r.csv"));
}

TEST(CheckCli, PathsAfterDoubleDash) {
  TempDir dir;
  write_pdf(dir / "-odd.pdf", 100);
  CliRun r = run_cli({"check", "--", dir / "-odd.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// --rule and --preset need the rule commands; a build without them says so.
TEST(CheckCli, RuleAndPresetGoThroughTheRegistry) {
  TempDir dir;
  write_pdf(dir / "f.pdf", 30000);
  CliRun rule = run_cli({"check", "--rule", "PDF, 20 to 50 KB", dir / "f.pdf"});
  CliRun preset = run_cli({"check", "--preset", "ssc-form", dir / "f.pdf"});
  auto has = [](std::string_view name) {
    for (const Command& c : command_table()) {
      if (c.name == name) return true;
    }
    return false;
  };
  if (has("parse_rule")) {
    EXPECT_EQ(rule.status, 0) << rule.err;
    ASSERT_EQ(rule.lines.size(), 1u);
    EXPECT_EQ(rule.lines[0]["clauses"].size(), 3u);  // format, maximum, minimum
  } else {
    EXPECT_EQ(rule.status, 2);
    EXPECT_NE(rule.err.find("needs the command parse_rule"), std::string::npos) << rule.err;
  }
  if (has("list_presets")) {
    EXPECT_EQ(preset.status, 1) << preset.err;  // "jpeg" asked, PDF found
    CliRun unknown = run_cli({"check", "--preset", "no-such-preset", dir / "f.pdf"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("ssc-form"), std::string::npos) << unknown.err;
  } else {
    EXPECT_EQ(preset.status, 2);
    EXPECT_NE(preset.err.find("needs the command list_presets"), std::string::npos) << preset.err;
  }
}

TEST(CheckCli, HelpDocumentsTheExitStatus) {
  CliRun r = run_cli({"check", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Exit status: 0 every file meets the target"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tarvo
