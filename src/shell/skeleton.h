// The page's first screen in outline (its title, the rule box, the drop zone
// and the rows below), drawn natively over the web view from the window's
// first frame until the page paints its own. The page's process takes about
// half a second to start; without this the window would sit empty meanwhile.
#pragma once

#include <gtk/gtk.h>

namespace tarvo {

// Wraps `view` in an overlay that shows the outline; answers the overlay,
// which takes the view's place in the window. The outline goes away for good
// at the first call of remove_skeleton().
GtkWidget* wrap_in_skeleton(GtkWidget* view);

// Removes the outline from the overlay made by wrap_in_skeleton(); later
// calls do nothing.
void remove_skeleton(GtkWidget* overlay);

}  // namespace tarvo
