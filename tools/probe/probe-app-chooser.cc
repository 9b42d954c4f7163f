// Probe commands of the preferences dialog and the "Open With" chooser: each
// shows the real widget on the display and prints what it does, so that
// scripts driving it with xdotool can check the result.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/core/dravik-application.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-stock.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-chooser-button.h"
#include "app/dialogs/dravik-chooser-dialog.h"
#include "app/dialogs/dravik-chooser-model.h"
#include "app/dialogs/dravik-preferences-dialog.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

using kal::probe::file_argument;
using kal::probe::MapHook;
using kal::probe::print_record;

// Widget and model texts go through here before they are joined with tabs into a record.
std::string field(const char* text) { return kal::probe::escape_field(text); }

// The error dialogs and questions that show on the way, as the user sees
// them: "dialog<TAB>TITLE<TAB>PRIMARY<TAB>SECONDARY".
gboolean on_dialog_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  // values[0] of an emission hook is the instance that emits the signal, here the widget being
  // mapped.
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  // TRUE keeps the hook installed. With FALSE it would be removed after the first mapped widget,
  // and later dialogs would go unreported.
  if (object == nullptr || !GTK_IS_MESSAGE_DIALOG(object)) return TRUE;
  gchar* text = nullptr;
  gchar* secondary = nullptr;
  // g_object_get() hands out copies of string properties, so both texts are freed below.
  g_object_get(object, "text", &text, "secondary-text", &secondary, nullptr);
  print_record("dialog\t" + field(gtk_window_get_title(GTK_WINDOW(object))) + "\t" + field(text) + "\t" +
               field(secondary));
  g_free(text);
  g_free(secondary);
  return TRUE;
}

// ---- prefs-dialog ----------------------------------------------------------------

std::string preference_text(DravikPreferences* preferences, GParamSpec* pspec) {
  // The value is read in the type the property declares and then turned into a string value. A
  // type that has no transform to string leaves TEXT without a string, and the result is "".
  GValue value = G_VALUE_INIT;
  g_value_init(&value, pspec->value_type);
  g_object_get_property(G_OBJECT(preferences), pspec->name, &value);
  GValue text = G_VALUE_INIT;
  g_value_init(&text, G_TYPE_STRING);
  if (G_VALUE_HOLDS_STRING(&value))
    g_value_copy(&value, &text);
  else
    g_value_transform(&value, &text);
  // A NULL string and an empty one both read as "", so a change from one to the other does not
  // count as a change in on_preference_notify().
  std::string s = g_value_get_string(&text) != nullptr ? g_value_get_string(&text) : "";
  g_value_unset(&text);
  g_value_unset(&value);
  return s;
}

// The last known text of each preference, by property name. cmd_prefs_dialog() fills it before the
// dialog is built, so the first notification is already compared with the starting value.
struct PrefsWatch {
  std::map<std::string, std::string> values;
};

// Only real changes: a notification alone (the dialog sends some) is none.
void on_preference_notify(GObject* object, GParamSpec* pspec, gpointer data) {
  auto* watch = static_cast<PrefsWatch*>(data);
  std::string now = preference_text(DRAVIK_PREFERENCES(object), pspec);
  // The reference points into the map, so the assignment below updates the stored text. If a
  // preference reads "a" and is notified as "a", "b", "b", only the second notification prints a
  // record.
  auto& known = watch->values[pspec->name];
  if (known == now) return;
  known = now;
  print_record(std::string(pspec->name) + "\t" + field(now.c_str()));
}

// Runs as an idle callback and returns FALSE, so each time it is queued it prints once. The widget
// must have its GdkWindow by then, which holds after a map-event.
gboolean print_geometry(gpointer data) {
  GtkWindow* window = GTK_WINDOW(data);
  gint x = 0, y = 0, width = 0, height = 0;
  // The origin is in root window coordinates and, like the size, belongs to the GDK window itself,
  // without the frame a window manager draws around it.
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &x, &y);
  gdk_drawable_get_size(gtk_widget_get_window(GTK_WIDGET(window)), &width, &height);
  print_record("geometry\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(width) + "\t" +
               std::to_string(height));
  return FALSE;
}

