#include "app/window/dravik-location-buttons.h"

#include <glib/gi18n-lib.h>

#include <algorithm>

#include "app/core/dravik-gtk-extensions.h"
#include "app/window/dravik-location-button.h"
#include "app/window/dravik-window-seams.h"
#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SELECTED_FILES, PROP_UI_MANAGER };

constexpr guint SCROLL_TIMEOUT = 200;

constexpr const char* UI_DESCRIPTION =
    "<ui>"
    "<accelerator action=\"location-buttons-down-folder\"/>"
    "<popup action=\"location-buttons-context-menu\">"
    "<menuitem action=\"location-buttons-open\"/>"
    "<menuitem action=\"location-buttons-open-in-new-window\"/>"
    "<separator/>"
    "<menuitem action=\"location-buttons-create-folder\"/>"
    "<menuitem action=\"location-buttons-empty-trash\"/>"
    "<separator/>"
    "<menuitem action=\"location-buttons-paste-into-folder\"/>"
    "<separator/>"
    "<menuitem action=\"location-buttons-properties\"/>"
    "</popup>"
    "</ui>";

void action_down_folder(GtkAction*, DravikLocationButtons* location_buttons);
void action_open(GtkAction* action, DravikLocationButtons* location_buttons);
void action_open_in_new_window(GtkAction* action, DravikLocationButtons* location_buttons);
void action_create_folder(GtkAction* action, DravikLocationButtons* location_buttons);
void action_empty_trash(GtkAction* action, DravikLocationButtons* location_buttons);
void action_paste_into_folder(GtkAction* action, DravikLocationButtons* location_buttons);
void action_properties(GtkAction* action, DravikLocationButtons* location_buttons);

const GtkActionEntry action_entries[] = {
    {"location-buttons-down-folder", nullptr, N_("Down Folder"), "<alt>Down", nullptr, G_CALLBACK(action_down_folder)},
    {"location-buttons-context-menu", nullptr, N_("Context Menu"), nullptr, nullptr, nullptr},
    {"location-buttons-open", GTK_STOCK_OPEN, N_("_Open"), "", nullptr, G_CALLBACK(action_open)},
    {"location-buttons-open-in-new-window", nullptr, N_("Open in New Window"), "", nullptr,
     G_CALLBACK(action_open_in_new_window)},
    {"location-buttons-create-folder", nullptr, N_("Create _Folder..."), "", nullptr,
     G_CALLBACK(action_create_folder)},
    {"location-buttons-empty-trash", nullptr, N_("_Empty Trash"), "", N_("Delete all files and folders in the Trash"),
     G_CALLBACK(action_empty_trash)},
    {"location-buttons-paste-into-folder", GTK_STOCK_PASTE, N_("Paste Into Folder"), "", nullptr,
     G_CALLBACK(action_paste_into_folder)},
    {"location-buttons-properties", GTK_STOCK_PROPERTIES, N_("_Properties..."), "", nullptr,
     G_CALLBACK(action_properties)},
};

}  // namespace

struct _DravikLocationButtonsClass {
  GtkContainerClass parent_class;
};

struct _DravikLocationButtons {
  GtkContainer parent;

  GtkActionGroup* action_group;
  GtkUIManager* ui_manager;
  guint merge_id;
  GtkWidget* left_slider;
  GtkWidget* right_slider;
  DravikFile* current_directory;
  gint slider_width;
  gboolean ignore_click;
  GList* list;                  // DravikLocationButton: the shown folder's first, the root's last
  GList* first_scrolled_button;  // root-side end of the visible range after scrolling, or NULL
  guint scroll_timer;
};

static void dravik_location_buttons_navigator_init(DravikNavigatorIface* iface);
static void dravik_location_buttons_component_init(DravikComponentIface* iface);
static void dravik_location_buttons_location_bar_init(DravikLocationBarIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikLocationButtons, dravik_location_buttons, GTK_TYPE_CONTAINER,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_location_buttons_navigator_init)
                            G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_COMPONENT, dravik_location_buttons_component_init)
                                G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_LOCATION_BAR,
                                                      dravik_location_buttons_location_bar_init))

