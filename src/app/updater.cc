/*
 * Finds, verifies and installs newer versions from an HTTPS update site. configured_update_site
 * takes the endpoint, public key and optional extra CA from environment variables, falling back to
 * build-time values; Updater::create fills the {{target}} and {{arch}} placeholders, requires an
 * HTTPS address and parses the minisign key. check downloads the update document, picks this
 * platform's entry and compares its version with the running one. install downloads the package to
 * a fixed name, verifies its signature against the key, hands it to an installer such as
 * install_deb, and removes the file afterwards.
 */
#include "app/updater.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "app/build_info.h"
#include "app/https_get.h"
#include "records/json_read.h"

// environ is passed to posix_spawnp so the installer inherits this process's environment.
extern char** environ;

namespace tarvo {
namespace {

namespace fs = std::filesystem;

#if defined(__x86_64__)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArch = "aarch64";
#else
#error "name this processor architecture as the update site does"
#endif
// platform_key joins these as "linux-x86_64" or "linux-aarch64", the key looked up under
// "platforms" in the update document.
constexpr std::string_view kTarget = "linux";

std::string from_env_or(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  // An empty variable counts as unset, so setting it to nothing keeps the built-in value.
  return value && *value ? std::string(value) : std::string(fallback);
}

void replace_all(std::string& s, std::string_view what, std::string_view with) {
  // Searching resumes after the inserted text, so a replacement that itself contains `what` is not
  // expanded again.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
}

struct Url {
  std::string full;
  std::string host;
};

// Reads an https address with the URL parser the transfers use.
Result<Url> parse_https_url(const std::string& text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u) return fail("update site: the URL parser did not start");
  CURLUcode code = curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0);
  if (code != CURLUE_OK) {
    return fail("update site: " + std::string(curl_url_strerror(code)) + ": " + text);
  }
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(u.get(), CURLUPART_HOST, &host, 0);
  // full keeps the text as given, not curl's normalized form; a URL without a host leaves host
  // null, which becomes empty and is rejected below.
  Url url{text, host ? host : ""};
  const bool https = scheme && std::string_view(scheme) == "https";
  curl_free(scheme);
  curl_free(host);
  if (!https) return fail("update site: not an HTTPS address: " + text);
  if (url.host.empty()) return fail("update site: no host in " + text);
  return url;
}

// A version's numbers and its pre-release tag ("1.2.0-rc.1" -> 1 2 0, "rc.1").
struct Version {
  std::vector<unsigned long> numbers;
  std::string pre;
};

std::optional<Version> parse_version(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  Version v;
  size_t dash = text.find_first_of("-+");
  std::string_view core = text.substr(0, dash);
  if (dash != std::string_view::npos && text[dash] == '-') {
    // The tag runs from after '-' to '+' or the end: for "1.2.0-rc.1+b7" dash is 5 and '+' is at
    // 10, giving length 4, "rc.1"; without '+' npos makes substr take the rest. In "1.0+b-2" the
    // '+' comes first, so there is no tag.
    v.pre = std::string(text.substr(dash + 1, text.find('+', dash) - dash - 1));
  }
  while (true) {
    size_t dot = core.find('.');
    std::string_view part = core.substr(0, dot);
    unsigned long n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // Each dot-separated part must be all digits and fit in unsigned long; "1..2", "1.x" and a
    // trailing dot ("1.") all answer nullopt.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    v.numbers.push_back(n);
    if (dot == std::string_view::npos) break;
    core.remove_prefix(dot + 1);
  }
  return v;
}

Result<std::string> read_text_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("update package: cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Result<UpdateSite> configured_update_site() {
  UpdateSite site;
  site.endpoint = from_env_or("TARVO_UPDATE_ENDPOINT", build_info::update_endpoint());
  site.pubkey = from_env_or("TARVO_UPDATE_PUBKEY", build_info::update_pubkey());
  if (const char* ca = std::getenv("TARVO_UPDATE_CA"); ca && *ca) site.extra_ca = fs::path(ca);
  // The check follows the environment override, so a build without an endpoint can still be
  // pointed at a site through TARVO_UPDATE_ENDPOINT.
  if (site.endpoint.empty()) return fail("this copy of Tarvo has no update site");
  return site;
}

std::optional<std::string> update_site_host() {
  Result<UpdateSite> site = configured_update_site();
  // Any failure, whether no site or an address that does not parse, answers nullopt; the endpoint
  // is parsed without filling its placeholders.
  if (!site) return std::nullopt;
  Result<Url> url = parse_https_url(site->endpoint);
  if (!url) return std::nullopt;
  return url->host;
}

std::string platform_key() { return std::string(kTarget) + "-" + std::string(kArch); }

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  std::optional<Version> x = parse_version(a);
  std::optional<Version> y = parse_version(b);
  if (!x || !y) return std::nullopt;
  const size_t n = std::max(x->numbers.size(), y->numbers.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned long p = i < x->numbers.size() ? x->numbers[i] : 0;
    unsigned long q = i < y->numbers.size() ? y->numbers[i] : 0;
    // Missing numbers count as zero, so "1.2" equals "1.2.0"; for "1.10" against "1.9" the second
    // numbers compare 10 > 9 and the answer is 1.
    if (p != q) return p < q ? -1 : 1;
  }
  // A pre-release comes before its release.
  if (x->pre == y->pre) return 0;
  if (x->pre.empty()) return 1;
  if (y->pre.empty()) return -1;
  // Two tags compare as byte strings, so "rc.10" sorts before "rc.9".
  return x->pre < y->pre ? -1 : 1;
}

