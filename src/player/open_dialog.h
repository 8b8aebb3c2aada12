// The open dialog: a modal GTK file chooser for one applet file, run on the host thread while the engine
// goes on drawing.
#pragma once

#include <functional>
#include <optional>
#include <string>

// The dialog's title.
constexpr const char* kOpenDialogTitle = "Choose a Orvantium applet";

// Whether the dialog shows an entry: folders, and names ending in ".ovvm" in any case.
bool FilterProc(const std::string& name, bool is_folder);

// How often, in milliseconds, the dialog calls its serve function while it is shown.
constexpr unsigned kDialogServeMs = 10;

// Runs the dialog; the chosen file's path, or nothing when the user cancels. A typed name of no existing
// file is not taken: the dialog stays. While it is shown, serve (when given) runs on this thread every
// kDialogServeMs; when it answers false the dialog closes as cancelled, with any message it shows. When GTK
// cannot start (no display it can open), prints an error and answers nothing.
std::optional<std::string> Choose_applet_file(const std::function<bool()>& serve = {});