static gint spacing_of(DravikLocationButtons* location_buttons) {
  gint spacing = 3;
  gtk_widget_style_get(GTK_WIDGET(location_buttons), "spacing", &spacing, nullptr);
  return spacing;
}

static GtkWidget* button_widget(GList* link) { return GTK_WIDGET(link->data); }

static gboolean link_visible(GList* link) { return gtk_widget_get_child_visible(button_widget(link)); }

static gint requested_width(GtkWidget* widget) { return ruk_widget_get_child_requisition_width(widget); }

// ---- Scrolling ---------------------------------------------------------------

static void stop_scrolling(DravikLocationButtons* location_buttons) {
  if (location_buttons->scroll_timer != 0) {
    g_source_remove(location_buttons->scroll_timer);
    location_buttons->scroll_timer = 0;
  }
}

static void scroll_towards_root(DravikLocationButtons* location_buttons) {
  for (GList* lp = g_list_last(location_buttons->list); lp != nullptr; lp = lp->prev) {
    if (lp->prev != nullptr && !link_visible(lp) && link_visible(lp->prev)) {
      location_buttons->first_scrolled_button = lp;
      gtk_widget_queue_resize(GTK_WIDGET(location_buttons));
      return;
    }
  }
}

static void scroll_towards_folder(DravikLocationButtons* location_buttons) {
  GtkWidget* widget = GTK_WIDGET(location_buttons);
  GList* down = nullptr;
  for (GList* lp = location_buttons->list; lp != nullptr; lp = lp->next)
    if (lp->next != nullptr && link_visible(lp->next)) {
      down = lp;
      break;
    }
  GList* up = nullptr;
  for (GList* lp = g_list_last(location_buttons->list); lp != nullptr; lp = lp->prev)
    if (link_visible(lp)) {
      up = lp;
      break;
    }
  if (down == nullptr || up == nullptr) return;

  gint spacing = spacing_of(location_buttons);
  GtkAllocation allocation, down_allocation, slider;
  ruk_widget_get_allocation(widget, &allocation);
  ruk_widget_get_allocation(button_widget(down), &down_allocation);
  ruk_widget_get_allocation(location_buttons->right_slider, &slider);
  gint border_width = gint(gtk_container_get_border_width(GTK_CONTAINER(widget)));
  gint space_needed = down_allocation.width + spacing;
  gint space_available = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL
                             ? slider.x - allocation.x
                             : (allocation.x + allocation.width - border_width) - (slider.x + slider.width);
  // Free the space by letting buttons go at the root's end.
  while (space_available < space_needed && up != nullptr) {
    GtkAllocation up_allocation;
    ruk_widget_get_allocation(button_widget(up), &up_allocation);
    space_available += up_allocation.width + spacing;
    up = up->prev;
    location_buttons->first_scrolled_button = up;
  }
  gtk_widget_queue_resize(widget);
}

void _dravik_location_buttons_scroll(DravikLocationButtons* location_buttons, gboolean towards_root) {
  if (towards_root)
    scroll_towards_root(location_buttons);
  else
    scroll_towards_folder(location_buttons);
}

static gboolean on_scroll_timeout(gpointer data) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(data);
  gdk_threads_enter();
  if (ruk_widget_has_focus(location_buttons->left_slider))
    scroll_towards_root(location_buttons);
  else if (ruk_widget_has_focus(location_buttons->right_slider))
    scroll_towards_folder(location_buttons);
  gdk_threads_leave();
  return TRUE;
}

static gboolean on_slider_press(GtkWidget* slider, GdkEventButton* event, DravikLocationButtons* location_buttons) {
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  gtk_widget_grab_focus(slider);
  location_buttons->ignore_click = FALSE;
  _dravik_location_buttons_scroll(location_buttons, slider == location_buttons->left_slider);
  if (location_buttons->scroll_timer == 0)
    location_buttons->scroll_timer = g_timeout_add_full(300, SCROLL_TIMEOUT, on_scroll_timeout, location_buttons,
                                                        nullptr);
  return FALSE;
}

static gboolean on_slider_release(GtkWidget*, GdkEventButton* event, DravikLocationButtons* location_buttons) {
  if (event->type != GDK_BUTTON_RELEASE) return FALSE;
  stop_scrolling(location_buttons);
  location_buttons->ignore_click = TRUE;
  return FALSE;
}

