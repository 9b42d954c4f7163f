// The file and edit commands of every folder view, their menus and the
// rules that make them sensitive, and the context menus with the actions
// of extension menu providers.
#include <glib/gi18n-lib.h>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-folder.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-standard-view-private.h"
#include "app/views/dravik-templates-action.h"
#include "app/views/dravik-standard-view-seams.h"
#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "config/kal-check.h"
#include "vfs/mime/dravik-vfs-mime-info.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "widgets/ruk-gtk-extensions.h"

// The action attributes are looked up by name in the action groups of the UI manager, so renaming
// an action means changing it here, in action_entries and in tracked_names. The popups have no
// name attribute and take the action's name instead, which is why the context menu code finds them
// under "/file-context-menu" and "/folder-context-menu". "empty-trash" and the zoom items are not
// among action_entries; another group has to supply them. An action such as "cut" sits in both the
// menu bar and a popup, so one change of its state shows in both places.
const gchar _dravik_standard_view_ui[] =
    "<ui>"
    "<menubar name=\"main-menu\">"
    "<menu action=\"file-menu\">"
    "<placeholder name=\"placeholder-create-actions\">"
    "<menuitem action=\"create-folder\"/>"
    "<menuitem action=\"create-document\"/>"
    "</placeholder>"
    "<placeholder name=\"placeholder-file-properties\">"
    "<menuitem action=\"properties\"/>"
    "</placeholder>"
    "</menu>"
    "<menu action=\"edit-menu\">"
    "<placeholder name=\"placeholder-edit-clipboard-actions\">"
    "<menuitem action=\"cut\"/>"
    "<menuitem action=\"copy\"/>"
    "<menuitem action=\"paste\"/>"
    "<menuitem action=\"paste-links\"/>"
    "<menuitem action=\"delete\"/>"
    "</placeholder>"
    "<placeholder name=\"placeholder-edit-select-actions\">"
    "<menuitem action=\"select-all-files\"/>"
    "<menuitem action=\"invert-selection\"/>"
    "<menuitem action=\"select-by-pattern\"/>"
    "</placeholder>"
    "<placeholder name=\"placeholder-edit-alter-actions\">"
    "<menuitem action=\"duplicate\"/>"
    "<menuitem action=\"make-link\"/>"
    "<menuitem action=\"rename\"/>"
    "<menuitem action=\"restore\"/>"
    "</placeholder>"
    "</menu>"
    "</menubar>"
    "<popup action=\"file-context-menu\">"
    "<placeholder name=\"placeholder-clipboard-actions\">"
    "<menuitem action=\"cut\"/>"
    "<menuitem action=\"copy\"/>"
    "<menuitem action=\"paste-into-folder\"/>"
    "<menuitem action=\"delete\"/>"
    "</placeholder>"
    "<placeholder name=\"placeholder-edit-actions\">"
    "<menuitem action=\"rename\"/>"
    "<menuitem action=\"restore\"/>"
    "</placeholder>"
    "<placeholder name=\"placeholder-file-actions\">"
    "<menuitem action=\"properties\"/>"
    "<menuitem action=\"add-folder-bookmark\"/>"
    "</placeholder>"
    "</popup>"
    "<popup action=\"folder-context-menu\">"
    "<menuitem action=\"create-folder\"/>"
    "<menuitem action=\"create-document\"/>"
    "<menuitem action=\"empty-trash\"/>"
    "<separator/>"
    "<menuitem action=\"paste\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-custom-actions\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-view-items-actions\"/>"
    "<separator/>"
    "<menuitem action=\"zoom-in\"/>"
    "<menuitem action=\"zoom-out\"/>"
    "<menuitem action=\"zoom-reset\"/>"
    "<separator/>"
    "<menuitem action=\"properties\"/>"
    "</popup>"
    "</ui>";

