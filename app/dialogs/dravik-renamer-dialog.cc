/*
 * Lets the user rename many files at once: a list of files with old and new names, a page of
 * settings for the chosen renamer, and a progress row that does the work. The renamer model is the
 * shared state; the choosers set its renamer and mode, and the file actions and drops change its
 * rows. Selecting rows refills the dialog's own file list, whose notification feeds the launcher
 * and so the menus. An accept response saves the settings and runs the model's pairs through the
 * progress widget, whose visibility locks the rest of the dialog. Without renamers the choosers
 * and pages are not built at all.
 */
#include "app/dialogs/dravik-renamer-dialog.h"

#include <glib/gi18n-lib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-icon-factory.h"
#include "app/core/dravik-preferences.h"
#include "app/views/dravik-icon-renderer.h"
#include "app/views/dravik-standard-view-seams.h"
#include "app/window/dravik-launcher.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "widgets/ruk-binding.h"

// Holds C++ members inside the raw private storage GObject hands out, so constructor and
// destructor do not run by themselves: init builds the struct with placement new, and finalize
// calls the destructor. A member that is not a Ref or a container, such as the selected file list,
// has to be released by hand before that.
struct _DravikRenamerDialogPrivate {
  kal::Ref<DravikIconFactory> icon_factory;
  kal::Ref<DravikRenamerModel> model;
  kal::Ref<DravikLauncher> launcher;
  kal::Ref<GtkActionGroup> action_group;
  kal::Ref<GtkUIManager> ui_manager;
  // The plain widget pointers borrow: once packed, the widgets belong to their containers. The
  // notebook and the two combos stay null when there are no renamers.
  GtkWidget* cancel_button = nullptr;
  GtkWidget* close_button = nullptr;
  GtkWidget* tree_view = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* scrolled = nullptr;
  GtkWidget* notebook = nullptr;
  GtkWidget* renamer_combo = nullptr;
  GtkWidget* mode_combo = nullptr;
  kal::Ref<DravikFile> current_directory;
  // Owns the list and the files in it. It mirrors the tree selection in row order, and
  // on_selection_changed replaces it as a whole, so a pointer taken from it is good only until the
  // next selection change.
  GList* selected_files = nullptr;
  gboolean standalone = FALSE;
  // Whether the highlight is on the scrolled window now, so that set_highlight keeps its calls in
  // pairs.
  gboolean drag_highlighted = FALSE;
  // After build_renamers has sorted it, the index here is also the position in the renamer combo
  // and the page number in the notebook. Changing the order of one without the others would select
  // the wrong renamer.
  std::vector<kal::Ref<DravikxRenamer>> renamers;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikRenamerDialog, dravik_renamer_dialog, DRAVIK_TYPE_ABSTRACT_DIALOG)

namespace {

// GObject property ids start at 1, so PROP_0 only takes up the zero.
enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SELECTED_FILES, PROP_STANDALONE };

// These numbers come back as "info" when drag data arrives. Only the uri list travels as data; a
// row drop is handled inside on_drag_drop from the current selection.
enum { TARGET_ROW, TARGET_URI_LIST };

// The placeholders are empty here and filled by others: popup_menu merges the renamer's own
// actions into "placeholder-renamer-actions". Paths in the manager are built from names, and an
// element without one takes its action's name, which is why the popup is reached as
// "/file-context-menu".
const gchar kUi[] =
    "<ui>"
    "<toolbar name='toolbar'>"
    "<toolitem action='add-files'/><toolitem action='remove-files'/><separator/>"
    "<toolitem action='clear'/><separator name='expander' expand='true'/><toolitem action='about'/>"
    "</toolbar>"
    "<menubar name='main-menu'><menu action='file-menu'><placeholder name='placeholder-launcher'/><separator/>"
    "<menu action='sendto-menu'><placeholder name='placeholder-sendto-actions'/></menu></menu></menubar>"
    "<popup action='file-context-menu'><placeholder name='placeholder-launcher'/><separator/>"
    "<menu action='sendto-menu'><placeholder name='placeholder-sendto-actions'/></menu><separator/>"
    "<placeholder name='placeholder-renamer-actions'/><separator/>"
    "<menuitem action='add-files'/><menuitem action='remove-files'/><separator/><menuitem action='properties'/>"
    "</popup>"
    "</ui>";

const gchar kRenamerRc[] = "Dravik/renamerrc";

// Declared ahead because the action table below needs their addresses.
void on_add_files(GtkAction*, DravikRenamerDialog* dialog);
void on_remove_files(GtkAction*, DravikRenamerDialog* dialog);
void on_clear(GtkAction*, DravikRenamerDialog* dialog);
void on_about(GtkAction*, DravikRenamerDialog* dialog);
void on_properties(GtkAction*, DravikRenamerDialog* dialog);

// The texts are only marked for translation here; the action group translates them when the
// entries are added. "remove-files" has an empty label because on_selection_changed sets one that
// fits the number of selected rows. The dialog is given as user data for every callback.
const GtkActionEntry kActions[] = {
    {"file-menu", nullptr, N_("_File"), nullptr, nullptr, nullptr},
    {"sendto-menu", nullptr, N_("_Send To"), nullptr, nullptr, nullptr},
    {"file-context-menu", nullptr, N_("File Context Menu"), nullptr, nullptr, nullptr},
    {"add-files", GTK_STOCK_ADD, N_("_Add Files..."), nullptr,
     N_("Include additional files in the list of files to be renamed"), G_CALLBACK(on_add_files)},
    {"remove-files", GTK_STOCK_REMOVE, "", nullptr, nullptr, G_CALLBACK(on_remove_files)},
    {"clear", GTK_STOCK_CLEAR, N_("Clear"), nullptr, N_("Clear the file list below"), G_CALLBACK(on_clear)},
    {"about", GTK_STOCK_ABOUT, N_("_About"), nullptr, N_("Display information about Kalmora Bulk Rename"),
     G_CALLBACK(on_about)},
    {"properties", GTK_STOCK_PROPERTIES, N_("_Properties..."), "<alt>Return",
     N_("View the properties of the selected file"), G_CALLBACK(on_properties)},
};

// The model is the one place that knows the current renamer; the notebook page and the combo only
// lead to it. Callers check for null, which is what they get when no renamer has been set.
DravikxRenamer* active_renamer(DravikRenamerDialog* dialog) {
  return dravik_renamer_model_get_renamer(dialog->priv->model.get());
}

