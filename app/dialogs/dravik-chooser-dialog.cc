/*
 * Runs the "Open With" dialog, in which the user picks an application from a tree or types a
 * command, and can make it the default for a file's type, launch the file with it, or both.
 * Setting the file builds the tree's model for its MIME type. Changes of the selection, the entry
 * and the expander then decide whether the accept button can be pressed. An accept response
 * reaches the class's response handler, which resolves the application, stores the default and
 * runs it, in that order. The private struct is the shared state, and the two helpers at the end
 * of the code turn commands into names and paths into commands.
 */
#include "app/dialogs/dravik-chooser-dialog.h"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>

#include <cstring>
#include <string>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-util.h"
#include "app/dialogs/dravik-chooser-model.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-cell-renderer-icon.h"

namespace {

// GObject property ids start at 1, so PROP_0 only fills the zero slot and is never installed.
enum { PROP_0, PROP_FILE, PROP_OPEN };

// Created in init and deleted in finalize. It has no destructor that drops references, so the file
// and the model have to be released through dravik_chooser_dialog_set_file(dialog, NULL) before it
// is deleted.
struct Private {
  DravikFile* file = nullptr;  // one reference, watched
  // Belongs to the current file only. It is disconnected before that file is released, so a later
  // "destroy" of an old file can't close the dialog.
  gulong file_destroy_handler = 0;
  gboolean open = FALSE;
  DravikChooserModel* model = nullptr;  // one reference
  // Valid only while model is set; both are dropped together when the file changes.
  gulong model_loading_handler = 0;

  // The widgets from here on are borrowed: the dialog's container tree owns them, so they may be
  // used only until the parent class's dispose has destroyed the children.
  GtkWidget* image = nullptr;
  GtkWidget* header = nullptr;
  GtkWidget* tree_view = nullptr;
  GtkWidget* expander = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* browse = nullptr;
  GtkWidget* default_button = nullptr;
  GtkWidget* cancel_button = nullptr;
  GtkWidget* accept_button = nullptr;
};

}  // namespace

// The parent class struct has to come first, because GObject casts between the two by address.
struct _DravikChooserDialogClass {
  DravikAbstractDialogClass __parent__;
};

// GObject zero-fills instance memory and runs no C++ constructors, so the members with
// initializers live behind priv, which init allocates with new.
struct _DravikChooserDialog {
  DravikAbstractDialog __parent__;
  Private* priv;
};

// The macro declares the static class_init and init functions and the parent class pointer at
// global scope, which is why those two functions are defined outside the unnamed namespace.
G_DEFINE_TYPE(DravikChooserDialog, dravik_chooser_dialog, DRAVIK_TYPE_ABSTRACT_DIALOG)

namespace {

// ---- Command lines ------------------------------------------------------------

// The words of a command as it is read when it runs (field codes expanded
// to nothing), or NULL with the parser's error.
gchar** command_words(const gchar* command, GError** error) {
  // The count is dropped: callers find the end by the NULL that closes the array. They own the
  // array and free it, here through kal::GStrv.
  gint argc = 0;
  gchar** argv = nullptr;
  if (!dravik_vfs_exec_parse(command, TRUE, nullptr, nullptr, nullptr, nullptr, FALSE, &argc, &argv, error))
    return nullptr;
  return argv;
}

// The program of a command (its first word), or NULL.
gchar* command_program(const gchar* command) {
  // The parse error is discarded because on_browse only wants a hint for preselecting a file. An
  // unreadable command simply gives NULL.
  kal::GStrv words(command_words(command, nullptr));
  if (!words || words.get()[0] == nullptr) return nullptr;
  return g_strdup(words.get()[0]);
}

// Characters the command line reads other than as themselves.
bool needs_quotes(char c) { return std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) != nullptr; }

// ---- Header, cursor and buttons ----------------------------------------------------

DravikVfsMimeInfo* file_mime_info(DravikChooserDialog* dialog) {
  // Borrowed from the file, and NULL when no file is set.
  return dialog->priv->file != nullptr ? dravik_file_get_mime_info(dialog->priv->file) : nullptr;
}

// Needs the screen the dialog will really appear on, since the icon theme belongs to a screen.
// That is why it runs from realize, and from dravik_chooser_dialog_set_file only once the dialog
// is realized.
void update_header(DravikChooserDialog* dialog) {
  Private* priv = dialog->priv;
  if (priv->file == nullptr) {
    gtk_label_set_text(GTK_LABEL(priv->header), "");
    return;
  }
  DravikVfsMimeInfo* mime_info = file_mime_info(dialog);
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(dialog));
  const gchar* icon_name = dravik_vfs_mime_info_lookup_icon_name(mime_info, gtk_icon_theme_get_for_screen(screen));
  // The image and the window take their own references to the pixbuf, so this one can go at the
  // end of the function.
  auto icon = kal::adopt(_dravik_seam_load_icon(screen, icon_name, 48));
  gtk_image_set_from_pixbuf(GTK_IMAGE(priv->image), icon.get());
  gtk_window_set_icon(GTK_WINDOW(dialog), icon.get());

  const gchar* description = dravik_vfs_mime_info_get_comment(mime_info);
  // Names and descriptions are text, not markup: "a<b&c.txt" must show as
  // it is and a "<span>" in a name must not restyle the header.
  kal::GChars markup(g_markup_printf_escaped(_("Open <i>%s</i> and other files of type \"%s\" with:"),
                                             priv->file->info->display_name, description));
  gtk_label_set_markup(GTK_LABEL(priv->header), markup.get());
  // The tooltips take the description unescaped, unlike the header, which is set as markup.
  dravik_gtk_widget_set_tooltip(priv->browse,
                                _("Browse the file system to select an application to open files of type \"%s\"."),
                                description);
  dravik_gtk_widget_set_tooltip(
      priv->default_button,
      _("Change the default application for files of type \"%s\" to the selected application."), description);
}