namespace {


DravikFile* current_directory(DravikStandardView* view) {
  return dravik_navigator_get_current_directory(DRAVIK_NAVIGATOR(view));
}

// The path still belongs to the directory's info: callers here use it without releasing it. NULL
// means the view has no current folder, and callers must test for that before they start a job.
DravikVfsPath* directory_path(DravikStandardView* view) {
  DravikFile* directory = current_directory(view);
  return directory ? directory->info->path : nullptr;
}

// gtk_widget_get_toplevel returns the topmost ancestor even when that is no window, as for a view
// not yet placed in one. The check turns that case into NULL, so the casts to GtkWindow in the
// dialog code see a real toplevel or are skipped.
GtkWidget* toplevel_of(DravikStandardView* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return ruk_widget_is_toplevel(toplevel) ? toplevel : nullptr;
}

// Goes by the scheme of the file's own path, not by the folder on show, so a selection can be
// tested file by file.
gboolean file_in_trash(DravikFile* file) {
  return dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
}

// The comparison reduces the flag bit to a plain TRUE or FALSE.
gboolean file_writable(DravikFile* file) { return (file->info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) != 0; }

// The new file of NAME in the current folder; NULL when NAME cannot be a
// child there (a "/" in it).
DravikVfsPath* child_path(DravikStandardView* view, const gchar* name) {
  // An empty name is refused as well as one with a slash: "a/b" would name something below another
  // folder, and "" names no child. A result that is not NULL is a reference the caller has to
  // release.
  DravikVfsPath* parent = directory_path(view);
  if (!parent || strchr(name, '/') != nullptr || !*name) return nullptr;
  return dravik_vfs_path_relative(parent, name);
}

// Creating: a name from the create dialog, then the job.

void create_with_dialog(DravikStandardView* view, const gchar* mime_type, const gchar* name, const gchar* title,
                        void (*job)(DravikStandardView*, DravikVfsPath*, GClosure*)) {
  // Without a folder there is nowhere to create, so the user is not even asked. The folder is
  // looked up once more by child_path after the dialog has closed, and a NULL there ends the
  // command before any closure is made.
  if (!current_directory(view)) return;
  kal::GChars chosen(_dravik_standard_view_seam_show_create_dialog(GTK_WIDGET(view), mime_type, name, title));
  if (!chosen) return;
  DravikVfsPath* path = child_path(view, chosen.get());
  if (!path) return;
  GClosure* closure = dravik_standard_view_new_files_closure(view);
  // The path and the closure are released as soon as the job function returns. Work that goes on
  // after that must hold references of its own.
  job(view, path, closure);
  g_closure_unref(closure);
  dravik_vfs_path_unref(path);
}

void action_create_folder(GtkAction*, DravikStandardView* view) {
  create_with_dialog(view, "inode/directory", _("New Folder"), _("Create New Folder"),
                     [](DravikStandardView* v, DravikVfsPath* path, GClosure* closure) {
                       // A list of one element built on the stack, which spares an allocation. It
                       // is gone when the lambda returns, so the callee may neither free it nor
                       // keep a pointer to it.
                       GList paths = {path, nullptr, nullptr};
                       _dravik_standard_view_seam_make_directories(GTK_WIDGET(v), &paths, closure);
                     });
}

void action_create_empty_file(GtkAction*, DravikStandardView* view) {
  create_with_dialog(view, "text/plain", _("New Empty File"), _("New Empty File..."),
                     [](DravikStandardView* v, DravikVfsPath* path, GClosure* closure) {
                       GList paths = {path, nullptr, nullptr};
                       _dravik_standard_view_seam_create_files(GTK_WIDGET(v), &paths, closure);
                     });
}

// The template arrives between the action and the view because it is the signal's own argument,
// with the user data last. The template's display name is both the proposed file name and part of
// the dialog title.
void action_create_template(GtkAction*, DravikVfsInfo* template_info, DravikStandardView* view) {
  if (!current_directory(view)) return;
  kal::GChars title(g_strdup_printf(_("Create Document from template \"%s\""), template_info->display_name));
  kal::GChars chosen(_dravik_standard_view_seam_show_create_dialog(
      GTK_WIDGET(view), dravik_vfs_mime_info_get_name(template_info->mime_info), template_info->display_name,
      title.get()));
  if (!chosen) return;
  DravikVfsPath* path = child_path(view, chosen.get());
  if (!path) return;
  GClosure* closure = dravik_standard_view_new_files_closure(view);
  // Sources and targets are parallel lists, one target for each source. Naming the full target
  // path is what lets the copy have the chosen name; the copy_into call used for duplicates takes
  // just a folder. Both lists live on the stack and hold borrowed paths.
  GList sources = {template_info->path, nullptr, nullptr};
  GList targets = {path, nullptr, nullptr};
  _dravik_standard_view_seam_copy_to(GTK_WIDGET(view), &sources, &targets, closure);
  g_closure_unref(closure);
  dravik_vfs_path_unref(path);
}

void action_properties(GtkAction*, DravikStandardView* view) {
  DravikFile* file = nullptr;
  // A folder menu counts as no selection even if files are selected, so its "properties" entry
  // describes the folder. Otherwise one selected file is shown itself, and with two or more the
  // pointer stays NULL and nothing opens, which matches the sensitivity rule in
  // _dravik_standard_view_update_actions.
  if (view->priv->in_folder_menu || !view->selected_files) file = current_directory(view);
  else if (!view->selected_files->next) file = DRAVIK_FILE(view->selected_files->data);
  if (file) _dravik_standard_view_seam_show_properties(GTK_WIDGET(view), file);
}

void action_add_folder_bookmark(GtkAction*, DravikStandardView* view) {
  // Files in a mixed selection are passed over, so the handler does not depend on the action
  // having been made insensitive for them.
  for (GList* lp = view->selected_files; lp; lp = lp->next)
    if (dravik_file_is_directory(DRAVIK_FILE(lp->data)))
      _dravik_standard_view_seam_add_bookmark(GTK_WIDGET(view), DRAVIK_FILE(lp->data));
}

void action_cut(GtkAction*, DravikStandardView* view) {
  if (view->selected_files) _dravik_standard_view_seam_clipboard_cut_files(GTK_WIDGET(view), view->clipboard, view->selected_files);
}

void action_copy(GtkAction*, DravikStandardView* view) {
  if (view->selected_files)
    _dravik_standard_view_seam_clipboard_copy_files(GTK_WIDGET(view), view->clipboard, view->selected_files);
}

// Shared by both paste commands, which differ just in the links flag. The target is the folder on
// show, not a selected folder; action_paste_into_folder covers that case.
void paste(DravikStandardView* view, gboolean links) {
  DravikVfsPath* target = directory_path(view);
  if (!target) return;
  GClosure* closure = dravik_standard_view_new_files_closure(view);
  _dravik_standard_view_seam_clipboard_paste_files(view->clipboard, target, GTK_WIDGET(view), closure, links);
  g_closure_unref(closure);
}

void action_paste(GtkAction*, DravikStandardView* view) { paste(view, FALSE); }
void action_paste_links(GtkAction*, DravikStandardView* view) { paste(view, TRUE); }

void action_delete(GtkAction*, DravikStandardView* view) {
  if (view->selected_files) _dravik_standard_view_seam_unlink_files(GTK_WIDGET(view), view->selected_files);
}

void action_paste_into_folder(GtkAction*, DravikStandardView* view) {
  if (!view->selected_files) return;
  // The first selected file is taken as the target. The action is visible for exactly one writable
  // folder, but the directory test is repeated here because an action can be activated without its
  // menu item. No closure is passed, since the pasted files land in another folder than the one
  // this view shows.
  auto* folder = DRAVIK_FILE(view->selected_files->data);
  if (!dravik_file_is_directory(folder)) return;
  _dravik_standard_view_seam_clipboard_paste_files(view->clipboard, folder->info->path, GTK_WIDGET(view), nullptr, FALSE);
}

void action_select_all_files(GtkAction*, DravikStandardView* view) { dravik_standard_view_select_all_files(view); }
void action_invert_selection(GtkAction*, DravikStandardView* view) { dravik_standard_view_invert_selection(view); }

// Runs a modal dialog and hands the pattern on when it is confirmed. The OK response is the
// default and the entry activates the default, so Enter in the entry has the same effect as the
// button.
void action_select_by_pattern(GtkAction*, DravikStandardView* view) {
  GtkWidget* toplevel = toplevel_of(view);
  GtkWidget* dialog = gtk_dialog_new_with_buttons(_("Select by Pattern"), toplevel ? GTK_WINDOW(toplevel) : nullptr,
                                                  GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT |
                                                                 GTK_DIALOG_NO_SEPARATOR),
                                                  GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, _("_Select"),
                                                  GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 290, -1);
  GtkWidget* hbox = gtk_hbox_new(FALSE, 10);
  gtk_container_set_border_width(GTK_CONTAINER(hbox), 6);
  gtk_box_pack_start(GTK_BOX(ruk_dialog_get_vbox(GTK_DIALOG(dialog))), hbox, TRUE, TRUE, 0);
  GtkWidget* label = gtk_label_new_with_mnemonic(_("_Pattern:"));
  gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 0);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_box_pack_start(GTK_BOX(hbox), entry, TRUE, TRUE, 0);
  gtk_widget_show_all(hbox);
  // The text belongs to the entry, so it has to be used before the dialog is destroyed. Any other
  // response, such as Cancel or closing the window, leaves the selection as it was.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK)
    dravik_standard_view_select_by_pattern(view, gtk_entry_get_text(GTK_ENTRY(entry)));
  gtk_widget_destroy(dialog);
}

