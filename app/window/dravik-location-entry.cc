/*
 * Combines a path entry and a drop-down toggle button into one row that shows and changes the
 * window's folder. The current directory is the shared state: setting it notifies the property,
 * and a binding passes the new folder on to the entry's text. Typed locations and menu picks do
 * not write that state themselves but ask the navigator interface to change directory. Files that
 * are not folders are launched when typed, after which the text returns to the current folder. The
 * menu is built afresh at each opening from the shortcuts model, and its items carry the
 * references their handler later reads.
 */
#include "app/window/dravik-location-entry.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <string>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/window/dravik-path-entry.h"
#include "app/window/dravik-window-seams.h"
#include "config/kal-holders.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// GObject reserves property id 0, hence the unused first value.
enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SELECTED_FILES, PROP_UI_MANAGER };

enum { RESET, LAST_SIGNAL };

guint location_entry_signals[LAST_SIGNAL];

}  // namespace

struct _DravikLocationEntryClass {
  GtkHBoxClass parent_class;

  // Default handler of the "reset" signal, found through its offset in this struct. Returning TRUE
  // marks the key as handled.
  gboolean (*reset)(DravikLocationEntry* location_entry);
};

struct _DravikLocationEntry {
  GtkHBox parent;

  // Owned reference, or NULL before a folder is set and after it is cleared.
  DravikFile* current_directory;
  // This and the button are borrowed: the box holds them as its children.
  GtkWidget* path_entry;
  GtkWidget* button;
};

static void dravik_location_entry_navigator_init(DravikNavigatorIface* iface);
static void dravik_location_entry_component_init(DravikComponentIface* iface);
static void dravik_location_entry_location_bar_init(DravikLocationBarIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikLocationEntry, dravik_location_entry, GTK_TYPE_HBOX,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_location_entry_navigator_init)
                            G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_COMPONENT, dravik_location_entry_component_init)
                                G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_LOCATION_BAR,
                                                      dravik_location_entry_location_bar_init))

// ---- Interfaces ------------------------------------------------------------

static DravikFile* get_current_directory(DravikNavigator* navigator) {
  return DRAVIK_LOCATION_ENTRY(navigator)->current_directory;
}

static void set_current_directory(DravikNavigator* navigator, DravikFile* directory) {
  auto* location_entry = DRAVIK_LOCATION_ENTRY(navigator);
  // The new reference is taken before the old one is dropped, so setting the folder already held
  // cannot free it in between.
  if (directory != nullptr) g_object_ref(directory);
  if (location_entry->current_directory != nullptr) g_object_unref(location_entry->current_directory);
  location_entry->current_directory = directory;
  // Must follow the assignment, since listeners, the binding to the path entry among them, read
  // the new value back through the property.
  g_object_notify(G_OBJECT(location_entry), "current-directory");
}

static void dravik_location_entry_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = get_current_directory;
  iface->set_current_directory = set_current_directory;
}

static void dravik_location_entry_component_init(DravikComponentIface* iface) {
  // The row has no selection and no UI manager: the getters give NULL and the setters ignore their
  // argument, as the property code below does too.
  iface->get_selected_files = [](DravikComponent*) -> GList* { return nullptr; };
  iface->set_selected_files = [](DravikComponent*, GList*) {};
  iface->get_ui_manager = [](DravikComponent*) -> GtkUIManager* { return nullptr; };
  iface->set_ui_manager = [](DravikComponent*, GtkUIManager*) {};
}

static gboolean accept_focus(DravikLocationBar* location_bar, const gchar* initial_text) {
  auto* location_entry = DRAVIK_LOCATION_ENTRY(location_bar);
  GtkEditable* editable = GTK_EDITABLE(location_entry->path_entry);
  // Focus comes first because GtkEntry may select its whole text on gaining it. With an initial
  // text of "/", moving the cursor to the end (-1) afterwards clears that selection, so typing
  // "usr" gives "/usr" instead of replacing the slash. Without an initial text the old path is
  // selected, ready to be overwritten.
  gtk_widget_grab_focus(location_entry->path_entry);
  if (initial_text != nullptr) {
    gtk_entry_set_text(GTK_ENTRY(location_entry->path_entry), initial_text);
    gtk_editable_set_position(editable, -1);
  } else {
    gtk_editable_select_region(editable, 0, -1);
  }
  return TRUE;
}