// False without a model, so a dialog without a file never shows the busy cursor.
bool model_loading(DravikChooserDialog* dialog) {
  return dialog->priv->model != nullptr && dravik_chooser_model_get_loading(dialog->priv->model);
}

// Reads the loading state afresh on each call instead of tracking it, so it can be called at any
// time and in any order.
void update_cursor(DravikChooserDialog* dialog) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(dialog));
  // There is no GdkWindow before the dialog is realized; dravik_chooser_dialog_realize calls again
  // once there is one.
  if (window == nullptr) return;
  if (model_loading(dialog)) {
    GdkCursor* cursor = gdk_cursor_new_for_display(gtk_widget_get_display(GTK_WIDGET(dialog)), GDK_WATCH);
    gdk_window_set_cursor(window, cursor);
    // The window keeps its own reference to the cursor.
    gdk_cursor_unref(cursor);
  } else {
    // A NULL cursor makes the window use its parent's cursor again.
    gdk_window_set_cursor(window, nullptr);
  }
}

// The application of the selected row, with a reference, or NULL.
DravikVfsMimeApplication* selected_application(DravikChooserDialog* dialog, GtkTreeIter* iter_return = nullptr) {
  // Relies on the tree's single selection mode, as gtk_tree_selection_get_selected does not work
  // with multiple selection.
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(dialog->priv->tree_view));
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return nullptr;
  DravikVfsMimeApplication* application = nullptr;
  // Reading an object column hands over a new reference, which callers take with kal::adopt. The
  // value stays NULL for a row that holds no application.
  gtk_tree_model_get(model, &iter, DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, -1);
  // Written only when a row is selected, so callers must check the result before they use the
  // iterator.
  if (iter_return != nullptr) *iter_return = iter;
  return application;
}

// Called after every change handled here that can affect the answer: selection, entry text,
// expander and file. The expander decides which of the two inputs counts, the same test that
// accept() makes.
void update_accept(DravikChooserDialog* dialog) {
  Private* priv = dialog->priv;
  gboolean sensitive;
  if (gtk_expander_get_expanded(GTK_EXPANDER(priv->expander))) {
    // Any text will do here, even a single space. Whether the command can be parsed and its
    // program found is checked only on accepting, in add_typed_application.
    sensitive = *gtk_entry_get_text(GTK_ENTRY(priv->entry)) != '\0';
  } else {
    auto application = kal::adopt(selected_application(dialog));
    sensitive = application.get() != nullptr;
  }
  gtk_widget_set_sensitive(priv->accept_button, sensitive);
}

// ---- Signal handlers ----------------------------------------------------------------

void on_model_loading(DravikChooserModel*, GParamSpec*, gpointer data) {
  // Connected after the model is created, so it hears only of later changes of "loading". It
  // doesn't look at the new value itself; update_cursor does.
  auto* dialog = DRAVIK_CHOOSER_DIALOG(data);
  GtkTreeView* tree_view = GTK_TREE_VIEW(dialog->priv->tree_view);
  GtkTreePath* first = gtk_tree_path_new_first();
  // Opens the first top-level row but not the levels below it (FALSE). On a row without children
  // this does nothing.
  gtk_tree_view_expand_row(tree_view, first, FALSE);
  gtk_tree_path_free(first);
  // Before realizing there is no window for the cursor, and realize sets the cursor itself.
  if (gtk_widget_get_realized(GTK_WIDGET(dialog))) {
    update_cursor(dialog);
    gtk_widget_grab_focus(dialog->priv->tree_view);
  }
}

// Destroying the dialog runs its dispose, which calls dravik_chooser_dialog_set_file(dialog, NULL)
// and so disconnects this very handler and releases the file.
void on_file_destroy(DravikFile*, gpointer data) { gtk_widget_destroy(GTK_WIDGET(data)); }

// GTK asks this before it toggles a row, with selected giving the row's present state. Rows
// without an application, such as headings, can't be selected, so a selected row implies an
// application for the rest of the dialog.
gboolean only_applications(GtkTreeSelection*, GtkTreeModel* model, GtkTreePath* path, gboolean selected, gpointer) {
  // Deselecting must always be allowed, or the selection could not be cleared when the expander
  // opens.
  if (selected) return TRUE;
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model, &iter, path)) return FALSE;
  DravikVfsMimeApplication* application = nullptr;
  gtk_tree_model_get(model, &iter, DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, -1);
  // Releases the reference that gtk_tree_model_get handed out; the pointer is only compared with
  // NULL afterwards.
  auto hold = kal::adopt(application);
  return application != nullptr;
}

