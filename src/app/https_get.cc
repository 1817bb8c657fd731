#include "app/https_get.h"

#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>

#include "app/build_info.h"

namespace tarvo {
namespace {

using Sink = std::function<bool(const char*, size_t)>;

struct Transfer {
  Sink sink;
  size_t received = 0;
  size_t cap = 0;
  bool over_cap = false;
  bool sink_failed = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->received + n > t->cap) {
    t->over_cap = true;
    return 0;  // makes curl stop with a write error
  }
  t->received += n;
  if (!t->sink(data, n)) {
    t->sink_failed = true;
    return 0;
  }
  return n;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's certificate bundle followed by the extra certificates, so the
// extra ones add trust rather than replace it.
Result<std::string> trust_bundle(CURL* curl, const std::filesystem::path& extra) {
  std::optional<std::string> added = read_file(extra);
  if (!added) return fail("extra certificates: cannot read " + extra.string());
  std::string bundle;
  char* system_file = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &system_file) == CURLE_OK && system_file) {
    if (std::optional<std::string> system = read_file(system_file)) bundle = std::move(*system);
  }
  bundle += "\n";
  bundle += *added;
  return bundle;
}

Status fetch(std::string_view url_view, const FetchLimits& limits, Sink sink) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const std::string url(url_view);
  if (!url.starts_with("https://")) return fail(url + ": not an HTTPS address");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail(url + ": the HTTP client did not start");
  CURL* c = curl.get();

  std::string bundle;
  if (limits.extra_ca) {
    Result<std::string> b = trust_bundle(c, *limits.extra_ca);
    if (!b) return b.take_error();
    bundle = std::move(*b);
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
  }
  const std::string agent = "Tarvo/" + std::string(build_info::version());
  Transfer t{std::move(sink), 0, limits.max_bytes};
  char curl_error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.total_seconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stalled_seconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: we run on workers
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curl_error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (t.over_cap || code == CURLE_FILESIZE_EXCEEDED) {
    return fail(url + ": larger than " + std::to_string(limits.max_bytes) + " bytes");
  }
  if (t.sink_failed) return fail(url + ": cannot store what arrives");
  if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && (status < 200 || status > 299))) {
    return fail(url + ": the site answered " + std::to_string(status));
  }
  if (code != CURLE_OK) {
    return fail(url + ": " + (curl_error[0] ? std::string(curl_error) : curl_easy_strerror(code)));
  }
  return ok_status();
}

}  // namespace

Result<std::string> https_get(std::string_view url, const FetchLimits& limits) {
  std::string body;
  Status s = fetch(url, limits, [&](const char* data, size_t n) {
    body.append(data, n);
    return true;
  });
  if (!s) return s.take_error();
  return body;
}

Status https_download(std::string_view url, const std::filesystem::path& file,
                      const FetchLimits& limits) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return fail(std::string(url) + ": cannot create " + file.string());
  Status s = fetch(url, limits, [&](const char* data, size_t n) {
    out.write(data, static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
  });
  out.close();
  if (s && !out) s = fail(std::string(url) + ": cannot store what arrives");
  if (!s) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  return s;
}

}  // namespace tarvo
