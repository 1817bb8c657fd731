#include "shell/drag_drop.h"

#include <cmath>

namespace tarvo {
namespace {

std::vector<std::string> local_paths(GtkSelectionData* data) {
  std::vector<std::string> out;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return out;
  for (gchar** u = uris; *u; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
    if (path) out.emplace_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  return out;
}

}  // namespace

DropTarget::DropTarget(GtkWidget* widget, Sink sink)
    : widget_(widget), sink_(std::move(sink)), uri_list_(gdk_atom_intern_static_string("text/uri-list")) {
  // Connected before the web view's own class handlers, which run last; a
  // handled file drag stops there.
  handlers_.push_back(g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), this));
  handlers_.push_back(g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), this));
  handlers_.push_back(g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), this));
  handlers_.push_back(g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), this));
}

DropTarget::~DropTarget() {
  if (leave_source_) g_source_remove(leave_source_);
  for (gulong h : handlers_) g_signal_handler_disconnect(widget_, h);
}

bool DropTarget::carries_files(GdkDragContext* ctx) const {
  for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_) return true;
  }
  return false;
}

Json DropTarget::position(double x, double y) const {
  int scale = gtk_widget_get_scale_factor(widget_);
  return {{"x", std::lround(x * scale)}, {"y", std::lround(y * scale)}};
}

void DropTarget::entered(std::vector<std::string> paths, double x, double y) {
  sink_("tarvo://drag-enter", {{"paths", paths}, {"position", position(x, y)}});
}

void DropTarget::moved(double x, double y) {
  sink_("tarvo://drag-over", {{"position", position(x, y)}});
}

void DropTarget::dropped(std::vector<std::string> paths, double x, double y) {
  sink_("tarvo://drag-drop", {{"paths", paths}, {"position", position(x, y)}});
}

void DropTarget::left() { sink_("tarvo://drag-leave", nullptr); }

gboolean DropTarget::on_motion(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint time,
                               gpointer self) {
  auto* t = static_cast<DropTarget*>(self);
  if (!t->carries_files(ctx)) return FALSE;
  if (t->leave_source_) {  // back inside before the leave was reported
    g_source_remove(t->leave_source_);
    t->leave_source_ = 0;
  }
  t->x_ = x;
  t->y_ = y;
  if (!t->in_drag_) {
    // The paths come with the data; "enter" is reported once they arrive.
    t->in_drag_ = true;
    t->entered_ = false;
    t->dropping_ = false;
    gtk_drag_get_data(w, ctx, t->uri_list_, time);
  } else if (t->entered_) {
    t->moved(x, y);
  }
  gdk_drag_status(ctx, GDK_ACTION_COPY, time);
  return TRUE;
}

void DropTarget::on_leave(GtkWidget* w, GdkDragContext* ctx, guint, gpointer self) {
  auto* t = static_cast<DropTarget*>(self);
  if (!t->in_drag_ || !t->carries_files(ctx)) return;
  g_signal_stop_emission_by_name(w, "drag-leave");
  if (!t->leave_source_) t->leave_source_ = g_idle_add(on_idle_leave, t);
}

gboolean DropTarget::on_idle_leave(gpointer self) {
  auto* t = static_cast<DropTarget*>(self);
  t->leave_source_ = 0;
  if (t->dropping_) return G_SOURCE_REMOVE;
  bool was_entered = t->entered_;
  t->in_drag_ = false;
  t->entered_ = false;
  if (was_entered) t->left();
  return G_SOURCE_REMOVE;
}

gboolean DropTarget::on_drop(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint time,
                             gpointer self) {
  auto* t = static_cast<DropTarget*>(self);
  if (!t->carries_files(ctx)) return FALSE;
  if (t->leave_source_) {
    g_source_remove(t->leave_source_);
    t->leave_source_ = 0;
  }
  t->in_drag_ = true;
  t->dropping_ = true;
  t->x_ = x;
  t->y_ = y;
  gtk_drag_get_data(w, ctx, t->uri_list_, time);
  return TRUE;
}

void DropTarget::on_data(GtkWidget* w, GdkDragContext* ctx, gint, gint, GtkSelectionData* data,
                         guint, guint time, gpointer self) {
  auto* t = static_cast<DropTarget*>(self);
  if (!t->in_drag_ || gtk_selection_data_get_target(data) != t->uri_list_) return;
  g_signal_stop_emission_by_name(w, "drag-data-received");
  std::vector<std::string> paths = local_paths(data);
  if (t->dropping_) {
    t->in_drag_ = false;
    t->entered_ = false;
    t->dropping_ = false;
    t->dropped(std::move(paths), t->x_, t->y_);
    gtk_drag_finish(ctx, TRUE, FALSE, time);
  } else if (!t->entered_) {
    t->entered_ = true;
    t->entered(std::move(paths), t->x_, t->y_);
  }
}

}  // namespace tarvo