static void on_slider_clicked(GtkWidget* slider, DravikLocationButtons* location_buttons) {
  // The click that ends a press scrolled already; one from the keyboard
  // has not.
  if (location_buttons->ignore_click) {
    location_buttons->ignore_click = FALSE;
    return;
  }
  _dravik_location_buttons_scroll(location_buttons, slider == location_buttons->left_slider);
}

static void update_sliders(DravikLocationButtons* location_buttons) {
  if (location_buttons->list == nullptr) return;
  gboolean folder_visible = link_visible(location_buttons->list);
  gboolean root_visible = link_visible(g_list_last(location_buttons->list));
  gtk_widget_set_sensitive(location_buttons->right_slider, !folder_visible);
  gtk_widget_set_sensitive(location_buttons->left_slider, !root_visible);
  if ((folder_visible && ruk_widget_has_focus(location_buttons->right_slider)) ||
      (root_visible && ruk_widget_has_focus(location_buttons->left_slider)))
    stop_scrolling(location_buttons);
}

// ---- Buttons -----------------------------------------------------------------------

static void on_button_clicked(DravikLocationButton* button, DravikLocationButtons* location_buttons) {
  DravikFile* folder = dravik_location_button_get_file(button);
  if (folder == nullptr) return;
  g_object_ref(folder);
  if (location_buttons->current_directory != nullptr) g_object_unref(location_buttons->current_directory);
  location_buttons->current_directory = folder;

  if (!gtk_widget_get_child_visible(GTK_WIDGET(button))) {
    location_buttons->first_scrolled_button = g_list_find(location_buttons->list, button);
    gtk_widget_queue_resize(GTK_WIDGET(location_buttons));
  }
  for (GList* lp = location_buttons->list; lp != nullptr; lp = lp->next) {
    auto* other = DRAVIK_LOCATION_BUTTON(lp->data);
    g_signal_handlers_block_by_func(other, gpointer(on_button_clicked), location_buttons);
    dravik_location_button_set_active(other, dravik_location_button_get_file(other) == folder);
    g_signal_handlers_unblock_by_func(other, gpointer(on_button_clicked), location_buttons);
  }
  dravik_navigator_change_directory(DRAVIK_NAVIGATOR(location_buttons), folder);
}

static void on_button_gone(DravikLocationButton* button, DravikLocationButtons* location_buttons) {
  // The folder went, and with it every folder below it.
  while (location_buttons->list != nullptr) {
    GtkWidget* first = button_widget(location_buttons->list);
    gboolean last = first == GTK_WIDGET(button);
    gtk_widget_destroy(first);
    if (last) break;
  }
}

static void on_button_context_menu(DravikLocationButton* button, GdkEvent* event,
                                   DravikLocationButtons* location_buttons) {
  DravikFile* folder = dravik_location_button_get_file(button);
  if (folder == nullptr || location_buttons->ui_manager == nullptr) return;
  _dravik_location_buttons_prepare_context_menu(location_buttons, folder);
  GtkWidget* menu = gtk_ui_manager_get_widget(location_buttons->ui_manager, "/location-buttons-context-menu");
  if (menu == nullptr) return;
  g_object_ref(menu);  // the manager keeps its menu
  dravik_gtk_menu_run(GTK_MENU(menu), gtk_widget_get_screen(GTK_WIDGET(location_buttons)), nullptr, nullptr,
                      event->button.button, event->button.time);
  g_object_unref(menu);
}

static void remove_buttons(DravikLocationButtons* location_buttons) {
  while (location_buttons->list != nullptr) gtk_widget_destroy(button_widget(location_buttons->list));
  location_buttons->first_scrolled_button = nullptr;
}

// ---- Interfaces ------------------------------------------------------------------------

static DravikFile* get_current_directory(DravikNavigator* navigator) {
  return DRAVIK_LOCATION_BUTTONS(navigator)->current_directory;
}