// Runs a modal chooser and appends the picked files to the model. The chooser starts in the
// current directory if there is one, and after an accepted choice its folder becomes the new
// current directory, so the next call opens where the user left off. Cancelling changes neither
// the model nor the directory.
void on_add_files(GtkAction*, DravikRenamerDialog* dialog) {
  auto* priv = dialog->priv;
  GtkWidget* chooser = gtk_file_chooser_dialog_new(_("Select files to rename"), GTK_WINDOW(dialog),
                                                   GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
                                                   GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), TRUE);

  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, _("All Files"));
  gtk_file_filter_add_pattern(filter, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);

  // The chooser has taken over the previous filter, so the variable can be used again for the next
  // one.
  filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, _("Audio Files"));
  gtk_file_filter_add_mime_type(filter, "audio/*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);

  filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, _("Image Files"));
  gtk_file_filter_add_pixbuf_formats(filter);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);

  filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, _("Video Files"));
  gtk_file_filter_add_mime_type(filter, "video/*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);

  if (priv->current_directory) {
    kal::GChars uri(dravik_vfs_path_dup_uri(priv->current_directory->info->path));
    gtk_file_chooser_set_current_folder_uri(GTK_FILE_CHOOSER(chooser), uri.get());
  }

  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList* uris = gtk_file_chooser_get_uris(GTK_FILE_CHOOSER(chooser));
    for (GSList* lp = uris; lp != nullptr; lp = lp->next) {
      auto file = kal::adopt(dravik_file_get_for_uri(static_cast<const gchar*>(lp->data), nullptr));
      // A uri that yields no file is passed over, and the remaining ones are still added.
      if (file) dravik_renamer_model_append(priv->model.get(), file.get());
    }
    g_slist_free_full(uris, g_free);
    kal::GChars folder(gtk_file_chooser_get_current_folder_uri(GTK_FILE_CHOOSER(chooser)));
    // The chooser can be without a current folder; the old directory is kept then.
    if (folder) {
      auto directory = kal::adopt(dravik_file_get_for_uri(folder.get(), nullptr));
      if (directory) dravik_renamer_dialog_set_current_directory(dialog, directory.get());
    }
  }
  gtk_widget_destroy(chooser);
}

// Turns the selected paths into row references before removing anything. A path is just a
// position: with rows 1 and 3 selected, removing row 1 moves the other one to position 2, and its
// old path would hit the wrong row. A reference follows its row through these shifts.
void on_remove_files(GtkAction*, DravikRenamerDialog* dialog) {
  auto* priv = dialog->priv;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(priv->tree_view));
  GList* rows = gtk_tree_selection_get_selected_rows(selection, nullptr);
  std::vector<GtkTreeRowReference*> references;
  for (GList* lp = rows; lp != nullptr; lp = lp->next)
    references.push_back(
        gtk_tree_row_reference_new(GTK_TREE_MODEL(priv->model.get()), static_cast<GtkTreePath*>(lp->data)));
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  for (GtkTreeRowReference* reference : references) {
    GtkTreePath* path = gtk_tree_row_reference_get_path(reference);
    // The path is null if the row has gone in the meantime.
    if (path != nullptr) {
      dravik_renamer_model_remove(priv->model.get(), path);
      gtk_tree_path_free(path);
    }
    gtk_tree_row_reference_free(reference);
  }
}

void on_clear(GtkAction*, DravikRenamerDialog* dialog) { dravik_renamer_model_clear(dialog->priv->model.get()); }

void on_about(GtkAction*, DravikRenamerDialog* dialog) {
  dravik_dialogs_show_about(GTK_WINDOW(dialog), _("Bulk Rename"), "%s",
                            _("Kalmora Bulk Rename is a powerful and extensible\ntool to rename multiple files at "
                              "once."));
}

// Checks the list itself and not just the action's sensitivity, so it does nothing unless exactly
// one file is there.
void on_properties(GtkAction*, DravikRenamerDialog* dialog) {
  GList* files = dialog->priv->selected_files;
  if (files == nullptr || files->next != nullptr) return;
  // The properties dialog, once it is there, opens modal over this one.
  _dravik_standard_view_seam_show_properties(GTK_WIDGET(dialog), DRAVIK_FILE(files->data));
}

// Rebuilds the list of selected files from the selection, then brings the actions in line with it
// and notifies "selected-files", through which the launcher learns of the change. The notification
// comes last, when the new list is complete; the old one has been freed by then.
void on_selection_changed(GtkTreeSelection* selection, DravikRenamerDialog* dialog) {
  auto* priv = dialog->priv;
  dravik_file_list_free(priv->selected_files);
  priv->selected_files = nullptr;
  GList* rows = gtk_tree_selection_get_selected_rows(selection, nullptr);
  // Counts selected rows and not files: the increment also runs for a row that is skipped, so the
  // list can be shorter than n.
  gint n = 0;
  for (GList* lp = rows; lp != nullptr; lp = lp->next, ++n) {
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(GTK_TREE_MODEL(priv->model.get()), &iter, static_cast<GtkTreePath*>(lp->data)))
      continue;
    DravikFile* file = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(priv->model.get()), &iter, DRAVIK_RENAMER_MODEL_COLUMN_FILE, &file, -1);
    // The reference that the model getter returned moves into the list and is not released here.
    // Prepending and reversing once at the end gives row order without walking the list for each
    // file.
    if (file != nullptr) priv->selected_files = g_list_prepend(priv->selected_files, file);
  }
  priv->selected_files = g_list_reverse(priv->selected_files);
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));

  GtkAction* remove = gtk_action_group_get_action(priv->action_group.get(), "remove-files");
  // The plural form follows n: in English 1 gives "Remove File", while 0 and 2 give "Remove
  // Files". With 0 the action is insensitive as well.
  g_object_set(remove, "label", ngettext("Remove File", "Remove Files", gulong(n)), nullptr);
  gtk_action_set_tooltip(remove, ngettext("Remove the selected file from the list of files to be renamed",
                                          "Remove the selected files from the list of files to be renamed",
                                          gulong(n)));
  gtk_action_set_sensitive(remove, n > 0);
  gtk_action_set_sensitive(gtk_action_group_get_action(priv->action_group.get(), "properties"), n == 1);
  g_object_notify(G_OBJECT(dialog), "selected-files");
}

// The last link from the renamer combo to the model: the combo's "active" is bound to the
// notebook's "page", and the page shown is the renamer widget itself, so it can be handed straight
// to the model.
void on_notebook_page(GtkNotebook* notebook, GParamSpec*, DravikRenamerDialog* dialog) {
  GtkWidget* page = gtk_notebook_get_nth_page(notebook, gtk_notebook_get_current_page(notebook));
  if (page != nullptr && DRAVIKX_IS_RENAMER(page))
    dravik_renamer_model_set_renamer(dialog->priv->model.get(), DRAVIKX_RENAMER(page));
}

// A renamer may bring its own help address, which opens in the web browser; without one, or
// without a renamer, the application's manual opens at its bulk rename section.
void on_help(GtkButton*, DravikRenamerDialog* dialog) {
  DravikxRenamer* renamer = active_renamer(dialog);
  const gchar* url = renamer != nullptr ? dravikx_renamer_get_help_url(renamer) : nullptr;
  if (url != nullptr) {
    if (dravik_vfs_mime_open_URI_as(url, gtk_widget_get_screen(GTK_WIDGET(dialog)), "WebBrowser") != TRUE)
      dravik_dialogs_show_error(dialog, nullptr, "%s", _("Failed to open the documentation browser"));
  } else {
    dravik_dialogs_show_help(dialog, "advanced-topics", "to-bulk-rename-files");
  }
}

