// Files dragged over the window, reported to the page as four events:
//   "tarvo://drag-enter" {paths, position}, "tarvo://drag-over" {position},
//   "tarvo://drag-drop" {paths, position}, "tarvo://drag-leave" null,
// with position {x, y} in physical pixels from the web view's top-left.
// File drags never reach the web view itself, so it never navigates to a
// dropped file; other drags (text within the page) are left to it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_read.h"

namespace tarvo {

class DropTarget {
 public:
  using Sink = std::function<void(std::string_view event, const Json& payload)>;

  // Reports file drags over `widget` to `sink`, on the main thread.
  DropTarget(GtkWidget* widget, Sink sink);
  ~DropTarget();
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

  // What the GTK handlers report, in logical pixels; public so a test build
  // can inject a drop the way the desktop would deliver one.
  void entered(std::vector<std::string> paths, double x, double y);
  void moved(double x, double y);
  void dropped(std::vector<std::string> paths, double x, double y);
  void left();

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                      gpointer);
  static gboolean on_idle_leave(gpointer);
  Json position(double x, double y) const;
  bool carries_files(GdkDragContext* ctx) const;

  GtkWidget* widget_;
  Sink sink_;
  GdkAtom uri_list_;
  std::vector<gulong> handlers_;
  // The drag in progress: entered once its paths arrived; GTK sends a leave
  // just before every drop, so a leave waits for an idle moment first.
  bool in_drag_ = false;
  bool entered_ = false;
  bool dropping_ = false;
  double x_ = 0, y_ = 0;
  guint leave_source_ = 0;
};

}  // namespace tarvo
