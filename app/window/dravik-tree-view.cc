/*
 * Shows the folder tree of the side pane and keeps its cursor on the window's current directory. A
 * new directory arrives through the navigator interface or the property, and set_current_directory
 * refilters if hidden folders are involved and starts a low-priority idle, which opens the branch
 * step by step while the shared model loads it. Menu items, clicks and keys act on the selected
 * row, which the *_selected helpers read afresh each time. Drags go through drop_position, which
 * judges the row under the pointer and drives the expand and autoscroll timers. All of this shares
 * one Private per view, whose timers and callbacks hold plain view pointers and so must be gone
 * before it is deleted.
 */
#include "app/window/dravik-tree-view.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include "app/core/dravik-application.h"
#include "app/core/dravik-create-dialog.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-preferences.h"
#include "app/window/dravik-side-pane-seams.h"
#include "app/window/dravik-side-pane-util.h"
#include "app/window/dravik-tree-model.h"
#include "config/kal-holders.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

// PROP_0 takes the value 0, which GObject does not accept as a property id, so the real ids start
// at 1.
enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SHOW_HIDDEN };
enum { DELETE_SELECTED_FILES, LAST_SIGNAL };
guint view_signals[LAST_SIGNAL];

// The info field of this one target is 0; drag_data_received compares against it to tell whether
// the data is a URI list.
const GtkTargetEntry kDropTargets[] = {
    {const_cast<gchar*>("text/uri-list"), 0, 0},
};

// State of one view. The kal::Ref members release themselves on delete; the raw pointers, source
// ids and the closure need explicit handling in unrealize or finalize.
struct Private {
  gpointer clipboard = nullptr;  // DravikClipboardManager, while realized
  kal::Ref<DravikPreferences> preferences;
  GtkCellRenderer* icon_renderer = nullptr;  // owned by the column
  GtkTreeViewColumn* column = nullptr;
  // May be null. Replaced in set_current_directory, which takes the new reference before dropping
  // the old one.
  DravikFile* current_directory = nullptr;  // referenced
  // Shared with other views, so this view registers a visibility function on it and has to take it
  // off again in dispose.
  kal::Ref<DravikTreeModel> model;
  // The view's own layer over the shared model: it hides what only other
  // views want.
  kal::Ref<GtkTreeModel> filter;
  kal::Ref<DravikxProviderFactory> provider_factory;
  bool show_hidden = false;
  DravikSidePaneDropData drop_data;
  // Waits for the folder that create_folder asked for; null when none is awaited. This is an owned
  // reference.
  GClosure* new_files_closure = nullptr;
  DravikSidePaneClicks clicks;
  // For this and the two timers below, 0 means that no source is installed. Code that starts or
  // ends one must keep the id in step, since remove_source trusts it.
  guint cursor_idle = 0;
  guint autoscroll_timer = 0;
  guint expand_timer = 0;
  kal::Connection emblems_changed;
};

}  // namespace

struct _DravikTreeView {
  GtkTreeView parent;
  // Allocated with new in init and deleted in finalize: GObject hands out zeroed memory and runs
  // no C++ constructors, so Private cannot be a direct member.
  Private* priv;
};

static void dravik_tree_view_navigator_init(DravikNavigatorIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikTreeView, dravik_tree_view, GTK_TYPE_TREE_VIEW,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_tree_view_navigator_init))

namespace {

// Clearing the id makes a second call harmless. A callback that ends its source by returning FALSE
// has to clear the id itself, as expand_timer does, or a later call here would remove an id that
// is no longer its own.
void remove_source(guint* id) {
  if (*id != 0) g_source_remove(*id);
  *id = 0;
}

// ---- Filtering -----------------------------------------------------------

bool is_hidden(DravikFile* file) { return (file->info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN) != 0; }

// Hidden folders show only on the way to the current directory.
bool wants(DravikTreeView* view, DravikFile* file) {
  // Say .config and .cache are both flagged hidden and the current directory is .config/app. With
  // show_hidden off, .config passes because it is an ancestor of the current directory, and .cache
  // does not. The current directory itself passes too, even when it is hidden.
  Private* priv = view->priv;
  if (priv->show_hidden || !is_hidden(file)) return true;
  DravikFile* current = priv->current_directory;
  return current != nullptr &&
         (current == file || dravik_vfs_path_is_ancestor(current->info->path, file->info->path));
}

// Serves both as this view's function on the shared model and as the test of its own layer, so the
// two agree on what the view wants.
gboolean model_visible(DravikTreeModel*, DravikFile* file, gpointer data) {
  return wants(DRAVIK_TREE_VIEW(data), file);
}

// The shared model goes first: the layer sits on top of it and can show just the rows the model
// lets through.
void refilter(DravikTreeView* view) {
  dravik_tree_model_refilter(view->priv->model.get());
  dravik_tree_model_layer_refilter(view->priv->filter.get());
}

// Whether a hidden folder lies on the way to DIRECTORY.
bool hidden_on_the_way(DravikFile* directory) {
  // Starts with the directory itself and climbs to the root. Each parent comes as a new reference,
  // which adopt takes over and the next assignment releases.
  for (auto file = kal::ref(directory); file; file = kal::adopt(dravik_file_get_parent(file.get(), nullptr)))
    if (is_hidden(file.get())) return true;
  return false;
}

// ---- Rows -------------------------------------------------------------------

GtkTreeModel* model_of(DravikTreeView* view) { return gtk_tree_view_get_model(GTK_TREE_VIEW(view)); }

// What a row stands for, with references held so that both stay alive if the row goes away
// meanwhile. A folder row has a file, a volume row has a volume and perhaps a file, and a
// placeholder has neither.
struct Row {
  kal::Ref<DravikFile> file;
  kal::Ref<DravikVfsVolume> volume;
};

// gtk_tree_model_get returns new references for object columns, so they are adopted rather than
// referenced again. Null columns give empty members.
Row row_at(GtkTreeModel* model, GtkTreeIter* iter) {
  DravikFile* file = nullptr;
  DravikVfsVolume* volume = nullptr;
  gtk_tree_model_get(model, iter, DRAVIK_TREE_MODEL_COLUMN_FILE, &file, DRAVIK_TREE_MODEL_COLUMN_VOLUME, &volume, -1);
  return Row{kal::adopt(file), kal::adopt(volume)};
}

// Relies on the single selection mode set in init; gtk_tree_selection_get_selected does not work
// with multiple selection. ITER is valid only if this returns true.
bool selected(DravikTreeView* view, GtkTreeIter* iter) {
  return gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), nullptr, iter) != FALSE;
}

