// The file dialogs of the window: open (files or folders), save, and the
// folder panel of the output folder. Each runs modally on the main thread,
// through the desktop's own chooser (the portal where there is one), with
// the title and button texts the page gives in its language.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "records/json_read.h"
#include "records/result.h"

namespace tarvo {

struct FileFilter {
  std::string name;                     // "Images"
  std::vector<std::string> extensions;  // without the dot: "jpg", "png"
};

struct OpenDialog {
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;  // folder it opens in, or a file in it
  std::optional<std::string> title;
  std::optional<std::string> accept_label;  // "Add"; the desktop's own when absent
  std::optional<std::string> cancel_label;
};

struct SaveDialog {
  std::optional<std::string> default_path;  // a suggested name, or a full path
  std::vector<FileFilter> filters;
  std::optional<std::string> title;
  std::optional<std::string> accept_label;
  std::optional<std::string> cancel_label;
};

// Reads the page's options: {multiple, directory, filters: [{name,
// extensions}], defaultPath, title, acceptLabel, cancelLabel}, each optional.
Result<OpenDialog> read_open_dialog(const Json& args);
// Reads {defaultPath, filters, title, acceptLabel, cancelLabel}, each optional.
Result<SaveDialog> read_save_dialog(const Json& args);

// The chosen paths; empty when the user cancels.
std::vector<std::string> run_open_dialog(GtkWindow* parent, const OpenDialog& d);

// The chosen path, or nullopt when the user cancels. Replacing an existing
// file is confirmed by the dialog itself.
std::optional<std::string> run_save_dialog(GtkWindow* parent, const SaveDialog& d);

// The output folder panel: the chosen folder, nullopt when cancelled.
Result<std::optional<std::string>> run_folder_panel(GtkWindow* parent, const FolderPanel& panel);

}  // namespace tarvo