// Copies the selected application's command into the entry. When the selection becomes empty the
// entry keeps its text, so opening the expander after selecting a row leaves that row's command
// there as a starting point for editing.
void on_selection_changed(GtkTreeSelection*, gpointer data) {
  auto* dialog = DRAVIK_CHOOSER_DIALOG(data);
  auto application = kal::adopt(selected_application(dialog));
  if (application) {
    // The command is borrowed from the application, which the reference above keeps alive. It is
    // checked for UTF-8 because GtkEntry accepts nothing else; an invalid command leaves the old
    // text in place.
    const gchar* command = dravik_vfs_mime_handler_get_command(DRAVIK_VFS_MIME_HANDLER(application.get()));
    if (command != nullptr && g_utf8_validate(command, -1, nullptr))
      gtk_entry_set_text(GTK_ENTRY(dialog->priv->entry), command);
  }
  update_accept(dialog);
}

// Opening the expander clears the selection, so that only the typed command is in play, while a
// binding set up in init makes the tree insensitive. Closing it does not bring the selection back,
// so the accept button stays insensitive until a row is selected again.
void on_expanded(GtkExpander* expander, GParamSpec*, gpointer data) {
  auto* dialog = DRAVIK_CHOOSER_DIALOG(data);
  if (gtk_expander_get_expanded(expander))
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(dialog->priv->tree_view)));
  update_accept(dialog);
}

// Also runs when the code sets the text itself, from on_selection_changed and on_browse.
void on_entry_changed(GtkEditable*, gpointer data) { update_accept(DRAVIK_CHOOSER_DIALOG(data)); }

// A double click or Enter on an application counts as accepting the dialog: the response goes
// through the class handler to accept(), which reads the selection again. On a heading it opens or
// closes the row instead.
void on_row_activated(GtkTreeView* tree_view, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
  GtkTreeModel* model = gtk_tree_view_get_model(tree_view);
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model, &iter, path)) return;
  DravikVfsMimeApplication* application = nullptr;
  gtk_tree_model_get(model, &iter, DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, -1);
  auto hold = kal::adopt(application);
  if (application != nullptr)
    gtk_dialog_response(GTK_DIALOG(data), GTK_RESPONSE_ACCEPT);
  else if (gtk_tree_view_row_expanded(tree_view, path))
    gtk_tree_view_collapse_row(tree_view, path);
  else
    gtk_tree_view_expand_row(tree_view, path, FALSE);
}

// Works on the row that is selected when the item is activated, not on one handed over by
// popup_row_menu.
void on_remove_launcher(GtkMenuItem*, gpointer data) {
  auto* dialog = DRAVIK_CHOOSER_DIALOG(data);
  Private* priv = dialog->priv;
  GtkTreeIter iter;
  // The reference must last to the end of the function: name is borrowed from the application and
  // is still needed for the error message after the attempt to remove its row.
  auto application = kal::adopt(selected_application(dialog, &iter));
  // The menu item is already insensitive for other applications; the check is repeated so that the
  // removal doesn't depend on the menu's state.
  if (!application || !dravik_vfs_mime_application_is_usercreated(application.get())) return;
  const gchar* name = dravik_vfs_mime_handler_get_name(DRAVIK_VFS_MIME_HANDLER(application.get()));

  GtkWidget* question = gtk_message_dialog_new(GTK_WINDOW(dialog),
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                               _("Are you sure that you want to remove \"%s\"?"), name);
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(question), "%s",
      _("This will remove the application launcher that appears in the file context menu, but will not uninstall "
        "the application itself.\n\nYou can only remove application launchers that were created using the custom "
        "command box in the \"Open With\" dialog of the file manager."));
  gtk_dialog_add_buttons(GTK_DIALOG(question), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_REMOVE,
                         GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_YES);
  gint response = gtk_dialog_run(GTK_DIALOG(question));
  gtk_widget_destroy(question);
  // Closing the question with Escape or from the window manager gives another response than YES,
  // so it keeps the launcher.
  if (response != GTK_RESPONSE_YES) return;

  kal::Error error;
  if (!dravik_chooser_model_remove(priv->model, &iter, error.out())) {
    dravik_dialogs_show_error(dialog, error.get(), _("Failed to remove \"%s\""), name);
    return;
  }
  // Menus and buttons that show the default application refresh.
  if (priv->file != nullptr) dravikx_file_info_changed(DRAVIKX_FILE_INFO(priv->file));
}

// The row menu for the selected row, when it holds an application.
bool popup_row_menu(DravikChooserDialog* dialog, guint button, guint32 time) {
  // Returns false for no application, which tells the callers that the event was not handled and
  // lets GTK go on with it.
  auto application = kal::adopt(selected_application(dialog));
  if (!application) return false;
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* item = gtk_image_menu_item_new_with_mnemonic(_("_Remove Launcher"));
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item),
                                gtk_image_new_from_stock(GTK_STOCK_REMOVE, GTK_ICON_SIZE_MENU));
  gtk_widget_set_sensitive(item, dravik_vfs_mime_application_is_usercreated(application.get()));
  g_signal_connect(item, "activate", G_CALLBACK(on_remove_launcher), dialog);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show_all(menu);
  dravik_gtk_menu_run(GTK_MENU(menu), dialog->priv->tree_view, nullptr, nullptr, button, time);
  return true;
}