void action_duplicate(GtkAction*, DravikStandardView* view) {
  DravikVfsPath* target = directory_path(view);
  if (!target || !view->selected_files) return;
  // The job takes paths, so the selected files are turned into a path list of this function's own,
  // which it frees after the call. The target is the folder on show, so the copies are put beside
  // the files.
  GList* paths = dravik_file_list_to_path_list(view->selected_files);
  GClosure* closure = dravik_standard_view_new_files_closure(view);
  _dravik_standard_view_seam_copy_into(GTK_WIDGET(view), paths, target, closure);
  g_closure_unref(closure);
  dravik_vfs_path_list_free(paths);
}

void action_make_link(GtkAction*, DravikStandardView* view) {
  DravikVfsPath* target = directory_path(view);
  if (!target || !view->selected_files) return;
  // The same steps as for a duplicate, with links as the result: a path list made from the
  // selection, the current folder as target, and both the list and the closure released after the
  // call.
  GList* paths = dravik_file_list_to_path_list(view->selected_files);
  GClosure* closure = dravik_standard_view_new_files_closure(view);
  _dravik_standard_view_seam_link_into(GTK_WIDGET(view), paths, target, closure);
  g_closure_unref(closure);
  dravik_vfs_path_list_free(paths);
}

void action_rename(GtkAction*, DravikStandardView* view) {
  GList* files = view->selected_files;
  if (!files) return;
  // Two or more files go to the bulk renamer, which gets the list together with the current
  // folder. The code below handles exactly one file.
  if (files->next) {
    _dravik_standard_view_seam_show_renamer(GTK_WIDGET(view), current_directory(view), files);
    return;
  }
  // The dialog runs while the view stays alive to changes, and the selection may be rebuilt
  // meanwhile. This reference keeps the file valid for the scrolling afterwards, when it may no
  // longer be in the list.
  kal::Ref<DravikFile> file = kal::ref(DRAVIK_FILE(files->data));
  GtkWidget* toplevel = toplevel_of(view);
  if (dravik_dialogs_show_rename_file(toplevel ? GTK_WINDOW(toplevel) : nullptr, file.get())) {
    // A new name can move the row in a sorted model, so the view scrolls to the file again. The
    // selection is still the same file, so the update that follows is asked for explicitly.
    dravik_view_scroll_to_file(DRAVIK_VIEW(view), file.get(), TRUE, FALSE, 0, 0);
    dravik_standard_view_selection_changed(view);
  }
}