// Asks the active renamer for actions that suit the present selection, merges them into the
// context menu for the length of one run, and takes them out again. Button is 0 when the menu was
// called up from the keyboard.
void popup_menu(DravikRenamerDialog* dialog, guint button, guint32 time) {
  auto* priv = dialog->priv;
  // An action picked from the menu may close the dialog. This reference keeps priv and the UI
  // manager alive for the cleanup that follows the run.
  auto keep = kal::ref(dialog);
  GtkActionGroup* renamer_actions = nullptr;
  guint merge_id = 0;
  DravikxRenamer* renamer = active_renamer(dialog);
  GList* actions = renamer != nullptr ? dravikx_renamer_get_actions(renamer, GTK_WINDOW(dialog), priv->selected_files)
                                      : nullptr;
  if (actions != nullptr) {
    renamer_actions = gtk_action_group_new("dravik-renamer-dialog-renamer-actions");
    gtk_ui_manager_insert_action_group(priv->ui_manager.get(), renamer_actions, -1);
    // The merge id marks just the entries added below, so that they can be removed later without
    // touching the fixed part of the menu.
    merge_id = gtk_ui_manager_new_merge_id(priv->ui_manager.get());
    for (GList* lp = actions; lp != nullptr; lp = lp->next) {
      auto* action = GTK_ACTION(lp->data);
      gtk_action_group_add_action(renamer_actions, action);
      gtk_ui_manager_add_ui(priv->ui_manager.get(), merge_id, "/file-context-menu/placeholder-renamer-actions",
                            gtk_action_get_name(action), gtk_action_get_name(action), GTK_UI_MANAGER_MENUITEM, FALSE);
      // The action group holds its own reference by now, so the one that came with the list can
      // go; the list itself is freed after the loop.
      g_object_unref(action);
    }
    g_list_free(actions);
    // The manager normally puts merging off to an idle call; this makes the new entries part of
    // the menu before it is shown.
    gtk_ui_manager_ensure_update(priv->ui_manager.get());
  }
  GtkWidget* menu = gtk_ui_manager_get_widget(priv->ui_manager.get(), "/file-context-menu");
  if (menu != nullptr) {
    // The manager keeps the menu; the run must not destroy it.
    g_object_ref(menu);
    dravik_gtk_menu_run(GTK_MENU(menu), dialog, nullptr, nullptr, button, time);
    g_object_unref(menu);
  }
  // Undone after every run, since the actions were made for this selection and this renamer. Left
  // in place, they would pile up in the menu with each popup.
  if (renamer_actions != nullptr) {
    gtk_ui_manager_remove_ui(priv->ui_manager.get(), merge_id);
    gtk_ui_manager_remove_action_group(priv->ui_manager.get(), renamer_actions);
    g_object_unref(renamer_actions);
  }
}

// Opens the context menu on a right click and adjusts the selection first, so that the menu's
// actions apply to what is under the pointer. Other clicks return FALSE and go on to the tree
// view's own handling.
gboolean on_button_press(GtkWidget* tree_view, GdkEventButton* event, DravikRenamerDialog* dialog) {
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view));
  GtkTreePath* path = nullptr;
  gboolean on_row = gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(tree_view), gint(event->x), gint(event->y), &path,
                                                  nullptr, nullptr, nullptr);
  // The mask leaves out keys such as Caps Lock, so these do not count as modifiers. A plain click
  // on empty space clears the selection, while one with Control or Shift held leaves it.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) == 0 && !on_row)
    gtk_tree_selection_unselect_all(selection);
  gboolean consumed = FALSE;
  // Header clicks come from another window than the one holding the rows, so the comparison keeps
  // the menu off the column titles.
  if (event->type == GDK_BUTTON_PRESS && event->button == 3 &&
      event->window == gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree_view))) {
    // A click on a row that is already selected keeps the whole selection, so the menu can act on
    // several files. On an unselected row, that row replaces the selection, or joins it if Control
    // is held.
    if (on_row && !gtk_tree_selection_path_is_selected(selection, path)) {
      if ((event->state & GDK_CONTROL_MASK) == 0) gtk_tree_selection_unselect_all(selection);
      gtk_tree_selection_select_path(selection, path);
    }
    popup_menu(dialog, event->button, event->time);
    // Stops the tree view from handling the same press, which could reduce a multiple selection to
    // one row.
    consumed = TRUE;
  }
  if (path != nullptr) gtk_tree_path_free(path);
  return consumed;
}

gboolean on_popup_menu(GtkWidget*, DravikRenamerDialog* dialog) {
  popup_menu(dialog, 0, gtk_get_current_event_time());
  return TRUE;
}

// "open" is not among this dialog's own actions, so it is looked up by name in all groups of the
// UI manager. Nothing happens if no group has it.
void on_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, DravikRenamerDialog* dialog) {
  GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(dialog->priv->ui_manager.get(), "open");
  if (action != nullptr) gtk_action_activate(action);
}

// Acts only on a change of state. Motion events arrive again and again during one drag, and GTK
// connects a new drawing handler for each call to highlight, so every call needs one matching call
// to take it away.
void set_highlight(DravikRenamerDialog* dialog, gboolean highlight) {
  auto* priv = dialog->priv;
  if (priv->drag_highlighted == highlight) return;
  priv->drag_highlighted = highlight;
  if (highlight)
    gtk_drag_highlight(priv->scrolled);
  else
    gtk_drag_unhighlight(priv->scrolled);
}

// The index a drop lands at: the row under the pointer, or the one after it
// for the lower half; -1 when not over a row.
gint drop_index(GtkTreeView* tree_view, gint x, gint y) {
  GtkTreePath* path = nullptr;
  GtkTreeViewDropPosition position;
  if (!gtk_tree_view_get_dest_row_at_pos(tree_view, x, y, &path, &position)) return -1;
  gint index = gtk_tree_path_get_indices(path)[0];
  // For example, the lower half of row 2 gives 3 and its upper half gives 2. On the last of three
  // rows the result can therefore equal the number of rows, which on_drag_data_received has to
  // allow for.
  if (position == GTK_TREE_VIEW_DROP_AFTER || position == GTK_TREE_VIEW_DROP_INTO_OR_AFTER) ++index;
  gtk_tree_path_free(path);
  return index;
}

// Does what GTK's drop defaults would do, because build_renamers turns them off: it picks the
// action for the offered type, shows where the drop would land and reports the status. Files from
// outside are copied in, and rows of this list are moved. Any other type clears the highlight and
// is refused.
gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                        DravikRenamerDialog* dialog) {
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  GdkDragAction action;
  if (target == gdk_atom_intern_static_string("text/uri-list")) {
    action = GDK_ACTION_COPY;
  } else if (target == gdk_atom_intern_static_string("GTK_TREE_MODEL_ROW")) {
    action = GDK_ACTION_MOVE;
  } else {
    set_highlight(dialog, FALSE);
    return FALSE;
  }
  GtkTreeView* tree_view = GTK_TREE_VIEW(widget);
  GtkTreeModel* model = GTK_TREE_MODEL(dialog->priv->model.get());
  GtkTreePath* path = nullptr;
  GtkTreeViewDropPosition position;
  if (gtk_tree_view_get_dest_row_at_pos(tree_view, x, y, &path, &position)) {
    // Files cannot be dropped into one another, so the two "into" positions are folded into before
    // and after. This matches the halves that drop_index uses.
    position = position == GTK_TREE_VIEW_DROP_BEFORE || position == GTK_TREE_VIEW_DROP_INTO_OR_BEFORE
                   ? GTK_TREE_VIEW_DROP_BEFORE
                   : GTK_TREE_VIEW_DROP_AFTER;
    gtk_tree_view_set_drag_dest_row(tree_view, path, position);
    gtk_tree_path_free(path);
  } else if (gtk_tree_model_iter_n_children(model, nullptr) > 0) {
    // Below the last row the marker is drawn after that row, as a drop there has no row of its
    // own.
    path = dravik_gtk_tree_model_get_last_path(model);
    gtk_tree_view_set_drag_dest_row(tree_view, path, GTK_TREE_VIEW_DROP_AFTER);
    gtk_tree_path_free(path);
  } else {
    // An empty list has no row to mark, so the frame around the list is highlighted instead.
    set_highlight(dialog, TRUE);
  }
  gdk_drag_status(context, action, time);
  return TRUE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, DravikRenamerDialog* dialog) { set_highlight(dialog, FALSE); }

