// The sample image, "Open With" hand-over, the language and the setup step.
#include <algorithm>
#include <cstdlib>

#include "app/app_fixture.h"
#include "app/language.h"
#include "app/quick_action.h"
#include "app/sample.h"
#include "app/settings.h"
#include "records/msg.h"

namespace tarvo {
namespace {

using ServicesTest = AppTest;

// JPEG markers in order of appearance up to the start of the scan.
std::vector<uint8_t> jpeg_markers(std::string_view bytes) {
  std::vector<uint8_t> markers;
  size_t i = 2;
  while (i + 4 <= bytes.size() && static_cast<uint8_t>(bytes[i]) == 0xFF) {
    uint8_t m = static_cast<uint8_t>(bytes[i + 1]);
    markers.push_back(m);
    if (m == 0xDA) break;
    i += 2 + (static_cast<uint8_t>(bytes[i + 2]) << 8 | static_cast<uint8_t>(bytes[i + 3]));
  }
  return markers;
}

TEST_F(ServicesTest, SampleIsStagedWholeIntoTheCacheFolder) {
  Json first = answer("stage_sample");
  fs::path expected = root_ / "cache" / kAppIdentifier / "sample" / "tarvo-sample.jpg";
  EXPECT_EQ(first, expected.string());
  write_file(expected, "changed by the user");
  EXPECT_EQ(answer("stage_sample"), first);
  std::string bytes = read_file(expected);
  EXPECT_EQ(bytes, sample_jpeg());
  EXPECT_EQ(std::distance(fs::directory_iterator(expected.parent_path()), fs::directory_iterator()), 1);
}

// The sample must be a picture that takes real work to fit: a baseline JPEG
// (JFIF, no EXIF) of 2400 x 1600 in three components, about 430 KB.
TEST(Sample, IsALargeBaselineJpeg) {
  std::string_view bytes = sample_jpeg();
  EXPECT_GT(bytes.size(), 380'000u);
  EXPECT_LT(bytes.size(), 480'000u);
  std::vector<uint8_t> markers = jpeg_markers(bytes);
  ASSERT_FALSE(markers.empty());
  EXPECT_EQ(markers.front(), 0xE0);  // JFIF
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE1), 0);  // no EXIF
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC0), 1);  // baseline
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC2), 0);  // not progressive
  ensure_vips();
  Image img = Image::new_from_buffer(bytes.data(), bytes.size(), "");
  EXPECT_EQ(img.width(), 2400);
  EXPECT_EQ(img.height(), 1600);
  EXPECT_EQ(img.bands(), 3);
  // Detail everywhere, not a flat fill: the picture varies strongly.
  EXPECT_GT(img.deviate(), 30);
}

TEST_F(ServicesTest, SampleFolderThatCannotBeMadeIsReported) {
  write_file(temp("file"), "x");
  Result<fs::path> r = stage_into(temp("file") / "sample");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("sample folder: ", 0), 0u) << r.error();
}

TEST_F(ServicesTest, FilesHandedOverWaitUntilTaken) {
  hand_over_files(ctx(), {"/a/one.jpg", "/a/two.png"});
  hand_over_files(ctx(), {});
  hand_over_files(ctx(), {"/b/three.webp"});
  EXPECT_EQ(events_named("tarvo://quick-action").size(), 2u);
  EXPECT_EQ(events_named("tarvo://quick-action")[0].second, nullptr);
  EXPECT_EQ(answer("quick_action_take"), Json::parse(R"(["/a/one.jpg","/a/two.png","/b/three.webp"])"));
  EXPECT_EQ(answer("quick_action_take"), Json::array());
}

std::optional<std::string> language_env() {
  const char* v = std::getenv("LANGUAGE");
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Without a choice, the value the desktop session gave the process holds.
TEST(Language, ApplySetsOrGivesBackTheSessionsValue) {
  struct Case {
    std::optional<std::string> choice;
    std::optional<std::string> want;  // nullopt: the session's value
  } cases[] = {
      {"fr", "fr"}, {"  pt-BR \n", "pt-BR"}, {" system ", std::nullopt}, {"de", "de"},
      {"", std::nullopt}, {"xx-test", "xx-test"},  {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    apply_language(c.choice);
    EXPECT_EQ(language_env(), c.want ? c.want : session_language()) << c.choice.value_or("none");
  }
}

TEST_F(ServicesTest, SetupAppliesTheSavedLanguage) {
  write_file(settings_file(), R"({"language":"fr"})");
  app();
  EXPECT_EQ(language_env(), "fr");
}

// Saving the same language again must not touch the variable.
TEST_F(ServicesTest, SaveSettingsAppliesOnlyAChangedLanguage) {
  write_file(settings_file(), R"({"language":"fr"})");
  app();
  setenv("LANGUAGE", "kept", 1);
  answer("save_settings", Json::parse(R"({"value":{"language":"fr"}})"));
  EXPECT_EQ(language_env(), "kept");
  answer("save_settings", Json::parse(R"({"value":{"language":"system"}})"));
  EXPECT_EQ(language_env(), session_language());
}

TEST_F(ServicesTest, UnreadableSettingsAtStartGiveTheDefaults) {
  setenv("LANGUAGE", "left-over", 1);
  write_file(settings_file(), R"({"language":"fr",)");
  EXPECT_EQ(answer("destination_state")["note"], msg("dest.notChosen"));
  EXPECT_EQ(language_env(), session_language());
  // The defaults, and once, where the unreadable file was kept.
  Json loaded = answer("load_settings");
  EXPECT_TRUE(loaded.contains("damaged"));
  loaded.erase("damaged");
  EXPECT_EQ(loaded, to_json(Settings{}));
}

TEST_F(ServicesTest, SavedFolderIsTheGrantAtStart) {
  fs::create_directories(temp("out"));
  Settings s;
  s.last_out_dir = temp("out").string();
  ASSERT_TRUE(save_to(settings_file().parent_path(), s).ok());
  EXPECT_EQ(answer("destination_state")["note"], "");
}

TEST_F(ServicesTest, UnregisteredNameIsNotFound) {
  EXPECT_EQ(call("stage_picked").status, CallStatus::NotFound);
  EXPECT_FALSE(fs::exists(settings_file()));
}

}  // namespace
}  // namespace tarvo