static void dravik_location_entry_location_bar_init(DravikLocationBarIface* iface) {
  iface->accept_focus = accept_focus;
}

// ---- Typed locations -----------------------------------------------------------

static void on_activate(GtkWidget* path_entry, DravikLocationEntry* location_entry) {
  DravikFile* file = dravik_path_entry_get_current_file(DRAVIK_PATH_ENTRY(path_entry));
  if (file == nullptr) {
    // Enter on a name of nothing must not look like a key that did not
    // work; the text stays for the user to mend.
    std::string text = gtk_entry_get_text(GTK_ENTRY(path_entry));
    // Empty text names nothing to complain about, so Enter is ignored without an error.
    if (text.empty()) return;
    dravik_dialogs_show_error(path_entry, nullptr, _("The location \"%s\" does not exist"), text.c_str());
    // Taking the focus back may select the text again; putting the cursor at the end keeps the
    // next key from wiping out what the user wants to mend.
    gtk_widget_grab_focus(path_entry);
    gtk_editable_set_position(GTK_EDITABLE(path_entry), -1);
    return;
  }
  // The file is only lent by the entry. Changing folder can update the entry through the binding
  // and make it drop the file, so a reference of our own is held until the function ends.
  auto hold = kal::ref(file);
  if (dravik_file_is_directory(file)) {
    dravik_navigator_change_directory(DRAVIK_NAVIGATOR(location_entry), file);
    gtk_widget_grab_focus(path_entry);
    gtk_editable_set_position(GTK_EDITABLE(path_entry), -1);
    return;
  }
  kal::Error error;
  if (!dravik_file_launch(file, gtk_widget_get_screen(path_entry), error.out()))
    dravik_dialogs_show_error(path_entry, error.get(), _("Failed to launch \"%s\""), file->info->display_name);
  // Runs whether or not the launch worked: the window has not moved, so the text goes back to its
  // folder. Without a folder the typed text stays.
  if (location_entry->current_directory != nullptr)
    dravik_path_entry_set_current_file(DRAVIK_PATH_ENTRY(path_entry), location_entry->current_directory);
}

static gboolean reset(DravikLocationEntry* location_entry) {
  // Throws away what was typed, shows the current folder again and selects it, so that the next
  // key starts a new path.
  dravik_path_entry_set_current_file(DRAVIK_PATH_ENTRY(location_entry->path_entry),
                                     location_entry->current_directory);
  gtk_editable_select_region(GTK_EDITABLE(location_entry->path_entry), 0, -1);
  return TRUE;
}

// ---- Drop-down menu of places ------------------------------------------------------

static void on_item_activate(GtkWidget* item, DravikLocationEntry* location_entry) {
  // An item carries a volume, a file or, for a separator, neither; a volume takes precedence.
  auto* volume = static_cast<DravikVfsVolume*>(g_object_get_data(G_OBJECT(item), "dravik-vfs-volume"));
  kal::Ref<DravikFile> file;
  if (volume != nullptr) {
    kal::Error error;
    // Mounting is tried only for a volume that is not mounted yet. If it fails, the error is shown
    // and the window stays where it is.
    if (!dravik_vfs_volume_is_mounted(volume) &&
        !dravik_vfs_volume_mount(volume, gtk_widget_get_toplevel(GTK_WIDGET(location_entry)), error.out())) {
      dravik_dialogs_show_error(location_entry, error.get(), _("Failed to mount \"%s\""),
                                dravik_vfs_volume_get_name(volume));
      return;
    }
    // Looked up only after mounting, because the path depends on the mount point. The lookup hands
    // over a reference, hence adopt, while the file branch below takes an extra one with ref.
    file = kal::adopt(dravik_file_get_for_path(dravik_vfs_volume_get_mount_point(volume), error.out()));
    if (!file) {
      dravik_dialogs_show_error(location_entry, error.get(), _("Failed to determine the mount point for %s"),
                                dravik_vfs_volume_get_name(volume));
      return;
    }
  } else if (auto* item_file = static_cast<DravikFile*>(g_object_get_data(G_OBJECT(item), "dravik-file"))) {
    file = kal::ref(item_file);
  }
  // An empty file, as from a separator, and a file that is not a folder both end here without
  // effect.
  if (file && dravik_file_is_directory(file.get()))
    dravik_navigator_change_directory(DRAVIK_NAVIGATOR(location_entry), file.get());
}

