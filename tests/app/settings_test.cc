#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/rating.h"

#include "app/app_fixture.h"
#include "records/msg.h"

namespace tarvo {
namespace {

using SettingsTest = AppTest;

Json set_json(std::string_view name, std::string_view notice = "Photo: JPG 20-50 KB") {
  Json s = Json::object();
  s["name"] = std::string(name);
  s["notice"] = std::string(notice);
  s["outputNames"] = Json::array({"photo"});
  return s;
}

std::vector<std::string> names_of(const Json& sets) {
  std::vector<std::string> out;
  for (const Json& s : sets) out.push_back(s["name"].get<std::string>());
  return out;
}

// Another program (or a later version) reads this file: its layout is fixed.
TEST_F(SettingsTest, FileLayoutIsExact) {
  answer("save_settings", Json::parse(
      R"({"value":{"useSourceFolder":false,"lastOutDir":"/out","presetId":"","language":"fr"}})"));
  Json set = set_json("Exam", "Photo: JPG");
  set["outputNames"] = Json::array({"photo", "sign"});
  answer("save_upload_set", Json{{"set", set}});
  EXPECT_EQ(read_file(settings_file()),
            "{\n"
            "  \"useSourceFolder\": false,\n"
            "  \"lastOutDir\": \"/out\",\n"
            "  \"presetId\": \"\",\n"
            "  \"outDirBookmark\": null,\n"
            "  \"language\": \"fr\",\n"
            "  \"uploadSets\": [\n"
            "    {\n"
            "      \"name\": \"Exam\",\n"
            "      \"notice\": \"Photo: JPG\",\n"
            "      \"outputNames\": [\n"
            "        \"photo\",\n"
            "        \"sign\"\n"
            "      ],\n"
            "      \"dpi\": null\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(settings_text(Settings{}),
            "{\n  \"useSourceFolder\": true,\n  \"lastOutDir\": null,\n  \"presetId\": null,\n"
            "  \"outDirBookmark\": null,\n  \"language\": null,\n  \"uploadSets\": []\n}");
}

// Guards against a set that opens again without the DPI its printed sizes
// were converted at, and against losing sets saved before the DPI was kept.
TEST_F(SettingsTest, SetKeepsItsDpiAndOldSetsLoadWithout) {
  Json with = set_json("Exam");
  with["dpi"] = 300;
  answer("save_upload_set", Json{{"set", with}});
  answer("save_upload_set", Json{{"set", set_json("Old")}});
  Json sets = answer("load_settings")["uploadSets"];
  ASSERT_EQ(names_of(sets), (std::vector<std::string>{"Exam", "Old"}));
  EXPECT_EQ(sets[0]["dpi"], 300);
  EXPECT_TRUE(sets[1]["dpi"].is_null());
  for (Json bad : {Json(0), Json(2401), Json("300"), Json(72.5)}) {
    Json set = set_json("Bad");
    set["dpi"] = bad;
    EXPECT_EQ(call("save_upload_set", Json{{"set", set}}).status, CallStatus::BadArguments) << bad.dump();
  }
}

TEST_F(SettingsTest, SetsAreSortedWithoutRegardToCase) {
  for (const char* name : {"b", "A", "c"}) answer("save_upload_set", Json{{"set", set_json(name)}});
  EXPECT_EQ(names_of(answer("load_settings")["uploadSets"]), (std::vector<std::string>{"A", "b", "c"}));
}

// A set saved again under its name in another case, with spaces around it
// and with Unicode white space, replaces the stored one instead of doubling it.
TEST_F(SettingsTest, SavingUnderTheSameNameKeyReplaces) {
  answer("save_upload_set", Json{{"set", set_json("École exam", "old")}});
  answer("save_upload_set", Json{{"set", set_json("Other")}});
  Json sets = answer("save_upload_set", Json{{"set", set_json("\u3000 ÉCOLE EXAM\u00a0 ", "new")}});
  // Sorted by bytes of the lower-case name: "é" comes after "o".
  ASSERT_EQ(names_of(sets), (std::vector<std::string>{"Other", "ÉCOLE EXAM"}));
  EXPECT_EQ(sets[1]["notice"], "new");
}

TEST_F(SettingsTest, DeleteMatchesTheNameKeyAndAlwaysRewrites) {
  answer("save_upload_set", Json{{"set", set_json("Exam")}});
  answer("save_upload_set", Json{{"set", set_json("Job")}});
  EXPECT_EQ(names_of(answer("delete_upload_set", Json{{"name", "  eXAM "}})),
            (std::vector<std::string>{"Job"}));
  fs::remove(settings_file());
  EXPECT_EQ(answer("delete_upload_set", Json{{"name", "nothing"}}), Json::array());
  EXPECT_TRUE(fs::exists(settings_file()));
}

TEST_F(SettingsTest, BlankNameIsRefusedAndNothingIsWritten) {
  Response r = call("save_upload_set", Json{{"set", set_json(" \t\u2003")}});
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, msg("set.nameEmpty"));
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(SettingsTest, ArgumentsThatCannotBeReadAreRejectedBeforeTheFileIsTouched) {
  answer("save_upload_set", Json{{"set", set_json("Exam")}});
  const std::string before = read_file(settings_file());
  for (const char* args : {R"({})", R"({"set":null})", R"({"set":{"name":5}})",
                           R"({"set":{"name":"x","outputNames":"photo"}})"}) {
    EXPECT_EQ(call("save_upload_set", args).status, CallStatus::BadArguments) << args;
  }
  for (const char* args : {R"({})", R"({"value":{"useSourceFolder":null}})", R"({"value":[]})"}) {
    EXPECT_EQ(call("save_settings", args).status, CallStatus::BadArguments) << args;
  }
  EXPECT_EQ(call("delete_upload_set", R"({"name":3})").status, CallStatus::BadArguments);
  EXPECT_EQ(read_file(settings_file()), before);
}

// A 17 MB notice was saved; the next load passed the read limit, called the
// file damaged and moved it aside, and every saved set was gone. No save
// may write a file that cannot be read back.
TEST_F(SettingsTest, NoSaveMakesTheFileUnreadable) {
  answer("save_upload_set", Json{{"set", set_json("Exam")}});
  const std::string before = read_file(settings_file());
  Response huge = call("save_upload_set", Json{{"set", set_json("Big", std::string(17 << 20, 'x'))}});
  EXPECT_EQ(huge.status, CallStatus::Failed);
  EXPECT_EQ(huge.error, msg("set.noticeTooLong", {{"kb", 64}}));
  Response over = call("save_upload_set", Json{{"set", set_json("Big", std::string(kNoticeMaxBytes + 1, 'x'))}});
  EXPECT_EQ(over.error, huge.error);
  EXPECT_EQ(read_file(settings_file()), before);
  EXPECT_EQ(names_of(answer("save_upload_set", Json{{"set", set_json("Long", std::string(kNoticeMaxBytes, 'x'))}})),
            (std::vector<std::string>{"Exam", "Long"}));

  // Many sets, each under the cap, together past the read limit.
  Settings many = load_from(settings_file().parent_path());
  const std::string before_many = read_file(settings_file());
  for (size_t i = 0; i * kNoticeMaxBytes <= kSettingsMaxBytes; ++i) {
    many.upload_sets.push_back({"set " + std::to_string(i), std::string(kNoticeMaxBytes, 'x'), {}, std::nullopt});
  }
  Status saved = save_to(settings_file().parent_path(), many);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), msg("settings.full"));
  EXPECT_EQ(read_file(settings_file()), before_many);
}

