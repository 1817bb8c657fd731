#include "app/language.h"

#include <cstdlib>

// glibc's count of loaded catalogues: gettext keeps the translations it has
// found until it changes, whatever LANGUAGE says since.
extern "C" int _nl_msg_cat_cntr;

#include "rules/unicode_text.h"

namespace tarvo {
namespace {

std::optional<std::string> read_language() {
  const char* v = std::getenv("LANGUAGE");
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Taken when the process starts, before anything changes it.
const std::optional<std::string> kSessionLanguage = read_language();

}  // namespace

std::optional<std::string> session_language() { return kSessionLanguage; }

void apply_language(const std::optional<std::string>& choice) {
  std::string code = choice ? std::string(trim_white_space(*choice)) : std::string();
  if (!code.empty() && code != "system") {
    ::setenv("LANGUAGE", code.c_str(), 1);
  } else if (kSessionLanguage) {
    ::setenv("LANGUAGE", kSessionLanguage->c_str(), 1);
  } else {
    ::unsetenv("LANGUAGE");
  }
  // Without this a chooser opened in Spanish kept its Spanish labels after
  // a switch back to English.
  ++_nl_msg_cat_cntr;
}

}  // namespace tarvo
