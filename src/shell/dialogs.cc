#include "shell/dialogs.h"

#include <filesystem>

#include "shell/test_seams.h"

namespace tarvo {
namespace {

// "*.[jJ][pP][gG]": GTK 3 matches patterns case-sensitively, and cameras
// write "IMG_0001.JPG".
std::string any_case_pattern(const std::string& ext) {
  std::string p = "*.";
  for (unsigned char c : ext) {
    if (g_ascii_isalpha(c)) {
      p += '[';
      p += static_cast<char>(g_ascii_tolower(c));
      p += static_cast<char>(g_ascii_toupper(c));
      p += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      p += '\\';
      p += static_cast<char>(c);
    } else {
      p += static_cast<char>(c);
    }
  }
  return p;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      if (ext == "*") {
        gtk_file_filter_add_pattern(filter, "*");
      } else {
        gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating ref
  }
}

Json describe_filters(const std::vector<FileFilter>& filters) {
  Json out = Json::array();
  for (const FileFilter& f : filters) out.push_back({{"name", f.name}, {"extensions", f.extensions}});
  return out;
}

Result<std::vector<FileFilter>> read_filters(JsonReader& r) {
  std::vector<FileFilter> out;
  const Json* list = r.opt_value("filters");
  if (!list) return out;
  if (!list->is_array()) return fail("filters: expected a list, got " + json_describe(*list));
  for (const Json& item : *list) {
    if (!item.is_object()) return fail("filters: expected objects, got " + json_describe(item));
    JsonReader f(item, "filter");
    FileFilter filter;
    filter.name = f.text("name");
    const Json& exts = f.value("extensions");
    if (!f.ok()) return fail(f.error());
    if (!exts.is_array()) return fail("filter extensions: expected a list of texts");
    for (const Json& e : exts) {
      if (!e.is_string()) return fail("filter extensions: expected a list of texts");
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// The folder of the last choice the person accepted, for this session.
std::string& last_folder() {
  static std::string folder;
  return folder;
}

// Where a chooser opens when the page names no place: the folder of the
// last choice, else Pictures, else the home folder (it used to open in the
// desktop's "Recent", away from any picture).
std::string start_folder() {
  std::error_code ec;
  if (!last_folder().empty() && std::filesystem::is_directory(last_folder(), ec)) return last_folder();
  const gchar* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  if (pictures && std::filesystem::is_directory(pictures, ec)) return pictures;
  return g_get_home_dir();
}

// Remembers where `path` (a chosen file, or a folder when `is_folder`) is.
void remember_folder(const std::string& path, bool is_folder) {
  std::filesystem::path p(path);
  last_folder() = is_folder ? p.string() : p.parent_path().string();
}

std::string take_string(gchar* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

// A page text as a button label: the chooser reads "_" as a mnemonic mark.
std::string label_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

// The desktop's chooser (through the portal where one runs), modal on
// `parent`; labels the page did not give keep the desktop's own. The caller
// unrefs it.
GtkFileChooserNative* new_chooser(GtkWindow* parent, const std::string& title,
                                  GtkFileChooserAction action,
                                  const std::optional<std::string>& accept,
                                  const std::optional<std::string>& cancel) {
  std::string accept_text = accept ? label_text(*accept) : std::string();
  std::string cancel_text = cancel ? label_text(*cancel) : std::string();
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent, action, accept ? accept_text.c_str() : nullptr,
      cancel ? cancel_text.c_str() : nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  return native;
}

// Runs the chooser modally; true when the user accepted.
bool run_modal(GtkFileChooserNative* native) {
  return gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT;
}

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// Reads the members both dialogs take: defaultPath, title and filters.
template <class Dialog>
Result<Dialog> read_shared(JsonReader& r, Dialog d) {
  d.default_path = r.opt_text("defaultPath");
  d.title = r.opt_text("title");
  d.accept_label = r.opt_text("acceptLabel");
  d.cancel_label = r.opt_text("cancelLabel");
  if (!r.ok()) return fail(r.error());
  Result<std::vector<FileFilter>> filters = read_filters(r);
  if (!filters.ok()) return filters.take_error();
  d.filters = std::move(filters).value();
  return d;
}

}  // namespace

Result<OpenDialog> read_open_dialog(const Json& args) {
  JsonReader r(args, "arguments");
  OpenDialog d;
  d.multiple = r.opt_bool("multiple");
  d.directory = r.opt_bool("directory");
  return read_shared(r, std::move(d));
}

Result<SaveDialog> read_save_dialog(const Json& args) {
  JsonReader r(args, "arguments");
  return read_shared(r, SaveDialog{});
}

std::vector<std::string> run_open_dialog(GtkWindow* parent, const OpenDialog& d) {
  std::string title = d.title.value_or(d.directory ? "Choose a folder" : "Choose files");
  std::string start = d.default_path ? *d.default_path : start_folder();
  if (std::optional<Json> answer = test_seams::answer_dialog({{"kind", "open"},
                                                      {"startFolder", start},
                                                      // What GTK draws itself: its direction and its own words.
                                                      {"direction", gtk_widget_get_default_direction() == GTK_TEXT_DIR_RTL ? "rtl" : "ltr"},
                                                      {"gtkCancel", g_dgettext("gtk30", "_Cancel")},
                                                      {"title", title},
                                                      {"acceptLabel", text_or_null(d.accept_label)},
                                                      {"cancelLabel", text_or_null(d.cancel_label)},
                                                      {"multiple", d.multiple},
                                                      {"directory", d.directory},
                                                      {"filters", describe_filters(d.filters)},
                                                      {"defaultPath", d.default_path ? Json(*d.default_path) : Json()}})) {
    std::vector<std::string> out;
    if (answer->is_string()) out.push_back(answer->get<std::string>());
    if (answer->is_array()) {
      for (const Json& p : *answer) out.push_back(p.get<std::string>());
    }
    if (!out.empty()) remember_folder(out.front(), d.directory);
    return out;
  }
  GtkFileChooserAction action =
      d.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = new_chooser(parent, title, action, d.accept_label, d.cancel_label);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, d.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, d.filters);
  {
    std::error_code ec;
    std::filesystem::path p(start);
    if (std::filesystem::is_directory(p, ec)) {
      gtk_file_chooser_set_current_folder(chooser, p.c_str());
    } else if (std::filesystem::exists(p, ec)) {
      gtk_file_chooser_set_filename(chooser, p.c_str());
    }
  }
  std::vector<std::string> out;
  if (run_modal(dialog)) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* f = files; f; f = f->next) out.push_back(take_string(static_cast<gchar*>(f->data)));
    g_slist_free(files);
  }
  if (!out.empty()) remember_folder(out.front(), d.directory);
  g_object_unref(dialog);
  return out;
}

std::optional<std::string> run_save_dialog(GtkWindow* parent, const SaveDialog& d) {
  std::string title = d.title.value_or("Save");
  if (std::optional<Json> answer = test_seams::answer_dialog({{"kind", "save"},
                                                      {"title", title},
                                                      {"acceptLabel", text_or_null(d.accept_label)},
                                                      {"cancelLabel", text_or_null(d.cancel_label)},
                                                      {"filters", describe_filters(d.filters)},
                                                      {"defaultPath", d.default_path ? Json(*d.default_path) : Json()}})) {
    if (answer->is_string()) return answer->get<std::string>();
    return std::nullopt;
  }
  GtkFileChooserNative* dialog = new_chooser(parent, title, GTK_FILE_CHOOSER_ACTION_SAVE,
                                             d.accept_label, d.cancel_label);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, d.filters);
  std::error_code ec;
  std::filesystem::path p(d.default_path.value_or(""));
  bool in_folder = p.has_parent_path() && std::filesystem::is_directory(p.parent_path(), ec);
  gtk_file_chooser_set_current_folder(chooser, in_folder ? p.parent_path().c_str() : start_folder().c_str());
  if (d.default_path) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  std::optional<std::string> out;
  if (run_modal(dialog)) out = take_string(gtk_file_chooser_get_filename(chooser));
  g_object_unref(dialog);
  return out;
}

Result<std::optional<std::string>> run_folder_panel(GtkWindow* parent, const FolderPanel& panel) {
  std::error_code ec;
  bool start_exists = panel.start && std::filesystem::is_directory(*panel.start, ec);
  if (std::optional<Json> answer = test_seams::answer_dialog(
          {{"kind", "folder"},
           {"title", panel.message},
           {"confirm", panel.confirm},
           {"cancel", text_or_null(panel.cancel)},
           {"startFolder", start_exists ? Json(*panel.start) : Json()}})) {
    if (answer->is_string()) return std::optional<std::string>(answer->get<std::string>());
    return std::optional<std::string>();
  }
  // The desktop's folder chooser has no message line, so the message is its title.
  GtkFileChooserNative* dialog = new_chooser(parent, panel.message,
                                             GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                             panel.confirm, panel.cancel);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_create_folders(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (start_exists) gtk_file_chooser_set_current_folder(chooser, panel.start->c_str());
  Result<std::optional<std::string>> out = std::optional<std::string>();
  if (run_modal(dialog)) {
    gchar* path = gtk_file_chooser_get_filename(chooser);
    if (path) {
      out = std::optional<std::string>(take_string(path));
    } else {
      out = fail("the panel returned no folder");
    }
  }
  g_object_unref(dialog);
  return out;
}

}  // namespace tarvo
