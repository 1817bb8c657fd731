#include "shell/opener.h"

#include <gio/gio.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tarvo {
namespace {

Status launch_default(const std::string& uri, std::string_view step) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string why = error ? error->message : "no application answered";
    g_clear_error(&error);
    return fail(std::string(step) + ": " + why);
  }
  return ok_status();
}

// True when a file manager on the session bus showed the file.
bool show_items(const std::string& uri) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  const char* uris[] = {uri.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

std::string file_uri(const std::filesystem::path& p) {
  gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

}  // namespace

Status open_in_browser(std::string_view url) {
  std::string u(url);
  gchar* scheme = g_uri_parse_scheme(u.c_str());
  std::string s = scheme ? scheme : "";
  g_free(scheme);
  for (char& c : s) c = g_ascii_tolower(c);
  if (s != "http" && s != "https" && s != "mailto") {
    return fail("open url: only web and mail addresses are opened, not " + u);
  }
  return launch_default(u, "open url");
}

Status reveal_in_file_manager(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec || !std::filesystem::exists(p, ec)) {
    std::string why = ec ? ec.message() : std::generic_category().message(ENOENT);
    return fail("reveal: " + why);
  }
  if (show_items(file_uri(p))) return ok_status();
  return launch_default(file_uri(p.parent_path()), "reveal");
}

}  // namespace tarvo
