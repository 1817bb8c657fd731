#include "shell/skeleton.h"

#include <algorithm>

namespace tarvo {
namespace {

constexpr const char* kOutlineKey = "tarvo-skeleton";

struct Rgb {
  double r, g, b;
};

constexpr Rgb rgb(unsigned hex) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// The page's own palette (ui/style.css), so the outline hands over to the
// page without a flash.
struct Palette {
  Rgb canvas, panel, border, border_strong, text, accent;
};
constexpr Palette kLight{rgb(0xfbfaf8), rgb(0xffffff), rgb(0xd9d4cd),
                         rgb(0xb9b2a9), rgb(0x1c1a19), rgb(0x8a2c5e)};
constexpr Palette kDark{rgb(0x17161b), rgb(0x211f27), rgb(0x3a3742),
                        rgb(0x575263), rgb(0xedeaf0), rgb(0xf2a6cc)};

// The page follows the desktop's dark preference through GTK's settings.
bool prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
               nullptr);
  gchar* lower = theme ? g_ascii_strdown(theme, -1) : nullptr;
  bool dark_theme = lower && g_strrstr(lower, "dark");
  g_free(lower);
  g_free(theme);
  return dark || dark_theme;
}

void set(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

// A line of text still to come.
void bar(cairo_t* cr, const Palette& p, double x, double y, double w, double h = 10) {
  set(cr, p.border);
  rounded(cr, x, y, w, h, h / 2);
  cairo_fill(cr);
}

void box(cairo_t* cr, const Palette& p, double x, double y, double w, double h, double r,
         bool dashed = false) {
  rounded(cr, x, y, w, h, r);
  set(cr, p.panel);
  cairo_fill_preserve(cr);
  set(cr, dashed ? p.border_strong : p.border);
  const double dash[] = {6, 4};
  cairo_set_dash(cr, dash, dashed ? 2 : 0, 0);
  cairo_set_line_width(cr, dashed ? 2 : 1);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// The mark of ui/index.html and the product's name, as the page's header
// shows them; the rest in outline. Positions follow the page's layout at its
// usual font size: a 900 px column, centred, with 20 px sides, and the action
// bar at the foot.
gboolean draw(GtkWidget* area, cairo_t* cr, gpointer) {
  const Palette& p = prefers_dark() ? kDark : kLight;
  const double width = gtk_widget_get_allocated_width(area);
  set(cr, p.canvas);
  cairo_paint(cr);

  const double column = std::min(width, 900.0) - 40;
  const double x = std::max(0.0, (width - 900) / 2) + 20;
  const bool rtl = gtk_widget_get_direction(area) == GTK_TEXT_DIR_RTL;
  // Mirrors a shape of `w` at `left` for a right-to-left page.
  auto at = [&](double left, double w) { return rtl ? x + column - left - w : x + left; };

  set(cr, p.accent);
  rounded(cr, at(0, 28) + 2, 20, 24, 3.5, 1.75);
  cairo_fill(cr);
  rounded(cr, at(0, 28) + 4, 26, 20, 12, 2.5);
  cairo_fill(cr);
  PangoLayout* title = gtk_widget_create_pango_layout(area, "Tarvo");
  PangoFontDescription* font = pango_font_description_from_string("Sans Bold 14.5");
  pango_layout_set_font_description(title, font);
  pango_font_description_free(font);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(title, &tw, &th);
  set(cr, p.text);
  cairo_move_to(cr, at(38, tw), 34 - th / 2.0);
  pango_cairo_show_layout(cr, title);
  g_object_unref(title);

  const double tagline = std::min(530.0, column);
  bar(cr, p, at(0, tagline), 61, tagline);
  bar(cr, p, at(0, 240), 94, 240, 14);
  bar(cr, p, at(0, 90), 126, 90);
  box(cr, p, at(0, column - 72), 149, column - 72, 53, 6);
  box(cr, p, at(column - 64, 64), 149, 64, 53, 6);
  bar(cr, p, at(0, 270), 219, 270);
  box(cr, p, at(0, column), 248, column, 123, 12, true);
  bar(cr, p, at((column - 160) / 2, 160), 268, 160, 14);
  box(cr, p, at((column - 117) / 2, 117), 297, 117, 34, 6);
  const double hint_width = std::min(480.0, column);
  bar(cr, p, at((column - hint_width) / 2, hint_width), 342, hint_width);
  // The rows of check boxes and fields below the drop zone.
  bar(cr, p, at(0, 300), 390, 300);
  for (double y : {415.0, 455.0}) {
    bar(cr, p, at(0, 90), y + 11, 90);
    box(cr, p, at(152, 96), y, 96, 32, 6);
    box(cr, p, at(272, 96), y, 96, 32, 6);
  }
  bar(cr, p, at(0, 200), 503, 200);
  bar(cr, p, at(240, 200), 503, 200);
  bar(cr, p, at(0, 90), 537, 90);
  box(cr, p, at(152, 66), 526, 66, 33, 6);
  bar(cr, p, at(250, 200), 537, 200);

  // The action bar at the window's foot, with Compress first.
  const double height = gtk_widget_get_allocated_height(area);
  const double foot = height - 57;
  set(cr, p.canvas);
  cairo_rectangle(cr, 0, foot, width, 57);
  cairo_fill(cr);
  set(cr, p.border);
  cairo_rectangle(cr, 0, foot, width, 1);
  cairo_fill(cr);
  // Compress, as the page shows it before there are files: faded.
  cairo_set_source_rgba(cr, p.accent.r, p.accent.g, p.accent.b, 0.55);
  rounded(cr, at(0, 95), foot + 11, 95, 34, 6);
  cairo_fill(cr);
  for (double left : {103.0, 199.0, 301.0}) box(cr, p, at(left, 90), foot + 11, 90, 34, 6);
  return TRUE;
}

}  // namespace

GtkWidget* wrap_in_skeleton(GtkWidget* view) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), view);
  GtkWidget* outline = gtk_drawing_area_new();
  g_signal_connect(outline, "draw", G_CALLBACK(draw), nullptr);
  // The desktop's dark preference may arrive after the first frame.
  for (const char* change : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
    g_signal_connect_object(gtk_settings_get_default(), change, G_CALLBACK(gtk_widget_queue_draw),
                            outline, G_CONNECT_SWAPPED);
  }
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), outline);
  // Drops and clicks reach the page underneath.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), outline, TRUE);
  g_object_set_data(G_OBJECT(overlay), kOutlineKey, outline);
  return overlay;
}

void remove_skeleton(GtkWidget* overlay) {
  auto* outline = static_cast<GtkWidget*>(g_object_steal_data(G_OBJECT(overlay), kOutlineKey));
  if (outline) gtk_widget_destroy(outline);
}

}  // namespace tarvo
