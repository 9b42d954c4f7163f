// Probe commands of the clipboard manager and the drop helpers: own the
// clipboard as the manager does, show what a paste would read, paste
// through the application, and show the drop menu or carry a drop out.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/dravik-application.h"
#include "app/core/dravik-clipboard-manager.h"
#include "app/core/dravik-dnd.h"
#include "app/core/dravik-stock.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

using kal::probe::open_display;
using kal::probe::print_new_files;

// Adds the error message to the probe's own conversion. The caller owns the path it gets, and NULL
// means that the message has already been printed.
DravikVfsPath* path_for_argument(const char* argument) {
  kal::Error error;
  DravikVfsPath* path = kal::probe::path_for_argument(argument, error.out());
  if (!path) std::fprintf(stderr, "kalmora-probe: %s: %s\n", argument, error.message());
  return path;
}

// The paths of the arguments, or NULL (after a message) when one is bad.
GList* paths_for_arguments(int argc, char** argv, bool* ok) {
  // An empty list is NULL too, so OK is what tells it from a failure: no arguments give NULL with
  // OK true, a bad one gives NULL with OK false.
  GList* paths = nullptr;
  *ok = true;
  for (int i = 0; i < argc; ++i) {
    DravikVfsPath* path = path_for_argument(argv[i]);
    if (!path) {
      *ok = false;
      // The paths gathered before the bad argument are freed here, so a caller that sees OK false
      // has nothing to release.
      dravik_vfs_path_list_free(paths);
      return nullptr;
    }
    paths = g_list_append(paths, path);
  }
  return paths;
}

// Makes a closure that passes one pointer argument to print_new_files(). The caller owns one
// reference and must drop it with g_closure_unref().
GClosure* new_files_printer() {
  GClosure* closure = g_cclosure_new(G_CALLBACK(print_new_files), nullptr, nullptr);
  g_closure_set_marshal(closure, g_cclosure_marshal_VOID__POINTER);
  // A new closure has one floating reference. The ref makes two and the sink takes the floating
  // one away, which leaves exactly one for the caller, whatever the receiver of the closure refs
  // and sinks.
  g_closure_ref(closure);
  g_closure_sink(closure);
  return closure;
}

// Message dialogs print their text and close; progress dialogs are left
// to their jobs.
gboolean on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  // As an emission hook, this gets the mapped widget in values[0] and returns TRUE on every path
  // to stay installed.
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  if (!object || !GTK_IS_MESSAGE_DIALOG(object)) return TRUE;
  gchar* text = nullptr;
  gchar* secondary = nullptr;
  g_object_get(object, "text", &text, "secondary-text", &secondary, nullptr);
  std::printf("error\t%s\t%s\n", kal::probe::escape_field(text).c_str(), kal::probe::escape_field(secondary).c_str());
  std::fflush(stdout);
  g_free(text);
  g_free(secondary);
  // The dialog is still in the middle of being mapped, so the response is sent from an idle
  // callback. The reference taken for it keeps the dialog alive until then, and the callback drops
  // it.
  g_idle_add([](gpointer dialog) -> gboolean {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    g_object_unref(dialog);
    return FALSE;
  }, g_object_ref(object));
  return TRUE;
}

// Returns 2 for an argument that gives no path and 1 for a path that gives no file. Otherwise it
// keeps the clipboard until another owner takes it, then returns 0.
int clipboard_own(DravikClipboardManager* manager, int argc, char** argv, bool cut) {
  bool ok = false;
  GList* paths = paths_for_arguments(argc, argv, &ok);
  if (!ok) return 2;
  kal::FileList files;
  for (GList* l = paths; l; l = l->next) {
    kal::Error error;
    DravikFile* file = dravik_file_get_for_path(static_cast<DravikVfsPath*>(l->data), error.out());
    if (!file) {
      std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
      dravik_vfs_path_list_free(paths);
      return 1;
    }
    // Appending to an empty list changes its head, so the list is released from the holder and put
    // back after each step. On an early return the holder still has the files gathered so far.
    files.reset(g_list_append(files.release(), file));
  }
  dravik_vfs_path_list_free(paths);
  if (cut)
    dravik_clipboard_manager_cut_files(manager, files.get());
  else
    dravik_clipboard_manager_copy_files(manager, files.get());
  // Tells a script that the clipboard has been claimed. It is flushed because the main loop below
  // would otherwise keep it in the buffer.
  std::printf("owned\n");
  std::fflush(stdout);
  // The clear function empties the manager's files when another owner
  // takes the clipboard; "changed" follows every owner change.
  g_signal_connect(manager, "changed", G_CALLBACK(+[](DravikClipboardManager* m, gpointer) {
                     // As long as the manager has files, the change did not take the clipboard
                     // away, and the command goes on waiting.
                     if (m->files) return;
                     std::printf("lost\n");
                     std::fflush(stdout);
                     gtk_main_quit();
                   }),
                   nullptr);
  gtk_main();
  return 0;
}

