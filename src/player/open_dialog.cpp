// The open dialog on GTK 3. GTK is loaded and started on the first use, on the host thread, so that a run
// that never shows the dialog does not pay for loading it; the dialog's own events are served until it is
// gone, so that it leaves the screen before the chosen applet starts.
#include "player/open_dialog.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>

namespace {

constexpr const char* kAppletExtension = ".ovvm";

constexpr const char* kGtkLibrary = "libgtk-3.so.0";

// The GTK and GLib calls the dialog makes, found in the library once it is loaded.
struct gtk_calls {
  decltype(&g_file_test) file_test;
  decltype(&g_free) free;
  decltype(&g_timeout_add) timeout_add;
  decltype(&g_source_remove) source_remove;
  decltype(&g_list_free) list_free;
  decltype(&g_type_check_instance_is_a) type_check_instance_is_a;
  decltype(&gtk_file_filter_new) file_filter_new;
  decltype(&gtk_file_filter_set_name) file_filter_set_name;
  decltype(&gtk_file_filter_add_custom) file_filter_add_custom;
  decltype(&gtk_events_pending) events_pending;
  decltype(&gtk_main_iteration) main_iteration;
  decltype(&gtk_disable_setlocale) disable_setlocale;
  decltype(&gtk_init_check) init_check;
  decltype(&gtk_file_chooser_dialog_new) file_chooser_dialog_new;
  decltype(&gtk_window_set_modal) window_set_modal;
  decltype(&gtk_file_chooser_set_select_multiple) file_chooser_set_select_multiple;
  decltype(&gtk_file_chooser_set_local_only) file_chooser_set_local_only;
  decltype(&gtk_file_chooser_add_filter) file_chooser_add_filter;
  decltype(&gtk_dialog_run) dialog_run;
  decltype(&gtk_dialog_response) dialog_response;
  decltype(&gtk_dialog_get_type) dialog_get_type;
  decltype(&gtk_window_list_toplevels) window_list_toplevels;
  decltype(&gtk_window_get_transient_for) window_get_transient_for;
  decltype(&gtk_file_chooser_get_filename) file_chooser_get_filename;
  decltype(&gtk_widget_destroy) widget_destroy;
};

template <class Fn>
bool Find(void* library, const char* name, Fn* call) {
  *call = reinterpret_cast<Fn>(dlsym(library, name));
  return *call != nullptr;
}

// The calls, or null when the library or one of them is missing. The library stays loaded.
const gtk_calls* Load_gtk() {
  static gtk_calls calls;
  void* library = dlopen(kGtkLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  bool found = Find(library, "g_file_test", &calls.file_test) && Find(library, "g_free", &calls.free) &&
               Find(library, "g_timeout_add", &calls.timeout_add) &&
               Find(library, "g_source_remove", &calls.source_remove) &&
               Find(library, "g_list_free", &calls.list_free) &&
               Find(library, "g_type_check_instance_is_a", &calls.type_check_instance_is_a) &&
               Find(library, "gtk_file_filter_new", &calls.file_filter_new) &&
               Find(library, "gtk_file_filter_set_name", &calls.file_filter_set_name) &&
               Find(library, "gtk_file_filter_add_custom", &calls.file_filter_add_custom) &&
               Find(library, "gtk_events_pending", &calls.events_pending) &&
               Find(library, "gtk_main_iteration", &calls.main_iteration) &&
               Find(library, "gtk_disable_setlocale", &calls.disable_setlocale) &&
               Find(library, "gtk_init_check", &calls.init_check) &&
               Find(library, "gtk_file_chooser_dialog_new", &calls.file_chooser_dialog_new) &&
               Find(library, "gtk_window_set_modal", &calls.window_set_modal) &&
               Find(library, "gtk_file_chooser_set_select_multiple", &calls.file_chooser_set_select_multiple) &&
               Find(library, "gtk_file_chooser_set_local_only", &calls.file_chooser_set_local_only) &&
               Find(library, "gtk_file_chooser_add_filter", &calls.file_chooser_add_filter) &&
               Find(library, "gtk_dialog_run", &calls.dialog_run) &&
               Find(library, "gtk_dialog_response", &calls.dialog_response) &&
               Find(library, "gtk_dialog_get_type", &calls.dialog_get_type) &&
               Find(library, "gtk_window_list_toplevels", &calls.window_list_toplevels) &&
               Find(library, "gtk_window_get_transient_for", &calls.window_get_transient_for) &&
               Find(library, "gtk_file_chooser_get_filename", &calls.file_chooser_get_filename) &&
               Find(library, "gtk_widget_destroy", &calls.widget_destroy);
  return found ? &calls : nullptr;
}

const gtk_calls* Gtk() {
  static const gtk_calls* calls = Load_gtk();
  return calls;
}

gboolean Show_entry(const GtkFileFilterInfo* info, gpointer) {
  if (!info->display_name) return false;
  bool is_folder = info->filename && Gtk()->file_test(info->filename, G_FILE_TEST_IS_DIR);
  return FilterProc(info->display_name, is_folder);
}

GtkFileFilter* Applet_filter() {
  GtkFileFilter* filter = Gtk()->file_filter_new();
  Gtk()->file_filter_set_name(filter, "Orvantium applets");
  Gtk()->file_filter_add_custom(filter, GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME),
                             Show_entry, nullptr, nullptr);
  return filter;
}

bool Same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// The host's work while the dialog is shown, and whether it has closed the dialog.
struct dialog_service {
  GtkDialog* dialog;
  const std::function<bool()>* serve;
  bool closed = false;  // serve answered false: the dialog was cancelled and the timer removed
};

// Answers the message dialogs the chooser shows over itself, such as its error messages: each runs a loop of
// its own, which keeps the chooser's loop from ending until it is answered.
void Close_messages(GtkDialog* chooser) {
  GList* windows = Gtk()->window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    auto* window = static_cast<GtkWindow*>(item->data);
    bool is_dialog =
        Gtk()->type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(window), Gtk()->dialog_get_type());
    if (is_dialog && Gtk()->window_get_transient_for(window) == reinterpret_cast<GtkWindow*>(chooser))
      Gtk()->dialog_response(reinterpret_cast<GtkDialog*>(window), GTK_RESPONSE_DELETE_EVENT);
  }
  Gtk()->list_free(windows);
}

