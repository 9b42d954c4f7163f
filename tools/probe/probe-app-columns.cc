// Probe commands of the details view's column layout: the shared column
// model as it reads the stored preferences, its changes (written before
// the command returns), its signals as they come, and the column editor.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-column-editor-private.h"
#include "app/dialogs/dravik-column-editor.h"
#include "app/views/dravik-column-model.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

// Prints one line per row in the model's order. The enum class is referenced for the whole loop
// because the value names come from it.
void print_columns(DravikColumnModel* model) {
  GtkTreeModel* tree = GTK_TREE_MODEL(model);
  GtkTreeIter iter;
  gint position = 0;
  auto* enum_class = G_ENUM_CLASS(g_type_class_ref(DRAVIK_TYPE_COLUMN));
  for (gboolean ok = gtk_tree_model_get_iter_first(tree, &iter); ok; ok = gtk_tree_model_iter_next(tree, &iter)) {
    // The row's position says where the column is displayed, while this value says which column it
    // is. After an exchange the positions stay 0, 1, 2 and so on, and the columns move between
    // them.
    DravikColumn column = dravik_column_model_get_column_for_iter(model, &iter);
    gchar* name = nullptr;
    gboolean mutable_ = FALSE, visible = FALSE;
    gtk_tree_model_get(tree, &iter, DRAVIK_COLUMN_MODEL_COLUMN_NAME, &name, DRAVIK_COLUMN_MODEL_COLUMN_MUTABLE,
                       &mutable_, DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE, &visible, -1);
    GEnumValue* value = g_enum_get_value(enum_class, column);
    std::printf("%d\t%s\t%s\t%d\t%d\t%d\n", position++, value ? value->value_name : "?",
                kal::probe::escape_field(name).c_str(), visible ? 1 : 0, mutable_ ? 1 : 0,
                dravik_column_model_get_column_width(model, column));
    g_free(name);
  }
  g_type_class_unref(enum_class);
  std::fflush(stdout);
}

// A column by its value name ("DRAVIK_COLUMN_SIZE") or -1.
gint column_named(const char* name) {
  auto* enum_class = G_ENUM_CLASS(g_type_class_ref(DRAVIK_TYPE_COLUMN));
  GEnumValue* value = g_enum_get_value_by_name(enum_class, name);
  // The enum may name values past the visible columns; those are refused like unknown names. The
  // number is copied out before the class is released.
  gint column = value && value->value < DRAVIK_N_VISIBLE_COLUMNS ? value->value : -1;
  g_type_class_unref(enum_class);
  return column;
}

// Accepts a decimal number only if it fills the whole text and lies between LOW and HIGH, both
// included. OUT is left alone on failure.
bool parse_int(const char* text, gint64 low, gint64 high, gint* out) {
  // g_ascii_strtoll() sets errno on overflow but does not clear it on success, so an old value has
  // to be wiped first.
  errno = 0;
  gchar* end = nullptr;
  gint64 value = g_ascii_strtoll(text, &end, 10);
  // "" fails because nothing was read, and "12x" because the text goes on after the number. The
  // range is checked in 64 bits, before the value is narrowed to gint.
  if (end == text || *end != '\0' || errno != 0 || value < low || value > high) return false;
  *out = gint(value);
  return true;
}

