// Light or dark: the desktop's choice, as the settings portal reports it
// (org.freedesktop.appearance color-scheme), applied to GTK and so to the
// page's prefers-color-scheme. GTK 3 reads only its theme name by itself.
#pragma once

namespace tarvo {

// Applies the desktop's current choice and follows its changes. Without a
// portal nothing changes: the GTK theme decides as before.
void follow_desktop_appearance();

}  // namespace tarvo