// Handles the two kinds of drop differently. A uri list must first be asked for, and the work goes
// on in on_drag_data_received, which also finishes the drag. A row move needs no data: the
// selected rows are reordered right here and the drag is finished at once.
gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                      DravikRenamerDialog* dialog) {
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target == gdk_atom_intern_static_string("text/uri-list")) {
    gtk_drag_get_data(widget, context, target, time);
    return TRUE;
  }
  if (target == gdk_atom_intern_static_string("GTK_TREE_MODEL_ROW")) {
    gint index = drop_index(GTK_TREE_VIEW(widget), x, y);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(widget));
    GList* rows = gtk_tree_selection_get_selected_rows(selection, nullptr);
    dravik_renamer_model_reorder(dialog->priv->model.get(), rows, index);
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    // The third argument is FALSE although this is a move: the reorder has already moved the rows,
    // and the source must not be asked to delete them.
    gtk_drag_finish(context, TRUE, FALSE, time);
    return TRUE;
  }
  return FALSE;
}

// Inserts dropped files at the pointer, in the order of the uri list. With three rows, a drop on
// the lower half of row 0 gives index 1, so two files go in at 1 and 2. A drop on the lower half
// of row 2 gives 3, which is past the end and turns into -1.
void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                           guint info, guint time, DravikRenamerDialog* dialog) {
  // The tree view has a class handler for this signal that runs later and knows nothing of uri
  // lists. Stopping the emission keeps it away from this data.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  if (info != TARGET_URI_LIST || gtk_selection_data_get_format(data) != 8 || gtk_selection_data_get_length(data) <= 0)
    return;
  auto* model = dialog->priv->model.get();
  gint index = drop_index(GTK_TREE_VIEW(widget), x, y);
  if (index >= gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model), nullptr)) index = -1;
  // The selection gives its bytes with a separate length, so they are copied into a terminated
  // string before parsing.
  kal::GChars text(g_strndup(reinterpret_cast<const gchar*>(gtk_selection_data_get_data(data)),
                             gsize(gtk_selection_data_get_length(data))));
  DravikVfsPathList* paths = dravik_vfs_path_list_from_string(text.get(), nullptr);
  for (GList* lp = paths; lp != nullptr; lp = lp->next) {
    auto file = kal::adopt(dravik_file_get_for_path(static_cast<DravikVfsPath*>(lp->data), nullptr));
    if (!file) continue;
    dravik_renamer_model_insert(model, file.get(), index);
    // Moves on so that the next file lands behind this one; without it, files would go in at the
    // same index and end up in reverse. -1 is not a position and stays as it is.
    if (index != -1) ++index;
  }
  gtk_drag_finish(context, paths != nullptr, FALSE, time);
  dravik_vfs_path_list_free(paths);
}

// The settings the renamerrc keeps for a renamer into its table.
void load_renamer(VelkRc* rc, DravikxRenamer* renamer) {
  // The type name serves as the group, so each renamer type has its own settings. save_settings
  // writes under the same name.
  const gchar* group = G_OBJECT_TYPE_NAME(renamer);
  kal::GStrv keys(velk_rc_get_entries(rc, group));
  // With nothing stored, the renamer's load is not called and it keeps the values it was created
  // with.
  if (keys.get() == nullptr || keys.get()[0] == nullptr) return;
  // Leaves rc in this renamer's group. A caller that wants something from "Configuration" must
  // read it before this call or set the group again.
  velk_rc_set_group(rc, group);
  // Keys and values are copied into the table, which frees them, so the renamer must copy whatever
  // it wants to keep after the load.
  GHashTable* settings = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  for (gchar** key = keys.get(); *key != nullptr; ++key) {
    const gchar* value = velk_rc_read_entry_untranslated(rc, *key, nullptr);
    if (value != nullptr) g_hash_table_insert(settings, g_strdup(*key), g_strdup(value));
  }
  dravikx_renamer_load(renamer, settings);
  g_hash_table_destroy(settings);
}

// Stores the mode, the type name of the active renamer and that renamer's own settings, which
// build_renamers reads back for the next dialog. Only the active renamer's group is rewritten; the
// groups of the others stay as they were. A file that cannot be opened is passed over silently, so
// the renaming goes on regardless.
void save_settings(DravikRenamerDialog* dialog) {
  DravikxRenamer* renamer = active_renamer(dialog);
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, kRenamerRc, FALSE);
  if (rc == nullptr) return;
  if (renamer != nullptr) {
    velk_rc_set_group(rc, "Configuration");
    GEnumClass* klass = G_ENUM_CLASS(g_type_class_ref(DRAVIK_TYPE_RENAMER_MODE));
    GEnumValue* mode = g_enum_get_value(klass, dravik_renamer_model_get_mode(dialog->priv->model.get()));
    // The mode is stored by its value name and not its number, as build_renamers compares names
    // when reading it back.
    if (mode != nullptr) velk_rc_write_entry(rc, "LastActiveMode", mode->value_name);
    g_type_class_unref(klass);
    velk_rc_write_entry(rc, "LastActiveRenamer", G_OBJECT_TYPE_NAME(renamer));

    const gchar* group = G_OBJECT_TYPE_NAME(renamer);
    // The old group goes first, because keys the renamer no longer saves would otherwise stay
    // behind and be loaded again.
    velk_rc_delete_group(rc, group, FALSE);
    velk_rc_set_group(rc, group);
    GHashTable* settings = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    dravikx_renamer_save(renamer, settings);
    GHashTableIter iter;
    gpointer key, value;
    g_hash_table_iter_init(&iter, settings);
    while (g_hash_table_iter_next(&iter, &key, &value))
      velk_rc_write_entry(rc, static_cast<const gchar*>(key), static_cast<const gchar*>(value));
    g_hash_table_destroy(settings);
  }
  velk_rc_close(rc);
}