int cmd_prefs_dialog(int argc, char** argv) {
  GdkRectangle parent_area = {0, 0, 0, 0};
  bool with_parent = false;
  if (argc == 3 && std::strcmp(argv[1], "--parent") == 0) {
    // All four numbers must be read and both sizes must be positive, while X and Y may be
    // negative: "-10,20,300,200" is taken, "10,20,0,200" is a usage error.
    if (std::sscanf(argv[2], "%d,%d,%d,%d", &parent_area.x, &parent_area.y, &parent_area.width,
                    &parent_area.height) != 4 ||
        parent_area.width <= 0 || parent_area.height <= 0)
      return kal::probe::usage_error(argv[0]);
    with_parent = true;
  } else if (argc != 1) {
    return kal::probe::usage_error(argv[0]);
  }
  if (!kal::probe::open_display()) return 1;
  // Declared before the holders below, so it is destroyed after them when the function returns.
  kal::probe::VfsLayer layer;
  // preference_text() relies on transforms to string, so they are registered before the first
  // preference is read.
  dravik_register_value_transforms();
  dravik_stock_init();
  auto application = kal::adopt(dravik_application_get());
  auto preferences = kal::adopt(dravik_preferences_get_default());

  PrefsWatch watch;
  guint n_specs = 0;
  GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(preferences.get()), &n_specs);
  // Takes the starting text of every property. The specs themselves belong to the class, so only
  // the array is freed.
  for (guint n = 0; n < n_specs; ++n) watch.values[specs[n]->name] = preference_text(preferences.get(), specs[n]);
  g_free(specs);
  // Without a detail after "notify", the handler runs for every property of the object.
  g_signal_connect(preferences.get(), "notify", G_CALLBACK(on_preference_notify), &watch);

  GtkWidget* parent = nullptr;
  if (with_parent) {
    parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(parent), "probe parent");
    gtk_window_set_default_size(GTK_WINDOW(parent), parent_area.width, parent_area.height);
    gtk_window_move(GTK_WINDOW(parent), parent_area.x, parent_area.y);
    gtk_widget_show(parent);
  }
  MapHook hook(on_dialog_map, nullptr);
  GtkWidget* dialog = dravik_preferences_dialog_new(parent != nullptr ? GTK_WINDOW(parent) : nullptr);
  // The geometry is read from an idle callback, after the handlers of this map-event have
  // finished. FALSE lets the event go on to other handlers.
  g_signal_connect_after(dialog, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                           g_idle_add(print_geometry, widget);
                           return FALSE;
                         }),
                         nullptr);
  // Nothing in this command quits the main loop itself: the application is given the window, and
  // its quit rule ends gtk_main() when the dialog goes.
  dravik_application_take_window(application.get(), GTK_WINDOW(dialog));
  gtk_widget_show(dialog);
  gtk_main();

  // The handler's data is the address of a local variable, so it is disconnected before the
  // function ends and before the references are dropped.
  g_signal_handlers_disconnect_by_data(preferences.get(), &watch);
  if (parent != nullptr) gtk_widget_destroy(parent);
  // The last reference writes what is still pending.
  preferences.reset();
  application.reset();
  return 0;
}

// ---- chooser-model ------------------------------------------------------------------