// An empty Row stands for no selection, so callers need to test just the member they want.
Row selected_row(DravikTreeView* view) {
  GtkTreeIter iter;
  if (!selected(view, &iter)) return Row{};
  return row_at(model_of(view), &iter);
}

// Mounts the selected row's volume if it has one that is not mounted. True means the caller may go
// on, which includes rows without a volume and an empty selection; false means the mount did not
// succeed.
bool mount_step(DravikTreeView* view) {
  Row row = selected_row(view);
  if (!row.volume || dravik_vfs_volume_is_mounted(row.volume.get())) return true;
  return _dravik_side_pane_mount(GTK_WIDGET(view), row.volume.get());
}

void open_selected(DravikTreeView* view) {
  if (!mount_step(view)) return;
  // The row is read again after mount_step, so that a folder the row gained through the mount is
  // the one opened.
  if (Row row = selected_row(view); row.file) dravik_navigator_change_directory(DRAVIK_NAVIGATOR(view), row.file.get());
}

void open_selected_in_new_window(DravikTreeView* view) {
  if (!mount_step(view)) return;
  // Read after the mount for the same reason as in open_selected.
  if (Row row = selected_row(view); row.file) {
    auto application = kal::adopt(dravik_application_get());
    dravik_application_open_window_or_process(application.get(), row.file.get(),
                                              gtk_widget_get_screen(GTK_WIDGET(view)));
  }
}

// Drops the result, as the menu item has nothing to do after the mount.
void mount_selected(DravikTreeView* view) { mount_step(view); }

void unmount_selected(DravikTreeView* view) {
  if (Row row = selected_row(view); row.volume) _dravik_side_pane_unmount(GTK_WIDGET(view), row.volume.get());
}

void eject_selected(DravikTreeView* view) {
  if (Row row = selected_row(view); row.volume) _dravik_side_pane_eject(GTK_WIDGET(view), row.volume.get());
}

// Listings give quick information that takes any write bit for the
// user's; the full one is read first.
bool is_writable(DravikFile* file) {
  dravik_file_refresh_if_stale(file);
  return (file->info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) != 0;
}
bool in_trash(DravikFile* file) { return dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH; }

// What the menu offers for a folder row without a volume.
struct Permissions {
  bool has_parent = false;
  bool parent_writable = false;
};

// A root has no parent, which leaves both flags false and so greys out Cut, Copy and Delete in the
// menu. Writing is asked of the parent because removing or moving a folder changes the parent's
// listing, not the folder.
Permissions permissions_of(DravikFile* file) {
  Permissions p;
  auto parent = kal::adopt(dravik_file_get_parent(file, nullptr));
  p.has_parent = bool(parent);
  p.parent_writable = parent && is_writable(parent.get());
  return p;
}

// "_Delete" applies: a folder row, no volume, with a parent it may change.
bool deletable(const Row& row) {
  // A volume row can carry a file as well, its mounted folder, so the volume has to be tested
  // separately.
  if (!row.file || row.volume) return false;
  return permissions_of(row.file.get()).parent_writable;
}

void delete_selected(DravikTreeView* view) {
  Row row = selected_row(view);
  // Tested here as well as by the callers, since the selection or the parent's rights may have
  // changed while the menu was open.
  if (!deletable(row)) return;
  // A one-element list built on the stack: data, next, prev. It lasts for the call and must not be
  // freed with g_list_free. The other helpers that pass a single file do the same.
  GList files = {row.file.get(), nullptr, nullptr};
  auto application = kal::adopt(dravik_application_get());
  dravik_application_unlink_files(application.get(), view, &files);
}

// The clipboard exists while the view is realized, which context_menu checks before it offers this
// item. The same holds for copy and paste.
void cut_selected(DravikTreeView* view) {
  if (Row row = selected_row(view); row.file) {
    GList files = {row.file.get(), nullptr, nullptr};
    _dravik_side_pane_seam_clipboard_cut_files(GTK_WIDGET(view),
                                               static_cast<DravikClipboardManager*>(view->priv->clipboard), &files);
  }
}

void copy_selected(DravikTreeView* view) {
  if (Row row = selected_row(view); row.file) {
    GList files = {row.file.get(), nullptr, nullptr};
    _dravik_side_pane_seam_clipboard_copy_files(GTK_WIDGET(view),
                                                static_cast<DravikClipboardManager*>(view->priv->clipboard), &files);
  }
}

// The selected folder is the destination, not a source, so it is its path that is passed on.
void paste_into_selected(DravikTreeView* view) {
  if (Row row = selected_row(view); row.file)
    _dravik_side_pane_seam_clipboard_paste_files(GTK_WIDGET(view),
                                                 static_cast<DravikClipboardManager*>(view->priv->clipboard),
                                                 row.file->info->path);
}

void rename_selected(DravikTreeView* view) {
  if (Row row = selected_row(view); row.file)
    dravik_dialogs_show_rename_file(GTK_WINDOW(_dravik_side_pane_window(GTK_WIDGET(view))), row.file.get());
}