// Just below the entry, at its inner left edge; where that does not fit on
// the monitor, moved up to overlap the entry.
static void position_menu(GtkMenu* menu, gint* x, gint* y, gboolean* push_in, gpointer data) {
  GtkWidget* widget = GTK_WIDGET(data);
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  gint tx = 0, ty = 0, wx = 0, wy = 0;
  // GtkMenu wants root window coordinates: the row's offset inside the toplevel plus the
  // toplevel's origin on the screen.
  gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &tx, &ty);
  gdk_window_get_origin(ruk_widget_get_window(toplevel), &wx, &wy);
  GtkRequisition entry_requisition, menu_requisition;
  gtk_widget_get_child_requisition(widget, &entry_requisition);
  gtk_widget_size_request(GTK_WIDGET(menu), &menu_requisition);
  // The requested height includes the border on both sides, so one border is taken off to reach
  // the inner bottom edge and one is added to x for the inner left edge.
  gint border = gint(gtk_container_get_border_width(GTK_CONTAINER(widget)));
  *x = wx + tx + border;
  *y = wy + ty + entry_requisition.height - border;

  GdkScreen* screen = gtk_widget_get_screen(widget);
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_window(screen, ruk_widget_get_window(widget)),
                                  &monitor);
  // With a window origin at 600, an offset of 30, a height of 34 and a border of 4, y is 660. A
  // menu 200 high would end at 860; on a monitor ending at 768, y becomes 660 - 200 + 34 = 494 and
  // the menu ends at 694, covering the row.
  if (*y + menu_requisition.height > monitor.y + monitor.height)
    *y = *y - menu_requisition.height + entry_requisition.height;
  *push_in = TRUE;
}

// Declared ahead because the two functions refer to each other: the press handler sets the
// button's state, and the setter blocks the press handler.
static void set_button_active(DravikLocationEntry* location_entry, gboolean active);

