// The saved language choice, applied to the texts the system draws for
// Tarvo (GTK's own dialogs and menus, through gettext's LANGUAGE variable).
// The page translates its own texts.
#pragma once

#include <optional>
#include <string>

namespace tarvo {

// Trims `choice`; none, an empty text or "system" removes LANGUAGE from the
// process environment, any other text becomes its value as it stands.
// setenv is not safe against another thread reading the environment at the
// same instant; Tarvo's own workers read it only to find their folders.
void apply_language(const std::optional<std::string>& choice);

}  // namespace tarvo