static void set_current_directory(DravikNavigator* navigator, DravikFile* directory) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(navigator);
  if (directory == location_buttons->current_directory) return;

  for (GList* lp = location_buttons->list; directory != nullptr && lp != nullptr; lp = lp->next) {
    if (dravik_location_button_get_file(DRAVIK_LOCATION_BUTTON(lp->data)) == directory) {
      g_signal_emit_by_name(lp->data, "clicked");
      g_object_notify(G_OBJECT(location_buttons), "current-directory");
      return;
    }
  }

  if (location_buttons->current_directory != nullptr) g_object_unref(location_buttons->current_directory);
  location_buttons->current_directory = nullptr;
  remove_buttons(location_buttons);
  if (directory != nullptr) {
    location_buttons->current_directory = DRAVIK_FILE(g_object_ref(directory));
    auto folder = kal::ref(directory);
    while (folder) {
      GtkWidget* button = dravik_location_button_new();
      dravik_location_button_set_file(DRAVIK_LOCATION_BUTTON(button), folder.get());
      dravik_location_button_set_active(DRAVIK_LOCATION_BUTTON(button), folder.get() == directory);
      g_signal_connect(button, "clicked", G_CALLBACK(on_button_clicked), location_buttons);
      g_signal_connect(button, "gone", G_CALLBACK(on_button_gone), location_buttons);
      g_signal_connect(button, "context-menu", G_CALLBACK(on_button_context_menu), location_buttons);
      location_buttons->list = g_list_append(location_buttons->list, button);
      gtk_container_add(GTK_CONTAINER(location_buttons), button);
      gtk_widget_show(button);
      folder = kal::adopt(dravik_file_get_parent(folder.get(), nullptr));
    }
  }
  g_object_notify(G_OBJECT(location_buttons), "current-directory");
}

static void dravik_location_buttons_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = get_current_directory;
  iface->set_current_directory = set_current_directory;
}

static GtkUIManager* get_ui_manager(DravikComponent* component) {
  return DRAVIK_LOCATION_BUTTONS(component)->ui_manager;
}

static void set_ui_manager(DravikComponent* component, GtkUIManager* ui_manager) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(component);
  if (location_buttons->ui_manager == ui_manager) return;
  if (location_buttons->ui_manager != nullptr) {
    gtk_ui_manager_remove_action_group(location_buttons->ui_manager, location_buttons->action_group);
    gtk_ui_manager_remove_ui(location_buttons->ui_manager, location_buttons->merge_id);
    g_object_unref(location_buttons->ui_manager);
  }
  location_buttons->ui_manager = ui_manager;
  if (ui_manager != nullptr) {
    g_object_ref(ui_manager);
    gtk_ui_manager_insert_action_group(ui_manager, location_buttons->action_group, -1);
    kal::Error error;
    location_buttons->merge_id = gtk_ui_manager_add_ui_from_string(ui_manager, UI_DESCRIPTION, -1, error.out());
    if (location_buttons->merge_id == 0) g_error("Failed to merge DravikLocationButtons menus: %s", error.message());
  }
  g_object_notify(G_OBJECT(location_buttons), "ui-manager");
}

static void dravik_location_buttons_component_init(DravikComponentIface* iface) {
  iface->get_selected_files = [](DravikComponent*) -> GList* { return nullptr; };
  iface->set_selected_files = [](DravikComponent*, GList*) {};
  iface->get_ui_manager = get_ui_manager;
  iface->set_ui_manager = set_ui_manager;
}

static void dravik_location_buttons_location_bar_init(DravikLocationBarIface* iface) {
  iface->accept_focus = [](DravikLocationBar*, const gchar*) -> gboolean { return FALSE; };
}

// ---- Actions -----------------------------------------------------------------------------