static void on_button_pressed(GtkWidget* button, DravikLocationEntry* location_entry) {
  GtkWidget* menu = gtk_menu_new();
  GdkScreen* screen = gtk_widget_get_screen(button);
  gtk_menu_set_screen(GTK_MENU(menu), screen);
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(screen);
  gint width = 16, height = 16;
  gtk_icon_size_lookup_for_settings(gtk_settings_get_for_screen(screen), GTK_ICON_SIZE_MENU, &width, &height);
  // Icons are asked for by one size, so the larger side is used; the initial 16 stands if the
  // lookup finds nothing.
  gint icon_size = MAX(width, height);

  auto model = kal::adopt(_dravik_seam_shortcuts_model_get_default());
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_get_iter_first(model.get(), &iter); valid;
       valid = gtk_tree_model_iter_next(model.get(), &iter)) {
    DravikFile* file = nullptr;
    GObject* volume_object = nullptr;
    gtk_tree_model_get(model.get(), &iter, _DRAVIK_SEAM_SHORTCUTS_COLUMN_FILE, &file,
                       _DRAVIK_SEAM_SHORTCUTS_COLUMN_VOLUME, &volume_object, -1);
    // gtk_tree_model_get adds a reference to each object it returns. The holders take these over
    // at once, while the plain pointers stay usable for the rest of the loop body.
    auto hold_file = kal::adopt(file);
    auto hold_volume = kal::adopt(volume_object);
    auto* volume = reinterpret_cast<DravikVfsVolume*>(volume_object);

    GtkWidget* item;
    kal::Ref<GdkPixbuf> icon;
    if (volume != nullptr) {
      item = gtk_image_menu_item_new_with_label(dravik_vfs_volume_get_name(volume));
      icon = kal::adopt(_dravik_seam_named_icon(screen, dravik_vfs_volume_lookup_icon_name(volume, icon_theme),
                                                icon_size));
    } else if (file != nullptr) {
      // The folder's own name, not the bookmark's.
      item = gtk_image_menu_item_new_with_label(file->info->display_name);
      icon = kal::adopt(_dravik_seam_file_icon(screen, file, DRAVIK_FILE_ICON_STATE_DEFAULT, icon_size));
    } else {
      // A row with neither volume nor file is a divider. It gets no icon, so the image cast below
      // is never reached for it.
      item = gtk_separator_menu_item_new();
    }
    if (icon) gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_pixbuf(icon.get()));
    // Both references pass to the item and are dropped with it, which keeps the objects alive for
    // on_item_activate. For NULL the key just stays unset.
    g_object_set_data_full(G_OBJECT(item), "dravik-vfs-volume", hold_volume.release(), g_object_unref);
    g_object_set_data_full(G_OBJECT(item), "dravik-file", hold_file.release(), g_object_unref);
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), location_entry);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }

  GtkAllocation allocation;
  ruk_widget_get_allocation(GTK_WIDGET(location_entry), &allocation);
  // Makes the menu at least as wide as the row inside its border. A row of 400 with a border of 4
  // gives 392: a menu of 250 is widened to 392, one of 450 keeps its own width. The -1 leaves the
  // height alone.
  gint inner_width = allocation.width - 2 * gint(gtk_container_get_border_width(GTK_CONTAINER(location_entry)));
  GtkRequisition requisition;
  gtk_widget_size_request(menu, &requisition);
  if (requisition.width < inner_width) gtk_widget_set_size_request(menu, inner_width, -1);

  gtk_menu_shell_select_first(GTK_MENU_SHELL(menu), FALSE);
  // The button is held down for as long as the menu runs and is let up by the matching call
  // afterwards.
  set_button_active(location_entry, TRUE);
  dravik_gtk_menu_run(GTK_MENU(menu), screen, position_menu, location_entry, 1, gtk_get_current_event_time());
  set_button_active(location_entry, FALSE);
}

static void set_button_active(DravikLocationEntry* location_entry, gboolean active) {
  GtkWidget* button = location_entry->button;
  // Setting a GtkToggleButton's state emits "clicked", which would enter on_button_pressed again
  // and open another menu. Matching by function and data blocks both the "pressed" and the
  // "clicked" connection; the unblock must use the same pair.
  g_signal_handlers_block_by_func(button, gpointer(on_button_pressed), location_entry);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
  g_signal_handlers_unblock_by_func(button, gpointer(on_button_pressed), location_entry);
}

// ---- Object --------------------------------------------------------------------------

