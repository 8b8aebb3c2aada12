// The open dialog: a modal GTK file chooser for one applet file, run on the host thread while the engine
// goes on drawing.
#pragma once

#include <optional>
#include <string>

// The dialog's title.
constexpr const char* kOpenDialogTitle = "Choose a Orvantium applet";

// Whether the dialog shows an entry: folders, and names ending in ".ovvm" in any case.
bool FilterProc(const std::string& name, bool is_folder);

// Runs the dialog; the chosen file's path, or nothing when the user cancels. When GTK cannot start (no
// display it can open), prints an error and answers nothing.
std::optional<std::string> Choose_applet_file();
