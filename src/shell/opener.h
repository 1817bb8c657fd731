// Hands addresses and files to the desktop: the default browser, and the
// file manager with a file selected. Both are safe to call from any thread;
// they block until the desktop has answered.
#pragma once

#include <string_view>

#include "records/result.h"

namespace tarvo {

// Opens an http, https or mailto address in the default handler. Other
// schemes (file:, javascript:, a desktop entry...) are refused, so the page
// can never start a local program through it.
Status open_in_browser(std::string_view url);

// Shows `path` in the file manager, selected (org.freedesktop.FileManager1
// over D-Bus); without such a file manager, opens the folder that holds it.
Status reveal_in_file_manager(std::string_view path);

}  // namespace tarvo