// Moves the selection to the row under the pointer before the menu opens, since both the menu and
// the removal act on the selection.
gboolean on_tree_button_press(GtkWidget* tree_view, GdkEventButton* event, gpointer data) {
  // Double clicks arrive with another event type and are left alone, as are the other buttons.
  if (event->type != GDK_BUTTON_PRESS || event->button != 3) return FALSE;
  GtkTreePath* path = nullptr;
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(tree_view), gint(event->x), gint(event->y), &path, nullptr,
                                     nullptr, nullptr))
    return FALSE;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view));
  gtk_tree_selection_unselect_all(selection);
  // Goes through only_applications: a right click on a heading leaves the selection empty, so
  // popup_row_menu shows no menu and returns false.
  gtk_tree_selection_select_path(selection, path);
  gtk_tree_path_free(path);
  return popup_row_menu(DRAVIK_CHOOSER_DIALOG(data), event->button, event->time);
}

// The keyboard way to the same menu. Button 0 tells GTK that no mouse button opened it, and the
// selection stays as it is.
gboolean on_tree_popup_menu(GtkWidget*, gpointer data) {
  return popup_row_menu(DRAVIK_CHOOSER_DIALOG(data), 0, gtk_get_current_event_time());
}

// A file passes the filter when it matches any one of the MIME types or patterns. The chooser
// takes over the new filter's floating reference, so nothing is released here.
void add_filter(GtkFileChooser* chooser, const gchar* name, std::initializer_list<const gchar*> mime_types,
                std::initializer_list<const gchar*> patterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  for (const gchar* type : mime_types) gtk_file_filter_add_mime_type(filter, type);
  for (const gchar* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
  gtk_file_chooser_add_filter(chooser, filter);
}

// Lets the user pick a program file and replaces the whole command with it, arguments included.
// For example, "foo --bar" becomes "/usr/bin/baz" after that file is chosen. Cancelling leaves the
// entry as it was.
void on_browse(GtkWidget*, gpointer data) {
  auto* dialog = DRAVIK_CHOOSER_DIALOG(data);
  GtkWidget* chooser = gtk_file_chooser_dialog_new(_("Select an Application"), GTK_WINDOW(dialog),
                                                   GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
                                                   GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* file_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  // Only local files have the path that gtk_file_chooser_get_filename returns below.
  gtk_file_chooser_set_local_only(file_chooser, TRUE);
  add_filter(file_chooser, _("All Files"), {}, {"*"});
  add_filter(file_chooser, _("Executable Files"),
             {"application/x-csh", "application/x-executable", "application/x-perl", "application/x-python",
              "application/x-ruby", "application/x-shellscript"},
             {"*.pl", "*.py", "*.rb", "*.sh"});
  add_filter(file_chooser, _("Perl Scripts"), {"application/x-perl"}, {"*.pl"});
  add_filter(file_chooser, _("Python Scripts"), {"application/x-python"}, {"*.py"});
  add_filter(file_chooser, _("Ruby Scripts"), {"application/x-ruby"}, {"*.rb"});
  add_filter(file_chooser, _("Shell Scripts"), {"application/x-csh", "application/x-shellscript"}, {"*.sh"});
  GSList* filters = gtk_file_chooser_list_filters(file_chooser);
  // Index 1 is "Executable Files", the second filter added, so the order of the add_filter calls
  // matters here.
  gtk_file_chooser_set_filter(file_chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, 1)));
  // Frees just the list; the filters still belong to the chooser.
  g_slist_free(filters);
  // The fallback folder. It is set first because selecting a file below switches to that file's
  // folder.
  gtk_file_chooser_set_current_folder(file_chooser, "/usr/bin");

  kal::GChars program(command_program(gtk_entry_get_text(GTK_ENTRY(dialog->priv->entry))));
  // Turns a bare name into a path: for "foo --bar" the program is "foo", which may become
  // "/usr/bin/foo". If the search finds nothing, program becomes NULL and the next test skips the
  // preselection.
  if (program && !g_path_is_absolute(program.get())) program.reset(g_find_program_in_path(program.get()));
  if (program && g_path_is_absolute(program.get()) && g_file_test(program.get(), G_FILE_TEST_IS_REGULAR))
    gtk_file_chooser_select_filename(file_chooser, program.get());

  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    kal::GChars filename(gtk_file_chooser_get_filename(file_chooser));
    if (filename) {
      // A path with spaces or special characters has to be quoted to be read back as one word.
      // Setting the text emits "changed", which updates the accept button.
      kal::GChars text(_dravik_chooser_dialog_quote_program(filename.get()));
      gtk_entry_set_text(GTK_ENTRY(dialog->priv->entry), text.get());
    }
  }
  gtk_widget_destroy(chooser);
}

// ---- Accepting ----------------------------------------------------------------------

