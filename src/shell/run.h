// The window application's entry: builds the GTK application, runs the
// setup step, opens the window and serves the page until the user quits.
#pragma once

namespace tarvo {

// Runs Tarvo; answers the process's exit status.
int run(int argc, char** argv);

}  // namespace tarvo
