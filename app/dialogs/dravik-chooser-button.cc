/*
 * Shows the default application for a file's type on a button and lets the user pick another.
 * Setting the file takes a reference, connects to its "changed" signal and refreshes the icon,
 * label and tooltip from the MIME database. A press opens a menu of applications, or the chooser
 * dialog at once when there is no default. Picking an application only writes the new default and
 * announces the change on the file; the signal then leads back to the refresh, so the menu
 * handlers never touch the label.
 */
#include "app/dialogs/dravik-chooser-button.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-util.h"
#include "app/dialogs/dravik-chooser-dialog.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "widgets/ruk-binding.h"

namespace {

enum { PROP_0, PROP_FILE };

// Each application item of the menu carries its application under this key, which is how the
// activate handler knows what was picked.
constexpr const gchar* kApplicationKey = "dravik-vfs-mime-application";

}  // namespace

struct _DravikChooserButtonClass {
  GtkHBoxClass __parent__;
};

struct _DravikChooserButton {
  GtkHBox __parent__;

  DravikFile* file;  // one reference, or NULL
  // Meaningful only while file is set: the handler is connected when the reference is taken and
  // disconnected just before it is dropped.
  gulong file_changed_handler;
  // An owned reference, held from init to finalize, so it outlasts dispose.
  DravikVfsMimeDatabase* database;

  // These three are borrowed pointers; the widget tree built in init owns the widgets.
  GtkWidget* button;
  GtkWidget* image;
  GtkWidget* label;
};

G_DEFINE_TYPE(DravikChooserButton, dravik_chooser_button, GTK_TYPE_HBOX)

namespace {

GQuark application_quark() {
  static GQuark quark = g_quark_from_static_string(kApplicationKey);
  return quark;
}

// The 16 stays in place as the height if the size lookup fails.
gint menu_icon_height() {
  gint width = 16, height = 16;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &width, &height);
  return height;
}

// Asks the database anew at each call and caches nothing, so one call after a change of the file
// or of the default is enough to bring the button up to date.
void refresh(DravikChooserButton* chooser_button) {
  if (chooser_button->file == nullptr) return;
  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(chooser_button->file);
  auto application =
      kal::adopt(dravik_vfs_mime_database_get_default_application(chooser_button->database, mime_info));
  if (application) {
    auto* handler = DRAVIK_VFS_MIME_HANDLER(application.get());
    GdkScreen* screen = gdk_screen_get_default();
    const gchar* icon_name = dravik_vfs_mime_handler_lookup_icon_name(handler, gtk_icon_theme_get_default());
    auto icon = kal::adopt(icon_name != nullptr ? _dravik_seam_load_icon(screen, icon_name, menu_icon_height())
                                                : nullptr);
    // The pixbuf is NULL when the application names no usable icon or loading fails. Passing it on
    // even then empties the image, so the icon of the previous application does not linger.
    gtk_image_set_from_pixbuf(GTK_IMAGE(chooser_button->image), icon.get());
    // Takes away the italics that an earlier "No application selected" may have left on the label.
    gtk_label_set_attributes(GTK_LABEL(chooser_button->label), nullptr);
    gtk_label_set_text(GTK_LABEL(chooser_button->label), dravik_vfs_mime_handler_get_name(handler));
  } else {
    gtk_image_set_from_pixbuf(GTK_IMAGE(chooser_button->image), nullptr);
    gtk_label_set_attributes(GTK_LABEL(chooser_button->label), dravik_pango_attr_list_italic());
    gtk_label_set_text(GTK_LABEL(chooser_button->label), _("No application selected"));
  }
  dravik_gtk_widget_set_tooltip(chooser_button->button,
                                _("The selected application is used to open this and other files of type \"%s\"."),
                                dravik_vfs_mime_info_get_comment(mime_info));
}

void on_file_changed(DravikFile*, gpointer data) { refresh(DRAVIK_CHOOSER_BUTTON(data)); }