// Whether a launcher for the command would load. The database writes the
// launcher before it loads it, and one that does not load (its program is
// missing) would stay behind in the user's folder: so the same entry is
// tried first in a private folder of its own, through the very loader.
bool command_loads(const gchar* command, GError** error) {
  // g_dir_make_tmp creates a folder with a unique name in the temporary directory, so two dialogs
  // checking at once don't share "check.desktop". On failure it has set the error already.
  kal::GChars folder(g_dir_make_tmp("kalmora-launcher-XXXXXX", error));
  if (!folder) return false;
  kal::GChars filename(g_build_filename(folder.get(), "check.desktop", nullptr));
  GKeyFile* key_file = g_key_file_new();
  // Type, Name and Exec are the keys written for the trial; the name is a fixed word because only
  // the command is being tested.
  g_key_file_set_string(key_file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TYPE,
                        G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
  g_key_file_set_string(key_file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, "check");
  g_key_file_set_string(key_file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, command);
  // A failed save sets the error itself, and the loading is then skipped.
  bool loads = g_key_file_save_to_file(key_file, filename.get(), error);
  g_key_file_free(key_file);
  if (loads) {
    // The loader reports failure only by returning NULL, so the error for the dialog is made up
    // here. The object is dropped at the end of this block; only whether it could be made matters.
    auto application = kal::adopt(dravik_vfs_mime_application_new_from_file(filename.get(), "check.desktop"));
    loads = bool(application);
    if (!loads)
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, _("The program of \"%s\" was not found"), command);
  }
  // Reached whether or not saving and loading worked, and in this order because g_rmdir removes
  // only empty folders.
  g_unlink(filename.get());
  g_rmdir(folder.get());
  return loads;
}

// The user's new launcher for the typed command, or NULL after the error
// dialog.
DravikVfsMimeApplication* add_typed_application(DravikChooserDialog* dialog) {
  // Points into the entry's own buffer, so it is valid only as long as the entry's text doesn't
  // change.
  const gchar* command = gtk_entry_get_text(GTK_ENTRY(dialog->priv->entry));
  // Shared by the three steps below. Each failure returns at once, so every step starts with an
  // empty error, as GError requires.
  kal::Error error;
  // For "/usr/bin/foo --bar" the name is "foo". Without a name there is nothing else to call the
  // launcher, so this error shows the command instead.
  kal::GChars name(_dravik_chooser_dialog_command_name(command, error.out()));
  if (!name) {
    dravik_dialogs_show_error(dialog, error.get(), _("Failed to add new application \"%s\""), command);
    return nullptr;
  }
  // Has to come before dravik_vfs_mime_database_add_application, which would otherwise leave a
  // launcher that can't be loaded on disk.
  if (!command_loads(command, error.out())) {
    dravik_dialogs_show_error(dialog, error.get(), _("Failed to add new application \"%s\""), name.get());
    return nullptr;
  }
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  DravikVfsMimeApplication* application =
      dravik_vfs_mime_database_add_application(database.get(), file_mime_info(dialog), name.get(), command,
                                               error.out());
  if (application == nullptr)
    dravik_dialogs_show_error(dialog, error.get(), _("Failed to add new application \"%s\""), name.get());
  return application;
}

// Carries out the choice: resolve the application, make it the default if asked, then launch it if
// "open" is set. A failure is shown to the user and ends the remaining steps; nothing is undone,
// so a launcher just added stays even when setting the default fails.
void accept(DravikChooserDialog* dialog) {
  Private* priv = dialog->priv;
  if (priv->file == nullptr) return;
  // The error dialogs and the change notice can lead to the file being destroyed, which clears
  // priv->file. This reference keeps the file usable to the end.
  auto file = kal::ref(priv->file);
  kal::Ref<DravikVfsMimeApplication> application;
  if (gtk_expander_get_expanded(GTK_EXPANDER(priv->expander)))
    application = kal::adopt(add_typed_application(dialog));
  else
    application = kal::adopt(selected_application(dialog));
  if (!application) return;

  // With "open" unset the check button is hidden but still active from init, so accepting then
  // sets the default. With "open" set the user sees it and can switch it off to use the
  // application just this once.
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(priv->default_button))) {
    auto database = kal::adopt(dravik_vfs_mime_database_get_default());
    kal::Error error;
    if (!dravik_vfs_mime_database_set_default_application(database.get(), dravik_file_get_mime_info(file.get()),
                                                          application.get(), error.out())) {
      dravik_dialogs_show_error(dialog, error.get(), _("Failed to set default application for \"%s\""),
                                file->info->display_name);
      // Stops before launching, so the file isn't opened when the requested default could not be
      // stored.
      return;
    }
    dravikx_file_info_changed(DRAVIKX_FILE_INFO(file.get()));
  }

  if (priv->open) {
    // A one-element list on the stack that borrows the file's path; there is nothing to free after
    // the call.
    GList one = {file->info->path, nullptr, nullptr};
    kal::Error error;
    if (!dravik_vfs_mime_handler_exec(DRAVIK_VFS_MIME_HANDLER(application.get()),
                                      gtk_widget_get_screen(GTK_WIDGET(dialog)), &one, error.out()))
      dravik_dialogs_show_error(dialog, error.get(), _("Failed to execute \"%s\""),
                                dravik_vfs_mime_handler_get_name(DRAVIK_VFS_MIME_HANDLER(application.get())));
  }
}

// ---- Class ----------------------------------------------------------------------------

void dravik_chooser_dialog_response(GtkDialog* dialog, gint response) {
  // Other responses, such as Cancel or closing the window, need no work here. Dialogs from
  // dravik_show_chooser_dialog are destroyed afterwards by the handler connected there.
  if (response == GTK_RESPONSE_ACCEPT) accept(DRAVIK_CHOOSER_DIALOG(dialog));
}

void dravik_chooser_dialog_realize(GtkWidget* widget) {
  // The parent class creates the GdkWindow, which update_cursor needs, so it has to run first.
  GTK_WIDGET_CLASS(dravik_chooser_dialog_parent_class)->realize(widget);
  auto* dialog = DRAVIK_CHOOSER_DIALOG(widget);
  update_header(dialog);
  update_cursor(dialog);
}