// Does not test whether the files are in the trash; that rule is kept by
// _dravik_standard_view_update_actions, which makes the action sensitive when every selected file
// is trashed.
void action_restore(GtkAction*, DravikStandardView* view) {
  if (!view->selected_files) return;
  GClosure* closure = dravik_standard_view_new_files_closure(view);
  _dravik_standard_view_seam_restore_files(GTK_WIDGET(view), view->selected_files, closure);
  g_closure_unref(closure);
}

#define CB(f) G_CALLBACK(f)

// The fields are name, stock id, label, accelerator, tooltip and callback. A NULL accelerator
// takes the one of the stock item, if it has one, while "" means none at all, as for
// "add-folder-bookmark". The labels are merely marked for translation here and get translated when
// the entries are added to the group. Entries without a callback exist to name the popups.
const GtkActionEntry action_entries[] = {
    {"file-context-menu", nullptr, N_("File Context Menu"), nullptr, nullptr, nullptr},
    {"folder-context-menu", nullptr, N_("Folder Context Menu"), nullptr, nullptr, nullptr},
    {"create-folder", nullptr, N_("Create _Folder..."), "<control><shift>N",
     N_("Create an empty folder within the current folder"), CB(action_create_folder)},
    {"properties", GTK_STOCK_PROPERTIES, N_("_Properties..."), "<alt>Return",
     N_("View the properties of the selected file"), CB(action_properties)},
    {"add-folder-bookmark", GTK_STOCK_ADD, N_("_Bookmark"), "", N_("Add selected folders to bookmarks"),
     CB(action_add_folder_bookmark)},
    {"cut", GTK_STOCK_CUT, N_("Cu_t"), nullptr, nullptr, CB(action_cut)},
    {"copy", GTK_STOCK_COPY, N_("_Copy"), nullptr, nullptr, CB(action_copy)},
    {"paste", GTK_STOCK_PASTE, N_("_Paste"), nullptr,
     N_("Move or copy files previously selected by a Cut or Copy command"), CB(action_paste)},
    {"paste-links", GTK_STOCK_PASTE, N_("Paste _links"), "<control>K",
     N_("Create symbolic links to files previously selected by a Cut or Copy command"), CB(action_paste_links)},
    {"delete", GTK_STOCK_DELETE, N_("_Delete"), nullptr, nullptr, CB(action_delete)},
    {"paste-into-folder", GTK_STOCK_PASTE, N_("Paste Into Folder"), nullptr,
     N_("Move or copy files previously selected by a Cut or Copy command into the selected folder"),
     CB(action_paste_into_folder)},
    {"select-all-files", nullptr, N_("Select _all Files"), nullptr, N_("Select all files in this window"),
     CB(action_select_all_files)},
    {"invert-selection", nullptr, N_("Invert _selection"), nullptr,
     N_("Invert selected and unselected files in this window"), CB(action_invert_selection)},
    {"select-by-pattern", nullptr, N_("Select _by Pattern..."), "<control>S",
     N_("Select all files that match a certain pattern"), CB(action_select_by_pattern)},
    {"duplicate", nullptr, N_("Du_plicate"), nullptr, nullptr, CB(action_duplicate)},
    {"make-link", nullptr, N_("Ma_ke Link"), nullptr, nullptr, CB(action_make_link)},
    {"rename", nullptr, N_("_Rename..."), "F2", nullptr, CB(action_rename)},
    {"restore", nullptr, N_("_Restore"), nullptr, nullptr, CB(action_restore)},
};