void properties_of_selected(DravikTreeView* view) {
  Row row = selected_row(view);
  GtkWidget* toplevel = _dravik_side_pane_window(GTK_WIDGET(view));
  // The dialog needs a parent window, so nothing is shown while the view is not inside one.
  if (row.file && toplevel != nullptr) _dravik_side_pane_seam_show_properties(GTK_WINDOW(toplevel), row.file.get());
}

// Forgets the awaited folder. Invalidating matters as much as the unref: the job may still hold
// its own reference, and an invalid closure does nothing when the job invokes it later.
void drop_new_folder_closure(Private* priv) {
  if (priv->new_files_closure == nullptr) return;
  g_closure_invalidate(priv->new_files_closure);
  g_closure_unref(priv->new_files_closure);
  priv->new_files_closure = nullptr;
}

// The folder made from the menu opens once the job has made it. Its file
// is looked up, not only taken from the cache: the parent row need not be
// loaded, and then nothing knows the new folder yet.
void on_new_folder(DravikTreeView* view, GList* path_list) {
  // Exactly one path is expected, since create_folder asks for one folder. An empty or longer list
  // is ignored.
  if (path_list == nullptr || path_list->next != nullptr) return;
  auto file = kal::adopt(dravik_file_get_for_path(static_cast<DravikVfsPath*>(path_list->data), nullptr));
  if (file && dravik_file_is_directory(file.get()))
    dravik_navigator_change_directory(DRAVIK_NAVIGATOR(view), file.get());
}

void create_folder(DravikTreeView* view) {
  // This Row keeps its file referenced while the dialog is open, so the parent stays the one
  // chosen at the start even if the selection changes.
  Row row = selected_row(view);
  if (!row.file) return;
  DravikVfsMimeDatabase* database = dravik_vfs_mime_database_get_default();
  auto mime_info = kal::adopt(dravik_vfs_mime_database_get_info(database, "inode/directory"));
  g_object_unref(database);
  kal::GChars name(dravik_show_create_dialog(GTK_WIDGET(view), mime_info.get(), _("New Folder"),
                                             _("Create New Folder")));
  // No name means the dialog was cancelled.
  if (name == nullptr) return;
  // Joins the name to the selected folder's path. Without a usable result nothing is created.
  auto path = kal::adopt(dravik_vfs_path_relative(row.file->info->path, name.get()));
  if (!path) return;

  Private* priv = view->priv;
  // One folder is awaited at a time: a second request makes the first one's result no longer open
  // by itself.
  drop_new_folder_closure(priv);
  // The swapped form passes the view as the first argument and the job's path list as the second,
  // which matches on_new_folder.
  GClosure* closure = g_cclosure_new_swap(G_CALLBACK(on_new_folder), view, nullptr);
  // Ties the closure to the view: it becomes invalid when the view goes, so a job that outlives
  // the view cannot call into it.
  g_object_watch_closure(G_OBJECT(view), closure);
  g_closure_set_marshal(closure, g_cclosure_marshal_VOID__POINTER);
  // A new closure has a floating reference. Taking a reference and then sinking leaves exactly
  // one, owned by new_files_closure and released in drop_new_folder_closure.
  g_closure_sink(g_closure_ref(closure));
  priv->new_files_closure = closure;

  GList paths = {path.get(), nullptr, nullptr};
  auto application = kal::adopt(dravik_application_get());
  dravik_application_make_directories(application.get(), view, &paths, closure);
}

// Builds and runs the menu for the row at PATH. The item callbacks get just the view and act on
// its selection, so that row has to be the selected one by the time an item is chosen.
void context_menu(DravikTreeView* view, GtkTreePath* path, guint button, guint32 time) {
  Private* priv = view->priv;
  // Without realization there is no clipboard manager, and the paste test below needs it.
  if (!gtk_widget_get_realized(GTK_WIDGET(view))) return;
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model_of(view), &iter, path)) return;
  Row row = row_at(model_of(view), &iter);
  DravikFile* file = row.file.get();
  DravikVfsVolume* volume = row.volume.get();
  const bool openable = file != nullptr || volume != nullptr;
  auto data = static_cast<gpointer>(view);

  // Static because the table is the same for each menu; the view itself is passed separately.
  static const DravikSidePaneRowItems items = {G_CALLBACK(open_selected), G_CALLBACK(open_selected_in_new_window),
                                               G_CALLBACK(mount_selected), G_CALLBACK(unmount_selected),
                                               G_CALLBACK(eject_selected)};
  GtkWidget* menu = gtk_menu_new();
  _dravik_side_pane_append_row_items(menu, GTK_WIDGET(view), file, volume, openable, &items);

  if (file != nullptr) {
    // Trash offers neither folder creation here nor renaming further down.
    if (!in_trash(file)) {
      _dravik_side_pane_append_item(menu, _("Create _Folder..."), nullptr, is_writable(file),
                                    G_CALLBACK(create_folder), data);
      _dravik_side_pane_append_separator(menu);
    }
    // Cut and Delete take the folder out of its parent and need the parent writable. Copy leaves
    // it in place and needs just a parent. Paste changes the folder itself, so it asks for that
    // folder's own write flag.
    Permissions p = permissions_of(file);
    const bool can_paste =
        _dravik_side_pane_seam_clipboard_can_paste(static_cast<DravikClipboardManager*>(priv->clipboard));
    // A volume's row stands for the whole volume, so it gets no Cut, Copy, Delete or Rename.
    if (volume == nullptr) {
      _dravik_side_pane_append_item(menu, _("Cu_t"), GTK_STOCK_CUT, p.parent_writable, G_CALLBACK(cut_selected), data);
      _dravik_side_pane_append_item(menu, _("_Copy"), GTK_STOCK_COPY, p.has_parent, G_CALLBACK(copy_selected), data);
    }
    _dravik_side_pane_append_item(menu, _("_Paste Into Folder"), GTK_STOCK_PASTE, is_writable(file) && can_paste,
                                  G_CALLBACK(paste_into_selected), data);
    if (volume == nullptr) {
      _dravik_side_pane_append_item(menu, _("_Delete"), GTK_STOCK_DELETE, p.parent_writable,
                                    G_CALLBACK(delete_selected), data);
      if (!in_trash(file)) {
        _dravik_side_pane_append_separator(menu);
        _dravik_side_pane_append_item(menu, _("_Rename..."), nullptr, is_writable(file), G_CALLBACK(rename_selected),
                                      data);
      }
    }
    _dravik_side_pane_append_separator(menu);
    // The separator follows only if folder actions were added; otherwise two separators would
    // meet.
    if (!in_trash(file) &&
        _dravik_side_pane_append_folder_actions(menu, GTK_WIDGET(view), priv->provider_factory.get(), file))
      _dravik_side_pane_append_separator(menu);
  }
  // Shown for each row, but greyed out without a file, for instance on an unmounted volume that
  // has no folder yet.
  _dravik_side_pane_append_item(menu, _("P_roperties..."), GTK_STOCK_PROPERTIES, file != nullptr,
                                G_CALLBACK(properties_of_selected), data);
  dravik_gtk_menu_run(GTK_MENU(menu), view, nullptr, nullptr, button, time);
}