// A kill during a save left ".settings.json.<pid>-<n>-<n>.tmp" behind for
// good. The next save removes what a dead process left, and nothing else.
TEST_F(SettingsTest, ASaveRemovesTheTemporariesOfKilledSaves) {
  answer("save_upload_set", Json{{"set", set_json("Exam")}});
  const fs::path folder = settings_file().parent_path();
  const std::string live = std::to_string(::getppid());
  struct Case {
    std::string name;
    bool stays;
  } cases[] = {
      {".settings.json.999999999-0-12345.tmp", false},  // beyond any process id
      {".settings.json." + live + "-0-1.tmp", true},
      {".settings.json.notes.tmp", true},
      {".rating.json.999999999-0-1.tmp", true},
  };
  for (const Case& c : cases) write_file(folder / c.name, "{");
  answer("save_upload_set", Json{{"set", set_json("Other")}});
  for (const Case& c : cases) EXPECT_EQ(fs::exists(folder / c.name), c.stays) << c.name;
  EXPECT_EQ(load_from(folder).upload_sets.size(), 2u);
}

// The file is read leniently: what cannot be read counts as the defaults.
TEST(SettingsFile, LenientReading) {
  Settings fr;
  fr.language = "fr";
  struct Case {
    const char* text;
    Settings want;
  } cases[] = {
      {R"({"language":"fr"})", fr},
      {R"({"language":"fr","somethingNew":[1,2]})", fr},
      {R"({"language":"fr","lastOutDir":null,"presetId":null})", fr},
      {"", Settings{}},
      {R"({"language":"fr","uploadSe)", Settings{}},
      {"not json", Settings{}},
      {R"(["language"])", Settings{}},
      {R"({"language":"fr","language":"de"})", Settings{}},
      {R"({"language":"fr","uploadSets":[{"name":"a","name":"b"}]})", Settings{}},
      {R"({"language":"fr","useSourceFolder":null})", Settings{}},
      {R"({"language":"fr","useSourceFolder":"yes"})", Settings{}},
      {R"({"language":"fr","uploadSets":{}})", Settings{}},
      {R"({"language":"fr","uploadSets":[{"name":null}]})", Settings{}},
      {R"({"language":"fr","uploadSets":[{"outputNames":[1]}]})", Settings{}},
      {R"({"language":7})", Settings{}},
  };
  TempDir temp;
  fs::path folder = temp.path();
  for (const Case& c : cases) {
    write_file(folder / "settings.json", c.text);
    EXPECT_EQ(load_from(folder), c.want) << c.text;
  }
  // The same key in two different objects is no duplicate.
  write_file(folder / "settings.json",
             R"({"uploadSets":[{"name":"a","notice":"n"},{"name":"b","notice":"m"}]})");
  EXPECT_EQ(load_from(folder).upload_sets.size(), 2u);
  fs::remove_all(folder);
  EXPECT_EQ(load_from(folder), Settings{});
}

