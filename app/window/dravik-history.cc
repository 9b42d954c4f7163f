/*
 * Keeps two stacks of visited folders around the current one and turns steps through them into
 * requests for another folder. A new folder set through the navigator interface pushes the old one
 * on the back list and drops the forward list. The two actions and their drop-down menus instead
 * move folders from one list to the other and then ask for the folder reached. If that request
 * comes back as a set of the same folder, it is ignored, because the lists have already moved. An
 * action is sensitive while its list has entries.
 */
#include "app/window/dravik-history.h"

#include <glib/gi18n-lib.h>

#include "app/window/dravik-history-action.h"
#include "app/window/dravik-window-seams.h"
#include "config/kal-holders.h"

namespace {

enum { PROP_0, PROP_ACTION_GROUP, PROP_CURRENT_DIRECTORY };

constexpr const char* INDEX_KEY = "dravik-history-index";

}  // namespace

struct _DravikHistoryClass {
  GObjectClass parent_class;
};

struct _DravikHistory {
  GObject parent;

  // An owned reference, NULL until a folder is set and again after dispose.
  DravikFile* current_directory;
  GtkActionGroup* action_group;
  // Both actions are owned by the history itself, so they survive a change of action group.
  GtkAction* action_back;
  GtkAction* action_forward;
  GList* back_list;     // most recent first, one reference each
  GList* forward_list;  // nearest first, one reference each
};

static void dravik_history_navigator_init(DravikNavigatorIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikHistory, dravik_history, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_history_navigator_init))

static void update_sensitivity(DravikHistory* history) {
  gtk_action_set_sensitive(history->action_back, history->back_list != nullptr);
  gtk_action_set_sensitive(history->action_forward, history->forward_list != nullptr);
}

// Moves n steps from the FROM list, handing the folders passed on to the TO
// list, and asks once for the folder reached.
static void go(DravikHistory* history, GList** from, GList** to, guint n) {
  // References move along with the folders, so nothing is reffed or unreffed here. Example: back
  // list [B, A], current C, n = 2: the first round gives forward [C] and current B, the second
  // forward [B, C] and current A. An n beyond the end of the list stops at its last folder.
  for (; n > 0 && *from != nullptr; --n) {
    if (history->current_directory != nullptr) *to = g_list_prepend(*to, history->current_directory);
    history->current_directory = DRAVIK_FILE((*from)->data);
    *from = g_list_delete_link(*from, *from);
  }
  // The lists and the current folder are already in their new state here. A listener that sets
  // this folder on the history in turn meets the early return of set_current_directory, so the
  // step is not recorded as a new visit.
  if (history->current_directory != nullptr)
    dravik_navigator_change_directory(DRAVIK_NAVIGATOR(history), history->current_directory);
  update_sensitivity(history);
}

void _dravik_history_go_back(DravikHistory* history, guint n) {
  go(history, &history->back_list, &history->forward_list, n);
}

void _dravik_history_go_forward(DravikHistory* history, guint n) {
  go(history, &history->forward_list, &history->back_list, n);
}

static DravikFile* get_current_directory(DravikNavigator* navigator) {
  return DRAVIK_HISTORY(navigator)->current_directory;
}

// Records a folder reached from outside. Folders are compared by pointer, and setting the current
// one again changes nothing and notifies nobody.
static void set_current_directory(DravikNavigator* navigator, DravikFile* directory) {
  DravikHistory* history = DRAVIK_HISTORY(navigator);
  if (directory == history->current_directory) return;

  // Example: back [A], current B, forward [C, D]. Setting C gives back [B, A], current C, forward
  // [D]; setting another folder E gives back [B, A], current E and an empty forward list.
  if (history->forward_list != nullptr && history->forward_list->data == directory) {
    // The folder one step forward, reached by other means: keep what lies
    // beyond it.
    _dravik_history_go_forward(history, 1);
  } else {
    gtk_action_set_sensitive(history->action_forward, FALSE);
    dravik_file_list_free(history->forward_list);
    history->forward_list = nullptr;
    if (history->current_directory != nullptr) {
      // The list takes over the reference that current_directory held, so there is no unref before
      // the field is overwritten below.
      history->back_list = g_list_prepend(history->back_list, history->current_directory);
      gtk_action_set_sensitive(history->action_back, TRUE);
    }
    history->current_directory = directory != nullptr ? DRAVIK_FILE(g_object_ref(directory)) : nullptr;
  }
  g_object_notify(G_OBJECT(history), "current-directory");
}

static void dravik_history_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = get_current_directory;
  iface->set_current_directory = set_current_directory;
}

// Moves both actions from the old group to the new one; NULL just detaches them. They leave the
// old group first, as a GtkAction belongs to one group at a time.
static void set_action_group(DravikHistory* history, GtkActionGroup* action_group) {
  if (history->action_group == action_group) return;
  if (history->action_group != nullptr) {
    gtk_action_group_remove_action(history->action_group, history->action_back);
    gtk_action_group_remove_action(history->action_group, history->action_forward);
    g_object_unref(history->action_group);
  }
  history->action_group = action_group;
  if (action_group != nullptr) {
    g_object_ref(action_group);
    gtk_action_group_add_action_with_accel(action_group, history->action_back, "<alt>Left");
    gtk_action_group_add_action_with_accel(action_group, history->action_forward, "<alt>Right");
  }
  g_object_notify(G_OBJECT(history), "action-group");
}