#undef CB

// The position of a name is its ACTION_ index, so this list and the enum must change together; a
// swap would set the state of the wrong command. "invert-selection" is left out, as no rule in
// this code changes its state.
const char* const tracked_names[N_ACTIONS] = {
    "create-folder",     "create-document",  "properties", "cut",       "copy",   "paste",
    "paste-links",       "delete",           "paste-into-folder", "select-all-files", "select-by-pattern",
    "duplicate",         "make-link",        "rename",     "restore",   "add-folder-bookmark",
};

void set_tooltip(GtkAction* action, guint n, const gchar* one, const gchar* many) {
  // Zero is counted as one, so an empty selection gets the singular text. For n = 0 the tooltip of
  // "cut" speaks of "the selected file", for n = 3 of "the selected files".
  g_object_set(action, "tooltip", ngettext(one, many, n ? n : 1), nullptr);
}

}  // namespace

void _dravik_standard_view_init_actions(DravikStandardView* view) {
  view->action_group = gtk_action_group_new("DravikStandardView");
  // The domain must be set before the entries are added, because the group translates labels and
  // tooltips at that moment.
  gtk_action_group_set_translation_domain(view->action_group, GETTEXT_PACKAGE);
  gtk_action_group_add_actions(view->action_group, action_entries, G_N_ELEMENTS(action_entries), view);
  // "create-document" is not in action_entries: it is an action class of its own that reports the
  // choice through two signals, one for an empty file and one for a template.
  GtkAction* templates = dravik_templates_action_new("create-document", _("Create _Document"));
  g_signal_connect(templates, "create-empty-file", G_CALLBACK(action_create_empty_file), view);
  g_signal_connect(templates, "create-template", G_CALLBACK(action_create_template), view);
  gtk_action_group_add_action_with_accel(view->action_group, templates, "");
  // The group holds its own reference by now, so this drops the one from creation.
  g_object_unref(templates);
  // Has to come after both ways of adding actions, or the lookup of "create-document" would yield
  // NULL. The pointers carry no reference and stay valid as long as the group keeps the actions.
  // The update functions below index this array, so they may not run earlier.
  for (int i = 0; i < N_ACTIONS; i++)
    view->priv->actions[i] = gtk_action_group_get_action(view->action_group, tracked_names[i]);
}