Result<Release> read_update_document(std::string_view text, std::string_view platform) {
  Result<Json> parsed = parse_json(text, kFileJsonDepth);
  if (!parsed || !parsed->is_object()) return fail("update document: not a JSON object");
  const Json& doc = *parsed;
  JsonReader r(doc, "update document");
  Release release;
  release.version = r.text("version");
  release.notes = r.opt_text("notes");
  const Json* platforms = r.opt_value("platforms");
  // Errors in version, notes or platforms end the read before any package is looked for.
  if (!r.ok()) return fail(r.error());
  const Json* entry = nullptr;
  // This platform's entry under "platforms" wins; only when it is absent does a top-level "url"
  // make the whole document the entry.
  if (platforms && platforms->is_object() && platforms->contains(std::string(platform))) {
    entry = &(*platforms)[std::string(platform)];
  } else if (doc.contains("url")) {
    entry = &doc;
  }
  if (!entry || !entry->is_object()) {
    return fail("update document: no package for " + std::string(platform));
  }
  JsonReader e(*entry, "update document");
  release.url = e.text("url");
  release.signature = e.text("signature");
  if (!e.ok()) return fail(e.error());
  return release;
}

Result<Updater> Updater::create(const UpdateSite& site) {
  std::string address = site.endpoint;
  // The placeholders are filled before parsing, so the URL parser and the HTTPS check see the
  // final address.
  replace_all(address, "{{target}}", kTarget);
  replace_all(address, "{{arch}}", kArch);
  Result<Url> url = parse_https_url(address);
  if (!url) return url.take_error();
  Result<MinisignKey> key = parse_minisign_key(site.pubkey);
  if (!key) return key.take_error();
  return Updater(site, url->full, *key);
}

Result<std::optional<Release>> Updater::check(std::string_view running) const {
  FetchLimits limits;
  limits.max_bytes = site_.max_document_bytes;
  limits.total_seconds = 60;
  limits.extra_ca = site_.extra_ca;
  Result<std::string> body = https_get(document_url_, limits);
  if (!body) return body.take_error();
  Result<Release> release = read_update_document(*body, platform_key());
  if (!release) return release.take_error();
  std::optional<int> order = compare_versions(release->version, running);
  if (!order) {
    return fail("update document: \"" + release->version + "\" is not a version number");
  }
  // An offer equal to or older than the running version counts as no update.
  if (*order <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(*release));
}

Status Updater::install(const Release& release, const fs::path& folder,
                        const Installer& install) const {
  std::error_code ec;
  // create_directories succeeds when the folder already exists; only a real failure sets ec.
  fs::create_directories(folder, ec);
  if (ec) return fail("update folder: " + ec.message());
  // A fixed name: nothing from the site chooses where the download goes.
  const fs::path package = folder / "tarvo-update.deb";
  // Its destructor runs on every return below, including after a successful install, so the
  // downloaded package never stays in the folder; package is declared first, so the reference
  // outlives the guard.
  struct Remove {
    const fs::path& file;
    ~Remove() {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  } remove_afterwards{package};

  FetchLimits limits;
  limits.max_bytes = site_.max_package_bytes;
  limits.total_seconds = 1800;
  limits.extra_ca = site_.extra_ca;
  Status downloaded = https_download(release.url, package, limits);
  if (!downloaded) return downloaded;
  Result<std::string> bytes = read_text_file(package);
  if (!bytes) return bytes.take_error();
  // The signature is checked over the bytes as downloaded, before the installer is given the file.
  Status verified = verify_minisign(*bytes, release.signature, key_);
  if (!verified) return verified;
  return install(package);
}

Status install_deb(const fs::path& package) {
  std::vector<std::string> words;
  // Running as root, apt-get starts directly; otherwise pkexec asks for authorization and runs it.
  if (geteuid() != 0) words.push_back("pkexec");
  for (const char* w : {"apt-get", "install", "--yes", "--allow-downgrades"}) words.push_back(w);
  words.push_back(package.string());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change until posix_spawnp has
  // returned.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for argv[0] and reports a failure to start through its return
  // value, not errno.
  int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) return fail("install: cannot start " + words[0] + ": " + std::strerror(err));
  int status = 0;
  // waitpid is retried when a signal interrupts it; any other error ends the wait with that error.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(std::string("install: ") + std::strerror(errno));
  }
  // Only a normal exit with status 0 succeeds; any other status, whether from pkexec or apt-get,
  // is reported with its number under words[0].
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ok_status();
  if (WIFEXITED(status)) {
    return fail("install: " + words[0] + " ended with status " + std::to_string(WEXITSTATUS(status)));
  }
  return fail("install: " + words[0] + " was stopped by a signal");
}

}  // namespace tarvo
