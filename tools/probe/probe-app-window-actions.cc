// Probe commands of the main window's commands: its action group as built,
// and the menus its user-interface manager builds from them.
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/dravik-application.h"
#include "app/core/dravik-options.h"
#include "app/core/dravik-stock.h"
#include "app/core/dravik-value-transforms.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

using kal::probe::escape_field;

// A window on DIR as the program opens one; NULL after a message. The
// application holds its windows: it must outlive them.
GtkWidget* open_window(DravikApplication* application, const char* dir, bool desktop) {
  kal::Error error;
  auto directory = kal::adopt(dravik_file_get_for_uri(dir, error.out()));
  if (!directory) {
    std::fprintf(stderr, "kalmora-probe: %s: %s\n", dir, error.message());
    return nullptr;
  }
  opt_desktop = desktop;
  GtkWidget* window = dravik_application_open_window(application, directory.get(), gdk_screen_get_default());
  if (window == nullptr || !DRAVIK_IS_WINDOW(window)) {
    std::fprintf(stderr, "kalmora-probe: no window for %s\n", dir);
    return nullptr;
  }
  // This reference keeps the pointer valid while the main loop runs and through the destroy in
  // close_window, which gives it back. The error returns above take none.
  g_object_ref(window);
  // The extension actions arrive from an idle.
  kal::probe::run_until_quiet(5000);
  return window;
}

// Destroying comes before dropping the reference open_window took, so the widget's memory outlasts
// its own teardown. The loop then runs for at most 2 seconds to let work queued by the closing
// finish.
void close_window(GtkWidget* window) {
  gtk_widget_destroy(window);
  g_object_unref(window);
  kal::probe::run_until_quiet(2000);
}

// Parses "[--desktop] ARGS..." and brings the layers up as the program
// does; FIRST is the index of the first of the N_ARGS arguments.
int prepare(int argc, char** argv, int n_args, bool* desktop, int* first) {
  // argv[0] is the command's name, so parsing starts at 1. With "window-menu --desktop DIR
  // UI-PATH", argc is 4, i ends at 2 and the 2 arguments left match n_args; first becomes 2.
  int i = 1;
  *desktop = false;
  if (i < argc && std::strcmp(argv[i], "--desktop") == 0) {
    *desktop = true;
    ++i;
  }
  // The count must match exactly, and --desktop is recognised only in front: after DIR it counts
  // as an ordinary argument.
  if (argc - i != n_args) return kal::probe::usage_error(argv[0]);
  if (!kal::probe::open_display()) return 1;
  dravik_register_value_transforms();
  dravik_stock_init();
  *first = i;
  return 0;
}

// Looks the shortcut up in the global accelerator map by the action's path. A missing path, a path
// the map doesn't know and an entry with key 0 all give "-"; a plain F5 gives "F5".
std::string accelerator_of(GtkAction* action) {
  const gchar* accel_path = gtk_action_get_accel_path(action);
  GtkAccelKey key = {};
  if (accel_path == nullptr || !gtk_accel_map_lookup_entry(accel_path, &key) || key.accel_key == 0) return "-";
  kal::GChars name(gtk_accelerator_name(key.accel_key, key.accel_mods));
  return name.get();
}

// Joins the words that apply in a fixed order: a visible, insensitive toggle that is on gives
// "visible,active". These are the action's own flags; those of its group are not taken into
// account.
std::string state_of(GtkAction* action) {
  std::string state;
  auto add = [&](bool on, const char* word) {
    if (!on) return;
    if (!state.empty()) state += ",";
    state += word;
  };
  add(gtk_action_get_visible(action), "visible");
  add(gtk_action_get_sensitive(action), "sensitive");
  // The type test must come first, as plain actions have no active state. Radio actions derive
  // from toggle actions, so the chosen one of a radio group is reported as active too.
  add(GTK_IS_TOGGLE_ACTION(action) && gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(action)), "active");
  return state.empty() ? "-" : state;
}

// NAME, LABEL, ACCELERATOR and STATE of each action of the window's group.
int cmd_window_actions(int argc, char** argv) {
  bool desktop = false;
  int first = 0;
  if (int status = prepare(argc, argv, 1, &desktop, &first)) return status;
  // Locals are destroyed in reverse order, so the application goes before this layer. The window
  // is closed explicitly before either of them.
  kal::probe::VfsLayer layer;
  auto application = kal::adopt(dravik_application_get());
  GtkWidget* window = open_window(application.get(), argv[first], desktop);
  if (window == nullptr) return 1;
  GList* actions = _dravik_window_list_actions(DRAVIK_WINDOW(window));
  for (GList* lp = actions; lp != nullptr; lp = lp->next) {
    auto* action = GTK_ACTION(lp->data);
    gchar* label = nullptr;
    g_object_get(action, "label", &label, nullptr);
    // g_object_get returns a newly allocated string; the holder releases it at the end of each
    // pass, after the line is printed.
    kal::GChars hold(label);
    std::printf("%s\t%s\t%s\t%s\n", escape_field(gtk_action_get_name(action)).c_str(), escape_field(label).c_str(),
                accelerator_of(action).c_str(), state_of(action).c_str());
  }
  g_list_free(actions);
  std::fflush(stdout);
  close_window(window);
  return 0;
}

