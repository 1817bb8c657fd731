#include "shell/window_icon.h"

#include <cstddef>

#include "shell/build_settings.h"

extern const unsigned char tarvo_icon_png[];
extern const size_t tarvo_icon_png_size;

namespace tarvo {

void set_window_icon(GtkWindow* window) {
  // The installed icon theme wins when Tarvo is installed.
  gtk_window_set_default_icon_name(build::kIdentifier);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return;
  if (gdk_pixbuf_loader_write(loader, tarvo_icon_png, tarvo_icon_png_size, nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

}  // namespace tarvo