// Decides visibility by the folder alone, so it is needed when the folder changes, not when the
// selection does. Renaming and restoring take turns: in the trash the one is hidden and the other
// shown. Sensitivity is left to _dravik_standard_view_update_actions.
void _dravik_standard_view_update_folder_actions(DravikStandardView* view) {
  gboolean trashed = _dravik_standard_view_in_trash(view);
  GtkAction** actions = view->priv->actions;
  gtk_action_set_visible(actions[ACTION_CREATE_FOLDER], !trashed);
  gtk_action_set_visible(actions[ACTION_CREATE_DOCUMENT], !trashed);
  gtk_action_set_visible(actions[ACTION_RENAME], !trashed);
  gtk_action_set_visible(actions[ACTION_RESTORE], trashed);
}

void _dravik_standard_view_update_actions(DravikStandardView* view) {
  GtkAction** actions = view->priv->actions;
  DravikFile* directory = current_directory(view);
  // A folder menu is treated as an empty selection, so commands on files go insensitive while it
  // is open, even if files are selected.
  guint n = view->priv->in_folder_menu ? 0 : g_list_length(view->selected_files);
  gboolean writable = directory && file_writable(directory);
  gboolean trashed = _dravik_standard_view_in_trash(view);
  gboolean can_paste = view->clipboard && _dravik_standard_view_seam_clipboard_can_paste(view->clipboard);
  // Both flags start as TRUE just for a selection that is not empty; otherwise no files would
  // count as "all trashed" and enable restoring. The loop can only clear them and stops once both
  // are FALSE.
  gboolean all_trashed = n > 0;
  gboolean all_folders = n > 0;
  if (n > 0)
    for (GList* lp = view->selected_files; lp && (all_trashed || all_folders); lp = lp->next) {
      auto* file = DRAVIK_FILE(lp->data);
      if (!file_in_trash(file)) all_trashed = FALSE;
      if (!dravik_file_is_directory_no_refresh(file)) all_folders = FALSE;
    }

  gtk_action_set_sensitive(actions[ACTION_CREATE_FOLDER], writable && !trashed);
  gtk_action_set_sensitive(actions[ACTION_CREATE_DOCUMENT], writable && !trashed);
  // One file, or none with a folder to describe. With three files selected the action is
  // insensitive.
  gtk_action_set_sensitive(actions[ACTION_PROPERTIES], n == 1 || (n == 0 && directory));

  // Cutting and deleting take entries out of the folder, so the folder itself must be writable.
  // Copying leaves it alone and needs just a selection.
  gtk_action_set_sensitive(actions[ACTION_CUT], n > 0 && writable);
  set_tooltip(actions[ACTION_CUT], n, N_("Prepare the selected file to be moved with a Paste command"),
              N_("Prepare the selected files to be moved with a Paste command"));
  gtk_action_set_sensitive(actions[ACTION_COPY], n > 0);
  set_tooltip(actions[ACTION_COPY], n, N_("Prepare the selected file to be copied with a Paste command"),
              N_("Prepare the selected files to be copied with a Paste command"));
  gtk_action_set_sensitive(actions[ACTION_PASTE], writable && can_paste);
  gtk_action_set_sensitive(actions[ACTION_PASTE_LINKS], writable && can_paste);
  gtk_action_set_sensitive(actions[ACTION_DELETE], n > 0 && writable);
  set_tooltip(actions[ACTION_DELETE], n, N_("Delete the selected file"), N_("Delete the selected files"));

  // The list is read for n == 1 only, which also keeps a folder menu from looking at the
  // selection.
  gboolean one_writable_folder = FALSE;
  if (n == 1) {
    auto* file = DRAVIK_FILE(view->selected_files->data);
    one_writable_folder = dravik_file_is_directory_no_refresh(file) && file_writable(file);
  }
  // The two states answer different questions: the item appears when the selection is a single
  // writable folder, and is usable when the clipboard has something to paste. The current folder's
  // own write permission plays no part, since nothing is put there.
  gtk_action_set_sensitive(actions[ACTION_PASTE_INTO_FOLDER], can_paste);
  gtk_action_set_visible(actions[ACTION_PASTE_INTO_FOLDER], one_writable_folder);

  // Duplicating, linking and renaming all write into the current folder, hence one shared
  // condition. Two selected files that are both in the trash give FALSE; two ordinary files in a
  // writable folder give TRUE.
  gboolean alter = n > 0 && !all_trashed && writable;
  gtk_action_set_sensitive(actions[ACTION_DUPLICATE], alter);
  set_tooltip(actions[ACTION_DUPLICATE], n, N_("Duplicate the selected file"), N_("Duplicate each selected file"));
  gtk_action_set_sensitive(actions[ACTION_MAKE_LINK], alter);
  g_object_set(actions[ACTION_MAKE_LINK], "label", ngettext("Ma_ke Link", "Ma_ke Links", n ? n : 1), nullptr);
  set_tooltip(actions[ACTION_MAKE_LINK], n, N_("Create a symbolic link for the selected file"),
              N_("Create a symbolic link for each selected file"));
  gtk_action_set_sensitive(actions[ACTION_RENAME], alter);
  set_tooltip(actions[ACTION_RENAME], n, N_("Rename the selected file"), N_("Rename the selected files"));

  gtk_action_set_sensitive(actions[ACTION_ADD_FOLDER_BOOKMARK], all_folders);
  set_tooltip(actions[ACTION_ADD_FOLDER_BOOKMARK], n, N_("Bookmark the selected folder"),
              N_("Bookmark the selected folders"));
  gtk_action_set_sensitive(actions[ACTION_RESTORE], all_trashed);
  set_tooltip(actions[ACTION_RESTORE], n, N_("Restore the selected file"), N_("Restore the selected files"));
}

