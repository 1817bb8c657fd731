// tarvo-cli call update_check, pointed at a loopback site through the three
// environment variables every build honours.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "app/build_info.h"
#include "app/update_site.h"
#include "app/updater.h"
#include "records/json_read.h"
#include "support/run_cli.h"

namespace tarvo {
namespace {

using update_test::LoopbackSite;

TEST(UpdateCall, CheckAgainstTheConfiguredSiteAnswersTheOffer) {
  LoopbackSite site;
  site.put("tarvo.deb", "pretend .deb bytes");
  Json doc = {{"version", "9.1.0"},
              {"notes", nullptr},
              {"platforms",
               {{platform_key(), {{"url", site.url("tarvo.deb")}, {"signature", site.sign("tarvo.deb")}}}}}};
  site.put(LoopbackSite::document_path(platform_key()), doc.dump());

  // A plain source build has no site: the tool says so.
  unsetenv("TARVO_UPDATE_ENDPOINT");
  CliRun none = run_cli({"call", "update_check"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "\"this copy of Tarvo has no update site\"\n");

  setenv("TARVO_UPDATE_ENDPOINT", site.endpoint().c_str(), 1);
  setenv("TARVO_UPDATE_PUBKEY", site.pubkey().c_str(), 1);
  setenv("TARVO_UPDATE_CA", site.ca().c_str(), 1);
  CliRun run = run_cli({"call", "update_check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "{\"version\":\"9.1.0\",\"notes\":null}\n");
}

// The version a person sees is the one the build was made as.
TEST(UpdateCall, VersionIsTheBuildsVersion) {
  CliRun run = run_cli({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "tarvo-cli " + std::string(build_info::version()) + "\n");
}

}  // namespace
}  // namespace tarvo