// ---- The current directory's row ---------------------------------------------

bool loaded(DravikTreeView* view, GtkTreeIter* iter) {
  GtkTreeIter row;
  // ITER belongs to the view's filter layer, while the loaded state is kept by the shared model,
  // so the iterator is converted first. A failed conversion counts as not loaded.
  return dravik_tree_model_layer_get_model_iter(view->priv->filter.get(), iter, &row) &&
         dravik_tree_model_is_loaded(view->priv->model.get(), &row);
}

// Searches the level from ITER on for the current directory's row, or else
// the deepest row of a folder it lies in.
bool search_level(DravikTreeView* view, GtkTreeIter iter, GtkTreeIter* result, bool* exact) {
  // For a current directory /a/b/c with /a and /a/b loaded but not yet c, the search passes /a,
  // descends to /a/b, finds no c among its children and returns /a/b with EXACT false. Once c is
  // loaded the same call returns its row with EXACT true. RESULT and EXACT are set only when it
  // returns true.
  GtkTreeModel* model = model_of(view);
  DravikFile* current = view->priv->current_directory;
  do {
    DravikFile* file = nullptr;
    gtk_tree_model_get(model, &iter, DRAVIK_TREE_MODEL_COLUMN_FILE, &file, -1);
    // Placeholders and volumes without a folder are passed over. In a do-while loop, continue
    // still runs the condition, so the search moves on to the next row.
    if (file == nullptr) continue;
    auto hold = kal::adopt(file);
    if (file == current) {
      *result = iter;
      *exact = true;
      return true;
    }
    // The current directory lies below this row. If the children give a deeper match, that one
    // wins; otherwise this row is the best so far and the caller expands it.
    if (dravik_vfs_path_is_ancestor(current->info->path, file->info->path)) {
      GtkTreeIter child;
      if (gtk_tree_model_iter_children(model, &child, &iter) && search_level(view, child, result, exact)) return true;
      *result = iter;
      *exact = false;
      return true;
    }
  } while (gtk_tree_model_iter_next(model, &iter));
  return false;
}

// Moves the cursor towards the current directory, one loaded level at a time. It returns TRUE to
// run again while a folder on the way is still being read, and FALSE once the row is reached or
// the way ends.
gboolean cursor_idle(gpointer data) {
  auto* view = DRAVIK_TREE_VIEW(data);
  Private* priv = view->priv;
  // GLib runs idles and timeouts without the GDK lock, so this and the timers below take it before
  // they touch widgets.
  gdk_threads_enter();
  bool again = false;
  if (priv->current_directory != nullptr) {
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(view), &path, nullptr);
    // Without a cursor the search starts at the first top-level row.
    if (path == nullptr) path = gtk_tree_path_new_first();
    GtkTreeModel* model = model_of(view);
    while (gtk_tree_path_get_depth(path) > 0) {
      // Sets the last index to 0, so the whole level is searched from its first row, then goes one
      // level up if nothing matches. A cursor at 0:2:1 gives searches from 0:2:0, then 0:0, then
      // 0. Starting near the cursor also means that, where a folder can be reached through several
      // branches, the branch in use wins.
      gtk_tree_path_get_indices(path)[gtk_tree_path_get_depth(path) - 1] = 0;
      GtkTreeIter first;
      GtkTreeIter found;
      bool exact = false;
      if (gtk_tree_model_get_iter(model, &first, path) && search_level(view, first, &found, &exact)) {
        GtkTreePath* found_path = gtk_tree_model_get_path(model, &found);
        if (exact) {
          // Opens the parents so that the row can be seen, but leaves the row itself closed. A
          // top-level row has depth 1 and no parent to open.
          if (!gtk_tree_view_row_expanded(GTK_TREE_VIEW(view), found_path) && gtk_tree_path_get_depth(found_path) > 1) {
            GtkTreePath* parent = gtk_tree_path_copy(found_path);
            gtk_tree_path_up(parent);
            gtk_tree_view_expand_to_path(GTK_TREE_VIEW(view), parent);
            gtk_tree_path_free(parent);
          }
        } else {
          // Expanding the deepest known ancestor is what brings its children in. The next run then
          // finds the following step below it.
          gtk_tree_view_expand_to_path(GTK_TREE_VIEW(view), found_path);
          gtk_tree_view_expand_row(GTK_TREE_VIEW(view), found_path, FALSE);
          // Ends when the folder has been read without the next step of
          // the way (it could not be listed, or the step was filtered).
          GtkTreeIter again_iter;
          again = gtk_tree_model_get_iter(model, &again_iter, found_path) && !loaded(view, &again_iter);
        }
        // The cursor also marks the progress: the next run begins its search on this row's level.
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), found_path, nullptr, FALSE);
        gtk_tree_path_free(found_path);
        break;
      }
      gtk_tree_path_up(path);
    }
    gtk_tree_path_free(path);
  }
  // The id is cleared only when the idle ends; while it repeats, set_current_directory must see
  // that it is already running and not add a second one.
  if (!again) priv->cursor_idle = 0;
  gdk_threads_leave();
  return again;
}

