// Where results are written: the output folder the user chose, held as the
// grant in force. On Linux any folder the user may write into can be used,
// so the grant is made straight from the saved path (`lastOutDir`); there is
// no bookmark and nothing to open or close around a write. Results may also
// go beside their images, which needs no grant at all.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <variant>

#include "app/settings.h"
#include "records/records.h"
#include "records/result.h"

namespace tarvo {

// The grant in force.
struct GrantNotChosen {};
struct GrantFailed {
  std::string why;
};
struct GrantActive {
  std::string folder;
  bool stale = false;  // the folder did not exist when the grant was made
};
using Grant = std::variant<GrantNotChosen, GrantFailed, GrantActive>;

// A copy of the grant's condition, for callers that must not hold the lock.
struct GrantState {
  enum class Kind { NotChosen, Ready, Stale, Failed };
  Kind kind = Kind::NotChosen;
  std::string why;  // for Failed
};

// The text of a grant state that cannot be written through.
inline constexpr std::string_view kGrantBroken = "the folder permission could not be read";

// The grant saved in `s`: NotChosen without a folder, else Active on it,
// stale when it is not an existing folder now. Never fails.
Grant resolve_stored(const Settings& s);

// Nothing when outputs may be written; else the dest.notChosen, dest.stale
// or dest.failed{why} descriptor.
Status may_write(const GrantState& state);

// The settings to save after the user chose `path`: that folder (as UTF-8
// text), its bookmark or none, and results no longer beside their images.
Settings after_choosing(Settings s, const std::string& path, std::optional<std::string> bookmark);

// Checks that `folder` is still a folder Tarvo may write into; the error
// says plainly what is wrong.
Status access_folder(const std::string& folder);

// The one lock around the grant. A writer holds it for a whole file, so the
// grant cannot change under a write and outputs land one file at a time. A
// holder that throws leaves the lock broken for the life of the process.
class OutputGrant {
 public:
  OutputGrant() = default;
  OutputGrant(const OutputGrant&) = delete;
  OutputGrant& operator=(const OutputGrant&) = delete;

  // Replaces the grant with resolve_stored(s); waits for a file in progress.
  // Does nothing when the lock is broken.
  void replace_from(const Settings& s);

  GrantState state() const;

  // Runs `write` with the granted folder while holding the lock. Fails with
  // kGrantBroken, dest.notChosen (no active grant) or access_folder's text
  // without running it.
  Result<Outcome> write_into(const std::function<Result<Outcome>(const std::string& folder)>& write);

 private:
  mutable std::mutex mu_;
  mutable bool broken_ = false;  // a holder threw; stays so until the process ends
  Grant grant_ = GrantNotChosen{};
};

struct Context;
// Makes `path` the output folder: saves it in the settings (without a
// bookmark where the system has none) and replaces the grant in force.
// Answers the saved folder text, or the settings' error text.
Result<std::string> adopt_output_folder(Context& ctx, const std::string& path);

}  // namespace tarvo
