// A whole App over a TestShell, with its per-user folders in a fresh
// temporary folder, called through the registry with JSON as the page does.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/app_dirs.h"
#include "app/test_shell.h"
#include "engine/image.h"
#include "support/temp_dir.h"

namespace tarvo {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A small JPEG of w x h, its left half dark and its right half light, so a
// crop's position shows in the result.
inline void write_jpeg(const fs::path& p, int w = 96, int h = 64) {
  ensure_vips();
  fs::create_directories(p.parent_path());
  Image left = Image::black(w / 2, h, Image::option()->set("bands", 3)) + 20;
  Image right = Image::black(w - w / 2, h, Image::option()->set("bands", 3)) + 230;
  left.join(right, VIPS_DIRECTION_HORIZONTAL).cast(VIPS_FORMAT_UCHAR).jpegsave(p.c_str());
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    unsetenv("LANGUAGE");
  }

  void TearDown() override {
    app_.reset();
  }

  // The App, built at first use so a test can prepare its settings first.
  App& app() {
    if (!app_) app_ = std::make_unique<App>(shell);
    return *app_;
  }
  Context& ctx() { return app().context(); }

  Response call(std::string_view name, const Json& args = Json::object()) {
    return app().registry().call(name, args);
  }
  Response call(std::string_view name, const char* args_json) {
    return call(name, Json::parse(args_json));
  }
  // The JSON answer of a call that must succeed.
  Json answer(std::string_view name, const Json& args = Json::object()) {
    Response r = call(name, args);
    EXPECT_EQ(r.status, CallStatus::Answered) << name << ": " << r.error;
    const Json* j = std::get_if<Json>(&r.reply);
    return j ? *j : Json();
  }

  fs::path settings_file() { return root_ / "config" / kAppIdentifier / "settings.json"; }
  fs::path data_folder() { return root_ / "data" / kAppIdentifier; }
  fs::path temp(std::string_view name) { return root_ / name; }

  std::vector<std::pair<std::string, Json>> events_named(std::string_view name) {
    std::vector<std::pair<std::string, Json>> out;
    for (auto& e : shell.events()) {
      if (e.first == name) out.push_back(e);
    }
    return out;
  }

  TestShell shell;
  TempDir temp_;
  fs::path root_ = temp_.path();

 private:
  std::unique_ptr<App> app_;
};

}  // namespace tarvo