// Runs one whole rename from the accept response. The response handler is entered again while the
// progress runs, which is how Cancel gets through, so this function is still on the stack at that
// time. It may destroy the dialog at its end and counts on the caller to hold a reference.
void run_renames(DravikRenamerDialog* dialog) {
  auto* priv = dialog->priv;
  // A standalone dialog normally shows Close in place of Cancel. During the run Cancel is needed
  // in both kinds; the standalone one swaps back below.
  gtk_widget_show(priv->cancel_button);
  gtk_widget_hide(priv->close_button);
  save_settings(dialog);

  // Showing the progress is what locks the dialog: the bindings made in init hide the chooser row,
  // make list, toolbar and pages insensitive, and set the model's "frozen". Hiding it again undoes
  // all of this.
  gtk_widget_show(priv->progress);
  GList* pairs = _dravik_renamer_model_get_pairs(priv->model.get());
  dravik_renamer_progress_run(DRAVIK_RENAMER_PROGRESS(priv->progress), pairs);
  gtk_widget_hide(priv->progress);
  // The pairs belong to this function and must outlast the run, so they are freed only after it
  // has returned.
  dravik_renamer_pair_list_free(pairs);

  // A standalone dialog stays open for another round of renaming. One opened from elsewhere has
  // done its job and closes, also when the run was cancelled.
  if (priv->standalone) {
    gtk_widget_hide(priv->cancel_button);
    gtk_widget_show(priv->close_button);
  } else {
    gtk_widget_hide(GTK_WIDGET(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }
}

// Fills the chooser row and the page frame, restores the last renamer and mode, and connects drag
// and drop and the selection. The renamer combo drives the notebook's page, and the page drives
// the model. At least one renamer is required, since the model is given the one at index "active",
// which starts at 0.
void build_renamers(DravikRenamerDialog* dialog, GtkWidget* row, GtkWidget* frame) {
  auto* priv = dialog->priv;
  // Sorts by name as the user's language orders it. Equal names keep the order in which the
  // providers gave them.
  std::stable_sort(priv->renamers.begin(), priv->renamers.end(),
                   [](const kal::Ref<DravikxRenamer>& a, const kal::Ref<DravikxRenamer>& b) {
                     return g_utf8_collate(dravikx_renamer_get_name(a.get()), dravikx_renamer_get_name(b.get())) <
                            0;
                   });
  // The file may be missing, so every later read checks rc and falls back to the first mode and
  // the first renamer.
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, kRenamerRc, TRUE);
  if (rc != nullptr) velk_rc_set_group(rc, "Configuration");

  priv->renamer_combo = gtk_combo_box_new_text();
  for (auto& renamer : priv->renamers)
    gtk_combo_box_append_text(GTK_COMBO_BOX(priv->renamer_combo), dravikx_renamer_get_name(renamer.get()));
  gtk_box_pack_start(GTK_BOX(row), priv->renamer_combo, FALSE, FALSE, 0);
  gtk_widget_show(priv->renamer_combo);

  GtkWidget* help = gtk_button_new();
  dravik_gtk_widget_set_tooltip(help, "%s",
                                _("Click here to view the documentation for the selected rename operation."));
  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_HELP, GTK_ICON_SIZE_BUTTON);
  gtk_container_add(GTK_CONTAINER(help), image);
  gtk_widget_show(image);
  g_signal_connect(help, "clicked", G_CALLBACK(on_help), dialog);
  gtk_box_pack_start(GTK_BOX(row), help, FALSE, FALSE, 0);
  gtk_widget_show(help);

  priv->mode_combo = gtk_combo_box_new_text();
  const gchar* last_mode = rc != nullptr ? velk_rc_read_entry_untranslated(rc, "LastActiveMode", "") : "";
  gint active_mode = 0;
  GEnumClass* klass = G_ENUM_CLASS(g_type_class_ref(DRAVIK_TYPE_RENAMER_MODE));
  // Offers each mode by its translated nick and looks for the stored one by its name. An unknown
  // or missing name leaves 0, the first mode.
  for (guint n = 0; n < klass->n_values; ++n) {
    gtk_combo_box_append_text(GTK_COMBO_BOX(priv->mode_combo), _(klass->values[n].value_nick));
    if (g_strcmp0(klass->values[n].value_name, last_mode) == 0) active_mode = gint(n);
  }
  g_type_class_unref(klass);
  // Bound before the active mode is set, so that the restored choice reaches the model too. No
  // conversion is given, so a position in the combo stands for the mode value itself; the enum has
  // to number its modes from 0 without gaps.
  ruk_mutual_binding_new(priv->mode_combo, "active", priv->model.get(), "mode");
  gtk_combo_box_set_active(GTK_COMBO_BOX(priv->mode_combo), active_mode);
  gtk_box_pack_end(GTK_BOX(row), priv->mode_combo, FALSE, FALSE, 0);
  gtk_widget_show(priv->mode_combo);

  priv->notebook = gtk_notebook_new();
  gtk_notebook_set_show_tabs(GTK_NOTEBOOK(priv->notebook), FALSE);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(priv->notebook), FALSE);
  g_signal_connect(priv->notebook, "notify::page", G_CALLBACK(on_notebook_page), dialog);
  gtk_container_add(GTK_CONTAINER(frame), priv->notebook);
  gtk_widget_show(priv->notebook);

  // Must be read before the loop, because load_renamer switches rc to another group.
  const gchar* last_renamer = rc != nullptr ? velk_rc_read_entry_untranslated(rc, "LastActiveRenamer", "") : "";
  // A copy, since the string returned belongs to rc and the loop goes on reading from rc.
  std::string wanted = last_renamer != nullptr ? last_renamer : "";
  gint active = 0;
  for (gsize n = 0; n < priv->renamers.size(); ++n) {
    DravikxRenamer* renamer = priv->renamers[n].get();
    if (wanted == G_OBJECT_TYPE_NAME(renamer)) active = gint(n);
    // The settings go in before the page is added, so the renamer already has them when it is
    // first shown.
    if (rc != nullptr) load_renamer(rc, renamer);
    gtk_notebook_append_page(GTK_NOTEBOOK(priv->notebook), GTK_WIDGET(renamer), nullptr);
    // The page has to be visible before the switch below: a notebook refuses to go to a page whose
    // child is hidden.
    gtk_widget_show(GTK_WIDGET(renamer));
  }
  gtk_notebook_set_current_page(GTK_NOTEBOOK(priv->notebook), active);
  // The first page is current before "page" changes, so "notify::page"
  // may not come for it.
  dravik_renamer_model_set_renamer(priv->model.get(), priv->renamers[gsize(active)].get());
  // Set before the binding exists, so that combo and notebook already agree when they are tied
  // together.
  gtk_combo_box_set_active(GTK_COMBO_BOX(priv->renamer_combo), active);
  ruk_binding_new(priv->renamer_combo, "active", priv->notebook, "page");
  if (rc != nullptr) velk_rc_close(rc);

  static const GtkTargetEntry dest_targets[] = {
      {const_cast<gchar*>("GTK_TREE_MODEL_ROW"), GTK_TARGET_SAME_WIDGET, TARGET_ROW},
      {const_cast<gchar*>("text/uri-list"), 0, TARGET_URI_LIST},
  };
  static const GtkTargetEntry source_targets[] = {
      {const_cast<gchar*>("GTK_TREE_MODEL_ROW"), GTK_TARGET_SAME_WIDGET, TARGET_ROW},
  };
  // No default behaviour is asked for, which leaves motion status, highlight, fetching the data
  // and finishing the drag to the four handlers below.
  gtk_drag_dest_set(priv->tree_view, GtkDestDefaults(0), dest_targets, G_N_ELEMENTS(dest_targets),
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  gtk_drag_source_set(priv->tree_view, GDK_BUTTON1_MASK, source_targets, G_N_ELEMENTS(source_targets),
                      GDK_ACTION_MOVE);
  g_signal_connect(priv->tree_view, "drag-data-received", G_CALLBACK(on_drag_data_received), dialog);
  g_signal_connect(priv->tree_view, "drag-leave", G_CALLBACK(on_drag_leave), dialog);
  g_signal_connect(priv->tree_view, "drag-motion", G_CALLBACK(on_drag_motion), dialog);
  g_signal_connect(priv->tree_view, "drag-drop", G_CALLBACK(on_drag_drop), dialog);

  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(priv->tree_view));
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
  g_signal_connect(selection, "changed", G_CALLBACK(on_selection_changed), dialog);
  // Called once by hand because nothing has changed yet: it gives "remove-files" its first label
  // and turns both selection actions off for the empty selection.
  on_selection_changed(selection, dialog);
}