int cmd_chooser_model(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  // The result is not checked: the command shows no widget and goes on to list the model without a
  // display.
  gtk_init_check(nullptr, nullptr);
  kal::probe::VfsLayer layer;
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  auto* info = dravik_vfs_mime_database_get_info(database.get(), argv[1]);
  auto model = kal::adopt(dravik_chooser_model_new(info));
  dravik_vfs_mime_info_unref(info);
  while (dravik_chooser_model_get_loading(model.get())) g_main_context_iteration(nullptr, TRUE);

  // Reading starts only when the loop above has seen the loading flag clear. Its TRUE makes each
  // iteration wait for work instead of spinning.
  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  GtkTreeIter group;
  // The model is a tree of two levels: the top rows are groups, and their children are the
  // applications or a placeholder without one.
  for (gboolean g = gtk_tree_model_get_iter_first(tree, &group); g; g = gtk_tree_model_iter_next(tree, &group)) {
    gchar* name = nullptr;
    gchar* icon = nullptr;
    // gtk_tree_model_get() copies strings and adds a reference to objects. That is why the names
    // and icons are freed for each row and the application is unreferenced below.
    gtk_tree_model_get(tree, &group, DRAVIK_CHOOSER_MODEL_COLUMN_NAME, &name, DRAVIK_CHOOSER_MODEL_COLUMN_ICON, &icon,
                       -1);
    print_record("group\t" + field(name) + "\t" + field(icon));
    g_free(name);
    g_free(icon);
    GtkTreeIter row;
    for (gboolean r = gtk_tree_model_iter_children(tree, &row, &group); r; r = gtk_tree_model_iter_next(tree, &row)) {
      // Stays NULL for a child row that carries no application; such a row is printed as "none"
      // with its name alone.
      DravikVfsMimeApplication* application = nullptr;
      gtk_tree_model_get(tree, &row, DRAVIK_CHOOSER_MODEL_COLUMN_NAME, &name, DRAVIK_CHOOSER_MODEL_COLUMN_ICON, &icon,
                         DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, -1);
      if (application != nullptr)
        print_record("app\t" + field(name) + "\t" + field(dravik_vfs_mime_application_get_desktop_id(application)) +
                     "\t" + field(icon));
      else
        print_record("none\t" + field(name));
      g_free(name);
      g_free(icon);
      if (application != nullptr) g_object_unref(application);
    }
  }
  return 0;
}

// ---- chooser ---------------------------------------------------------------------------

std::string default_id(DravikFile* file) {
  // The default is asked for anew on each call, so a call after the chooser has closed reports
  // what the choice left behind. The result is "" when the type has no default application.
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  auto application =
      kal::adopt(dravik_vfs_mime_database_get_default_application(database.get(), dravik_file_get_mime_info(file)));
  return application ? dravik_vfs_mime_application_get_desktop_id(application.get()) : "";
}

const char* response_name(gint response) {
  switch (response) {
    case GTK_RESPONSE_ACCEPT: return "accept";
    case GTK_RESPONSE_CANCEL: return "cancel";
    case GTK_RESPONSE_DELETE_EVENT: return "delete-event";
    default: return "other";
  }
}

// Reports a chooser dialog and then hands every widget on to on_dialog_map(), so one hook covers
// the chooser and the message dialogs it may raise. The return value comes from there and keeps
// the hook installed.
gboolean on_chooser_map(GSignalInvocationHint* hint, guint n_values, const GValue* values, gpointer data) {
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  if (object != nullptr && DRAVIK_IS_CHOOSER_DIALOG(object) && g_object_get_data(object, "probe-seen") == nullptr) {
    // A dialog can be mapped more than once. The mark keeps a second map from connecting another
    // response handler, which would print each response twice.
    g_object_set_data(object, "probe-seen", GINT_TO_POINTER(1));
    g_signal_connect(object, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer) {
                       print_record(std::string("response\t") + response_name(response));
                     }),
                     nullptr);
    print_record("shown\t" + field(gtk_window_get_title(GTK_WINDOW(object))));
  }
  return on_dialog_map(hint, n_values, values, data);
}

int cmd_chooser(int argc, char** argv) {
  bool open = false;
  const char* name = nullptr;
  for (int n = 1; n < argc; ++n) {
    // The option may stand before or after the file: "--open a.txt" and "a.txt --open" mean the
    // same. A second name is a usage error.
    if (std::strcmp(argv[n], "--open") == 0)
      open = true;
    else if (name == nullptr)
      name = argv[n];
    else
      return kal::probe::usage_error(argv[0]);
  }
  if (name == nullptr) return kal::probe::usage_error(argv[0]);
  if (!kal::probe::open_display()) return 1;
  kal::probe::VfsLayer layer;
  dravik_stock_init();
  auto application = kal::adopt(dravik_application_get());
  auto file = file_argument(name);
  if (!file) return 1;

  // The dialog is caught through its map signal, so the hook has to be in place before the dialog
  // is shown.
  MapHook hook(on_chooser_map, nullptr);
  dravik_show_chooser_dialog(nullptr, file.get(), open);
  // The quit rule ends the loop when the dialog goes.
  if (dravik_application_has_windows(application.get())) gtk_main();
  // Printed after the loop has ended, so it shows the default as the user's choice left it.
  print_record("default\t" + field(default_id(file.get()).c_str()));
  file.reset();
  application.reset();
  return 0;
}