void set_current_directory(DravikTreeView* view, DravikFile* directory) {
  Private* priv = view->priv;
  // Setting the same directory again causes neither a refilter nor a notification.
  if (priv->current_directory == directory) return;
  DravikFile* old = priv->current_directory;
  // Set before the refilter, because wants reads the current directory from priv. The old one
  // stays referenced until the end, since hidden_on_the_way still looks at it.
  priv->current_directory = directory != nullptr ? DRAVIK_FILE(g_object_ref(directory)) : nullptr;
  if (directory != nullptr) {
    // Hidden folders on the way to the new folder come in; those only on
    // the way to the old one go.
    if (!priv->show_hidden && (hidden_on_the_way(directory) || (old != nullptr && hidden_on_the_way(old))))
      refilter(view);
    // A running idle needs no restart: it reads current_directory anew on each run and so follows
    // the new target.
    if (priv->cursor_idle == 0) priv->cursor_idle = g_idle_add_full(G_PRIORITY_LOW, cursor_idle, view, nullptr);
    // The user has gone elsewhere, so a folder still being made must not pull the window away when
    // it is done.
    drop_new_folder_closure(priv);
  }
  if (old != nullptr) g_object_unref(old);
  g_object_notify(G_OBJECT(view), "current-directory");
}

// ---- Drops ----------------------------------------------------------------------

struct DropPosition {
  // The folder under the pointer. It can be set while ACCEPTED is 0, which means that the folder
  // refuses the drop.
  kal::Ref<DravikFile> file;
  GdkDragAction accepted = GdkDragAction(0);
  GdkDragAction suggested = GdkDragAction(0);
};

// Declared ahead because drop_position starts this timer, while its body follows further down.
gboolean expand_timer(gpointer data);

// Finds the row under the pointer, asks its folder what it accepts, and updates the row highlight,
// the icon and the drag status to match. Used on each motion once the paths are known, and once
// more for the drop itself.
DropPosition drop_position(DravikTreeView* view, GdkDragContext* context, gint x, gint y, guint time) {
  Private* priv = view->priv;
  // Cancelled here and started again below, so a row opens after the pointer has rested for 750
  // ms; each motion begins the wait anew.
  remove_source(&priv->expand_timer);
  DropPosition drop;
  gint bx = 0;
  gint by = 0;
  // Event coordinates belong to the widget, while gtk_tree_view_get_path_at_pos expects those of
  // the bin window, which scrolls with the rows.
  gtk_tree_view_convert_widget_to_bin_window_coords(GTK_TREE_VIEW(view), x, y, &bx, &by);
  GtkTreePath* path = nullptr;
  if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), bx, by, &path, nullptr, nullptr, nullptr)) {
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter(model_of(view), &iter, path)) drop.file = row_at(model_of(view), &iter).file;
  }
  if (drop.file && priv->drop_data.paths != nullptr) {
    // A listing's quick information has neither the device nor the user's
    // rights; the drop test needs both.
    dravik_file_refresh_if_stale(drop.file.get());
    drop.accepted = dravik_file_accepts_drop(drop.file.get(), priv->drop_data.paths, context, &drop.suggested);
  }
  // PATH is null when the pointer is over no row, which takes the highlight away.
  gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(view), path, GTK_TREE_VIEW_DROP_INTO_OR_BEFORE);
  if (path != nullptr) {
    priv->expand_timer = g_timeout_add_full(G_PRIORITY_LOW, 750, expand_timer, view, nullptr);
    gtk_tree_path_free(path);
  }
  g_object_set(priv->icon_renderer, "drop-file", drop.accepted != 0 ? drop.file.get() : nullptr, nullptr);
  // An action of 0 tells the source that a drop here would be refused.
  gdk_drag_status(context, drop.accepted != 0 ? drop.suggested : GdkDragAction(0), time);
  return drop;
}

gboolean autoscroll_timer(gpointer data) {
  auto* view = DRAVIK_TREE_VIEW(data);
  gdk_threads_enter();
  if (gtk_widget_get_realized(GTK_WIDGET(view))) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
    gint y = 0;
    gint height = 0;
    gdk_window_get_pointer(window, nullptr, &y, nullptr);
    gdk_drawable_get_size(window, nullptr, &height);
    // Within 40 pixels of an edge the distance sets the speed. With a height of 300, y = 10 gives
    // 10 - 40 = -30 and scrolls up by 60; y = 290 gives 290 - 300 + 40 = 30 and scrolls down by
    // 60; y = 150 gives 0 and leaves the view still.
    gint offset = y <= 40 ? y - 40 : MAX(0, y - height + 40);
    if (offset != 0) {
      GtkAdjustment* adjustment = gtk_tree_view_get_vadjustment(GTK_TREE_VIEW(view));
      gdouble value = gtk_adjustment_get_value(adjustment) + 2 * offset;
      // The last full page starts at upper minus page size. The lower bound is applied second, so
      // it wins when the content is shorter than the page and that difference falls below it.
      value = MIN(value, gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment));
      value = MAX(value, gtk_adjustment_get_lower(adjustment));
      if (value != gtk_adjustment_get_value(adjustment)) gtk_adjustment_set_value(adjustment, value);
    }
  }
  gdk_threads_leave();
  // Keeps running until clear_drop or expand_timer removes it.
  return TRUE;
}