void position_menu(GtkMenu* menu, gint* x, gint* y, gboolean* push_in, gpointer data) {
  auto* chooser_button = DRAVIK_CHOOSER_BUTTON(data);
  GtkWidget* button = chooser_button->button;
  GdkRectangle area;
  gtk_widget_get_allocation(button, &area);
  gint origin_x = 0, origin_y = 0;
  // A GtkButton has no visible window of its own: its allocation is relative to the window it is
  // drawn in. Adding that window's origin gives screen coordinates, so an allocation at 40,100 in
  // a window at 500,300 becomes 540,400.
  gdk_window_get_origin(gtk_widget_get_window(button), &origin_x, &origin_y);
  area.x += origin_x;
  area.y += origin_y;

  GtkRequisition requisition;
  gtk_widget_size_request(GTK_WIDGET(menu), &requisition);
  GdkScreen* screen = gtk_widget_get_screen(button);
  GdkRectangle monitor;
  // The monitor under the button's top left corner sets the limit, not the whole screen. Its
  // bottom edge needs the offset as well: a monitor at y 1080 that is 1024 high ends at 2104.
  gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_point(screen, area.x, area.y), &monitor);
  _dravik_chooser_button_place_menu(&area, requisition.height, monitor.y + monitor.height, x, y);
  *push_in = TRUE;
}

void on_application_activate(GtkWidget* item, gpointer data) {
  auto* chooser_button = DRAVIK_CHOOSER_BUTTON(data);
  if (chooser_button->file == nullptr) return;
  // Announcing the change or showing an error can run code that sets another file on the button,
  // so this reference keeps the present one valid to the end.
  auto file = kal::ref(chooser_button->file);
  // Borrowed from the menu item, which holds the reference.
  auto* application = static_cast<DravikVfsMimeApplication*>(g_object_get_qdata(G_OBJECT(item), application_quark()));
  kal::Error error;
  if (!dravik_vfs_mime_database_set_default_application(chooser_button->database, dravik_file_get_mime_info(file.get()),
                                                        application, error.out())) {
    // After a failure nothing is announced, so the button goes on showing the default it had.
    dravik_dialogs_show_error(chooser_button, error.get(), _("Failed to set default application for \"%s\""),
                              file->info->display_name);
    return;
  }
  // Every view of the default refreshes, this button among them.
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file.get()));
}

void run_other_application(DravikChooserButton* chooser_button) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(chooser_button));
  // The dialog needs a window to be modal to. A button not packed into one has some other widget,
  // or itself, as its topmost ancestor, and then nothing happens.
  if (toplevel == nullptr || !gtk_widget_is_toplevel(toplevel) || !GTK_IS_WINDOW(toplevel)) return;
  GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_CHOOSER_DIALOG, "open", FALSE, nullptr));
  // The dialog receives its file through this binding, so it must be in place before the dialog
  // runs.
  ruk_binding_new(chooser_button, "file", dialog, "file");
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(toplevel));
  gtk_dialog_run(GTK_DIALOG(dialog));
  // gtk_dialog_run leaves the dialog alive. The response is not read: the label follows when the
  // file emits "changed".
  gtk_widget_destroy(dialog);
}

void on_other_application(GtkWidget*, gpointer data) { run_other_application(DRAVIK_CHOOSER_BUTTON(data)); }

