// The updater against a loopback HTTPS site: what it offers, what it refuses,
// and that only a package signed with the configured key reaches the
// installer, its download removed either way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <vector>

#include "app/app_fixture.h"
#include "app/minisign.h"
#include "app/update_site.h"
#include "app/updater.h"
#include "support/temp_dir.h"

namespace tarvo {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using update_test::LoopbackSite;

LoopbackSite& site() {
  static LoopbackSite s;
  return s;
}

std::string doc_path() { return LoopbackSite::document_path(platform_key()); }

Json document(const std::string& version, const std::string& url, const std::string& signature) {
  Json platforms = Json::object();
  platforms[platform_key()] = {{"url", url}, {"signature", signature}};
  return {{"version", version}, {"notes", "Faster sizing"}, {"pub_date", "2026-12-01T00:00:00Z"},
          {"platforms", platforms}};
}

// Serves a package and a document offering it as `version`.
void offer(const std::string& version, const std::string& package = "tarvo_9.0.0_amd64.deb",
           const std::string& key = "release", bool legacy = false) {
  site().put(package, "pretend .deb bytes " + version);
  site().put(doc_path(), document(version, site().url(package), site().sign(package, key, legacy)).dump());
}

UpdateSite config(const std::string& key = "release") {
  UpdateSite s;
  s.endpoint = site().endpoint();
  s.pubkey = site().pubkey(key);
  s.extra_ca = site().ca();
  return s;
}

Updater updater(const UpdateSite& cfg = config()) {
  Result<Updater> u = Updater::create(cfg);
  EXPECT_TRUE(u.ok()) << u.error();
  return std::move(*u);
}

// Records what reached the installer instead of installing it.
struct FakeInstaller {
  std::vector<std::string> handed;  // the bytes of each package handed over
  Status answer = ok_status();
  Installer fn() {
    return [this](const fs::path& p) {
      handed.push_back(read_file(p));
      return answer;
    };
  }
};

class UpdaterTest : public ::testing::Test {
 protected:
  // Checks, then installs what was offered; the download folder must be
  // empty afterwards whatever happened.
  Status check_and_install(FakeInstaller& installer, const UpdateSite& cfg = config()) {
    Updater u = updater(cfg);
    Result<std::optional<Release>> r = u.check("0.5.0");
    if (!r) return r.take_error();
    if (!*r) return fail("no update");
    Status s = u.install(**r, temp_.path(), installer.fn());
    EXPECT_TRUE(fs::is_empty(temp_.path())) << "the download was left behind";
    return s;
  }
  TempDir temp_;
};

TEST_F(UpdaterTest, NewerVersionIsOfferedWithItsNotes) {
  offer("0.6.0");
  Result<std::optional<Release>> r = updater().check("0.5.0");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ((*r)->version, "0.6.0");
  EXPECT_EQ((*r)->notes, "Faster sizing");
}

TEST_F(UpdaterTest, SameOrOlderVersionIsNoUpdate) {
  for (const char* version : {"0.5.0", "0.4.9", "0.5.0-rc.1"}) {
    offer(version);
    Result<std::optional<Release>> r = updater().check("0.5.0");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r->has_value()) << version;
  }
}

TEST_F(UpdaterTest, DocumentWithoutThisSystemOrTopLevelUrlFails) {
  Json doc = {{"version", "0.6.0"},
              {"platforms", {{"darwin-aarch64", {{"url", site().url("x")}, {"signature", "x"}}}}}};
  site().put(doc_path(), doc.dump());
  Result<std::optional<Release>> r = updater().check("0.5.0");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "update document: no package for " + platform_key());
}

TEST_F(UpdaterTest, TopLevelUrlServesEverySystem) {
  site().put("any.deb", "pretend .deb bytes");
  Json doc = {{"version", "0.6.0"}, {"url", site().url("any.deb")},
              {"signature", site().sign("any.deb")}};
  site().put(doc_path(), doc.dump());
  FakeInstaller installer;
  Status s = check_and_install(installer);
  EXPECT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(installer.handed, std::vector<std::string>{"pretend .deb bytes"});
}

TEST_F(UpdaterTest, MissingDocumentIsAnErrorNamingTheStatus) {
  site().remove(doc_path());
  Result<std::optional<Release>> r = updater().check("0.5.0");
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error(), HasSubstr("the site answered 404"));
}