// Puts an explanation where the pages would be and disables toolbar and list. The combos and the
// notebook are not created, so their pointers remain null and code outside build_renamers has to
// allow for that.
void build_no_renamer(DravikRenamerDialog* dialog, GtkWidget* toolbar, GtkWidget* frame) {
  auto* priv = dialog->priv;
  gtk_widget_set_sensitive(toolbar, FALSE);
  gtk_widget_set_sensitive(priv->tree_view, FALSE);
  GtkWidget* box = gtk_hbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  gtk_container_add(GTK_CONTAINER(frame), box);
  gtk_widget_show(box);
  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_DIALOG_ERROR, GTK_ICON_SIZE_DIALOG);
  gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  gtk_widget_show(image);
  GtkWidget* label = gtk_label_new(
      _("No renamer modules were found on your system. Please check your\ninstallation or contact your system "
        "administrator. If you install Kalmora\nfrom source, be sure to enable the \"Simple Builtin Renamers\" "
        "plugin."));
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_widget_show(label);
}

}  // namespace

// Builds the dialog from the model outwards, with the renamers collected first because the last
// step depends on whether there are any. Properties passed to g_object_new are set after this, so
// their setters can rely on the buttons and the toolbar being there.
static void dravik_renamer_dialog_init(DravikRenamerDialog* dialog) {
  // The storage GObject provides is only zeroed memory; this runs the member constructors in
  // place. Nothing may use priv before it.
  dialog->priv = new (dravik_renamer_dialog_get_instance_private(dialog)) DravikRenamerDialogPrivate();
  auto* priv = dialog->priv;

  // 1. the model and the renamers of every provider, in provider order
  priv->model = kal::adopt(dravik_renamer_model_new());
  {
    auto factory = kal::adopt(dravikx_provider_factory_get_default());
    GList* providers = dravikx_provider_factory_list_providers(factory.get(), DRAVIKX_TYPE_RENAMER_PROVIDER);
    for (GList* p = providers; p != nullptr; p = p->next) {
      // The vector takes over the reference of every renamer in the list, so only the list nodes
      // are freed. The renamers stay alive after their provider has been released.
      GList* renamers = dravikx_renamer_provider_get_renamers(DRAVIKX_RENAMER_PROVIDER(p->data));
      for (GList* r = renamers; r != nullptr; r = r->next)
        priv->renamers.push_back(kal::adopt(DRAVIKX_RENAMER(r->data)));
      g_list_free(renamers);
      g_object_unref(p->data);
    }
    g_list_free(providers);
  }

  // 2. the dialog and its buttons
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 510, 490);
  gtk_window_set_title(GTK_WINDOW(dialog), _("Rename Multiple Files"));
  priv->cancel_button = gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  // Uses the response that GTK also sends when the window is closed, so button and window manager
  // take the same branch in the response handler.
  priv->close_button = gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CLOSE, GTK_RESPONSE_DELETE_EVENT);
  // Matches the initial value of standalone, FALSE. The setter returns early for an unchanged
  // value and would not correct a wrong start.
  gtk_widget_hide(priv->close_button);
  GtkWidget* rename_button = gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Rename Files"), GTK_RESPONSE_ACCEPT);
  ruk_binding_new(priv->model.get(), "can-rename", rename_button, "sensitive");
  // Sets the starting state directly; the binding above carries over later changes of
  // "can-rename".
  gtk_widget_set_sensitive(rename_button, dravik_renamer_model_get_can_rename(priv->model.get()));
  dravik_gtk_widget_set_tooltip(rename_button, "%s",
                                _("Click here to actually rename the files listed above to their new names."));
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  // 3. actions, the user interface and the launcher
  priv->action_group = kal::adopt(gtk_action_group_new("DravikRenamerDialog"));
  // Has to come before the entries are added, because that is when their labels and tooltips are
  // translated.
  gtk_action_group_set_translation_domain(priv->action_group.get(), GETTEXT_PACKAGE);
  gtk_action_group_add_actions(priv->action_group.get(), kActions, G_N_ELEMENTS(kActions), dialog);
  priv->ui_manager = kal::adopt(gtk_ui_manager_new());
  gtk_ui_manager_insert_action_group(priv->ui_manager.get(), priv->action_group.get(), 0);
  gtk_ui_manager_add_ui_from_string(priv->ui_manager.get(), kUi, -1, nullptr);
  // Without the manager's accelerator group on the window, shortcuts such as Alt+Return for the
  // properties would do nothing.
  gtk_window_add_accel_group(GTK_WINDOW(dialog), gtk_ui_manager_get_accel_group(priv->ui_manager.get()));

  priv->launcher = kal::adopt(dravik_launcher_new(FALSE, nullptr));
  dravik_launcher_set_widget(priv->launcher.get(), GTK_WIDGET(dialog));
  g_object_set(priv->launcher.get(), "ui-manager", priv->ui_manager.get(), nullptr);
  // Keeps the launcher's idea of the selection up to date: each notification from
  // on_selection_changed passes the new list on.
  ruk_binding_new(dialog, "selected-files", priv->launcher.get(), "selected-files");

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* toolbar = gtk_ui_manager_get_widget(priv->ui_manager.get(), "/toolbar");
  gtk_box_pack_start(GTK_BOX(content), toolbar, FALSE, FALSE, 0);
  // Only a standalone dialog shows the toolbar. The line after it sets the state for the start,
  // before any change has been notified.
  ruk_binding_new(dialog, "standalone", toolbar, "visible");
  gtk_widget_set_visible(toolbar, priv->standalone);

  // 4. the list
  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(content), box, TRUE, TRUE, 0);
  gtk_widget_show(box);

  priv->scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(priv->scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(priv->scrolled), GTK_SHADOW_ETCHED_IN);
  gtk_box_pack_start(GTK_BOX(box), priv->scrolled, TRUE, TRUE, 0);
  gtk_widget_show(priv->scrolled);

  priv->tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(priv->model.get()));
  gtk_tree_view_set_search_column(GTK_TREE_VIEW(priv->tree_view), DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(priv->tree_view), TRUE);
  gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(priv->tree_view), TRUE);
  g_signal_connect(priv->tree_view, "button-press-event", G_CALLBACK(on_button_press), dialog);
  g_signal_connect(priv->tree_view, "popup-menu", G_CALLBACK(on_popup_menu), dialog);
  g_signal_connect(priv->tree_view, "row-activated", G_CALLBACK(on_row_activated), dialog);
  gtk_container_add(GTK_CONTAINER(priv->scrolled), priv->tree_view);
  gtk_widget_show(priv->tree_view);

  // 5. the columns
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, _("Name"));
  gtk_tree_view_column_set_spacing(column, 2);
  gtk_tree_view_column_set_min_width(column, 100);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(column, 250);
  GtkCellRenderer* renderer = dravik_icon_renderer_new();
  g_object_set(renderer, "size", DRAVIK_ICON_SIZE_SMALLEST, nullptr);
  gtk_tree_view_column_pack_start(column, renderer, FALSE);
  gtk_tree_view_column_add_attribute(column, renderer, "file", DRAVIK_RENAMER_MODEL_COLUMN_FILE);
  renderer = gtk_cell_renderer_text_new();
  g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_tree_view_column_pack_start(column, renderer, TRUE);
  gtk_tree_view_column_add_attribute(column, renderer, "text", DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME);
  gtk_tree_view_append_column(GTK_TREE_VIEW(priv->tree_view), column);

  column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, _("New Name"));
  gtk_tree_view_column_set_min_width(column, 75);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  renderer = gtk_cell_renderer_text_new();
  // Red and the heavier weight are given once for the renderer. The attributes below switch them
  // on for a row only while the model reports a name conflict there.
  g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, "foreground", "Red", "weight", 600, nullptr);
  gtk_tree_view_column_pack_start(column, renderer, TRUE);
  gtk_tree_view_column_set_attributes(column, renderer, "foreground-set", DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT,
                                      "weight-set", DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT, "text",
                                      DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(priv->tree_view), column);
  // Fixed height mode needs every column fixed first.
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(priv->tree_view), TRUE);

  // 6. the choosers, the progress and the pages
  GtkWidget* lower = gtk_vbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(box), lower, FALSE, FALSE, 0);
  gtk_widget_show(lower);
  GtkWidget* row = gtk_hbox_new(FALSE, 3);
  gtk_box_pack_start(GTK_BOX(lower), row, FALSE, FALSE, 0);
  gtk_widget_show(row);
  // Not shown here: the progress stays hidden until run_renames needs it, and the chooser row is
  // visible in its place.
  priv->progress = dravik_renamer_progress_new();
  gtk_box_pack_start(GTK_BOX(lower), priv->progress, FALSE, FALSE, 0);
  // Row and progress take turns in the same spot. Giving them one common height keeps the dialog
  // from jumping when they change places.
  GtkSizeGroup* size_group = gtk_size_group_new(GTK_SIZE_GROUP_VERTICAL);
  gtk_size_group_add_widget(size_group, row);
  gtk_size_group_add_widget(size_group, priv->progress);
  g_object_unref(size_group);
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_ETCHED_IN);
  gtk_box_pack_start(GTK_BOX(lower), frame, TRUE, TRUE, 0);
  gtk_widget_show(frame);
  // These five bindings make the progress's visibility the single switch between choosing and
  // renaming. A new widget that must not be used during a run belongs in this group.
  ruk_binding_new_with_negation(priv->progress, "visible", row, "visible");
  ruk_binding_new_with_negation(priv->progress, "visible", priv->scrolled, "sensitive");
  ruk_binding_new_with_negation(priv->progress, "visible", toolbar, "sensitive");
  ruk_binding_new_with_negation(priv->progress, "visible", frame, "sensitive");
  ruk_binding_new(priv->progress, "visible", priv->model.get(), "frozen");

  // 7./8. the renamers, or why there are none
  if (!priv->renamers.empty())
    build_renamers(dialog, row, frame);
  else
    build_no_renamer(dialog, toolbar, frame);
}

