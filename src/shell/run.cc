#include "shell/run.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/build_info.h"
#include "shell/appearance.h"
#include "shell/build_settings.h"
#include "app/quick_action.h"
#include "shell/window.h"

namespace tarvo {
namespace {

struct Tarvo {
  Window window;
  std::optional<App> app;  // built by the primary instance only
  bool automation = false;
};

// The first instance only: the setup step, before any window or call.
void on_startup(GApplication*, gpointer data) {
  auto* t = static_cast<Tarvo*>(data);
  follow_desktop_appearance();
  t->app.emplace(t->window);
  t->window.serve(t->app->registry(), t->app->context().pool);
}

void on_activate(GApplication* gapp, gpointer data) {
  auto* t = static_cast<Tarvo*>(data);
  t->window.present(GTK_APPLICATION(gapp), t->automation);
}

// Files from "Open With", from this launch's command line or a later one's.
void on_open(GApplication* gapp, GFile** files, gint n, const gchar*, gpointer data) {
  auto* t = static_cast<Tarvo*>(data);
  t->window.present(GTK_APPLICATION(gapp), t->automation);
  std::vector<std::string> paths;
  for (gint i = 0; i < n; ++i) {
    if (gchar* p = g_file_get_path(files[i])) {
      paths.emplace_back(p);
      g_free(p);
    }
  }
  hand_over_files(t->app->context(), paths);
}

// "tarvo --version" answers as "tarvo-cli --version" does, and opens no
// window (it needs no display). A test build started by WebKitWebDriver
// with --automation lets the driver take its web view.
gint on_local_options(GApplication*, GVariantDict* options, gpointer data) {
  if (g_variant_dict_contains(options, "version")) {
    std::printf("tarvo %.*s\n", static_cast<int>(build_info::version().size()),
                build_info::version().data());
    return 0;
  }
#ifdef TARVO_TEST_BUILD
  static_cast<Tarvo*>(data)->automation = g_variant_dict_contains(options, "automation");
#else
  (void)data;
#endif
  return -1;  // go on as usual
}

}  // namespace

int run(int argc, char** argv) {
  // The program name is the identifier, so the window's class matches the
  // desktop entry and the desktop shows Tarvo's icon for it.
  g_set_prgname(build::kIdentifier);
  g_set_application_name(build::kProductName.data());
  GtkApplication* gapp = gtk_application_new(build::kIdentifier, G_APPLICATION_HANDLES_OPEN);
  Tarvo t;
  g_signal_connect(gapp, "startup", G_CALLBACK(on_startup), &t);
  g_signal_connect(gapp, "activate", G_CALLBACK(on_activate), &t);
  g_signal_connect(gapp, "open", G_CALLBACK(on_open), &t);
  static const GOptionEntry entries[] = {
      {"version", 0, 0, G_OPTION_ARG_NONE, nullptr, "Print the version", nullptr},
#ifdef TARVO_TEST_BUILD
      {"automation", 0, 0, G_OPTION_ARG_NONE, nullptr, "Accept WebDriver automation", nullptr},
#endif
      {}};
  g_application_add_main_option_entries(G_APPLICATION(gapp), entries);
  g_signal_connect(gapp, "handle-local-options", G_CALLBACK(on_local_options), &t);
  int status = g_application_run(G_APPLICATION(gapp), argc, argv);
  t.window.shut();
  // A running batch ends after the file in hand (written whole); other
  // commands finish. Then the pool joins its threads and the process ends.
  t.app.reset();
  g_object_unref(gapp);
  return status;
}

}  // namespace tarvo