// Both signature forms minisign makes are accepted, and the package's own
// bytes reach the installer.
TEST_F(UpdaterTest, SignedPackageIsHandedToTheInstaller) {
  for (bool legacy : {false, true}) {
    offer("0.6.0", "tarvo_0.6.0_amd64.deb", "release", legacy);
    FakeInstaller installer;
    Status s = check_and_install(installer);
    EXPECT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(installer.handed, std::vector<std::string>{"pretend .deb bytes 0.6.0"})
        << (legacy ? "legacy" : "pre-hashed");
  }
}

TEST_F(UpdaterTest, InstallerFailureIsReportedAndTheDownloadRemoved) {
  offer("0.6.0");
  FakeInstaller installer;
  installer.answer = fail("install: apt-get ended with status 100");
  Status s = check_and_install(installer);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "install: apt-get ended with status 100");
}

TEST_F(UpdaterTest, PackageSignedWithAnotherKeyIsNeverInstalled) {
  offer("0.6.0", "tarvo_0.6.0_amd64.deb", "other");
  FakeInstaller installer;
  Status s = check_and_install(installer);
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.error(), StartsWith("signature: made with another key"));
  EXPECT_TRUE(installer.handed.empty());
}

// A package that changed after signing, or that the site no longer has,
// never reaches the installer.
TEST_F(UpdaterTest, ChangedOrMissingPackageIsNeverInstalled) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* error;
  } cases[] = {
      {"changed", [] { site().put("tarvo_0.6.0_amd64.deb", "other bytes, same length!!"); },
       "signature: the package does not match its signature"},
      {"missing", [] { site().remove("tarvo_0.6.0_amd64.deb"); }, "the site answered 404"},
  };
  for (const Case& c : cases) {
    offer("0.6.0", "tarvo_0.6.0_amd64.deb");
    c.spoil();
    FakeInstaller installer;
    Status s = check_and_install(installer);
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_THAT(s.error(), HasSubstr(c.error)) << c.what;
    EXPECT_TRUE(installer.handed.empty()) << c.what;
  }
}

TEST_F(UpdaterTest, DocumentOrPackageOverTheCapIsRefused) {
  offer("0.6.0");
  UpdateSite small_doc = config();
  small_doc.max_document_bytes = 64;
  Result<std::optional<Release>> r = updater(small_doc).check("0.5.0");
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error(), HasSubstr("larger than 64 bytes"));

  UpdateSite small_package = config();
  small_package.max_package_bytes = 8;
  FakeInstaller installer;
  Status s = check_and_install(installer, small_package);
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.error(), HasSubstr("larger than 8 bytes"));
  EXPECT_TRUE(installer.handed.empty());
}

// The site is trusted only through its certificate, and only over HTTPS.
TEST_F(UpdaterTest, UntrustedOrPlainConnectionsAreRefused) {
  offer("0.6.0");
  UpdateSite untrusted = config();
  untrusted.extra_ca.reset();
  EXPECT_FALSE(updater(untrusted).check("0.5.0").ok());

  UpdateSite plain = config();
  plain.endpoint = "http://127.0.0.1:1/latest.json";
  Result<Updater> u = Updater::create(plain);
  ASSERT_FALSE(u.ok());
  EXPECT_THAT(u.error(), HasSubstr("not an HTTPS address"));

  // A redirect to plain HTTP, and one that never ends, are not followed.
  site().put("plain.deb.redirect", "http://127.0.0.1:1/tarvo.deb");
  site().put(doc_path(), document("0.6.0", site().url("plain.deb"), "x").dump());
  FakeInstaller installer;
  EXPECT_FALSE(check_and_install(installer).ok());
  site().put("loop.deb.redirect", site().url("loop.deb"));
  site().put(doc_path(), document("0.6.0", site().url("loop.deb"), "x").dump());
  EXPECT_FALSE(check_and_install(installer).ok());
  EXPECT_TRUE(installer.handed.empty());
  site().remove("plain.deb.redirect");
  site().remove("loop.deb.redirect");
}