// Turns the asynchronous request into a blocking one: the callback sets DONE, and the loop below
// runs the main context until it does. SHOWN lives on the stack, which works because the function
// does not return before the callback has run.
int clipboard_show(DravikClipboardManager* manager) {
  struct Shown {
    bool done = false;
  } shown;
  gtk_clipboard_request_contents(
      manager->clipboard, manager->copied_files_atom,
      [](GtkClipboard*, GtkSelectionData* data, gpointer p) {
        gboolean cut = FALSE;
        // A reply whose type differs from the requested target means that the owner did not
        // deliver this format, so nothing is parsed and "none" is printed.
        GList* paths = gtk_selection_data_get_data_type(data) == gtk_selection_data_get_target(data)
                           ? _dravik_clipboard_manager_parse(
                                 reinterpret_cast<const gchar*>(gtk_selection_data_get_data(data)),
                                 gtk_selection_data_get_length(data), &cut)
                           : nullptr;
        // An empty list is tested first, so "cut" and "copy" appear only with at least one URI
        // after them.
        std::printf("%s\n", !paths ? "none" : cut ? "cut" : "copy");
        for (GList* l = paths; l; l = l->next) {
          kal::GChars uri(dravik_vfs_path_dup_uri(static_cast<DravikVfsPath*>(l->data)));
          std::printf("%s\n", uri.get());
        }
        dravik_vfs_path_list_free(paths);
        static_cast<Shown*>(p)->done = true;
      },
      &shown);
  while (!shown.done) gtk_main_iteration();
  return 0;
}

int clipboard_paste(DravikClipboardManager* manager, int argc, char** argv) {
  gboolean links = argc > 0 && std::strcmp(argv[0], "--links") == 0;
  // Steps over the option, so "--links DIR" leaves one argument, DIR, just like a plain "DIR".
  if (links) --argc, ++argv;
  // argv starts after the verb here and no longer holds the command's name, so the name is spelled
  // out.
  if (argc != 1) return kal::probe::usage_error("clipboard");
  auto target = kal::adopt(path_for_argument(argv[0]));
  if (!target) return 2;
  dravik_stock_init();
  auto application = kal::adopt(dravik_application_get());
  kal::probe::MapHook hook(on_map, nullptr);
  GClosure* closure = new_files_printer();
  bool arrived = false;
  // The paste runs once the clipboard's content has come; a job then holds
  // its progress dialog until it ends.
  gulong id = g_signal_connect_swapped(manager, "changed", G_CALLBACK(+[](bool* a) { *a = true; }), &arrived);
  dravik_clipboard_manager_paste_files(manager, target.get(), nullptr, closure, links);
  // Gives the paste time to put up a window: at most 50 rounds of 20000 microseconds, about one
  // second, and less once a window is there. A paste that shows none in that time goes on without
  // the main loop.
  for (int i = 0; i < 50 && !dravik_application_has_windows(application.get()); ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(20000);
  }
  // Entered only with a window open, since the quit rule needs one to close before it can end the
  // loop.
  if (dravik_application_has_windows(application.get())) gtk_main();
  // The handler's data points at a local variable, so it must be gone before the function returns.
  g_signal_handler_disconnect(manager, id);
  // Clearing the clipboard after a move is seen by the other programs
  // only once the requests have gone out.
  while (gtk_events_pending()) gtk_main_iteration();
  // Sends the queued requests and waits until the display server has handled them.
  gdk_display_sync(gdk_display_get_default());
  g_closure_unref(closure);
  std::printf("done\n");
  return 0;
}

int cmd_clipboard(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  std::string what = argv[1];
  if (!open_display()) return 1;
  kal::probe::VfsLayer layer;
  auto manager = kal::adopt(dravik_clipboard_manager_get_for_display(gdk_display_get_default()));
  if (what == "copy" || what == "cut") {
    if (argc < 3) return kal::probe::usage_error(argv[0]);
    // The verb and the command's name are skipped, so "cut a b" passes on the two paths a and b.
    return clipboard_own(manager.get(), argc - 2, argv + 2, what == "cut");
  }
  if (what == "show" && argc == 2) return clipboard_show(manager.get());
  if (what == "paste") return clipboard_paste(manager.get(), argc - 2, argv + 2);
  return kal::probe::usage_error(argv[0]);
}

// An unknown name gives 0. In cmd_drop_menu() that adds nothing to the set of actions, while
// cmd_drop() refuses it as a usage error.
GdkDragAction action_for_name(const std::string& name) {
  if (name == "copy") return GDK_ACTION_COPY;
  if (name == "move") return GDK_ACTION_MOVE;
  if (name == "link") return GDK_ACTION_LINK;
  if (name == "ask") return GDK_ACTION_ASK;
  return GdkDragAction(0);
}