// Takes the extension entries of the last context menu out again. Both fields are reset, so a
// second call does nothing, and a merge id of 0 stands for no merged items.
void _dravik_standard_view_remove_custom_actions(DravikStandardView* view) {
  DravikStandardViewPrivate* priv = view->priv;
  if (!view->ui_manager) return;
  if (priv->custom_merge_id) {
    gtk_ui_manager_remove_ui(view->ui_manager, priv->custom_merge_id);
    // The UI manager normally applies changes later, when idle. Forcing the update here takes the
    // menu items away before the action group they refer to is removed.
    gtk_ui_manager_ensure_update(view->ui_manager);
    priv->custom_merge_id = 0;
  }
  if (priv->custom_actions) {
    gtk_ui_manager_remove_action_group(view->ui_manager, priv->custom_actions);
    g_object_unref(priv->custom_actions);
    priv->custom_actions = nullptr;
  }
}

void dravik_standard_view_context_menu(DravikStandardView* view, guint button, guint32 time) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  DravikStandardViewPrivate* priv = view->priv;
  // This list of paths comes from the view class and is freed at the end on every route, also when
  // there is no UI manager and no menu is shown.
  GList* items = DRAVIK_STANDARD_VIEW_GET_CLASS(view)->get_selected_items(view);
  gboolean had_selection = items != nullptr;
  // The flag may also be TRUE on entry, when the folder menu is wanted in spite of a selection. In
  // that case the states were computed for the selected files and are computed anew below; without
  // a selection they already fit the folder.
  if (!items) priv->in_folder_menu = TRUE;
  gboolean folder_menu = priv->in_folder_menu;
  if (folder_menu && had_selection) _dravik_standard_view_update_actions(view);

  if (view->ui_manager) {
    GList* actions = nullptr;
    GList* providers = dravikx_provider_factory_list_providers(
        DRAVIKX_PROVIDER_FACTORY(priv->provider_factory), DRAVIKX_TYPE_MENU_PROVIDER);
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!folder_menu) {
      GList* files = nullptr;
      // Each file gets a reference for the time the providers work with the list. Prepending and
      // then reversing keeps the selection order without walking to the end of the list for each
      // file.
      for (GList* lp = view->selected_files; lp; lp = lp->next) files = g_list_prepend(files, g_object_ref(lp->data));
      files = g_list_reverse(files);
      for (GList* lp = providers; lp; lp = lp->next)
        actions = g_list_concat(
            actions, dravikx_menu_provider_get_file_actions(DRAVIKX_MENU_PROVIDER(lp->data), window, files));
      dravik_file_list_free(files);
    } else if (DravikFile* directory = current_directory(view)) {
      for (GList* lp = providers; lp; lp = lp->next)
        actions = g_list_concat(actions, dravikx_menu_provider_get_folder_actions(DRAVIKX_MENU_PROVIDER(lp->data),
                                                                                  window, DRAVIKX_FILE_INFO(directory)));
    }
    g_list_free_full(providers, g_object_unref);

    // The extension entries of the previous menu stay in place until this point. They must go even
    // when no new ones were offered, and before the fields are overwritten, since these hold one
    // group and one merge id.
    _dravik_standard_view_remove_custom_actions(view);
    if (actions) {
      priv->custom_actions = gtk_action_group_new("dravik-standard-view-custom-actions");
      priv->custom_merge_id = gtk_ui_manager_new_merge_id(view->ui_manager);
      gtk_ui_manager_insert_action_group(view->ui_manager, priv->custom_actions, -1);
      const gchar* place =
          folder_menu ? "/folder-context-menu/placeholder-custom-actions" : "/file-context-menu/placeholder-custom-actions";
      for (GList* lp = actions; lp; lp = lp->next) {
        // The action's name serves both as the name of the menu item and as the key to find the
        // action, so the action must be in the group for the item to work.
        auto* action = GTK_ACTION(lp->data);
        gtk_action_group_add_action(priv->custom_actions, action);
        gtk_ui_manager_add_ui(view->ui_manager, priv->custom_merge_id, place, gtk_action_get_name(action),
                              gtk_action_get_name(action), GTK_UI_MANAGER_MENUITEM, FALSE);
      }
      gtk_ui_manager_ensure_update(view->ui_manager);
      // The group has its own references to the actions, so the list's references can go.
      g_list_free_full(actions, g_object_unref);
    }

    GtkWidget* menu =
        gtk_ui_manager_get_widget(view->ui_manager, folder_menu ? "/folder-context-menu" : "/file-context-menu");
    // The check is FALSE for NULL too, so if the merged UI has no such popup, no menu is run and
    // the cleanup below still follows.
    if (GTK_IS_MENU(menu)) {
      g_object_ref(view);
      dravik_gtk_menu_run(GTK_MENU(menu), gtk_widget_get_screen(GTK_WIDGET(view)), nullptr, nullptr, button, time);
      g_object_unref(view);
    }
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  if (folder_menu) {
    priv->in_folder_menu = FALSE;
    if (had_selection) _dravik_standard_view_update_actions(view);
  }
}

