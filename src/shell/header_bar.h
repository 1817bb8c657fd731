// The window's header bar: the page's title (which counts a batch's
// progress, "Tarvo — 7 of 20") and the primary menu with Keyboard
// Shortcuts, Check for Updates, Help and About Tarvo. Every word in it comes
// from the page, in the page's language; until the page has sent them the
// menu holds English.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "records/json_read.h"
#include "records/result.h"

namespace tarvo {

// The words of the menu, the shortcuts window, the About dialog and Help.
struct MenuTexts {
  std::string menu = "Main Menu";  // the menu button's tooltip and accessible name
  std::string shortcuts = "Keyboard Shortcuts";
  std::string update = "Check for Updates";
  std::string help = "Help";
  std::string about = "About Tarvo";
  std::string about_comments = "Make image files meet the upload limits of online forms";
  std::string help_text =
      "Paste the form's wording, pick a preset or type the limits, then drop images and press "
      "Compress.";
  std::string shortcuts_group = "Tarvo";
  std::string open_images = "Choose images to add to the list";
  std::string close_window = "Close the window";
  std::string quit = "Quit Tarvo";
  std::string use_rule = "In the rule box: use the rule";
  std::string close_dialog = "Close the open dialog";
  bool offers_update = false;  // this copy has an update site
};

// Reads the page's {menu, shortcuts, update, help, about, aboutComments,
// helpText, shortcutsGroup, openImages, closeWindow, quit, useRule,
// closeDialog, offersUpdate}; every member is required.
Result<MenuTexts> read_menu_texts(const Json& args);

class HeaderBar {
 public:
  // Puts the header bar on `window` with its actions; `check_updates` runs
  // when the person picks Check for Updates.
  HeaderBar(GtkApplicationWindow* window, std::function<void()> check_updates);
  HeaderBar(const HeaderBar&) = delete;
  HeaderBar& operator=(const HeaderBar&) = delete;

  // The window's title and the header bar's.
  void set_title(const std::string& title);

  // Rebuilds the menu, the shortcuts window and the texts of About and
  // Help in the page's words.
  void set_texts(MenuTexts texts);

 private:
  void rebuild();
  // The menu button's tooltip, none while its menu is open.
  void paint_tooltip();
  static void on_about(GSimpleAction*, GVariant*, gpointer self);
  static void on_help(GSimpleAction*, GVariant*, gpointer self);
  static void on_update(GSimpleAction*, GVariant*, gpointer self);

  GtkApplicationWindow* window_;
  GtkWidget* bar_;
  GtkWidget* menu_button_;
  std::function<void()> check_updates_;
  MenuTexts texts_;
};

}  // namespace tarvo