// Opens the row the pointer has rested on during a drag. It runs once, so it clears its own id
// before anything else can try to remove it.
gboolean expand_timer(gpointer data) {
  auto* view = DRAVIK_TREE_VIEW(data);
  Private* priv = view->priv;
  gdk_threads_enter();
  priv->expand_timer = 0;
  // Stops the scrolling, so the newly opened rows do not move away under the pointer. The next
  // drag motion starts it again.
  remove_source(&priv->autoscroll_timer);
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_drag_dest_row(GTK_TREE_VIEW(view), &path, nullptr);
  if (path != nullptr) {
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
    gtk_tree_path_free(path);
  }
  gdk_threads_leave();
  return FALSE;
}

// Ends the drag's state: timers, icon and received paths. The highlighted row is not part of it,
// so drag_data_received resets that itself.
void clear_drop(DravikTreeView* view) {
  Private* priv = view->priv;
  remove_source(&priv->autoscroll_timer);
  remove_source(&priv->expand_timer);
  g_object_set(priv->icon_renderer, "drop-file", nullptr, nullptr);
  priv->drop_data.clear();
}

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// Hands the shared click and popup helpers this view's open, open in new window and menu
// functions.
constexpr DravikSidePaneActions kActions =
    dravik_side_pane_actions<DravikTreeView, open_selected, open_selected_in_new_window, context_menu>();

}  // namespace

// ---- Class --------------------------------------------------------------------

static DravikFile* get_current_directory(DravikNavigator* navigator) {
  return DRAVIK_TREE_VIEW(navigator)->priv->current_directory;
}

static void navigator_set_current_directory(DravikNavigator* navigator, DravikFile* directory) {
  set_current_directory(DRAVIK_TREE_VIEW(navigator), directory);
}

static void dravik_tree_view_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = get_current_directory;
  iface->set_current_directory = navigator_set_current_directory;
}