namespace {

DravikFile* action_folder(GtkAction* action) {
  return static_cast<DravikFile*>(g_object_get_data(G_OBJECT(action), "dravik-file"));
}

void action_down_folder(GtkAction*, DravikLocationButtons* location_buttons) {
  for (GList* lp = location_buttons->list; lp != nullptr; lp = lp->next) {
    if (dravik_location_button_get_active(DRAVIK_LOCATION_BUTTON(lp->data))) {
      if (lp->prev != nullptr) g_signal_emit_by_name(lp->prev->data, "clicked");
      return;
    }
  }
}

void action_open(GtkAction* action, DravikLocationButtons* location_buttons) {
  DravikFile* folder = action_folder(action);
  if (folder != nullptr && dravik_file_is_directory(folder))
    dravik_navigator_change_directory(DRAVIK_NAVIGATOR(location_buttons), folder);
}

void action_open_in_new_window(GtkAction* action, DravikLocationButtons* location_buttons) {
  if (DravikFile* folder = action_folder(action))
    _dravik_seam_open_window(folder, gtk_widget_get_screen(GTK_WIDGET(location_buttons)));
}

void action_create_folder(GtkAction* action, DravikLocationButtons* location_buttons) {
  DravikFile* folder = action_folder(action);
  if (folder == nullptr) return;
  kal::GChars name(_dravik_seam_show_create_dialog(GTK_WIDGET(location_buttons), "inode/directory",
                                                   _("New Folder"), _("Create New Folder")));
  if (!name) return;
  auto path = kal::adopt(dravik_vfs_path_relative(folder->info->path, name.get()));
  if (!path) return;
  GList paths = {path.get(), nullptr, nullptr};
  _dravik_seam_make_directories(GTK_WIDGET(location_buttons), &paths);
}

void action_empty_trash(GtkAction* action, DravikLocationButtons* location_buttons) {
  if (action_folder(action) != nullptr) _dravik_seam_empty_trash(GTK_WIDGET(location_buttons));
}

void action_paste_into_folder(GtkAction* action, DravikLocationButtons* location_buttons) {
  if (DravikFile* folder = action_folder(action))
    _dravik_seam_clipboard_paste_files(gtk_widget_get_display(GTK_WIDGET(location_buttons)), folder->info->path,
                                       GTK_WIDGET(location_buttons));
}

void action_properties(GtkAction* action, DravikLocationButtons* location_buttons) {
  DravikFile* folder = action_folder(action);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(location_buttons));
  if (folder != nullptr && ruk_widget_is_toplevel(toplevel)) _dravik_seam_show_properties(GTK_WINDOW(toplevel), folder);
}

}  // namespace

void _dravik_location_buttons_prepare_context_menu(DravikLocationButtons* location_buttons, DravikFile* folder) {
  const gchar* name = folder->info->display_name;
  GtkActionGroup* group = location_buttons->action_group;
  struct {
    const char* action;
    const char* tooltip;
  } tooltips[] = {
      {"location-buttons-open", N_("Open \"%s\" in this window")},
      {"location-buttons-open-in-new-window", N_("Open \"%s\" in a new window")},
      {"location-buttons-create-folder", N_("Create a new folder in \"%s\"")},
      {"location-buttons-paste-into-folder",
       N_("Move or copy files previously selected by a Cut or Copy command into \"%s\"")},
      {"location-buttons-properties", N_("View the properties of the folder \"%s\"")},
  };
  for (const auto& entry : tooltips) {
    GtkAction* action = gtk_action_group_get_action(group, entry.action);
    dravik_gtk_action_set_tooltip(action, _(entry.tooltip), name);
    g_object_set_data_full(G_OBJECT(action), "dravik-file", g_object_ref(folder), g_object_unref);
  }
  GtkAction* empty_trash = gtk_action_group_get_action(group, "location-buttons-empty-trash");
  g_object_set_data_full(G_OBJECT(empty_trash), "dravik-file", g_object_ref(folder), g_object_unref);

  gboolean in_trash = dravik_vfs_path_get_scheme(folder->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
  gboolean trash_root = in_trash && dravik_vfs_path_is_root(folder->info->path);
  gtk_action_set_sensitive(gtk_action_group_get_action(group, "location-buttons-open"),
                           folder != location_buttons->current_directory);
  GtkAction* create_folder = gtk_action_group_get_action(group, "location-buttons-create-folder");
  gtk_action_set_sensitive(create_folder, (folder->info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) != 0);
  gtk_action_set_visible(create_folder, !in_trash);
  gtk_action_set_visible(empty_trash, trash_root);
  gtk_action_set_sensitive(empty_trash, trash_root && folder->info->size > 0);
  gtk_action_set_sensitive(gtk_action_group_get_action(group, "location-buttons-paste-into-folder"),
                           _dravik_seam_clipboard_can_paste(gtk_widget_get_display(GTK_WIDGET(location_buttons))));
}

// ---- Container -------------------------------------------------------------------------------

static void location_buttons_add(GtkContainer* container, GtkWidget* widget) {
  gtk_widget_set_parent(widget, GTK_WIDGET(container));
}

static void location_buttons_remove(GtkContainer* container, GtkWidget* widget) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(container);
  if (widget == location_buttons->left_slider || widget == location_buttons->right_slider) {
    gtk_widget_unparent(widget);
    if (widget == location_buttons->left_slider) location_buttons->left_slider = nullptr;
    if (widget == location_buttons->right_slider) location_buttons->right_slider = nullptr;
    return;
  }
  GList* link = g_list_find(location_buttons->list, widget);
  if (link == nullptr) return;
  if (location_buttons->first_scrolled_button == link) location_buttons->first_scrolled_button = nullptr;
  g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, location_buttons);
  gboolean was_visible = ruk_widget_is_visible(widget);
  location_buttons->list = g_list_delete_link(location_buttons->list, link);
  gtk_widget_unparent(widget);
  if (was_visible) gtk_widget_queue_resize(GTK_WIDGET(container));
}

