// The review prompt's native side. Each run (a batch, or one compressed
// slot) sets the pending flag when every file landed cleanly; the page asks
// `rating_moment` at a calm moment. This copy names no store page, so the
// moment never asks for a review. Store builds also keep a small log of the
// runs that landed, "rating.json" in the data folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <string>
#include <vector>

#include "records/records.h"
#include "records/result.h"

namespace tarvo {

#ifdef TARVO_STORE_BUILD
inline constexpr bool kStoreBuild = true;
#else
inline constexpr bool kStoreBuild = false;
#endif

inline constexpr std::string_view kRatingFile = "rating.json";

// Whether the last run landed every file cleanly; consumed by rating_moment.
class RatingPending {
 public:
  void set(bool pending);
  // The flag's value; it is false afterwards.
  bool take();

 private:
  std::mutex mu_;
  bool pending_ = false;
};

struct RatingLog {
  uint32_t landed = 0;         // clean files over all runs; saturates
  std::vector<int64_t> days;   // up to 3 distinct day numbers with a clean file
  std::vector<int64_t> asked;  // kept as read
  std::vector<std::string> versions;  // kept as read
};

// A file landed cleanly: written, with no warning and the floor met.
bool landed_cleanly(const Progress& p);

// The log in `text`; an unreadable or malformed text is the empty log, and
// a missing member its empty value.
RatingLog parse_rating_log(std::string_view text);
// The log as JSON indented by two spaces.
std::string rating_log_text(const RatingLog& log);

// Whole days since 1970-01-01 UTC; a clock before 1970 counts as day 0.
int64_t day_number(std::time_t now);

// Adds a run with `clean` clean files on day `today`.
void add_run(RatingLog& log, uint64_t clean, int64_t today);

// Reads the log in `folder`, adds the run and writes it back (even when
// nothing changed), creating the folder. Error: "could not keep the rating
// count: {why}".
Status keep_run(const std::filesystem::path& folder, const std::vector<Progress>& run,
                std::time_t now);

struct Context;
// Notes a finished run: sets the pending flag, and in store builds keeps the
// log, reporting a failure only as a line on standard error.
void note_run(Context& ctx, const std::vector<Progress>& run);

}  // namespace tarvo