// The manager draws a radio action as a check item drawn as a radio: the
// action says which it is.
const char* kind_of(GtkWidget* item, GtkAction* action) {
  // Separators are tested first because they are menu items or tool items themselves.
  if (GTK_IS_SEPARATOR_MENU_ITEM(item) || GTK_IS_SEPARATOR_TOOL_ITEM(item)) return "separator";
  if (GTK_IS_MENU_ITEM(item) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) != nullptr) return "submenu";
  // Radio has to be tested before toggle: the radio classes derive from the toggle and check ones,
  // so in the other order each radio would be reported as "toggle". The action may be NULL, for
  // which the type checks are false.
  if (GTK_IS_RADIO_ACTION(action) || GTK_IS_RADIO_MENU_ITEM(item) || GTK_IS_RADIO_TOOL_BUTTON(item)) return "radio";
  if (GTK_IS_TOGGLE_ACTION(action) || GTK_IS_CHECK_MENU_ITEM(item) || GTK_IS_TOGGLE_TOOL_BUTTON(item)) return "toggle";
  return "item";
}

// The text of the first label inside WIDGET, mnemonics as written.
const gchar* label_in(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_label(GTK_LABEL(widget));
  // A tool button is also a container, so it is asked for its label before the descent below.
  if (GTK_IS_TOOL_BUTTON(widget)) return gtk_tool_button_get_label(GTK_TOOL_BUTTON(widget));
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  const gchar* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  // Searches depth first and stops at the first text found. That text still belongs to its widget
  // and must not be freed.
  for (GList* lp = children; lp != nullptr && found == nullptr; lp = lp->next) found = label_in(GTK_WIDGET(lp->data));
  g_list_free(children);
  return found;
}

void print_items(GtkWidget* shell, int depth) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* lp = children; lp != nullptr; lp = lp->next) {
    auto* item = GTK_WIDGET(lp->data);
    GtkAction* action = GTK_IS_ACTIVATABLE(item) ? gtk_activatable_get_related_action(GTK_ACTIVATABLE(item)) : nullptr;
    const char* kind = kind_of(item, action);
    const char* label = std::strcmp(kind, "separator") == 0 ? "" : label_in(item);
    // A hidden item at depth 1 prints as 1, item, reload, _Reload, hidden; the fifth field is
    // absent otherwise. Visibility is the item's own flag, so items of a menu that isn't popped up
    // don't count as hidden.
    std::printf("%d\t%s\t%s\t%s%s\n", depth, kind, action != nullptr ? escape_field(gtk_action_get_name(action)).c_str()
                                                                     : "-",
                escape_field(label).c_str(), gtk_widget_get_visible(item) ? "" : "\thidden");
    // Submenu items follow their parent's line one level deeper, so the depth column alone is
    // enough to rebuild the tree.
    if (GTK_IS_MENU_ITEM(item) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) != nullptr)
      print_items(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)), depth + 1);
  }
  g_list_free(children);
}

// The items under UI-PATH as the window's manager built them.
int cmd_window_menu(int argc, char** argv) {
  bool desktop = false;
  int first = 0;
  if (int status = prepare(argc, argv, 2, &desktop, &first)) return status;
  kal::probe::VfsLayer layer;
  auto application = kal::adopt(dravik_application_get());
  GtkWidget* window = open_window(application.get(), argv[first], desktop);
  if (window == nullptr) return 1;
  GtkWidget* widget = gtk_ui_manager_get_widget(dravik_window_get_ui_manager(DRAVIK_WINDOW(window)), argv[first + 1]);
  // The path of a menu in a menu bar yields the item that opens it; stepping into its submenu
  // makes that menu's entries depth 0.
  if (widget != nullptr && GTK_IS_MENU_ITEM(widget) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)) != nullptr)
    widget = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget));
  // Failure is kept in a variable instead of returned at once, so the window is closed on both
  // paths.
  int status = 0;
  if (widget == nullptr || !GTK_IS_CONTAINER(widget)) {
    std::fprintf(stderr, "kalmora-probe: no menu at %s\n", argv[first + 1]);
    status = 1;
  } else {
    print_items(widget, 0);
    std::fflush(stdout);
  }
  close_window(window);
  return status;
}

}  // namespace

KAL_PROBE_COMMAND("window-actions", "[--desktop] DIR", cmd_window_actions);
KAL_PROBE_COMMAND("window-menu", "[--desktop] DIR UI-PATH", cmd_window_menu);