// ---- chooser-button ----------------------------------------------------------------

void print_label(GtkLabel* label) {
  // The presence of an attribute list alone adds the last field; the attributes in it are not
  // looked at.
  PangoAttrList* attributes = gtk_label_get_attributes(label);
  print_record(std::string("label\t") + field(gtk_label_get_text(label)) + (attributes != nullptr ? "\titalic" : ""));
}

// First link of a chain: a menu is printed here, then every widget goes on to on_chooser_map() and
// from there to on_dialog_map(). One hook thus reports the button's menu, the chooser opened from
// it and any message dialog.
gboolean on_menu_map(GSignalInvocationHint* hint, guint n_values, const GValue* values, gpointer data) {
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  if (object != nullptr && GTK_IS_MENU(object)) {
    std::string line = "menu";
    GList* items = gtk_container_get_children(GTK_CONTAINER(object));
    for (GList* l = items; l != nullptr; l = l->next) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
      line += "\t";
      // gtk_label_get_label() returns the text as it was set, with mnemonic underscores and
      // markup, unlike the displayed text that print_label() reads. An item whose child is no
      // label, such as a separator, becomes "-".
      line += child != nullptr && GTK_IS_LABEL(child) ? field(gtk_label_get_label(GTK_LABEL(child))) : "-";
    }
    // The list is a fresh copy but the widgets in it belong to the menu, so only the list is
    // freed.
    g_list_free(items);
    print_record(line);
  }
  return on_chooser_map(hint, n_values, values, data);
}

// Searches depth first and returns the first label, or NULL when there is none. The loop stops at
// the first hit, and the list is freed on that way out as well.
GtkLabel* find_label(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return GTK_LABEL(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkLabel* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l != nullptr && found == nullptr; l = l->next) found = find_label(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

int cmd_chooser_button(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  if (!kal::probe::open_display()) return 1;
  kal::probe::VfsLayer layer;
  dravik_stock_init();
  auto application = kal::adopt(dravik_application_get());
  auto file = file_argument(argv[1]);
  if (!file) return 1;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "chooser-button");
  gtk_container_set_border_width(GTK_CONTAINER(window), 12);
  gtk_window_set_default_size(GTK_WINDOW(window), 300, -1);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* button = dravik_chooser_button_new();
  gtk_container_add(GTK_CONTAINER(window), button);
  GtkLabel* label = find_label(button);
  // Each later change of the label prints a record, such as the one after a choice in the menu.
  g_signal_connect(label, "notify::label", G_CALLBACK(+[](GtkLabel* l, GParamSpec*, gpointer) { print_label(l); }),
                   nullptr);
  MapHook hook(on_menu_map, nullptr);
  dravik_chooser_button_set_file(DRAVIK_CHOOSER_BUTTON(button), file.get());
  // Prints the starting label even when setting the file did not change it and so sent no
  // notification.
  print_label(label);
  dravik_application_take_window(application.get(), GTK_WINDOW(window));
  gtk_widget_show_all(window);
  gtk_main();
  file.reset();
  application.reset();
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("prefs-dialog", "[--parent X,Y,W,H]", cmd_prefs_dialog);
KAL_PROBE_COMMAND("chooser-model", "TYPE", cmd_chooser_model);
KAL_PROBE_COMMAND("chooser", "FILE [--open]", cmd_chooser);
KAL_PROBE_COMMAND("chooser-button", "FILE", cmd_chooser_button);