// Runs on "pressed", not "clicked", so the menu opens as the mouse button goes down.
void on_pressed(GtkButton* button, gpointer data) {
  auto* chooser_button = DRAVIK_CHOOSER_BUTTON(data);
  if (chooser_button->file == nullptr) return;
  auto file = kal::ref(chooser_button->file);
  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(file.get());
  auto default_application =
      kal::adopt(dravik_vfs_mime_database_get_default_application(chooser_button->database, mime_info));
  if (!default_application) {
    run_other_application(chooser_button);
    return;
  }

  // The default goes first and only once: the list may hold it as another
  // object of the same desktop id when the database has read its files again.
  GList* applications = dravik_vfs_mime_database_get_applications(chooser_button->database, mime_info);
  // The successor is read first, since deleting a link frees it. The list owns a reference to each
  // element, so that goes along with the link. With default A and a list of B, A, C, the loop
  // leaves B, C and the prepend below gives A, B, C.
  for (GList* l = applications; l != nullptr;) {
    GList* next = l->next;
    if (dravik_vfs_mime_application_equal(l->data, default_application.get())) {
      g_object_unref(l->data);
      applications = g_list_delete_link(applications, l);
    }
    l = next;
  }
  // The list needs a reference of its own here, because freeing it later releases one for each
  // element.
  applications = g_list_prepend(applications, g_object_ref(default_application.get()));

  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(button));
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(screen);
  GtkWidget* menu = gtk_menu_new();
  for (GList* l = applications; l != nullptr; l = l->next) {
    auto* handler = DRAVIK_VFS_MIME_HANDLER(l->data);
    // The name as it is: an underscore in it is no mnemonic.
    GtkWidget* item = gtk_image_menu_item_new_with_label(dravik_vfs_mime_handler_get_name(handler));
    // The item's own reference keeps the application alive after the list is freed below, and is
    // released together with the item.
    g_object_set_qdata_full(G_OBJECT(item), application_quark(), g_object_ref(l->data), g_object_unref);
    const gchar* icon_name = dravik_vfs_mime_handler_lookup_icon_name(handler, icon_theme);
    auto icon = kal::adopt(icon_name != nullptr ? _dravik_seam_load_icon(screen, icon_name, menu_icon_height())
                                                : nullptr);
    if (icon) gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_pixbuf(icon.get()));
    g_signal_connect(item, "activate", G_CALLBACK(on_application_activate), chooser_button);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  g_list_free_full(applications, g_object_unref);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  GtkWidget* other = gtk_menu_item_new_with_mnemonic(_("_Other Application..."));
  g_signal_connect(other, "activate", G_CALLBACK(on_other_application), chooser_button);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), other);
  // This must come before the size request, as a menu counts only its visible items. For a GtkMenu
  // it shows the items but does not pop up the menu itself.
  gtk_widget_show_all(menu);

  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(button), &allocation);
  GtkRequisition requisition;
  gtk_widget_size_request(menu, &requisition);
  // Widens a menu narrower than the button: 140 against 200 becomes 200, while 260 stays. The -1
  // leaves the height to the menu.
  if (requisition.width < allocation.width) gtk_widget_set_size_request(menu, allocation.width, -1);

  // The items' handlers get the chooser button as a plain pointer, so it is held while they may
  // run, even if its parent drops it in the meantime.
  auto hold = kal::ref(chooser_button);
  dravik_gtk_menu_run(GTK_MENU(menu), button, position_menu, chooser_button, 0, gtk_get_current_event_time());
  // The menu takes over the pointer and with it the mouse release, so without this the button
  // would go on looking pressed.
  g_signal_emit_by_name(button, "released");
}

// Dispose can run more than once; the NULL test and the clearing make a second run harmless. The
// handler goes before the reference, because the file may live on and would otherwise call into a
// dead button.
void dravik_chooser_button_dispose(GObject* object) {
  auto* chooser_button = DRAVIK_CHOOSER_BUTTON(object);
  if (chooser_button->file != nullptr) {
    g_signal_handler_disconnect(chooser_button->file, chooser_button->file_changed_handler);
    g_clear_object(&chooser_button->file);
  }
  G_OBJECT_CLASS(dravik_chooser_button_parent_class)->dispose(object);
}

void dravik_chooser_button_finalize(GObject* object) {
  g_object_unref(DRAVIK_CHOOSER_BUTTON(object)->database);
  G_OBJECT_CLASS(dravik_chooser_button_parent_class)->finalize(object);
}

void dravik_chooser_button_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_FILE: g_value_set_object(value, DRAVIK_CHOOSER_BUTTON(object)->file); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