// Releases the file and the model while the child widgets still exist, since
// dravik_chooser_dialog_set_file touches the tree view and the accept button. Chaining up first
// would destroy them.
void dravik_chooser_dialog_dispose(GObject* object) {
  auto* dialog = DRAVIK_CHOOSER_DIALOG(object);
  // Dispose can run more than once; on a later run the file is already NULL and the destroyed
  // widgets are left alone.
  if (dialog->priv->file != nullptr) dravik_chooser_dialog_set_file(dialog, nullptr);
  G_OBJECT_CLASS(dravik_chooser_dialog_parent_class)->dispose(object);
}

// The references were given up in dispose, so only the struct itself is left to free.
void dravik_chooser_dialog_finalize(GObject* object) {
  delete DRAVIK_CHOOSER_DIALOG(object)->priv;
  G_OBJECT_CLASS(dravik_chooser_dialog_parent_class)->finalize(object);
}

void dravik_chooser_dialog_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  auto* dialog = DRAVIK_CHOOSER_DIALOG(object);
  switch (prop_id) {
    case PROP_FILE: g_value_set_object(value, dialog->priv->file); break;
    case PROP_OPEN: g_value_set_boolean(value, dialog->priv->open); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

void dravik_chooser_dialog_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  auto* dialog = DRAVIK_CHOOSER_DIALOG(object);
  switch (prop_id) {
    // A NULL object passes through the cast and clears the file.
    case PROP_FILE: dravik_chooser_dialog_set_file(dialog, DRAVIK_FILE(g_value_get_object(value))); break;
    case PROP_OPEN: dravik_chooser_dialog_set_open(dialog, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

}  // namespace

static void dravik_chooser_dialog_class_init(DravikChooserDialogClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_chooser_dialog_dispose;
  gobject_class->finalize = dravik_chooser_dialog_finalize;
  gobject_class->get_property = dravik_chooser_dialog_get_property;
  gobject_class->set_property = dravik_chooser_dialog_set_property;
  GTK_WIDGET_CLASS(klass)->realize = dravik_chooser_dialog_realize;
  // The work hangs on the class slot, so it runs before handlers connected with
  // g_signal_connect_after. dravik_show_chooser_dialog depends on this.
  GTK_DIALOG_CLASS(klass)->response = dravik_chooser_dialog_response;

  g_object_class_install_property(
      gobject_class, PROP_FILE,
      g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  // As a construct property it is set for each new dialog, with FALSE when the caller gives no
  // value, so dravik_chooser_dialog_set_open chooses the accept button's label every time. "file"
  // is not one and is set only when passed.
  g_object_class_install_property(
      gobject_class, PROP_OPEN,
      g_param_spec_boolean("open", "open", "open", FALSE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS)));
}

// Builds the widgets before any property is set, so the property setters can count on the tree
// view and the accept button being there.
static void dravik_chooser_dialog_init(DravikChooserDialog* dialog) {
  dialog->priv = new Private();
  Private* priv = dialog->priv;

  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // The window can't be resized by the user, so the size requests below decide its size.
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_title(GTK_WINDOW(dialog), _("Open With"));

  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);

  GtkWidget* row = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  priv->image = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(row), priv->image, FALSE, FALSE, 0);
  priv->header = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(priv->header), 0.0f, 0.5f);
  gtk_label_set_line_wrap(GTK_LABEL(priv->header), TRUE);
  // Gives the wrapped label a width to break its lines at; -1 leaves the height to the text.
  gtk_widget_set_size_request(priv->header, 350, -1);
  gtk_box_pack_start(GTK_BOX(row), priv->header, TRUE, TRUE, 0);

  GtkWidget* column_box = gtk_vbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(box), column_box, TRUE, TRUE, 0);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(scrolled, -1, 270);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_box_pack_start(GTK_BOX(column_box), scrolled, TRUE, TRUE, 0);

  priv->tree_view = gtk_tree_view_new();
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(priv->tree_view), FALSE);
  g_signal_connect(priv->tree_view, "row-activated", G_CALLBACK(on_row_activated), dialog);
  g_signal_connect(priv->tree_view, "button-press-event", G_CALLBACK(on_tree_button_press), dialog);
  g_signal_connect(priv->tree_view, "popup-menu", G_CALLBACK(on_tree_popup_menu), dialog);
  gtk_container_add(GTK_CONTAINER(scrolled), priv->tree_view);

  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_column_set_sort_column_id(column, DRAVIK_CHOOSER_MODEL_COLUMN_NAME);
  GtkCellRenderer* icon = ruk_cell_renderer_icon_new();
  g_object_set(icon, "follow-state", FALSE, "size", 24, nullptr);
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_set_attributes(column, icon, "icon", DRAVIK_CHOOSER_MODEL_COLUMN_ICON, nullptr);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  // The text's style and weight come from the model row by row; the "-set" columns say whether
  // each of them applies.
  gtk_tree_view_column_set_attributes(column, text, "text", DRAVIK_CHOOSER_MODEL_COLUMN_NAME, "style",
                                      DRAVIK_CHOOSER_MODEL_COLUMN_STYLE, "style-set",
                                      DRAVIK_CHOOSER_MODEL_COLUMN_STYLE_SET, "weight",
                                      DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT, "weight-set",
                                      DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT_SET, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(priv->tree_view), column);

  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(priv->tree_view));
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
  // Has to be set for the rule in only_applications to hold; without it headings could be selected
  // too.
  gtk_tree_selection_set_select_function(selection, only_applications, nullptr, nullptr);
  g_signal_connect(selection, "changed", G_CALLBACK(on_selection_changed), dialog);

  priv->expander = gtk_expander_new_with_mnemonic(_("Use a _custom command:"));
  dravik_gtk_widget_set_tooltip(priv->expander, "%s",
                                _("Use a custom command for an application that is not available from the above "
                                  "application list."));
  // Ties the tree's sensitivity to the opposite of "expanded", so the list and the command box
  // can't be used at the same time.
  ruk_binding_new_with_negation(priv->expander, "expanded", priv->tree_view, "sensitive");
  g_signal_connect(priv->expander, "notify::expanded", G_CALLBACK(on_expanded), dialog);
  gtk_box_pack_start(GTK_BOX(box), priv->expander, FALSE, FALSE, 0);
  GtkWidget* command_row = gtk_hbox_new(FALSE, 2);
  gtk_container_add(GTK_CONTAINER(priv->expander), command_row);
  priv->entry = gtk_entry_new();
  // Enter in the entry activates the dialog's default button, which is the accept button because
  // of the default response set below.
  gtk_entry_set_activates_default(GTK_ENTRY(priv->entry), TRUE);
  g_signal_connect(priv->entry, "changed", G_CALLBACK(on_entry_changed), dialog);
  gtk_box_pack_start(GTK_BOX(command_row), priv->entry, TRUE, TRUE, 0);
  priv->browse = gtk_button_new_with_mnemonic(_("_Browse..."));
  g_signal_connect(priv->browse, "clicked", G_CALLBACK(on_browse), dialog);
  gtk_box_pack_start(GTK_BOX(command_row), priv->browse, FALSE, FALSE, 0);

  // Called before the check button is packed, so it shows the rest of the content without touching
  // that button.
  gtk_widget_show_all(box);

  priv->default_button = gtk_check_button_new_with_mnemonic(_("Use as _default for this kind of file"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(priv->default_button), TRUE);
  // Only "open" shows it, also to a gtk_widget_show_all of the dialog.
  gtk_widget_set_no_show_all(priv->default_button, TRUE);
  ruk_binding_new(dialog, "open", priv->default_button, "visible");
  gtk_box_pack_start(GTK_BOX(box), priv->default_button, FALSE, FALSE, 0);

  priv->cancel_button = gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  priv->accept_button = gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_OK, GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Nothing is selected or typed yet; update_accept makes it sensitive later.
  gtk_widget_set_sensitive(priv->accept_button, FALSE);
}