int watch_columns(DravikColumnModel* model) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Every handler flushes its line at once, so a script reading through a pipe sees the signals as
  // they come and in their order.
  kal::Connection connections[] = {
      kal::Connection(model, g_signal_connect(model, "row-changed",
                                              G_CALLBACK(+[](GtkTreeModel*, GtkTreePath* path, GtkTreeIter*, gpointer) {
                                                // The model is a flat list, so the first index of
                                                // the path is the row.
                                                std::printf("row-changed\t%d\n", gtk_tree_path_get_indices(path)[0]);
                                                std::fflush(stdout);
                                              }),
                                              nullptr)),
      kal::Connection(model, g_signal_connect(model, "rows-reordered", G_CALLBACK(+[]() {
                                                std::printf("rows-reordered\n");
                                                std::fflush(stdout);
                                              }),
                                              nullptr)),
      kal::Connection(model, g_signal_connect(model, "columns-changed", G_CALLBACK(+[]() {
                                                std::printf("columns-changed\n");
                                                std::fflush(stdout);
                                              }),
                                              nullptr)),
  };
  // TRUE leaves the source installed after the first signal, so its id stays valid for as long as
  // the holders below keep it.
  auto quit = [](gpointer main_loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(main_loop));
    return TRUE;
  };
  kal::Source on_int(g_unix_signal_add(SIGINT, quit, loop));
  kal::Source on_term(g_unix_signal_add(SIGTERM, quit, loop));
  // Tells a script that the handlers are connected and changes may begin. It goes to stderr so
  // that stdout carries only records.
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  g_main_loop_run(loop);
  // The handlers are taken off while the caller still holds the model.
  for (auto& connection : connections) connection.disconnect();
  g_main_loop_unref(loop);
  return 0;
}

// columns: the ten records in display order (position, value name, name,
// visible, mutable, width). exchange, visible and width change the layout
// through the model and print the records again once the store wrote.
// watch prints the model's signals as they come until interrupted.
int cmd_columns(int argc, char** argv) {
  // NULL without arguments. The tests below check argc before they compare, so strcmp() does not
  // get it.
  const char* verb = argc > 1 ? argv[1] : nullptr;
  bool list = argc == 1;
  bool watch = argc == 2 && std::strcmp(verb, "watch") == 0;
  bool change = argc == 4 && (std::strcmp(verb, "exchange") == 0 || std::strcmp(verb, "visible") == 0 ||
                              std::strcmp(verb, "width") == 0);
  if (!list && !watch && !change) return kal::probe::usage_error(argv[0]);

  // For "exchange", A and B are two row positions. For the other verbs A is the column's enum
  // value and B the new setting, 0 or 1 for "visible" and pixels for "width".
  gint a = 0, b = 0;
  if (change && std::strcmp(verb, "exchange") == 0) {
    if (!parse_int(argv[2], 0, DRAVIK_N_VISIBLE_COLUMNS - 1, &a) ||
        !parse_int(argv[3], 0, DRAVIK_N_VISIBLE_COLUMNS - 1, &b)) {
      std::fprintf(stderr, "kalmora-probe: rows run from 0 to %d\n", DRAVIK_N_VISIBLE_COLUMNS - 1);
      return 2;
    }
  } else if (change) {
    a = column_named(argv[2]);
    if (a < 0) {
      std::fprintf(stderr, "kalmora-probe: no column \"%s\"\n", argv[2]);
      return 2;
    }
    bool visible = std::strcmp(verb, "visible") == 0;
    // The verb sets the upper limit: a value of 2 is refused for "visible" but is a valid width.
    if (!parse_int(argv[3], 0, visible ? 1 : 32767, &b)) {
      std::fprintf(stderr, "kalmora-probe: %s\n", visible ? "visible is 0 or 1" : "widths run from 0 to 32767");
      return 2;
    }
  }

  // The arguments have all been checked by now, so a bad call ends before the preferences are
  // opened and leaves the stored layout alone.
  kal::probe::VfsLayer layer;
  // Registered before the preferences and the model are fetched, since reading stored values may
  // need the transforms.
  dravik_register_value_transforms();
  auto preferences = kal::adopt(dravik_preferences_get_default());
  auto model = kal::adopt(dravik_column_model_get_default());
  if (watch) return watch_columns(model.get());
  if (change) {
    if (std::strcmp(verb, "exchange") == 0) {
      GtkTreeIter first, second;
      // Both rows were checked against the number of columns above, so the results of the two
      // lookups are not tested.
      gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model.get()), &first, nullptr, a);
      gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model.get()), &second, nullptr, b);
      dravik_column_model_exchange(model.get(), &first, &second);
    } else if (std::strcmp(verb, "visible") == 0) {
      dravik_column_model_set_column_visible(model.get(), DravikColumn(a), b);
    } else {
      dravik_column_model_set_column_width(model.get(), DravikColumn(a), b);
    }
  }
  print_columns(model.get());
  // Dropping the last references writes what is pending at once.
  model.reset();
  preferences.reset();
  return 0;
}