static void location_buttons_forall(GtkContainer* container, gboolean include_internals, GtkCallback callback,
                                    gpointer data) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(container);
  for (GList* lp = location_buttons->list; lp != nullptr;) {
    GtkWidget* child = button_widget(lp);
    lp = lp->next;  // the callback may remove the child
    callback(child, data);
  }
  if (include_internals) {
    if (location_buttons->left_slider != nullptr) callback(location_buttons->left_slider, data);
    if (location_buttons->right_slider != nullptr) callback(location_buttons->right_slider, data);
  }
}

static GType location_buttons_child_type(GtkContainer*) { return DRAVIK_TYPE_LOCATION_BUTTON; }

// ---- Geometry ----------------------------------------------------------------------------------

static void location_buttons_size_request(GtkWidget* widget, GtkRequisition* requisition) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(widget);
  requisition->width = 0;
  requisition->height = 0;
  for (GList* lp = location_buttons->list; lp != nullptr; lp = lp->next) {
    GtkRequisition child;
    gtk_widget_size_request(button_widget(lp), &child);
    requisition->width = std::max(requisition->width, child.width);
    requisition->height = std::max(requisition->height, child.height);
  }
  gint spacing = spacing_of(location_buttons);
  location_buttons->slider_width = std::min(requisition->height, requisition->height * 2 / 3 + 5);
  if (location_buttons->list != nullptr && location_buttons->list->next != nullptr)
    requisition->width += 2 * (location_buttons->slider_width + spacing);

  GtkRequisition ignored;
  gtk_widget_size_request(location_buttons->left_slider, &ignored);
  gtk_widget_size_request(location_buttons->right_slider, &ignored);

  gint border_width = gint(gtk_container_get_border_width(GTK_CONTAINER(widget)));
  requisition->width += 2 * border_width;
  requisition->height += 2 * border_width;
  // Only when it changed: setting it queues another resize.
  gint width, height;
  gtk_widget_get_size_request(widget, &width, &height);
  if (width != requisition->width || height != requisition->height)
    gtk_widget_set_size_request(widget, requisition->width, requisition->height);
}

