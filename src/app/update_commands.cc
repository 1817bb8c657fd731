/*
 * Runs the two update commands on top of the updater; each call builds a fresh Updater from the
 * configured site and fetches the update document before answering. The check answers only the
 * offer's version and notes. Install downloads into the cache folder's "update" subfolder,
 * verifies and installs through install_deb, then asks the shell to restart.
 */
#include "app/update_commands.h"

#include "app/app_dirs.h"
#include "app/build_info.h"
#include "app/updater.h"
#include "records/json_read.h"

namespace tarvo {
namespace {

// Builds the updater and asks the site.
Result<std::pair<Updater, std::optional<Release>>> ask_site() {
  Result<UpdateSite> site = configured_update_site();
  if (!site) return site.take_error();
  Result<Updater> updater = Updater::create(*site);
  if (!updater) return updater.take_error();
  Result<std::optional<Release>> release = updater->check(build_info::version());
  if (!release) return release.take_error();
  // The updater is moved out together with the release, so install uses the same site, key and
  // limits that produced the offer.
  return std::pair{std::move(*updater), std::move(*release)};
}

}  // namespace

Result<Call> update_check_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context&) -> Answer {
      auto asked = ask_site();
      if (!asked) return asked.take_error();
      const std::optional<Release>& release = asked->second;
      if (!release) return Reply{Json(nullptr)};
      Json offer = Json::object();
      offer["version"] = release->version;
      offer["notes"] = opt_json(release->notes);
      return Reply{offer};
    });
  })(args);
}

Result<Call> update_install_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context& ctx) -> Answer {
      auto asked = ask_site();
      if (!asked) return asked.take_error();
      // Install asks the site again rather than trusting an earlier check, so it installs only
      // what the site offers now over the running version.
      if (!asked->second) return fail("no update");
      Result<std::filesystem::path> cache = cache_dir();
      if (!cache) return cache.take_error();
      Status installed = asked->first.install(*asked->second, *cache / "update", install_deb);
      if (!installed) return installed.take_error();
      Status restarted = ctx.shell.restart();
      if (!restarted) return restarted.take_error();
      return Reply{Json(nullptr)};
    });
  })(args);
}

}  // namespace tarvo