static void dravik_tree_view_init(DravikTreeView* view) {
  // Comes first, as the visibility function registered below reads priv as soon as the model
  // refilters.
  auto* priv = new Private();
  view->priv = priv;
  priv->preferences = kal::adopt(dravik_preferences_get_default());
  priv->provider_factory = kal::adopt(dravikx_provider_factory_get_default());
  priv->model = kal::adopt(dravik_tree_model_get_default());
  // The function has to be registered before the refilter, and the layer is built after it, so the
  // layer starts from rows that already take this view into account.
  dravik_tree_model_add_visible_func(priv->model.get(), model_visible, view);
  dravik_tree_model_refilter(priv->model.get());
  priv->filter = kal::adopt(dravik_tree_model_layer_new(priv->model.get(), model_visible, view));
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), priv->filter.get());

  GtkTreeViewColumn* column =
      _dravik_side_pane_column_new(priv->preferences.get(), "tree-icon-size", "tree-icon-emblems",
                                   DRAVIK_TREE_MODEL_COLUMN_FILE, DRAVIK_TREE_MODEL_COLUMN_VOLUME, &priv->icon_renderer);
  priv->column = column;
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  gtk_tree_view_column_set_attributes(column, text, "attributes", DRAVIK_TREE_MODEL_COLUMN_ATTR, "text",
                                      DRAVIK_TREE_MODEL_COLUMN_NAME, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  // Turns off GtkTreeView's own type-ahead search.
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
  // Placeholders cannot be selected; leaving a row always can.
  gtk_tree_selection_set_select_function(
      selection,
      [](GtkTreeSelection*, GtkTreeModel* model, GtkTreePath* path, gboolean selected, gpointer) -> gboolean {
        // SELECTED is the row's state before the change, so TRUE here means the row is about to be
        // deselected.
        if (selected) return TRUE;
        GtkTreeIter iter;
        if (!gtk_tree_model_get_iter(model, &iter, path)) return FALSE;
        Row row = row_at(model, &iter);
        return row.file || row.volume;
      },
      nullptr, nullptr);

  // Redraws when the emblem setting changes. Held as a connection because the preferences object
  // can outlive the view.
  priv->emblems_changed = kal::Connection(
      priv->preferences.get(), g_signal_connect_swapped(priv->preferences.get(), "notify::tree-icon-emblems",
                                                        G_CALLBACK(gtk_widget_queue_draw), view));
  // No default drag behaviour is requested, so this class has to answer motion, ask for the data
  // and finish the drop itself.
  gtk_drag_dest_set(GTK_WIDGET(view), GtkDestDefaults(0), kDropTargets, G_N_ELEMENTS(kDropTargets),
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
}

static void dravik_tree_view_dispose(GObject* object) {
  auto* view = DRAVIK_TREE_VIEW(object);
  // No refilter may ask a view that is going.
  if (view->priv->model) dravik_tree_model_remove_visible_func(view->priv->model.get(), model_visible, view);
  G_OBJECT_CLASS(dravik_tree_view_parent_class)->dispose(object);
}

// The sources and the closure carry plain pointers to the view, so they go before priv is deleted
// and before the parent class frees the instance.
static void dravik_tree_view_finalize(GObject* object) {
  auto* view = DRAVIK_TREE_VIEW(object);
  Private* priv = view->priv;
  remove_source(&priv->cursor_idle);
  remove_source(&priv->autoscroll_timer);
  remove_source(&priv->expand_timer);
  if (priv->current_directory != nullptr) g_object_unref(priv->current_directory);
  priv->emblems_changed.disconnect();
  drop_new_folder_closure(priv);
  delete priv;
  G_OBJECT_CLASS(dravik_tree_view_parent_class)->finalize(object);
}

static void dravik_tree_view_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  Private* priv = DRAVIK_TREE_VIEW(object)->priv;
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, priv->current_directory); break;
    case PROP_SHOW_HIDDEN: g_value_set_boolean(value, priv->show_hidden); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_tree_view_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* view = DRAVIK_TREE_VIEW(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: set_current_directory(view, DRAVIK_FILE(g_value_get_object(value))); break;
    case PROP_SHOW_HIDDEN: {
      bool show_hidden = g_value_get_boolean(value);
      // The property is installed with explicit notify, so GObject sends no notification by
      // itself; one goes out below only on a real change.
      if (view->priv->show_hidden == show_hidden) break;
      view->priv->show_hidden = show_hidden;
      refilter(view);
      g_object_notify_by_pspec(object, pspec);
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_tree_view_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(dravik_tree_view_parent_class)->realize(widget);
  // Fetched after the parent has realized the widget. The reference is released in unrealize, so a
  // view that is realized again gets a new one.
  DRAVIK_TREE_VIEW(widget)->priv->clipboard = _dravik_side_pane_seam_clipboard_get(gtk_widget_get_display(widget));
}

static void dravik_tree_view_unrealize(GtkWidget* widget) {
  Private* priv = DRAVIK_TREE_VIEW(widget)->priv;
  if (priv->clipboard != nullptr) g_object_unref(priv->clipboard);
  priv->clipboard = nullptr;
  GTK_WIDGET_CLASS(dravik_tree_view_parent_class)->unrealize(widget);
}

static gboolean dravik_tree_view_button_press_event(GtkWidget* widget, GdkEventButton* event) {
  Private* priv = DRAVIK_TREE_VIEW(widget)->priv;
  // Drops what an earlier press left behind before this one is judged.
  priv->clicks.forget();
  // Swallows the double-click event of the middle button, so that neither the parent class nor the
  // click helper acts on it a second time.
  if (event->type == GDK_2BUTTON_PRESS && event->button == 2) return TRUE;
  // The parent handles the press first, and its result is passed on to the helper.
  gboolean result = GTK_WIDGET_CLASS(dravik_tree_view_parent_class)->button_press_event(widget, event);
  return priv->clicks.pressed(GTK_TREE_VIEW(widget), event, result, kActions);
}

static gboolean dravik_tree_view_button_release_event(GtkWidget* widget, GdkEventButton* event) {
  DRAVIK_TREE_VIEW(widget)->priv->clicks.released(GTK_TREE_VIEW(widget), event, kActions);
  return GTK_WIDGET_CLASS(dravik_tree_view_parent_class)->button_release_event(widget, event);
}

static gboolean dravik_tree_view_popup_menu(GtkWidget* widget) {
  return _dravik_side_pane_popup_menu(GTK_TREE_VIEW(widget), GTK_WIDGET_CLASS(dravik_tree_view_parent_class)->popup_menu,
                                      kActions);
}

// Toggles the row and then opens it. Expanding passes through test_expand_row, which mounts a
// volume if needed.
static void dravik_tree_view_row_activated(GtkTreeView* tree_view, GtkTreePath* path, GtkTreeViewColumn* column) {
  if (GTK_TREE_VIEW_CLASS(dravik_tree_view_parent_class)->row_activated != nullptr)
    GTK_TREE_VIEW_CLASS(dravik_tree_view_parent_class)->row_activated(tree_view, path, column);
  if (gtk_tree_view_row_expanded(tree_view, path))
    gtk_tree_view_collapse_row(tree_view, path);
  else
    gtk_tree_view_expand_row(tree_view, path, FALSE);
  open_selected(DRAVIK_TREE_VIEW(tree_view));
}

// Returning TRUE forbids the expansion, so a volume that is not mounted has to be mounted before
// its row opens.
static gboolean dravik_tree_view_test_expand_row(GtkTreeView* tree_view, GtkTreeIter* iter, GtkTreePath*) {
  auto* view = DRAVIK_TREE_VIEW(tree_view);
  Row row = row_at(model_of(view), iter);
  if (!row.volume || dravik_vfs_volume_is_mounted(row.volume.get())) return FALSE;
  if (_dravik_side_pane_mount(GTK_WIDGET(view), row.volume.get())) return FALSE;
  // Without this the idle would try to expand the same row again and repeat the failed mount. The
  // call may come from inside cursor_idle; the source is then already destroyed, so its return
  // value no longer matters.
  remove_source(&view->priv->cursor_idle);
  return TRUE;
}

// Gives the shared model a chance to clean up after rows that are no longer shown.
static void dravik_tree_view_row_collapsed(GtkTreeView* tree_view, GtkTreeIter*, GtkTreePath*) {
  dravik_tree_model_cleanup(DRAVIK_TREE_VIEW(tree_view)->priv->model.get());
}

static gboolean dravik_tree_view_delete_selected_files(DravikTreeView* view) {
  // With a shortcut of its own, the standard view's delete action takes
  // plain Delete; Shift+Delete stays here.
  GtkAccelKey key;
  if (gtk_accel_map_lookup_entry("<Actions>/DravikStandardView/delete", &key) && key.accel_key != 0 &&
      key.accel_mods != 0) {
    GdkModifierType state = GdkModifierType(0);
    // FALSE reports the key as not handled, so other handlers can still get it. No event state at
    // all counts as no Shift.
    if (!gtk_get_current_event_state(&state) || (state & GDK_SHIFT_MASK) == 0) return FALSE;
  }
  // Only where "_Delete" could be chosen: never File System, Trash or a
  // volume.
  Row row = selected_row(view);
  if (!deletable(row)) return FALSE;
  delete_selected(view);
  return TRUE;
}

// The first motion has no paths yet: it requests them and answers 0 for now. Once they have
// arrived, later motions are judged by drop_position.
static gboolean dravik_tree_view_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                             guint time) {
  auto* view = DRAVIK_TREE_VIEW(widget);
  Private* priv = view->priv;
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target != uri_list_atom()) {
    g_object_set(priv->icon_renderer, "drop-file", nullptr, nullptr);
    return FALSE;
  }
  if (priv->drop_data.ready) {
    drop_position(view, context, x, y, time);
  } else {
    g_object_set(priv->icon_renderer, "drop-file", nullptr, nullptr);
    gtk_drag_get_data(widget, context, target, time);
    gdk_drag_status(context, GdkDragAction(0), time);
  }
  // Checked every 50 ms, so scrolling goes on while the pointer rests near an edge and sends no
  // motion.
  if (priv->autoscroll_timer == 0)
    priv->autoscroll_timer = g_timeout_add_full(G_PRIORITY_LOW, 50, autoscroll_timer, view, nullptr);
  return TRUE;
}