static void location_buttons_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(widget);
  ruk_widget_set_allocation(widget, allocation->x, allocation->y, allocation->width, allocation->height);
  if (location_buttons->list == nullptr) return;

  gint border_width = gint(gtk_container_get_border_width(GTK_CONTAINER(widget)));
  gint available = allocation->width - 2 * border_width;
  gint spacing = spacing_of(location_buttons);
  gint slider_width = location_buttons->slider_width;
  gboolean rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;

  gint total = 0;
  for (GList* lp = location_buttons->list; lp != nullptr; lp = lp->next)
    total += requested_width(button_widget(lp)) + spacing;

  gboolean need_sliders = total > available;
  GList* first_button;
  if (!need_sliders) {
    first_button = g_list_last(location_buttons->list);
  } else {
    gint slider_space = 2 * (slider_width + spacing);
    first_button = location_buttons->first_scrolled_button != nullptr ? location_buttons->first_scrolled_button
                                                                       : location_buttons->list;
    gint width = requested_width(button_widget(first_button));
    gboolean reached_end = FALSE;
    for (GList* lp = first_button->prev; lp != nullptr; lp = lp->prev) {
      gint child_width = requested_width(button_widget(lp));
      if (width + child_width + spacing + slider_space > available) {
        reached_end = TRUE;
        break;
      }
      width += child_width + spacing;
    }
    while (!reached_end && first_button->next != nullptr) {
      gint child_width = requested_width(button_widget(first_button->next));
      if (width + child_width + spacing + slider_space > available) {
        reached_end = TRUE;
      } else {
        width += child_width + spacing;
        first_button = first_button->next;
      }
    }
  }

  GtkAllocation child;
  child.y = allocation->y + border_width;
  child.height = std::max(allocation->height - 2 * border_width, 1);
  gint x;
  if (rtl) {
    x = allocation->x + allocation->width - border_width;
    if (need_sliders) x -= slider_width + spacing;
  } else {
    x = allocation->x + border_width;
    if (need_sliders) x += slider_width + spacing;
  }

  for (GList* lp = first_button; lp != nullptr; lp = lp->prev) {
    GtkWidget* button = button_widget(lp);
    child.width = requested_width(button);
    if (rtl) x -= child.width;
    gboolean overflows = rtl ? x - spacing - slider_width < allocation->x + border_width
                             : x + child.width + spacing + slider_width > allocation->x + border_width + available;
    if (need_sliders && overflows) {
      for (GList* hidden = lp; hidden != nullptr; hidden = hidden->prev)
        gtk_widget_set_child_visible(button_widget(hidden), FALSE);
      break;
    }
    gtk_widget_set_child_visible(button, TRUE);
    child.x = x;
    gtk_widget_size_allocate(button, &child);
    x += rtl ? -spacing : child.width + spacing;
  }
  for (GList* lp = first_button->next; lp != nullptr; lp = lp->next)
    gtk_widget_set_child_visible(button_widget(lp), FALSE);

  if (need_sliders) {
    GtkAllocation left = child, right = child;
    left.width = right.width = slider_width;
    gint near_edge = allocation->x + border_width;
    gint far_edge = allocation->x + allocation->width - border_width - slider_width;
    left.x = rtl ? far_edge : near_edge;
    right.x = rtl ? near_edge : far_edge;
    gtk_widget_set_child_visible(location_buttons->left_slider, TRUE);
    gtk_widget_set_child_visible(location_buttons->right_slider, TRUE);
    gtk_widget_size_allocate(location_buttons->left_slider, &left);
    gtk_widget_size_allocate(location_buttons->right_slider, &right);
    gtk_widget_show_all(location_buttons->left_slider);
    gtk_widget_show_all(location_buttons->right_slider);
    update_sliders(location_buttons);
  } else {
    gtk_widget_set_child_visible(location_buttons->left_slider, FALSE);
    gtk_widget_set_child_visible(location_buttons->right_slider, FALSE);
    gtk_widget_hide(location_buttons->left_slider);
    gtk_widget_hide(location_buttons->right_slider);
  }
}

static void location_buttons_unmap(GtkWidget* widget) {
  stop_scrolling(DRAVIK_LOCATION_BUTTONS(widget));
  GTK_WIDGET_CLASS(dravik_location_buttons_parent_class)->unmap(widget);
}

static void location_buttons_state_changed(GtkWidget* widget, GtkStateType previous) {
  if (!ruk_widget_is_sensitive(widget)) stop_scrolling(DRAVIK_LOCATION_BUTTONS(widget));
  if (GTK_WIDGET_CLASS(dravik_location_buttons_parent_class)->state_changed != nullptr)
    GTK_WIDGET_CLASS(dravik_location_buttons_parent_class)->state_changed(widget, previous);
}

static void location_buttons_grab_notify(GtkWidget* widget, gboolean was_grabbed) {
  if (!was_grabbed) stop_scrolling(DRAVIK_LOCATION_BUTTONS(widget));
}

// ---- Object ------------------------------------------------------------------------------------

