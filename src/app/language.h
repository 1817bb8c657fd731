// The saved language choice, applied to the texts the system draws for
// Tarvo (GTK's own dialogs and menus, through gettext's LANGUAGE variable).
// The page translates its own texts.
#pragma once

#include <optional>
#include <string>

namespace tarvo {

// Trims `choice`; any text other than "" and "system" becomes the value of
// LANGUAGE as it stands. None, "" or "system" removes Tarvo's override: the
// value the process started with (the desktop session's) comes back, or
// LANGUAGE is unset when it had none. setenv is not safe against another
// thread reading the environment at the same instant; Tarvo's own workers
// read it only to find their folders. Translations gettext found for the
// previous language are forgotten.
void apply_language(const std::optional<std::string>& choice);

// LANGUAGE as the process started with it.
std::optional<std::string> session_language();

}  // namespace tarvo
