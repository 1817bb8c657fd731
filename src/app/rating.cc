#include "app/rating.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <system_error>

#include "app/app_commands.h"
#include "app/app_dirs.h"
#include "app/read_file.h"
#include "app/replace_file.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// Day numbers are signed 64-bit; anything else in their lists is malformed.
bool is_day(const Json& v) {
  return v.is_number_integer() &&
         !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{std::numeric_limits<int64_t>::max()});
}

// Anything but a readable regular file counts as an empty log.
RatingLog load_log(const fs::path& folder) {
  Result<std::optional<std::string>> text = read_stored_file(folder / kRatingFile);
  if (!text || !*text) return RatingLog{};
  return parse_rating_log(**text);
}

}  // namespace

void RatingPending::set(bool pending) {
  std::lock_guard lock(mu_);
  pending_ = pending;
}

bool RatingPending::take() {
  std::lock_guard lock(mu_);
  return std::exchange(pending_, false);
}

bool landed_cleanly(const Progress& p) {
  return p.result && !p.result->warning && !p.result->floor_missed;
}

RatingLog parse_rating_log(std::string_view text) {
  Result<Json> parsed = parse_json(text, kFileJsonDepth);
  RatingLog log;
  if (!parsed || !parsed->is_object()) return log;
  const Json& doc = *parsed;
  std::string why;
  if (auto it = doc.find("landed"); it != doc.end()) {
    std::optional<uint32_t> landed = json_u32(*it, &why);
    if (!landed) return RatingLog{};
    log.landed = *landed;
  }
  // A member of the wrong kind makes the whole log unreadable.
  for (const char* key : {"days", "asked", "versions"}) {
    auto it = doc.find(key);
    if (it == doc.end()) continue;
    if (!it->is_array()) return RatingLog{};
    const bool texts = std::string_view(key) == "versions";
    for (const Json& v : *it) {
      if (texts ? !v.is_string() : !is_day(v)) return RatingLog{};
    }
    if (texts) log.versions = it->get<std::vector<std::string>>();
    else (key[0] == 'd' ? log.days : log.asked) = it->get<std::vector<int64_t>>();
  }
  return log;
}

std::string rating_log_text(const RatingLog& log) {
  Json j = Json::object();
  j["landed"] = log.landed;
  j["days"] = log.days;
  j["asked"] = log.asked;
  j["versions"] = log.versions;
  return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

int64_t day_number(std::time_t now) { return now < 0 ? 0 : static_cast<int64_t>(now) / 86400; }

void add_run(RatingLog& log, uint64_t clean, int64_t today) {
  if (clean == 0) return;
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  log.landed += static_cast<uint32_t>(std::min<uint64_t>(kMax - log.landed, clean));
  if (log.days.size() < 3 && std::find(log.days.begin(), log.days.end(), today) == log.days.end()) {
    log.days.push_back(today);
  }
}

Status keep_run(const fs::path& folder, const std::vector<Progress>& run, std::time_t now) {
  RatingLog log = load_log(folder);
  add_run(log, static_cast<uint64_t>(std::count_if(run.begin(), run.end(), landed_cleanly)),
          day_number(now));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("could not keep the rating count: " + ec.message());
  Status written = replace_file(folder / kRatingFile, rating_log_text(log));
  if (!written) return fail("could not keep the rating count: " + written.error());
  return ok_status();
}

void note_run(Context& ctx, const std::vector<Progress>& run) {
  ctx.rating.set(!run.empty() && std::all_of(run.begin(), run.end(), landed_cleanly));
  if constexpr (!kStoreBuild) return;
  Result<fs::path> folder = data_dir();
  if (!folder) return;
  // A batch and a slot may end together; each rewrites the whole log.
  static std::mutex log_mu;
  std::lock_guard lock(log_mu);
  Status kept = keep_run(*folder, run, std::time(nullptr));
  if (!kept) std::cerr << "tarvo: " << kept.error() << "\n";
}

Result<Call> rating_moment_command(const Json& args) {
  return with_args([](JsonReader&) {
    // No store page is named, so a pending moment asks for nothing.
    return Call([](Context& ctx) -> Answer {
      ctx.rating.take();
      return Reply{Json(false)};
    });
  })(args);
}

Result<Call> review_page_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context&) -> Answer { return Reply{Json(nullptr)}; });
  })(args);
}

Result<Call> open_review_page_command(const Json& args) {
  return with_args([](JsonReader&) {
    return Call([](Context&) -> Answer { return fail("this copy has no store page to rate it on"); });
  })(args);
}

}  // namespace tarvo
