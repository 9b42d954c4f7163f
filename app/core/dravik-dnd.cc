/*
 * Builds the drop menu, waits for the user's choice, and carries a drop out. dravik_dnd_ask puts
 * the fixed entries above those of the extensions; a fixed entry reports back by writing its
 * action into a local variable, while an extension's entry runs its own action and leaves the
 * result at 0. dravik_dnd_perform takes one single action and hands the paths to the application
 * object for a folder, or to dravik_file_execute for an executable. The two functions share no
 * state, so the caller carries the chosen action from one to the other.
 */
#include "app/core/dravik-dnd.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "widgets/ruk-icon-names.h"

namespace {

// Object data key under which each fixed menu item carries its GdkDragAction for the activate
// handler.
const gchar kActionKey[] = "dnd-action";

struct FixedItem {
  GdkDragAction action;
  const gchar* label;
  const gchar* icon_name;
};

// The array order is the order in the menu. N_ only marks the labels for translation; _()
// translates them when the menu is built.
const FixedItem fixed_items[] = {
    {GDK_ACTION_COPY, N_("_Copy here"), "stock_folder-copy"},
    {GDK_ACTION_MOVE, N_("_Move here"), "stock_folder-move"},
    {GDK_ACTION_LINK, N_("_Link here"), nullptr},
};

void append_separator(GtkWidget* menu) {
  GtkWidget* separator = gtk_separator_menu_item_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), separator);
  gtk_widget_show(separator);
}

// The extensions' drop actions for the files of PATH_LIST; none when one
// path has no file yet (asking would make file objects for a drop that may
// come from far away).
GList* extension_actions(GtkWidget* window, DravikFile* folder, GList* path_list) {
  if (!path_list) return nullptr;
  GList* files = nullptr;
  for (GList* lp = path_list; lp; lp = lp->next) {
    // Only the cache is asked. The lookups are treated as borrowed, so FILES is freed as bare list
    // cells, without releasing its elements.
    DravikFile* file = dravik_file_cache_lookup(static_cast<DravikVfsPath*>(lp->data));
    if (!file) {
      g_list_free(files);
      return nullptr;
    }
    files = g_list_prepend(files, file);
  }
  files = g_list_reverse(files);
  auto factory = kal::adopt(dravikx_provider_factory_get_default());
  GList* providers = dravikx_provider_factory_list_providers(factory.get(), DRAVIKX_TYPE_MENU_PROVIDER);
  // g_list_concat joins the cells of each provider's list to ACTIONS, so the caller ends up owning
  // one list and the references in it.
  GList* actions = nullptr;
  for (GList* lp = providers; lp; lp = lp->next)
    actions = g_list_concat(actions, dravikx_menu_provider_get_dnd_actions(DRAVIKX_MENU_PROVIDER(lp->data), window,
                                                                           DRAVIKX_FILE_INFO(folder), files));
  g_list_free_full(providers, g_object_unref);
  g_list_free(files);
  return actions;
}

}  // namespace

GdkDragAction dravik_dnd_ask(GtkWidget* widget, DravikFile* folder, GList* path_list, guint32 time,
                             GdkDragAction actions) {
  kal_return_val_if_fail(GTK_IS_WIDGET(widget), GdkDragAction(0));
  kal_return_val_if_fail(DRAVIK_IS_FILE(folder), GdkDragAction(0));
  // Stays 0 unless a fixed item is activated, which is how cancelling and extension entries are
  // told apart from copy, move and link.
  GdkDragAction chosen = GdkDragAction(0);
  GtkWidget* menu = gtk_menu_new();
  for (const FixedItem& fixed : fixed_items) {
    // ACTIONS is a bit mask: with GDK_ACTION_COPY | GDK_ACTION_LINK the move entry is left out.
    if ((actions & fixed.action) == 0) continue;
    GtkWidget* item = gtk_image_menu_item_new_with_mnemonic(_(fixed.label));
    g_object_set_data(G_OBJECT(item), kActionKey, GINT_TO_POINTER(fixed.action));
    // The handler writes through the address of the local CHOSEN, so this relies on
    // dravik_gtk_menu_run returning only once the menu is done.
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkWidget* item, GdkDragAction* out) {
                       *out = GdkDragAction(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kActionKey)));
                     }),
                     &chosen);
    // A theme without the icon would show a broken image: the label alone says enough.
    const gchar* icon = fixed.icon_name ? ruk_icon_names_resolve(gtk_icon_theme_get_for_screen(gtk_widget_get_screen(widget)),
                                                                 fixed.icon_name)
                                        : nullptr;
    if (icon != nullptr)
      gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_MENU));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }
  append_separator(menu);

  GtkWidget* window = gtk_widget_get_toplevel(widget);
  GList* extension = nullptr;
  // gtk_widget_get_toplevel returns the topmost ancestor even when that is no window, so both
  // tests are needed before it is passed on as the window.
  if (gtk_widget_is_toplevel(window) && GTK_IS_WINDOW(window))
    extension = extension_actions(window, folder, path_list);
  for (GList* lp = extension; lp; lp = lp->next) {
    // The item activates its GtkAction by itself; no handler is connected here, so CHOSEN is not
    // touched.
    GtkWidget* item = gtk_action_create_menu_item(GTK_ACTION(lp->data));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }
  if (extension) append_separator(menu);

  GtkWidget* cancel = gtk_image_menu_item_new_from_stock(GTK_STOCK_CANCEL, nullptr);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), cancel);
  gtk_widget_show(cancel);

  dravik_gtk_menu_run(GTK_MENU(menu), widget, nullptr, nullptr, 3, time);
  // Released after the menu has run, since the entries need their actions until then.
  g_list_free_full(extension, g_object_unref);
  return chosen;
}

gboolean dravik_dnd_perform(GtkWidget* widget, DravikFile* file, GList* path_list, GdkDragAction action,
                            GClosure* new_files) {
  kal_return_val_if_fail(GTK_IS_WIDGET(widget), FALSE);
  kal_return_val_if_fail(DRAVIK_IS_FILE(file), FALSE);
  if (dravik_file_is_directory(file)) {
    auto application = kal::adopt(dravik_application_get());
    DravikApplication* app = application.get();
    DravikVfsPath* target = file->info->path;
    // Compares the whole value, not single bits: a mask such as COPY | MOVE, or GDK_ACTION_ASK,
    // lands in the default case and starts nothing.
    switch (action) {
      case GDK_ACTION_COPY: dravik_application_copy_into(app, widget, path_list, target, new_files); break;
      case GDK_ACTION_MOVE: dravik_application_move_into(app, widget, path_list, target, new_files); break;
      case GDK_ACTION_LINK: dravik_application_link_into(app, widget, path_list, target, new_files); break;
      default: return FALSE;
    }
    return TRUE;
  }
  if (dravik_file_is_executable(file)) {
    kal::Error error;
    if (dravik_file_execute(file, gtk_widget_get_screen(widget), path_list, error.out())) return TRUE;
    dravik_dialogs_show_error(widget, error.get(), _("Failed to execute file \"%s\""), file->info->display_name);
    return FALSE;
  }
  return FALSE;
}
