// Updating Tarvo from its update site: the document at the endpoint names
// the newest version and, per system, the package and its minisign
// signature. A package is handed to the installer only after its signature
// checks out against the configured key.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/minisign.h"
#include "records/result.h"

namespace tarvo {

// Where updates come from and how much is accepted from there.
struct UpdateSite {
  std::string endpoint;  // https://…/{{target}}-{{arch}}/latest.json
  std::string pubkey;    // Base64 of the minisign public key file
  std::optional<std::filesystem::path> extra_ca;  // PEM, trusted besides the system's
  size_t max_document_bytes = 1 << 20;
  size_t max_package_bytes = 512u << 20;
};

// The site this copy uses: the build settings, each replaced by
// $TARVO_UPDATE_ENDPOINT, $TARVO_UPDATE_PUBKEY and $TARVO_UPDATE_CA when set.
// Error "this copy of Tarvo has no update site" when no endpoint is set.
Result<UpdateSite> configured_update_site();

// The host name of the configured endpoint, or nullopt when there is no
// update site (or its address cannot be read).
std::optional<std::string> update_site_host();

// This system's key in the document's `platforms`: "linux-x86_64".
std::string platform_key();

// -1, 0 or 1 as version `a` is older than, the same as or newer than `b`
// ("1.10.0" > "1.9.2"; "1.0.0-rc.1" < "1.0.0"); nullopt when either is not a
// version number.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// What the site offers for this system.
struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;  // Base64 of the minisign signature file
};

// Reads an update document for `platform`; errors start "update document: ".
Result<Release> read_update_document(std::string_view text, std::string_view platform);

// Installs a verified package; the update is done when it answers ok.
using Installer = std::function<Status(const std::filesystem::path& package)>;

class Updater {
 public:
  // Checks the endpoint's address and the key; errors name which.
  static Result<Updater> create(const UpdateSite& site);

  // The release the site offers when it is newer than `running`, else nullopt.
  Result<std::optional<Release>> check(std::string_view running) const;

  // Downloads the package into `folder`, checks its signature and hands it
  // to `install`. The download is removed afterwards, whatever happened; a
  // package that does not verify never reaches `install`.
  Status install(const Release& release, const std::filesystem::path& folder,
                 const Installer& install) const;

  const std::string& document_url() const { return document_url_; }

 private:
  Updater(const UpdateSite& site, std::string url, MinisignKey key)
      : site_(site), document_url_(std::move(url)), key_(key) {}
  UpdateSite site_;
  std::string document_url_;
  MinisignKey key_;
};

// Installs a .deb with the system's package tool: apt-get, through pkexec
// for the user's authorisation unless already root. Waits for it to end.
Status install_deb(const std::filesystem::path& package);

}  // namespace tarvo
