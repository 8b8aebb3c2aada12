// The open dialog on GTK 3. GTK starts on the first use, on the host thread; the dialog's own events are
// served until it is gone, so that it leaves the screen before the chosen applet starts.
#include "player/open_dialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>

namespace {

constexpr const char* kAppletExtension = ".ovvm";

gboolean Show_entry(const GtkFileFilterInfo* info, gpointer) {
  if (!info->display_name) return false;
  bool is_folder = info->filename && g_file_test(info->filename, G_FILE_TEST_IS_DIR);
  return FilterProc(info->display_name, is_folder);
}

GtkFileFilter* Applet_filter() {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Orvantium applets");
  gtk_file_filter_add_custom(filter, GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME),
                             Show_entry, nullptr, nullptr);
  return filter;
}

bool Same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

void Serve_gtk_events() {
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

bool FilterProc(const std::string& name, bool is_folder) {
  if (is_folder) return true;
  const std::string extension = kAppletExtension;
  if (name.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), name.end() - std::ptrdiff_t(extension.size()), Same_letter);
}

std::optional<std::string> Choose_applet_file() {
  gtk_disable_setlocale();  // the engine's numbers keep the C locale
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "The open dialog cannot be shown: GTK could not start.\n");
    return std::nullopt;
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(kOpenDialogTitle, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), true);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, false);
  gtk_file_chooser_set_local_only(chooser, true);
  gtk_file_chooser_add_filter(chooser, Applet_filter());
  std::optional<std::string> path;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      path = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  Serve_gtk_events();
  return path;
}