// Creates and shows the dialog, then returns without waiting. The parent can be a widget, a screen
// or NULL, and NULL means the default screen.
void dravik_show_chooser_dialog(gpointer parent, DravikFile* file, gboolean open) {
  kal_return_if_fail(parent == NULL || GDK_IS_SCREEN (parent) || GTK_IS_WIDGET (parent));
  kal_return_if_fail(DRAVIK_IS_FILE (file));

  GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_CHOOSER_DIALOG, "file", file, "open", open, nullptr));
  GdkScreen* screen = nullptr;
  if (parent != nullptr && GTK_IS_WIDGET(parent)) {
    screen = gtk_widget_get_screen(GTK_WIDGET(parent));
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(parent));
    // For a widget that isn't inside a window, gtk_widget_get_toplevel returns the topmost
    // ancestor or the widget itself, so the result must be checked. The dialog is modal only when
    // a real window is found to belong to.
    if (toplevel != nullptr && GTK_IS_WINDOW(toplevel) && gtk_widget_is_toplevel(toplevel)) {
      gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
      gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(toplevel));
      gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    }
  } else if (parent != nullptr) {
    screen = GDK_SCREEN(parent);
  }
  if (screen == nullptr) screen = gdk_screen_get_default();
  // Must come before showing, because the header's icon is looked up for the dialog's screen on
  // realizing.
  gtk_window_set_screen(GTK_WINDOW(dialog), screen);

  // After the class handler: the choice is carried out first.
  g_signal_connect_after(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  auto application = kal::adopt(dravik_application_get());
  dravik_application_take_window(application.get(), GTK_WINDOW(dialog));
  gtk_widget_show(dialog);
}

// The result is borrowed; callers who keep it must take their own reference.
DravikFile* dravik_chooser_dialog_get_file(DravikChooserDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_CHOOSER_DIALOG (dialog), NULL);
  return dialog->priv->file;
}