// Lets go of the directory and separates the launcher from the dialog while both still exist.
// GObject may call dispose more than once; the setter returns early for a directory that is
// already null, and the private struct stays valid until finalize.
static void dravik_renamer_dialog_dispose(GObject* object) {
  auto* dialog = DRAVIK_RENAMER_DIALOG(object);
  dravik_renamer_dialog_set_current_directory(dialog, nullptr);
  if (dialog->priv->launcher) dravik_launcher_set_widget(dialog->priv->launcher.get(), nullptr);
  G_OBJECT_CLASS(dravik_renamer_dialog_parent_class)->dispose(object);
}

static void dravik_renamer_dialog_finalize(GObject* object) {
  auto* priv = DRAVIK_RENAMER_DIALOG(object)->priv;
  // A plain GList, which the destructor on the next line would not release.
  dravik_file_list_free(priv->selected_files);
  priv->~DravikRenamerDialogPrivate();
  G_OBJECT_CLASS(dravik_renamer_dialog_parent_class)->finalize(object);
}

static void dravik_renamer_dialog_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* dialog = DRAVIK_RENAMER_DIALOG(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, dravik_renamer_dialog_get_current_directory(dialog)); break;
    // The value receives a boxed copy of the list, while the plain getter returns the dialog's
    // own.
    case PROP_SELECTED_FILES: g_value_set_boxed(value, dravik_renamer_dialog_get_selected_files(dialog)); break;
    case PROP_STANDALONE: g_value_set_boolean(value, dravik_renamer_dialog_get_standalone(dialog)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_renamer_dialog_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* dialog = DRAVIK_RENAMER_DIALOG(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      dravik_renamer_dialog_set_current_directory(dialog, static_cast<DravikFile*>(g_value_get_object(value)));
      break;
    case PROP_STANDALONE: dravik_renamer_dialog_set_standalone(dialog, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// The icon theme depends on the screen, so the factory is fetched once the widget has been
// realized, and dropped in unrealize before the parent class takes the window down.
static void dravik_renamer_dialog_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(dravik_renamer_dialog_parent_class)->realize(widget);
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(widget));
  DRAVIK_RENAMER_DIALOG(widget)->priv->icon_factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(icon_theme));
}

static void dravik_renamer_dialog_unrealize(GtkWidget* widget) {
  DRAVIK_RENAMER_DIALOG(widget)->priv->icon_factory.reset();
  GTK_WIDGET_CLASS(dravik_renamer_dialog_parent_class)->unrealize(widget);
}

