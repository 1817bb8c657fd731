#include "app/destination.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/replace_file.h"
#include "records/msg.h"

namespace tarvo {
namespace {

// Runs `fn` under `mu`; an exception from it marks the lock broken, since
// the state it guards may be half changed.
template <class Fn>
auto run_locked(std::mutex& mu, bool& broken, Fn fn) {
  std::lock_guard lock(mu);
  try {
    return fn();
  } catch (...) {
    broken = true;
    throw;
  }
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

Grant resolve_stored(const Settings& s) {
  // A bookmark saved by a macOS build means nothing here; the path is the grant.
  if (!s.last_out_dir) return GrantNotChosen{};
  return GrantActive{*s.last_out_dir, !is_folder(*s.last_out_dir)};
}

Status may_write(const GrantState& state) {
  switch (state.kind) {
    case GrantState::Kind::Ready: return ok_status();
    case GrantState::Kind::NotChosen: return fail(msg("dest.notChosen"));
    case GrantState::Kind::Stale: return fail(msg("dest.stale"));
    case GrantState::Kind::Failed: return fail(msg("dest.failed", {{"why", state.why}}));
  }
  return fail(msg("dest.notChosen"));
}

Settings after_choosing(Settings s, const std::string& path, std::optional<std::string> bookmark) {
  s.last_out_dir = lossy_utf8(path);
  s.out_dir_bookmark = std::move(bookmark);
  s.use_source_folder = false;
  return s;
}

Status access_folder(const std::string& folder) {
  if (!is_folder(folder)) {
    return fail("the output folder " + folder + " is no longer there; choose the folder again");
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return fail("Tarvo may not write into the output folder " + folder + ": " + errno_text(errno) +
                "; choose another folder");
  }
  return ok_status();
}

void OutputGrant::replace_from(const Settings& s) {
  run_locked(mu_, broken_, [&] {
    if (!broken_) grant_ = resolve_stored(s);
  });
}

GrantState OutputGrant::state() const {
  return run_locked(mu_, broken_, [&] {
    GrantState st;
    if (broken_) {
      st.kind = GrantState::Kind::Failed;
      st.why = kGrantBroken;
    } else if (const auto* failed = std::get_if<GrantFailed>(&grant_)) {
      st.kind = GrantState::Kind::Failed;
      st.why = failed->why;
    } else if (const auto* active = std::get_if<GrantActive>(&grant_)) {
      st.kind = active->stale ? GrantState::Kind::Stale : GrantState::Kind::Ready;
    }
    return st;
  });
}

Result<Outcome> OutputGrant::write_into(
    const std::function<Result<Outcome>(const std::string& folder)>& write) {
  return run_locked(mu_, broken_, [&]() -> Result<Outcome> {
    if (broken_) return fail(std::string(kGrantBroken));
    const auto* active = std::get_if<GrantActive>(&grant_);
    if (!active) return fail(msg("dest.notChosen"));
    Status open = access_folder(active->folder);
    if (!open) return open.take_error();
    return write(active->folder);
  });
}

}  // namespace tarvo