// Takes the old file apart completely before setting up the new one, so handlers, watch and model
// always belong to the same file. The dialog holds a reference and a watch on the file until the
// next call.
void dravik_chooser_dialog_set_file(DravikChooserDialog* dialog, DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_CHOOSER_DIALOG (dialog));
  kal_return_if_fail(file == NULL || DRAVIK_IS_FILE (file));
  Private* priv = dialog->priv;

  if (priv->file != nullptr) {
    // The view drops the old model before the dialog gives up its own reference to it, which also
    // empties the selection.
    gtk_tree_view_set_model(GTK_TREE_VIEW(priv->tree_view), nullptr);
    if (priv->model != nullptr) {
      g_signal_handler_disconnect(priv->model, priv->model_loading_handler);
      g_object_unref(priv->model);
      priv->model = nullptr;
    }
    g_signal_handler_disconnect(priv->file, priv->file_destroy_handler);
    // Balances the dravik_file_watch made when this file was set; it comes before the unref
    // because it needs the file alive.
    dravik_file_unwatch(priv->file);
    g_object_unref(priv->file);
    priv->file = nullptr;
  }

  if (file != nullptr) {
    priv->file = DRAVIK_FILE(g_object_ref(file));
    dravik_file_watch(file);
    priv->file_destroy_handler = g_signal_connect(file, "destroy", G_CALLBACK(on_file_destroy), dialog);
    // A new model for each file, listing applications for that file's type. The dialog keeps this
    // reference and the tree view takes its own.
    priv->model = dravik_chooser_model_new(dravik_file_get_mime_info(file));
    gtk_tree_view_set_model(GTK_TREE_VIEW(priv->tree_view), GTK_TREE_MODEL(priv->model));
    priv->model_loading_handler =
        g_signal_connect(priv->model, "notify::loading", G_CALLBACK(on_model_loading), dialog);
    // Before realizing, the header and cursor are left to dravik_chooser_dialog_realize, when the
    // screen is settled.
    if (gtk_widget_get_realized(GTK_WIDGET(dialog))) {
      update_header(dialog);
      update_cursor(dialog);
    }
  } else if (gtk_widget_get_realized(GTK_WIDGET(dialog))) {
    update_header(dialog);
  }
  // The new model starts without a selection, so in list mode this disables the accept button; in
  // command mode the typed text still counts.
  update_accept(dialog);
  g_object_notify(G_OBJECT(dialog), "file");
}

gboolean dravik_chooser_dialog_get_open(DravikChooserDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_CHOOSER_DIALOG (dialog), FALSE);
  return dialog->priv->open;
}

void dravik_chooser_dialog_set_open(DravikChooserDialog* dialog, gboolean open) {
  kal_return_if_fail(DRAVIK_IS_CHOOSER_DIALOG (dialog));
  // Stores exactly TRUE or FALSE, so an argument of 4 is kept as TRUE.
  dialog->priv->open = open != FALSE;
  // The button was made from a stock id, so setting another one changes its icon as well as its
  // text.
  gtk_button_set_label(GTK_BUTTON(dialog->priv->accept_button), open ? GTK_STOCK_OPEN : GTK_STOCK_OK);
  // The notification also drives the binding that shows or hides the default check button.
  g_object_notify(G_OBJECT(dialog), "open");
}

// Names a launcher after the last path part of the command's first word: "/usr/bin/foo --bar"
// gives "foo". Returns a new string for the caller to free, or NULL with the error set, either by
// the parser or by the check below.
gchar* _dravik_chooser_dialog_command_name(const gchar* command, GError** error) {
  kal_return_val_if_fail(command != NULL, NULL);
  kal::GStrv words(command_words(command, error));
  if (!words) return nullptr;
  const gchar* program = words.get()[0];
  // An empty program is turned into "" because g_path_get_basename would return "." for it.
  kal::GChars name(program != nullptr && *program != '\0' ? g_path_get_basename(program) : g_strdup(""));
  // Rejects results that don't name a file: "." and ".." are directories, and a program of "/" has
  // the basename "/", which the search for a slash catches.
  if (*name.get() == '\0' || std::strcmp(name.get(), ".") == 0 || std::strcmp(name.get(), "..") == 0 ||
      std::strchr(name.get(), '/') != nullptr) {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("The command \"%s\" names no program"), command);
    return nullptr;
  }
  // The name is the launcher's name, which is text.
  if (!g_utf8_validate(name.get(), -1, nullptr)) name.reset(g_utf8_make_valid(name.get(), -1));
  return name.release();
}

// Turns a path into command text that is read back as a single word. "/usr/bin/foo" comes out
// unchanged, while "/opt/my app/run" comes out inside double quotes. The caller frees the result.
gchar* _dravik_chooser_dialog_quote_program(const gchar* filename) {
  kal_return_val_if_fail(filename != NULL, NULL);
  bool quote = false;
  // Looks at the whole path first, because the opening quote must be written before the first
  // character.
  for (const gchar* p = filename; *p != '\0'; ++p) quote = quote || needs_quotes(*p);
  // The command line is read twice when it runs: first backslashes and
  // "$" (as a desktop file's value), then the quoting of the words.
  std::string out = quote ? "\"" : "";
  for (const gchar* p = filename; *p != '\0'; ++p) {
    switch (*p) {
      // A percent sign starts a field code, and doubling it gives a plain one. It needs no quotes,
      // so "/opt/50%" becomes /opt/50%% without any.
      case '%': out += "%%"; break;
      case '$': out += "\\$"; break;
      // Writes two backslashes and the quote: the first reading makes one backslash of the two,
      // and the second reads backslash and quote as a plain quote. The backtick below works the
      // same way.
      case '"': out += "\\\\\""; break;
      case '`': out += "\\\\`"; break;
      // One backslash becomes four: the first reading halves them to two, the second to one.
      case '\\': out += "\\\\\\\\"; break;
      default: out += *p; break;
    }
  }
  if (quote) out += '"';
  return g_strdup(out.c_str());
}