void dravik_standard_view_select_all_files(DravikStandardView* view) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  // Freeze and thaw enclose the change so that the view can treat it as one, not row by row. The
  // calls must stay paired, which is why no return stands between them here or in the two
  // functions below.
  _dravik_standard_view_freeze_selection(view);
  DRAVIK_STANDARD_VIEW_GET_CLASS(view)->select_all(view);
  _dravik_standard_view_thaw_selection(view);
}

void dravik_standard_view_invert_selection(DravikStandardView* view) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  DravikStandardViewClass* klass = DRAVIK_STANDARD_VIEW_GET_CLASS(view);
  gint n = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(view->model), nullptr);
  _dravik_standard_view_freeze_selection(view);
  GtkTreePath* path = gtk_tree_path_new_first();
  // Counter and path advance together, so each row is visited once and its state is read before it
  // is flipped. With three rows of which the second is selected, the first and third end up
  // selected. An empty model skips the loop.
  for (gint i = 0; i < n; i++, gtk_tree_path_next(path)) {
    if (klass->path_is_selected(view, path)) klass->unselect_path(view, path);
    else klass->select_path(view, path);
  }
  gtk_tree_path_free(path);
  _dravik_standard_view_thaw_selection(view);
}

void dravik_standard_view_select_by_pattern(DravikStandardView* view, const gchar* pattern) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  kal_return_if_fail(pattern != NULL);
  DravikStandardViewClass* klass = DRAVIK_STANDARD_VIEW_GET_CLASS(view);
  _dravik_standard_view_freeze_selection(view);
  // The old selection is dropped first, so the matches replace it and do not add to it. A pattern
  // without a match leaves nothing selected.
  klass->unselect_all(view);
  GList* paths = dravik_list_model_get_paths_for_pattern(view->model, pattern);
  // The paths come with the bottom-most row first, so the topmost match is selected last. The list
  // and its paths are owned here and freed after the loop.
  for (GList* lp = paths; lp; lp = lp->next) klass->select_path(view, static_cast<GtkTreePath*>(lp->data));
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  _dravik_standard_view_thaw_selection(view);
}