void dravik_chooser_button_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_FILE:
      // Going through the setter keeps the reference, the signal handler and the display in step
      // for property users too. A NULL object is allowed and detaches the button.
      dravik_chooser_button_set_file(DRAVIK_CHOOSER_BUTTON(object), DRAVIK_FILE(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

}  // namespace

static void dravik_chooser_button_class_init(DravikChooserButtonClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_chooser_button_dispose;
  gobject_class->finalize = dravik_chooser_button_finalize;
  gobject_class->get_property = dravik_chooser_button_get_property;
  gobject_class->set_property = dravik_chooser_button_set_property;
  g_object_class_install_property(
      gobject_class, PROP_FILE,
      g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

static void dravik_chooser_button_init(DravikChooserButton* chooser_button) {
  chooser_button->database = dravik_vfs_mime_database_get_default();

  chooser_button->button = gtk_button_new();
  g_signal_connect(chooser_button->button, "pressed", G_CALLBACK(on_pressed), chooser_button);
  gtk_box_pack_start(GTK_BOX(chooser_button), chooser_button->button, TRUE, TRUE, 0);

  GtkWidget* row = gtk_hbox_new(FALSE, 4);
  gtk_container_add(GTK_CONTAINER(chooser_button->button), row);
  chooser_button->image = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(row), chooser_button->image, FALSE, FALSE, 0);
  chooser_button->label = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(chooser_button->label), 0.0f, 0.0f);
  // The label alone takes the spare width, which pushes the separator and the arrow to the right
  // end.
  gtk_box_pack_start(GTK_BOX(row), chooser_button->label, TRUE, TRUE, 0);
  GtkWidget* separator = gtk_vseparator_new();
  gtk_widget_set_size_request(separator, -1, 16);
  gtk_box_pack_start(GTK_BOX(row), separator, FALSE, FALSE, 0);
  GtkWidget* arrow = gtk_arrow_new(GTK_ARROW_DOWN, GTK_SHADOW_NONE);
  gtk_box_pack_start(GTK_BOX(row), arrow, FALSE, FALSE, 0);
  // Shows the inner widgets only; showing the chooser button itself is left to its user.
  gtk_widget_show_all(chooser_button->button);
}

GtkWidget* dravik_chooser_button_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_CHOOSER_BUTTON, nullptr)); }

// The file is borrowed: a caller that keeps it takes its own reference.
DravikFile* dravik_chooser_button_get_file(DravikChooserButton* chooser_button) {
  kal_return_val_if_fail(DRAVIK_IS_CHOOSER_BUTTON (chooser_button), NULL);
  return chooser_button->file;
}

void dravik_chooser_button_set_file(DravikChooserButton* chooser_button, DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_CHOOSER_BUTTON (chooser_button));
  kal_return_if_fail(file == NULL || DRAVIK_IS_FILE (file));
  // Setting the same file again neither refreshes nor notifies. It also means that the old
  // reference can be dropped below before the new one is taken.
  if (chooser_button->file == file) return;
  if (chooser_button->file != nullptr) {
    g_signal_handler_disconnect(chooser_button->file, chooser_button->file_changed_handler);
    g_object_unref(chooser_button->file);
    chooser_button->file = nullptr;
  }
  if (file != nullptr) {
    chooser_button->file = DRAVIK_FILE(g_object_ref(file));
    chooser_button->file_changed_handler = g_signal_connect(file, "changed", G_CALLBACK(on_file_changed), chooser_button);
    refresh(chooser_button);
  }
  // Comes last, so that listeners and bindings read the new file.
  g_object_notify(G_OBJECT(chooser_button), "file");
}

// Works on plain numbers with no widget involved, in screen coordinates throughout.
void _dravik_chooser_button_place_menu(const GdkRectangle* button, gint menu_height, gint monitor_bottom, gint* x,
                                       gint* y) {
  *x = button->x;
  *y = button->y;
  // When the menu would pass the monitor's bottom, its lower edge is lined up with the button's.
  // For a button at y 700 with height 30, a menu of 200 and a bottom of 800, 900 is too far and y
  // becomes 530. A menu ending exactly at the bottom stays where it is.
  if (*y + menu_height > monitor_bottom) *y = button->y + button->height - menu_height;
}