gboolean Serve_while_shown(gpointer data) {
  auto* service = static_cast<dialog_service*>(data);
  if ((*service->serve)()) return G_SOURCE_CONTINUE;
  service->closed = true;
  Gtk()->dialog_response(service->dialog, GTK_RESPONSE_CANCEL);
  Close_messages(service->dialog);
  return G_SOURCE_REMOVE;
}

// Whether the chooser's choice is a file that exists: the chooser also takes a typed name of no file.
bool Chose_existing_file(GtkFileChooser* chooser) {
  gchar* name = Gtk()->file_chooser_get_filename(chooser);
  bool exists = name && Gtk()->file_test(name, G_FILE_TEST_IS_REGULAR);
  Gtk()->free(name);
  return exists;
}

void Serve_gtk_events() {
  while (Gtk()->events_pending()) Gtk()->main_iteration();
}

}  // namespace

bool FilterProc(const std::string& name, bool is_folder) {
  if (is_folder) return true;
  const std::string extension = kAppletExtension;
  if (name.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), name.end() - std::ptrdiff_t(extension.size()), Same_letter);
}

std::optional<std::string> Choose_applet_file(const std::function<bool()>& serve) {
  const gtk_calls* gtk = Gtk();
  if (gtk) gtk->disable_setlocale();  // the engine's numbers keep the C locale
  if (!gtk || !gtk->init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "The open dialog cannot be shown: GTK could not start.\n");
    return std::nullopt;
  }
  // The dialog is a window, a dialog and a file chooser; GTK's checked casts would name more of its calls.
  GtkWidget* dialog = gtk->file_chooser_dialog_new(kOpenDialogTitle, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                   GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk->window_set_modal(reinterpret_cast<GtkWindow*>(dialog), true);
  GtkFileChooser* chooser = reinterpret_cast<GtkFileChooser*>(dialog);
  gtk->file_chooser_set_select_multiple(chooser, false);
  gtk->file_chooser_set_local_only(chooser, true);
  gtk->file_chooser_add_filter(chooser, Applet_filter());
  dialog_service service{reinterpret_cast<GtkDialog*>(dialog), &serve};
  guint timer = serve ? gtk->timeout_add(kDialogServeMs, Serve_while_shown, &service) : 0;
  std::optional<std::string> path;
  int response;
  do {  // a choice of no existing file leaves the dialog open, as a chooser of existing files only would
    response = gtk->dialog_run(reinterpret_cast<GtkDialog*>(dialog));
  } while (response == GTK_RESPONSE_ACCEPT && !service.closed && !Chose_existing_file(chooser));
  if (timer && !service.closed) gtk->source_remove(timer);
  if (response == GTK_RESPONSE_ACCEPT && !service.closed) {
    if (gchar* name = gtk->file_chooser_get_filename(chooser)) {
      path = name;
      gtk->free(name);
    }
  }
  gtk->widget_destroy(dialog);
  Serve_gtk_events();
  return path;
}
