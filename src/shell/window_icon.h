// The window's icon, drawn from Tarvo's mark and compiled into the
// executable, so the window has it even when Tarvo is not installed.
#pragma once

#include <gtk/gtk.h>

namespace tarvo {

// Sets the icon of `window` (and the default of later dialogs).
void set_window_icon(GtkWindow* window);

}  // namespace tarvo
