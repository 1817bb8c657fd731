// The window's own services, called by the page through the same transport
// as the commands, under names that start with "shell:". They are not in
// the command table: they need the window, and tarvo-cli has none.
//
//   shell:open     {multiple, directory, filters: [{name, extensions}],
//                   defaultPath, title, acceptLabel, cancelLabel}
//                                            -> null | path | [path...]
//                   (a list whenever `multiple` is true)
//   shell:save     {defaultPath, filters, title, acceptLabel, cancelLabel}
//                                            -> null | path
//   shell:reveal   {path}                    -> null   (file manager, selected)
//   shell:open_url {url}                     -> null   (http, https, mailto)
//   shell:menu_texts {menu, shortcuts, update, help, about, aboutComments,
//                   helpText, shortcutsGroup, openImages, closeWindow, quit,
//                   useRule, closeDialog, offersUpdate}
//                                            -> null   (the header bar's words)
//
// Test builds add the seams of test_seams.h as shell:test_* calls.
#pragma once

#include <functional>
#include <string_view>

#include "app/registry.h"

namespace tarvo {

class Window;

inline constexpr std::string_view kShellCallPrefix = "shell:";

// Answers one shell call through `done`, on the main thread (now for the
// dialogs, later for the services that wait on the desktop). An unknown
// shell name answers NotFound.
void dispatch_shell_call(Window& window, std::string_view name, const Json& args,
                         std::function<void(Response)> done);

}  // namespace tarvo