static gboolean dravik_tree_view_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time) {
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target != uri_list_atom()) return FALSE;
  // Tells drag_data_received that the data it gets next is for the drop and not for a motion. GTK
  // sends drag-leave before the drop, so clear_drop has already run and the paths are requested
  // again.
  DRAVIK_TREE_VIEW(widget)->priv->drop_data.occurred = true;
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

static void dravik_tree_view_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                                GtkSelectionData* data, guint info, guint time) {
  auto* view = DRAVIK_TREE_VIEW(widget);
  Private* priv = view->priv;
  priv->drop_data.receive(data, info == 0);
  // Data requested by a motion ends here: it is stored, and the next motion makes use of it.
  if (!priv->drop_data.occurred) return;
  priv->drop_data.occurred = false;
  // Judged again with the fresh paths and the final position, since the answer given during the
  // motion may no longer apply.
  DropPosition drop = drop_position(view, context, x, y, time);
  gboolean success = FALSE;
  if (drop.file && (drop.accepted & (GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK)) != 0)
    success = _dravik_side_pane_drop_into(widget, drop.file.get(), priv->drop_data.paths, drop.suggested,
                                          drop.accepted, time);
  // Called for a refused drop as well, because the source waits for an answer. The FALSE tells it
  // not to delete the data itself, even after a move.
  gtk_drag_finish(context, success, FALSE, time);
  // Comes after the drop, which still needs the paths, and also removes the expand timer that
  // drop_position has just started.
  clear_drop(view);
  gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(view), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
}

static void dravik_tree_view_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time) {
  clear_drop(DRAVIK_TREE_VIEW(widget));
  GTK_WIDGET_CLASS(dravik_tree_view_parent_class)->drag_leave(widget, context, time);
}

static void dravik_tree_view_class_init(DravikTreeViewClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_tree_view_dispose;
  gobject_class->finalize = dravik_tree_view_finalize;
  gobject_class->get_property = dravik_tree_view_get_property;
  gobject_class->set_property = dravik_tree_view_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = dravik_tree_view_realize;
  widget_class->unrealize = dravik_tree_view_unrealize;
  widget_class->button_press_event = dravik_tree_view_button_press_event;
  widget_class->button_release_event = dravik_tree_view_button_release_event;
  widget_class->popup_menu = dravik_tree_view_popup_menu;
  widget_class->drag_motion = dravik_tree_view_drag_motion;
  widget_class->drag_drop = dravik_tree_view_drag_drop;
  widget_class->drag_data_received = dravik_tree_view_drag_data_received;
  widget_class->drag_leave = dravik_tree_view_drag_leave;

  GtkTreeViewClass* tree_view_class = GTK_TREE_VIEW_CLASS(klass);
  tree_view_class->row_activated = dravik_tree_view_row_activated;
  tree_view_class->test_expand_row = dravik_tree_view_test_expand_row;
  tree_view_class->row_collapsed = dravik_tree_view_row_collapsed;

  klass->delete_selected_files = dravik_tree_view_delete_selected_files;

  // The property is declared by the navigator interface; overriding it ties it to this class's
  // getter and setter.
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_install_property(
      gobject_class, PROP_SHOW_HIDDEN,
      g_param_spec_boolean("show-hidden", "show-hidden", "show-hidden", FALSE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS)));

  // An action signal, so the key bindings below can emit it. The accumulator stops at the first
  // handler that returns TRUE, and the class handler runs last, so a connected handler can take
  // the key first.
  view_signals[DELETE_SELECTED_FILES] =
      g_signal_new(g_intern_static_string("delete-selected-files"), G_TYPE_FROM_CLASS(klass),
                   GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
                   G_STRUCT_OFFSET(DravikTreeViewClass, delete_selected_files), g_signal_accumulator_true_handled,
                   nullptr, nullptr, G_TYPE_BOOLEAN, 0);

  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  // Each binding leads to the same handler, which looks at the current event for Shift where it
  // matters. The keypad's Delete has its own key value and needs its own entries.
  gtk_binding_entry_add_signal(binding_set, GDK_BackSpace, GDK_CONTROL_MASK, "delete-selected-files", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_Delete, GdkModifierType(0), "delete-selected-files", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_Delete, GDK_SHIFT_MASK, "delete-selected-files", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_KP_Delete, GdkModifierType(0), "delete-selected-files", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_KP_Delete, GDK_SHIFT_MASK, "delete-selected-files", 0);
}

GtkWidget* dravik_tree_view_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_TREE_VIEW, nullptr)); }