// One item per folder of the list, numbered from 1: choosing the n-th goes
// n steps.
static void fill_menu(DravikHistory* history, GtkMenu* menu, GList* folders, void (*step)(DravikHistory*, guint)) {
  // on_show_menu puts the menu on the button's screen before it emits the signal, so the icons are
  // looked up for the right screen.
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(menu));
  guint index = 1;
  for (GList* lp = folders; lp != nullptr; lp = lp->next, ++index) {
    auto* folder = DRAVIK_FILE(lp->data);
    GtkWidget* item = gtk_image_menu_item_new_with_label(folder->info->display_name);
    // The handler below is shared by the items, so each item carries its own step count and
    // function. The third entry of the back menu, for example, calls _dravik_history_go_back with
    // 3.
    g_object_set_data(G_OBJECT(item), INDEX_KEY, GUINT_TO_POINTER(index));
    if (auto icon = kal::adopt(_dravik_seam_file_icon(screen, folder, DRAVIK_FILE_ICON_STATE_DEFAULT, 16)))
      gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_pixbuf(icon.get()));
    g_object_set_data(G_OBJECT(item), "dravik-history-step", reinterpret_cast<gpointer>(step));
    // Tied to the history's lifetime: if the history goes away while a menu still exists, the
    // handler is disconnected. The unary plus turns the lambda into the plain function pointer
    // that G_CALLBACK can cast.
    g_signal_connect_object(item, "activate", G_CALLBACK(+[](GtkWidget* activated, DravikHistory* self) {
                              auto go_steps = reinterpret_cast<void (*)(DravikHistory*, guint)>(
                                  g_object_get_data(G_OBJECT(activated), "dravik-history-step"));
                              go_steps(self, GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(activated), INDEX_KEY)));
                            }),
                            history, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }
}

static void on_back_show_menu(GtkAction*, GtkMenu* menu, DravikHistory* history) {
  fill_menu(history, menu, history->back_list, _dravik_history_go_back);
}

static void on_forward_show_menu(GtkAction*, GtkMenu* menu, DravikHistory* history) {
  fill_menu(history, menu, history->forward_list, _dravik_history_go_forward);
}

// Actions start insensitive because both lists are empty in a new history.
static GtkAction* new_action(const gchar* name, const gchar* label, const gchar* tooltip, const gchar* stock_id) {
  return GTK_ACTION(g_object_new(DRAVIK_TYPE_HISTORY_ACTION, "name", name, "label", label, "tooltip", tooltip,
                                 "stock-id", stock_id, "sensitive", FALSE, nullptr));
}

static void dravik_history_init(DravikHistory* history) {
  history->action_back = new_action("back", _("Back"), _("Go to the previous visited folder"), GTK_STOCK_GO_BACK);
  // These connections hold a bare pointer to the history and take no reference, which is why
  // finalize has to disconnect them.
  g_signal_connect_swapped(history->action_back, "activate",
                           G_CALLBACK(+[](DravikHistory* self) { _dravik_history_go_back(self, 1); }), history);
  g_signal_connect(history->action_back, "show-menu", G_CALLBACK(on_back_show_menu), history);

  history->action_forward =
      new_action("forward", _("Forward"), _("Go to the next visited folder"), GTK_STOCK_GO_FORWARD);
  g_signal_connect_swapped(history->action_forward, "activate",
                           G_CALLBACK(+[](DravikHistory* self) { _dravik_history_go_forward(self, 1); }), history);
  g_signal_connect(history->action_forward, "show-menu", G_CALLBACK(on_forward_show_menu), history);
}

// Setting NULL moves the current folder to the back list and notifies listeners while the object
// is still usable. The actions and lists stay until finalize, as this step still works on them and
// dispose may run more than once.
static void dravik_history_dispose(GObject* object) {
  DravikHistory* history = DRAVIK_HISTORY(object);
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(history), nullptr);
  set_action_group(history, nullptr);
  G_OBJECT_CLASS(dravik_history_parent_class)->dispose(object);
}

static void dravik_history_finalize(GObject* object) {
  DravikHistory* history = DRAVIK_HISTORY(object);
  // Matches by the data pointer, which covers the "activate" and "show-menu" handlers of the
  // action in one call. Others may still hold a reference to the action, so it must not keep a
  // pointer to a dead history.
  g_signal_handlers_disconnect_matched(history->action_back, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, history);
  g_signal_handlers_disconnect_matched(history->action_forward, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                       history);
  g_object_unref(history->action_back);
  g_object_unref(history->action_forward);
  dravik_file_list_free(history->back_list);
  dravik_file_list_free(history->forward_list);
  if (history->current_directory != nullptr) g_object_unref(history->current_directory);
  G_OBJECT_CLASS(dravik_history_parent_class)->finalize(object);
}

static void dravik_history_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  DravikHistory* history = DRAVIK_HISTORY(object);
  switch (id) {
    case PROP_ACTION_GROUP: g_value_set_object(value, history->action_group); break;
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, history->current_directory); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_history_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  DravikHistory* history = DRAVIK_HISTORY(object);
  switch (id) {
    case PROP_ACTION_GROUP: set_action_group(history, GTK_ACTION_GROUP(g_value_get_object(value))); break;
    case PROP_CURRENT_DIRECTORY:
      // Goes through the navigator interface, so setting the property does the same list keeping
      // as a direct call; NULL is accepted.
      dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(history), DRAVIK_FILE(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_history_class_init(DravikHistoryClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_history_dispose;
  gobject_class->finalize = dravik_history_finalize;
  gobject_class->get_property = dravik_history_get_property;
  gobject_class->set_property = dravik_history_set_property;
  g_object_class_install_property(
      gobject_class, PROP_ACTION_GROUP,
      g_param_spec_object("action-group", "action-group", "action-group", GTK_TYPE_ACTION_GROUP,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  // The navigator interface already declares this property; overriding it binds that declaration
  // to the id used in the switches above.
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
}