TEST(Versions, CompareByNumbersThenPreRelease) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"0.6.0", "0.5.0", 1},   {"0.5.0", "0.5.0", 0},       {"1.10.0", "1.9.2", 1},
      {"1.0", "1.0.0", 0},     {"1.0.0-rc.1", "1.0.0", -1}, {"v2.0.0", "1.9.9", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " " << c.b;
  EXPECT_EQ(compare_versions("soon", "0.5.0"), std::nullopt);
  EXPECT_EQ(compare_versions("1..0", "0.5.0"), std::nullopt);
}

TEST(Minisign, KeyIsTheBase64OfTheTwoLineKeyFile) {
  std::string key = site().pubkey();
  EXPECT_EQ(key.size(), 152u);
  EXPECT_TRUE(parse_minisign_key(key).ok());
  Result<MinisignKey> bad = parse_minisign_key("dW50cnVzdGVkIGNvbW1lbnQ6IHgK");
  ASSERT_FALSE(bad.ok());
  EXPECT_THAT(bad.error(), StartsWith("update key: "));
}

// The trusted comment is covered by the global signature: editing it breaks
// the signature even though the package is untouched.
TEST(Minisign, EditedTrustedCommentIsRefused) {
  site().put("comment.deb", "package");
  std::string sig = site().sign("comment.deb");
  std::vector<uint8_t> raw(sig.size());
  size_t len = 0;
  ASSERT_EQ(sodium_base642bin(raw.data(), raw.size(), sig.data(), sig.size(), nullptr, &len,
                              nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  std::string text(raw.begin(), raw.begin() + static_cast<long>(len));
  size_t at = text.find("tarvo test package");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, "TARVO");
  Result<MinisignKey> key = parse_minisign_key(site().pubkey());
  ASSERT_TRUE(key.ok());
  EXPECT_TRUE(verify_minisign("package", sig, *key).ok());
  Status s = verify_minisign("package", update_test::base64(text), *key);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "signature: the trusted comment does not match its signature");
}

// The commands as the page calls them: the site comes from the environment
// here, since a plain source build has none.
class UpdateCommandTest : public AppTest {
 protected:
  void TearDown() override {
    for (const char* v : {"TARVO_UPDATE_ENDPOINT", "TARVO_UPDATE_PUBKEY", "TARVO_UPDATE_CA"}) {
      unsetenv(v);
    }
    AppTest::TearDown();
  }
  void use_site() {
    setenv("TARVO_UPDATE_ENDPOINT", site().endpoint().c_str(), 1);
    setenv("TARVO_UPDATE_PUBKEY", site().pubkey().c_str(), 1);
    setenv("TARVO_UPDATE_CA", site().ca().c_str(), 1);
  }
};

TEST_F(UpdateCommandTest, WithoutAnUpdateSiteBothCommandsSaySo) {
  for (const char* name : {"update_check", "update_install"}) {
    Response r = call(name);
    EXPECT_EQ(r.status, CallStatus::Failed) << name;
    EXPECT_EQ(r.error, "this copy of Tarvo has no update site") << name;
  }
  EXPECT_EQ(update_site_host(), std::nullopt);
}

TEST_F(UpdateCommandTest, CheckAnswersAnOffer) {
  use_site();
  offer("0.6.0");
  EXPECT_EQ(answer("update_check"), Json::parse(R"({"version":"0.6.0","notes":"Faster sizing"})"));
  EXPECT_EQ(update_site_host(), "127.0.0.1");
  offer("0.5.0");
  EXPECT_EQ(answer("update_check"), Json(nullptr));
}

// The page offered an update, then the site withdrew it: installing finds
// nothing newer and downloads nothing.
TEST_F(UpdateCommandTest, InstallAfterTheSiteWithdrewTheUpdateSaysNoUpdate) {
  use_site();
  offer("0.6.0");
  EXPECT_TRUE(answer("update_check").is_object());
  offer("0.5.0");
  Response r = call("update_install");
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, "no update");
}

TEST_F(UpdateCommandTest, InstallOfABadlySignedPackageFailsAndLeavesNothing) {
  use_site();
  offer("0.6.0", "tarvo_0.6.0_amd64.deb", "other");
  Response r = call("update_install");
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_THAT(r.error, StartsWith("signature: "));
  Result<fs::path> cache = cache_dir();
  ASSERT_TRUE(cache.ok());
  EXPECT_FALSE(fs::exists(*cache / "update" / "tarvo-update.deb"));
}

}  // namespace
}  // namespace tarvo