// A menu closed without a choice, and any action not listed here, is printed as "0".
const char* name_for_action(GdkDragAction action) {
  switch (action) {
    case GDK_ACTION_COPY: return "copy";
    case GDK_ACTION_MOVE: return "move";
    case GDK_ACTION_LINK: return "link";
    default: return "0";
  }
}

// The drop menu's items as it maps, one per line ("-" a separator).
gboolean on_menu_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  if (!object || !GTK_IS_MENU(object)) return TRUE;
  GList* children = gtk_container_get_children(GTK_CONTAINER(object));
  for (GList* l = children; l; l = l->next) {
    // Separators are menu items too, so they are sorted out before the child is looked at as a
    // label.
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
      std::printf("item\t-\n");
      continue;
    }
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(l->data));
    const gchar* text = GTK_IS_LABEL(label) ? gtk_label_get_label(GTK_LABEL(label)) : "";
    std::printf("item\t%s\n", kal::probe::escape_field(text).c_str());
  }
  g_list_free(children);
  std::fflush(stdout);
  return TRUE;
}

// The pending events are worked off before the window is handed out, so that a menu or drop starts
// from a window that has been through its first events.
GtkWidget* probe_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "kalmora-probe drop");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
  gtk_widget_show(window);
  while (gtk_events_pending()) gtk_main_iteration();
  return window;
}

int cmd_drop_menu(int argc, char** argv) {
  if (argc < 3) return kal::probe::usage_error(argv[0]);
  if (!open_display()) return 1;
  kal::probe::VfsLayer layer;
  auto folder_path = kal::adopt(path_for_argument(argv[1]));
  if (!folder_path) return 2;
  kal::Error error;
  auto folder = kal::adopt(dravik_file_get_for_path(folder_path.get(), error.out()));
  if (!folder) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  guint actions = 0;
  kal::GStrv names(g_strsplit(argv[2], ",", -1));
  // Collects the actions as bits: "copy,move" gives GDK_ACTION_COPY | GDK_ACTION_MOVE.
  for (gchar** n = names.get(); *n; ++n) actions |= action_for_name(*n);
  bool ok = false;
  GList* paths = paths_for_arguments(argc - 3, argv + 3, &ok);
  if (!ok) return 2;
  GtkWidget* window = probe_window();
  kal::probe::MapHook hook(on_menu_map, nullptr);
  GdkDragAction chosen =
      dravik_dnd_ask(window, folder.get(), paths, GDK_CURRENT_TIME, GdkDragAction(actions));
  std::printf("chosen\t%s\n", name_for_action(chosen));
  dravik_vfs_path_list_free(paths);
  gtk_widget_destroy(window);
  return 0;
}

int cmd_drop(int argc, char** argv) {
  if (argc < 4) return kal::probe::usage_error(argv[0]);
  GdkDragAction action = action_for_name(argv[2]);
  // The drop is carried out without a menu, so it needs one settled action; "ask" is left to
  // drop-menu.
  if (action == 0 || action == GDK_ACTION_ASK) return kal::probe::usage_error(argv[0]);
  if (!open_display()) return 1;
  kal::probe::VfsLayer layer;
  dravik_stock_init();
  auto target_path = kal::adopt(path_for_argument(argv[1]));
  if (!target_path) return 2;
  kal::Error error;
  auto target = kal::adopt(dravik_file_get_for_path(target_path.get(), error.out()));
  if (!target) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  bool ok = false;
  GList* paths = paths_for_arguments(argc - 3, argv + 3, &ok);
  if (!ok) return 2;
  auto application = kal::adopt(dravik_application_get());
  kal::probe::MapHook hook(on_map, nullptr);
  GtkWidget* window = probe_window();
  GClosure* closure = new_files_printer();
  gboolean started = dravik_dnd_perform(window, target.get(), paths, action, closure);
  // Flushed before the main loop, so a script learns whether the drop started while its job is
  // still running.
  std::printf("started\t%s\n", started ? "yes" : "no");
  std::fflush(stdout);
  if (dravik_application_has_windows(application.get())) gtk_main();
  g_closure_unref(closure);
  dravik_vfs_path_list_free(paths);
  gtk_widget_destroy(window);
  std::printf("done\n");
  // The exit status tells whether the drop was started, not how its job ended.
  return started ? 0 : 1;
}

}  // namespace

KAL_PROBE_COMMAND("clipboard", "copy|cut PATH... | show | paste [--links] DIR", cmd_clipboard);
KAL_PROBE_COMMAND("drop-menu", "FOLDER ACTION[,ACTION...] PATH...", cmd_drop_menu);
KAL_PROBE_COMMAND("drop", "TARGET copy|move|link PATH...", cmd_drop);