// EDITOR is a weak pointer that turns NULL when the editor is destroyed. IDLE is the id of the
// queued print, or 0 when none is queued. The connections are those made in editor_mapped().
struct EditorWatch {
  DravikColumnEditor* editor = nullptr;
  guint idle = 0;
  kal::Connection connections[3];
};

// Shared by the hook, the signal handlers and the idle callback, none of which is given user data.
EditorWatch editor_watch;

// Merges a burst of signals into one line: if a change sends both "rows-reordered" and a selection
// change, the second call finds IDLE set and returns. The low priority lets the editor's own work
// finish first, so the buttons are read in their final state.
void queue_buttons() {
  if (editor_watch.idle) return;
  editor_watch.idle = g_idle_add_full(G_PRIORITY_LOW,
                                      [](gpointer) -> gboolean {
                                        // Cleared before anything else, so the next change can
                                        // queue a new print and cmd_column_editor() does not
                                        // remove a source that has already run.
                                        editor_watch.idle = 0;
                                        // The editor may have been destroyed between the change
                                        // and this callback.
                                        if (editor_watch.editor)
                                          std::printf("%s\n",
                                                      _dravik_column_editor_sensitive_buttons(editor_watch.editor).c_str());
                                        std::fflush(stdout);
                                        return FALSE;
                                      },
                                      nullptr, nullptr);
}

gboolean editor_mapped(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  // An editor that is already being watched is skipped, so mapping it again does not connect the
  // handlers twice.
  if (!object || !DRAVIK_IS_COLUMN_EDITOR(object) || editor_watch.editor) return TRUE;
  editor_watch.editor = DRAVIK_COLUMN_EDITOR(object);
  // GObject sets the pointer to NULL when the editor is finalized, which is what the idle callback
  // tests.
  g_object_add_weak_pointer(object, reinterpret_cast<gpointer*>(&editor_watch.editor));
  GtkTreeView* tree_view = _dravik_column_editor_get_tree_view(editor_watch.editor);
  GObject* selection = G_OBJECT(gtk_tree_view_get_selection(tree_view));
  GObject* model = G_OBJECT(gtk_tree_view_get_model(tree_view));
  // Connected with "after", so the editor's ordinary handlers have updated the buttons before the
  // print is queued.
  editor_watch.connections[0] =
      kal::Connection(selection, g_signal_connect_after(selection, "changed", G_CALLBACK(queue_buttons), nullptr));
  editor_watch.connections[1] =
      kal::Connection(model, g_signal_connect_after(model, "row-changed", G_CALLBACK(queue_buttons), nullptr));
  editor_watch.connections[2] =
      kal::Connection(model, g_signal_connect_after(model, "rows-reordered", G_CALLBACK(queue_buttons), nullptr));
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  // Prints the state the editor opens with, before any change.
  queue_buttons();
  return TRUE;
}

// The column editor without a parent, until it is closed; after each
// change the sensitive buttons ("up,down,show,hide", "-" for none).
int cmd_column_editor(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "kalmora-probe: cannot open the display\n");
    return 1;
  }
  kal::probe::VfsLayer layer;
  dravik_register_value_transforms();
  auto preferences = kal::adopt(dravik_preferences_get_default());
  // Signals are created with the class, and g_signal_lookup() finds nothing before that. Taking
  // and dropping a reference makes sure that GtkWidget's class has been initialized.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  gulong hook = g_signal_add_emission_hook(map_signal, 0, editor_mapped, nullptr, nullptr);
  // Returns when the editor is closed, so the hook has to be installed before this call and is
  // removed right after it.
  dravik_show_column_editor(nullptr);
  g_signal_remove_emission_hook(map_signal, hook);
  for (auto& connection : editor_watch.connections) connection.disconnect();
  // Still set only if a print was queued and has not run yet.
  if (editor_watch.idle) g_source_remove(editor_watch.idle);
  preferences.reset();
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("columns", "[exchange ROW ROW | visible COLUMN 0|1 | width COLUMN PIXELS | watch]", cmd_columns);
KAL_PROBE_COMMAND("column-editor", "", cmd_column_editor);