static void dravik_location_entry_init(DravikLocationEntry* location_entry) {
  gtk_box_set_spacing(GTK_BOX(location_entry), 0);
  gtk_container_set_border_width(GTK_CONTAINER(location_entry), 4);

  location_entry->path_entry = dravik_path_entry_new();
  // From here on, each notified folder change reaches the text without further code.
  ruk_binding_new(location_entry, "current-directory", location_entry->path_entry, "current-file");
  // Connected after, so the path entry's own class handler for "activate" has run before
  // on_activate asks for its file.
  g_signal_connect_after(location_entry->path_entry, "activate", G_CALLBACK(on_activate), location_entry);
  // Swapped so that the row arrives as the first argument, the navigator the callback expects.
  g_signal_connect_swapped(location_entry->path_entry, "popup-folder-menu",
                           G_CALLBACK(dravik_navigator_popup_folder_menu), location_entry);
  gtk_box_pack_start(GTK_BOX(location_entry), location_entry->path_entry, TRUE, TRUE, 0);
  gtk_widget_show(location_entry->path_entry);

  location_entry->button = gtk_toggle_button_new();
  // "pressed" opens the menu on mouse down; "clicked" covers activation from the keyboard, which
  // comes without a press.
  g_signal_connect(location_entry->button, "pressed", G_CALLBACK(on_button_pressed), location_entry);
  g_signal_connect(location_entry->button, "clicked", G_CALLBACK(on_button_pressed), location_entry);
  gtk_box_pack_start(GTK_BOX(location_entry), location_entry->button, FALSE, FALSE, 0);
  gtk_widget_show(location_entry->button);

  GtkWidget* arrow = gtk_arrow_new(GTK_ARROW_DOWN, GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(location_entry->button), arrow);
  gtk_widget_show(arrow);

  // Keeps entry and button equally high. The widgets in the group hold it, so the local reference
  // can go.
  GtkSizeGroup* size_group = gtk_size_group_new(GTK_SIZE_GROUP_VERTICAL);
  gtk_size_group_add_widget(size_group, location_entry->path_entry);
  gtk_size_group_add_widget(size_group, location_entry->button);
  g_object_unref(size_group);
}

static void dravik_location_entry_finalize(GObject* object) {
  auto* location_entry = DRAVIK_LOCATION_ENTRY(object);
  // The folder is the only reference this type owns; the children go with the container.
  if (location_entry->current_directory != nullptr) g_object_unref(location_entry->current_directory);
  G_OBJECT_CLASS(dravik_location_entry_parent_class)->finalize(object);
}

static void dravik_location_entry_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, DRAVIK_LOCATION_ENTRY(object)->current_directory); break;
    case PROP_SELECTED_FILES: g_value_set_boxed(value, nullptr); break;
    case PROP_UI_MANAGER: g_value_set_object(value, nullptr); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_location_entry_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      // Goes through the interface, so setting the property and calling the navigator share one
      // path for references and notification. NULL passes the cast and clears the folder.
      dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(object), DRAVIK_FILE(g_value_get_object(value)));
      break;
    case PROP_SELECTED_FILES:
    case PROP_UI_MANAGER: break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_location_entry_class_init(DravikLocationEntryClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_location_entry_finalize;
  gobject_class->get_property = dravik_location_entry_get_property;
  gobject_class->set_property = dravik_location_entry_set_property;
  klass->reset = reset;

  // The interfaces declare these properties; overriding them ties each name to the id used in the
  // switches above.
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");

  // G_SIGNAL_ACTION lets a key binding emit the signal. As it runs last, a connected handler comes
  // before the class's reset and can prevent it by returning TRUE, where the accumulator stops.
  location_entry_signals[RESET] =
      g_signal_new("reset", G_TYPE_FROM_CLASS(klass), GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
                   G_STRUCT_OFFSET(DravikLocationEntryClass, reset), g_signal_accumulator_true_handled, nullptr,
                   nullptr, G_TYPE_BOOLEAN, 0);
  // Escape without modifiers. A key press the focused entry leaves unhandled climbs to its parents
  // and so reaches this row's binding.
  gtk_binding_entry_add_signal(gtk_binding_set_by_class(klass), GDK_Escape, GdkModifierType(0), "reset", 0);
}

// Lends the child without adding a reference, as does the button accessor below.
GtkWidget* _dravik_location_entry_get_path_entry(DravikLocationEntry* location_entry) {
  return location_entry->path_entry;
}

GtkWidget* _dravik_location_entry_get_button(DravikLocationEntry* location_entry) { return location_entry->button; }