// Handles every button by two questions: is it an accept, and is a rename running? An accept
// starts a run, or is ignored if one is going on. Any other response cancels a running rename, and
// closes the dialog if there is none.
static void dravik_renamer_dialog_response(GtkDialog* gtk_dialog, gint response) {
  auto* dialog = DRAVIK_RENAMER_DIALOG(gtk_dialog);
  // Both run_renames and the last branch can destroy the dialog, so a reference is held until the
  // handler is done.
  auto keep = kal::ref(dialog);
  if (response == GTK_RESPONSE_ACCEPT) {
    if (!dravik_renamer_progress_running(DRAVIK_RENAMER_PROGRESS(dialog->priv->progress))) run_renames(dialog);
  } else if (dravik_renamer_progress_running(DRAVIK_RENAMER_PROGRESS(dialog->priv->progress))) {
    // Only asks the progress to stop. The dialog must not be destroyed here, as run_renames is
    // still waiting further down the stack and does the cleanup when its run returns.
    dravik_renamer_progress_cancel(DRAVIK_RENAMER_PROGRESS(dialog->priv->progress));
  } else {
    gtk_widget_hide(GTK_WIDGET(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }
}

static void dravik_renamer_dialog_class_init(DravikRenamerDialogClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_renamer_dialog_dispose;
  gobject_class->finalize = dravik_renamer_dialog_finalize;
  gobject_class->get_property = dravik_renamer_dialog_get_property;
  gobject_class->set_property = dravik_renamer_dialog_set_property;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = dravik_renamer_dialog_realize;
  widget_class->unrealize = dravik_renamer_dialog_unrealize;
  GTK_DIALOG_CLASS(klass)->response = dravik_renamer_dialog_response;

  g_object_class_install_property(
      gobject_class, PROP_CURRENT_DIRECTORY,
      g_param_spec_object("current-directory", "current-directory", "current-directory", DRAVIK_TYPE_FILE,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  // Readable only, because the list is derived from the tree selection; to change it, change the
  // selection.
  g_object_class_install_property(
      gobject_class, PROP_SELECTED_FILES,
      g_param_spec_boxed("selected-files", "selected-files", "selected-files", DRAVIKX_TYPE_FILE_INFO_LIST,
                         GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_STANDALONE,
                                  g_param_spec_boolean("standalone", "standalone", "standalone", FALSE,
                                                       GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

DravikFile* dravik_renamer_dialog_get_current_directory(DravikRenamerDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_DIALOG (dialog), NULL);
  return dialog->priv->current_directory.get();
}

// Takes its own reference and accepts null for no directory. Setting the same file again does
// nothing, so listeners are notified only of real changes.
void dravik_renamer_dialog_set_current_directory(DravikRenamerDialog* dialog, DravikFile* current_directory) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_DIALOG (dialog));
  kal_return_if_fail(current_directory == NULL || DRAVIK_IS_FILE (current_directory));
  auto* priv = dialog->priv;
  if (priv->current_directory.get() == current_directory) return;
  priv->current_directory = current_directory != nullptr ? kal::ref(current_directory) : kal::Ref<DravikFile>();
  g_object_notify(G_OBJECT(dialog), "current-directory");
}

// The dialog keeps the list. A caller that needs it past the next selection change must copy it.
GList* dravik_renamer_dialog_get_selected_files(DravikRenamerDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_DIALOG (dialog), NULL);
  return dialog->priv->selected_files;
}

gboolean dravik_renamer_dialog_get_standalone(DravikRenamerDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_DIALOG (dialog), FALSE);
  return dialog->priv->standalone;
}

// Switches title and buttons between the two kinds of dialog; the notification at the end lets the
// binding show or hide the toolbar.
void dravik_renamer_dialog_set_standalone(DravikRenamerDialog* dialog, gboolean standalone) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_DIALOG (dialog));
  auto* priv = dialog->priv;
  // Brings any true value to 1, so that the comparison with the stored flag works: a caller
  // passing 4 to a dialog that is already standalone counts as no change.
  standalone = !!standalone;
  if (priv->standalone == standalone) return;
  priv->standalone = standalone;
  if (standalone) {
    gtk_window_set_title(GTK_WINDOW(dialog), _("Bulk Rename - Rename Multiple Files"));
    gtk_widget_hide(priv->cancel_button);
    gtk_widget_show(priv->close_button);
  } else {
    gtk_window_set_title(GTK_WINDOW(dialog), _("Rename Multiple Files"));
    gtk_widget_show(priv->cancel_button);
    gtk_widget_hide(priv->close_button);
  }
  g_object_notify(G_OBJECT(dialog), "standalone");
}

// Builds the command line for a new process; two files give the program, "-N", "--", two uris and
// the closing null, six entries in all. The caller owns the result and frees it as a string
// vector. An empty file list is valid and gives the first three strings alone.
gchar** _dravik_renamer_dialog_process_argv(const gchar* program, GList* files) {
  // "--" ends the options, so nothing after it can be read as one.
  std::vector<gchar*> argv{g_strdup(program), g_strdup("-N"), g_strdup("--")};
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    gchar* uri = dravik_vfs_path_dup_uri(DRAVIK_FILE(lp->data)->info->path);
    // One file without a uri gives up the whole command line, after freeing what was gathered, so
    // that no process starts with some of the files missing.
    if (uri == nullptr) {
      for (gchar* arg : argv) g_free(arg);
      return nullptr;
    }
    argv.push_back(uri);
  }
  argv.push_back(nullptr);
  // Only the pointers are copied. The strings now belong to the result, and the vector must not
  // free them.
  auto** result = static_cast<gchar**>(g_malloc_n(argv.size(), sizeof(gchar*)));
  std::copy(argv.begin(), argv.end(), result);
  return result;
}

// FALSE covers both a command line that could not be built and a process that did not start; the
// caller reacts to either by opening the dialog itself. The error detail is not asked for.
gboolean _dravik_renamer_dialog_start_process(const gchar* program, GdkScreen* screen, GList* files) {
  kal::GStrv argv(_dravik_renamer_dialog_process_argv(program, files));
  if (argv.get() == nullptr) return FALSE;
  return dravik_vfs_spawn_on_screen(screen, nullptr, argv.get(), nullptr, GSpawnFlags(0), nullptr, nullptr);
}

// Opens the renamer for some files, in a new process if the caller allows it and the preference
// asks for it, and otherwise in this one. The parent may be null, a screen or a widget: each gives
// the screen, but only a widget can also give a window to stay above.
void dravik_show_renamer_dialog(gpointer parent, DravikFile* current_directory, GList* files, gboolean standalone,
                                gboolean new_process) {
  kal_return_if_fail(parent == NULL || GDK_IS_SCREEN (parent) || GTK_IS_WIDGET (parent));
  kal_return_if_fail(current_directory == NULL || DRAVIK_IS_FILE (current_directory));
  GdkScreen* screen;
  GtkWidget* window = nullptr;
  if (parent == nullptr) {
    screen = gdk_screen_get_default();
  } else if (GTK_IS_WIDGET(parent)) {
    screen = gtk_widget_get_screen(GTK_WIDGET(parent));
    window = gtk_widget_get_toplevel(GTK_WIDGET(parent));
  } else {
    screen = GDK_SCREEN(parent);
  }

  if (new_process && dravik_preferences_get_boolean("in-new-process")) {
    // Started as the launcher starts the program again: its own executable,
    // not a name looked up in the program path.
    if (_dravik_renamer_dialog_start_process(_dravik_launcher_program_path(), screen, files)) return;
    // Not reported: the renamer opens here instead.
  }

  GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_RENAMER_DIALOG, "current-directory", current_directory,
                                              "screen", screen, "standalone", standalone, nullptr));
  // The topmost ancestor of a widget need not be a window, for instance when the widget has not
  // been placed in one. The dialog then opens without a parent window.
  if (window != nullptr && gtk_widget_is_toplevel(window) && GTK_IS_WINDOW(window)) {
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(window));
  }
  auto* model = DRAVIK_RENAMER_DIALOG(dialog)->priv->model.get();
  // Added after construction, when the renamer and the mode are already set in the model.
  for (GList* lp = files; lp != nullptr; lp = lp->next) dravik_renamer_model_append(model, DRAVIK_FILE(lp->data));
  auto application = kal::adopt(dravik_application_get());
  // Handed to the application before it is shown, as no one else keeps track of the window: the
  // function returns nothing to its caller.
  dravik_application_take_window(application.get(), GTK_WINDOW(dialog));
  gtk_widget_show(dialog);
}

// This and the accessors that follow hand out the dialog's own objects without a new reference.
DravikRenamerModel* _dravik_renamer_dialog_get_model(DravikRenamerDialog* dialog) {
  return dialog->priv->model.get();
}
GtkTreeView* _dravik_renamer_dialog_get_tree_view(DravikRenamerDialog* dialog) {
  return GTK_TREE_VIEW(dialog->priv->tree_view);
}
DravikRenamerProgress* _dravik_renamer_dialog_get_progress(DravikRenamerDialog* dialog) {
  return DRAVIK_RENAMER_PROGRESS(dialog->priv->progress);
}
// Null when no renamers were found, as for the two combos below.
GtkNotebook* _dravik_renamer_dialog_get_notebook(DravikRenamerDialog* dialog) {
  return dialog->priv->notebook != nullptr ? GTK_NOTEBOOK(dialog->priv->notebook) : nullptr;
}
GtkComboBox* _dravik_renamer_dialog_get_renamer_combo(DravikRenamerDialog* dialog) {
  return dialog->priv->renamer_combo != nullptr ? GTK_COMBO_BOX(dialog->priv->renamer_combo) : nullptr;
}
GtkComboBox* _dravik_renamer_dialog_get_mode_combo(DravikRenamerDialog* dialog) {
  return dialog->priv->mode_combo != nullptr ? GTK_COMBO_BOX(dialog->priv->mode_combo) : nullptr;
}
GtkActionGroup* _dravik_renamer_dialog_get_action_group(DravikRenamerDialog* dialog) {
  return dialog->priv->action_group.get();
}