// The page never sends a bookmark: the stored one stays while the folder is
// the same and goes when the page names another folder.
TEST_F(SettingsTest, StoredBookmarkFollowsItsFolder) {
  write_file(settings_file(),
             R"({"lastOutDir":"/out","outDirBookmark":"Ym9vaw==","uploadSets":[{"name":"Keep"}]})");
  answer("save_settings", Json::parse(R"({"value":{"lastOutDir":"/out","uploadSets":[]}})"));
  Json stored = answer("load_settings");
  EXPECT_EQ(stored["outDirBookmark"], "Ym9vaw==");
  EXPECT_EQ(names_of(stored["uploadSets"]), (std::vector<std::string>{"Keep"}));
  answer("save_settings", Json::parse(R"({"value":{"lastOutDir":"/elsewhere"}})"));
  EXPECT_EQ(answer("load_settings")["outDirBookmark"], nullptr);
}

// The file is replaced through a temporary file and a rename; when that
// fails the error says so and no temporary file is left behind.
TEST_F(SettingsTest, FailedWriteIsReportedAndLeavesNoTemporaryFile) {
  fs::path blocked = temp("blocked");
  fs::create_directories(blocked);
  // A link into a folder that is not there: nothing to read, nowhere to write.
  fs::create_symlink(temp("missing") / "settings.json", blocked / "settings.json");
  Status r = save_to(blocked, Settings{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("settings write: ", 0), 0u) << r.error();
  EXPECT_EQ(std::distance(fs::directory_iterator(blocked), fs::directory_iterator()), 1);
}

// A settings.json linked from elsewhere (a dotfiles folder) became a plain
// file with mode 0644 at the first save; the link and the mode now stay.
TEST_F(SettingsTest, ASymlinkedFileStaysALinkAndKeepsItsMode) {
  fs::path real = temp("dotfiles/tarvo.json");
  write_file(real, R"({"language":"fr"})");
  ::chmod(real.c_str(), 0600);
  fs::create_directories(settings_file().parent_path());
  fs::create_symlink("../../dotfiles/tarvo.json", settings_file());
  answer("save_upload_set", Json{{"set", set_json("Exam")}});
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(settings_file())));
  EXPECT_EQ(read_settings_file(settings_file().parent_path()).settings.language, "fr");
  EXPECT_EQ(load_from(settings_file().parent_path()).upload_sets.size(), 1u);
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// What cannot be read as a file (a folder, a FIFO) gives the defaults at
// once, never an exception or a wait; the page hears once where it went,
// and a save goes on without destroying it.
TEST_F(SettingsTest, NoFileAtTheNameIsKeptAsideAndSaidOnce) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
  } cases[] = {
      {"folder", [](const fs::path& p) { write_file(p / "inside", "keep"); }},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"damaged", [](const fs::path& p) { write_file(p, R"({"uploadSets":{}})"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(settings_file().parent_path());
    fs::create_directories(settings_file().parent_path());
    c.make(settings_file());
    SettingsFile f = read_settings_file(settings_file().parent_path());
    EXPECT_EQ(f.settings, Settings{});
    EXPECT_TRUE(f.unreadable.has_value());
    Json loaded = answer("load_settings");
    ASSERT_TRUE(loaded.contains("damaged")) << loaded.dump();
    std::optional<ParsedMsg> m = parse_msg(loaded["damaged"].get<std::string>());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->key, "settings.damaged");
    ASSERT_EQ(m->args.size(), 1u);
    std::string kept = m->args[0].second;
    EXPECT_EQ(kept.rfind(settings_file().string() + ".damaged-", 0), 0u) << kept;
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept)));
    EXPECT_FALSE(answer("load_settings").contains("damaged"));
    answer("save_upload_set", Json{{"set", set_json("Exam")}});
    EXPECT_EQ(load_from(settings_file().parent_path()).upload_sets.size(), 1u);
  }
}

// The same for the rating log, which every batch reads in store builds.
TEST_F(SettingsTest, ARatingLogThatIsNoFileCountsAsEmpty) {
  fs::create_directories(data_folder() / "rating.json" / "inside");
  Status kept = keep_run(data_folder(), {}, 0);
  EXPECT_FALSE(kept.ok());
  EXPECT_TRUE(fs::is_directory(data_folder() / "rating.json" / "inside"));
}

TEST_F(SettingsTest, FolderThatCannotBeMadeIsReported) {
  write_file(temp("file"), "x");
  Status r = save_to(temp("file") / "sub", Settings{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("settings folder: ", 0), 0u) << r.error();
}

}  // namespace
}  // namespace tarvo