static GtkWidget* new_slider(DravikLocationButtons* location_buttons, GtkArrowType arrow_type) {
  GtkWidget* slider = gtk_button_new();
  GtkWidget* arrow = gtk_arrow_new(arrow_type, GTK_SHADOW_OUT);
  gtk_container_add(GTK_CONTAINER(slider), arrow);
  gtk_widget_show(arrow);
  g_signal_connect(slider, "button-press-event", G_CALLBACK(on_slider_press), location_buttons);
  g_signal_connect(slider, "button-release-event", G_CALLBACK(on_slider_release), location_buttons);
  g_signal_connect(slider, "clicked", G_CALLBACK(on_slider_clicked), location_buttons);
  gtk_widget_set_parent(slider, GTK_WIDGET(location_buttons));
  return slider;
}

static void dravik_location_buttons_init(DravikLocationButtons* location_buttons) {
  ruk_widget_set_has_window(GTK_WIDGET(location_buttons), FALSE);
  gtk_widget_set_redraw_on_allocate(GTK_WIDGET(location_buttons), FALSE);

  location_buttons->action_group = gtk_action_group_new("DravikLocationButtons");
  gtk_action_group_set_translation_domain(location_buttons->action_group, GETTEXT_PACKAGE);
  gtk_action_group_add_actions(location_buttons->action_group, action_entries, G_N_ELEMENTS(action_entries),
                               location_buttons);

  location_buttons->left_slider = new_slider(location_buttons, GTK_ARROW_LEFT);
  location_buttons->right_slider = new_slider(location_buttons, GTK_ARROW_RIGHT);
}

static void dravik_location_buttons_finalize(GObject* object) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(object);
  stop_scrolling(location_buttons);
  if (location_buttons->current_directory != nullptr) g_object_unref(location_buttons->current_directory);
  g_object_unref(location_buttons->action_group);
  G_OBJECT_CLASS(dravik_location_buttons_parent_class)->finalize(object);
}

static void dravik_location_buttons_dispose(GObject* object) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(object);
  set_ui_manager(DRAVIK_COMPONENT(location_buttons), nullptr);
  stop_scrolling(location_buttons);
  G_OBJECT_CLASS(dravik_location_buttons_parent_class)->dispose(object);
}

static void dravik_location_buttons_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* location_buttons = DRAVIK_LOCATION_BUTTONS(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, location_buttons->current_directory); break;
    case PROP_SELECTED_FILES: g_value_set_boxed(value, nullptr); break;
    case PROP_UI_MANAGER: g_value_set_object(value, location_buttons->ui_manager); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_location_buttons_set_property(GObject* object, guint id, const GValue* value,
                                                 GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(object), DRAVIK_FILE(g_value_get_object(value)));
      break;
    case PROP_SELECTED_FILES: break;
    case PROP_UI_MANAGER:
      dravik_component_set_ui_manager(DRAVIK_COMPONENT(object), GTK_UI_MANAGER(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_location_buttons_class_init(DravikLocationButtonsClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_location_buttons_dispose;
  gobject_class->finalize = dravik_location_buttons_finalize;
  gobject_class->get_property = dravik_location_buttons_get_property;
  gobject_class->set_property = dravik_location_buttons_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->size_request = location_buttons_size_request;
  widget_class->size_allocate = location_buttons_size_allocate;
  widget_class->unmap = location_buttons_unmap;
  widget_class->state_changed = location_buttons_state_changed;
  widget_class->grab_notify = location_buttons_grab_notify;

  GtkContainerClass* container_class = GTK_CONTAINER_CLASS(klass);
  container_class->add = location_buttons_add;
  container_class->remove = location_buttons_remove;
  container_class->forall = location_buttons_forall;
  container_class->child_type = location_buttons_child_type;

  gtk_widget_class_install_style_property(
      widget_class, g_param_spec_int("spacing", _("Spacing"), _("The amount of space between the path buttons"), 0,
                                     G_MAXINT, 3, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");
}

GList* _dravik_location_buttons_get_buttons(DravikLocationButtons* location_buttons) { return location_buttons->list; }

GtkWidget* _dravik_location_buttons_get_slider(DravikLocationButtons* location_buttons, gboolean left) {
  return left ? location_buttons->left_slider : location_buttons->right_slider;
}
