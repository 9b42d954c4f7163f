/*
 * Shows the shortcuts model in a single-column tree view and turns clicks, keys, menu items and
 * drops into actions on its rows. Opening goes through the selection: the selected row's volume is
 * mounted if need be, then its folder is read and handed out through "shortcut-activated" or a new
 * window. A dropped URI list needs two steps, as the data is requested first and judged once it
 * has arrived, with the state between the handlers kept in the private drop data. Rows dragged
 * inside the view are moved in the model directly. Renaming edits the cell in place.
 */
#include "app/window/dravik-shortcuts-view.h"

#include <glib/gi18n-lib.h>

#include <cstring>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/window/dravik-shortcuts-model.h"
#include "app/window/dravik-side-pane-util.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

enum { SHORTCUT_ACTIVATED, LAST_SIGNAL };
guint view_signals[LAST_SIGNAL];

// These numbers come back as the info argument of drag_data_received, which uses them to tell a
// URI list from a row.
enum { TARGET_MODEL_ROW = 0, TARGET_URI_LIST = 1 };

// GTK_TARGET_SAME_WIDGET keeps row drags inside this view, so the drop handler can take the
// selected row as the one being dragged.
const GtkTargetEntry kSourceTargets[] = {
    {const_cast<gchar*>("GTK_TREE_MODEL_ROW"), GTK_TARGET_SAME_WIDGET, TARGET_MODEL_ROW},
};
const GtkTargetEntry kDestinationTargets[] = {
    {const_cast<gchar*>("GTK_TREE_MODEL_ROW"), GTK_TARGET_SAME_WIDGET, TARGET_MODEL_ROW},
    {const_cast<gchar*>("text/uri-list"), 0, TARGET_URI_LIST},
};

constexpr const char* kRowKey = "dravik-shortcuts-row";

// Holds C++ members whose constructors and destructors must run, so it is created with new in init
// and deleted in finalize instead of living in the zeroed GObject memory.
struct Private {
  kal::Ref<DravikPreferences> preferences;
  GtkCellRenderer* icon_renderer = nullptr;  // owned by the column
  GtkCellRenderer* text_renderer = nullptr;
  // The column that holds both renderers; rename needs it to place the cursor and row_at_position
  // to measure a row.
  GtkTreeViewColumn* column = nullptr;
  kal::Ref<DravikxProviderFactory> provider_factory;
  DravikSidePaneClicks clicks;
  // Carries the dropped paths between the drag handlers: ready says whether a motion can be judged
  // yet, occurred whether the data was requested by a real drop.
  DravikSidePaneDropData drop_data;
  // The handler gets the bare view pointer, so it must be disconnected before the view is gone.
  kal::Connection emblems_changed;
};

// What a row shows, with references.
struct Row {
  // Null while the row has no folder to offer, as with a volume that is not mounted; test it
  // before use.
  kal::Ref<DravikFile> file;
  kal::Ref<DravikVfsVolume> volume;
  bool bookmark = false;
};

}  // namespace

struct _DravikShortcutsView {
  GtkTreeView parent;
  Private* priv;
};

G_DEFINE_TYPE(DravikShortcutsView, dravik_shortcuts_view, GTK_TYPE_TREE_VIEW)

namespace {

GtkTreeModel* model_of(DravikShortcutsView* view) { return gtk_tree_view_get_model(GTK_TREE_VIEW(view)); }

// gtk_tree_model_get hands out a new reference for object columns, and adopting them here lets Row
// release them. A Row therefore stays usable after the model changes, while the iterator may not.
Row row_at(GtkTreeModel* model, GtkTreeIter* iter) {
  DravikFile* file = nullptr;
  DravikVfsVolume* volume = nullptr;
  gboolean bookmark = FALSE;
  gtk_tree_model_get(model, iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE, &file, DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME,
                     &volume, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK, &bookmark, -1);
  return Row{kal::adopt(file), kal::adopt(volume), bookmark != FALSE};
}

bool selected(DravikShortcutsView* view, GtkTreeIter* iter) {
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  return gtk_tree_selection_get_selected(selection, nullptr, iter) != FALSE;
}

// Mounts the selected row's volume when it is not mounted yet.
bool mount_step(DravikShortcutsView* view) {
  GtkTreeIter iter;
  // An empty selection counts as success here; the callers then find no selected folder and do
  // nothing.
  if (!selected(view, &iter)) return true;
  Row row = row_at(model_of(view), &iter);
  // True means the caller can read the folder right away. Otherwise the result of the mount helper
  // decides, and on false the callers stop without opening anything.
  if (!row.volume || dravik_vfs_volume_is_mounted(row.volume.get())) return true;
  return _dravik_side_pane_mount(GTK_WIDGET(view), row.volume.get());
}

// The selected row's folder, read after the mount step (a volume's folder
// exists only once it is mounted).
kal::Ref<DravikFile> selected_folder(DravikShortcutsView* view) {
  GtkTreeIter iter;
  if (!selected(view, &iter)) return nullptr;
  return row_at(model_of(view), &iter).file;
}

void open_selected(DravikShortcutsView* view) {
  if (!mount_step(view)) return;
  // The local reference keeps the folder alive for the whole emission, even if a handler changes
  // the model or the selection.
  if (auto folder = selected_folder(view)) g_signal_emit(view, view_signals[SHORTCUT_ACTIVATED], 0, folder.get());
}

void open_selected_in_new_window(DravikShortcutsView* view) {
  if (!mount_step(view)) return;
  if (auto folder = selected_folder(view)) {
    auto application = kal::adopt(dravik_application_get());
    dravik_application_open_window_or_process(application.get(), folder.get(), gtk_widget_get_screen(GTK_WIDGET(view)));
  }
}

kal::Ref<DravikVfsVolume> selected_volume(DravikShortcutsView* view) {
  GtkTreeIter iter;
  if (!selected(view, &iter)) return nullptr;
  return row_at(model_of(view), &iter).volume;
}

void unmount_selected(DravikShortcutsView* view) {
  if (auto volume = selected_volume(view)) _dravik_side_pane_unmount(GTK_WIDGET(view), volume.get());
}

void eject_selected(DravikShortcutsView* view) {
  if (auto volume = selected_volume(view)) _dravik_side_pane_eject(GTK_WIDGET(view), volume.get());
}

void mount_selected(DravikShortcutsView* view) { mount_step(view); }

// The row the menu was opened for, found again through the item's row
// reference.
bool menu_row(GtkWidget* item, GtkTreeIter* iter) {
  // The row reference follows its row while the menu is open, even when rows are added or moved
  // above it. If the row has been deleted, its path is null and the menu item does nothing.
  auto* reference = static_cast<GtkTreeRowReference*>(g_object_get_data(G_OBJECT(item), kRowKey));
  GtkTreePath* path = reference != nullptr ? gtk_tree_row_reference_get_path(reference) : nullptr;
  if (path == nullptr) return false;
  bool found = gtk_tree_model_get_iter(gtk_tree_row_reference_get_model(reference), iter, path);
  gtk_tree_path_free(path);
  return found;
}

void remove_shortcut(GtkWidget* item) {
  GtkTreeIter iter;
  auto* view = DRAVIK_SHORTCUTS_VIEW(g_object_get_data(G_OBJECT(item), "dravik-view"));
  if (!menu_row(item, &iter)) return;
  GtkTreePath* path = gtk_tree_model_get_path(model_of(view), &iter);
  dravik_shortcuts_model_remove(DRAVIK_SHORTCUTS_MODEL(model_of(view)), path);
  gtk_tree_path_free(path);
}

void rename_shortcut(GtkWidget* item) {
  GtkTreeIter iter;
  auto* view = DRAVIK_SHORTCUTS_VIEW(g_object_get_data(G_OBJECT(item), "dravik-view"));
  if (!menu_row(item, &iter)) return;
  Private* priv = view->priv;
  GtkTreePath* path = gtk_tree_model_get_path(model_of(view), &iter);
  // The cell must be editable before the cursor is set, because the final TRUE starts editing at
  // once and that works only on an editable cell. It is editable only for this one edit; on_edited
  // and the "editing-canceled" handler switch it back.
  g_object_set(priv->text_renderer, "editable", TRUE, nullptr);
  gtk_tree_view_set_cursor_on_cell(GTK_TREE_VIEW(view), path, priv->column, priv->text_renderer, TRUE);
  gtk_tree_path_free(path);
}

void on_edited(GtkCellRendererText* renderer, const gchar* path_string, const gchar* new_text,
               DravikShortcutsView* view) {
  // Switched off first, whether or not the row is still found, so that a later click on the name
  // does not start another edit.
  g_object_set(renderer, "editable", FALSE, nullptr);
  GtkTreePath* path = gtk_tree_path_new_from_string(path_string);
  GtkTreeIter iter;
  // The path is text such as "3" and is looked up again in the model; a row that no longer exists
  // is skipped.
  if (path != nullptr && gtk_tree_model_get_iter(model_of(view), &iter, path))
    dravik_shortcuts_model_rename(DRAVIK_SHORTCUTS_MODEL(model_of(view)), &iter, new_text);
  if (path != nullptr) gtk_tree_path_free(path);
}

void attach_row(GtkWidget* item, DravikShortcutsView* view, GtkTreePath* path) {
  // Stored without a reference, so the pointer is valid only as long as the view lives. The row
  // reference below is owned by the item and freed with it.
  g_object_set_data(G_OBJECT(item), "dravik-view", view);
  g_object_set_data_full(G_OBJECT(item), kRowKey, gtk_tree_row_reference_new(model_of(view), path),
                         reinterpret_cast<GDestroyNotify>(gtk_tree_row_reference_free));
}

void context_menu(DravikShortcutsView* view, GtkTreePath* path, guint button, guint32 time) {
  Private* priv = view->priv;
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model_of(view), &iter, path)) return;
  Row row = row_at(model_of(view), &iter);
  DravikVfsVolume* volume = row.volume.get();
  DravikFile* file = row.file.get();

  // Static, so the address passed to the helper stays valid after this function returns and the
  // menu is still showing.
  static const DravikSidePaneRowItems items = {G_CALLBACK(open_selected), G_CALLBACK(open_selected_in_new_window),
                                               G_CALLBACK(mount_selected), G_CALLBACK(unmount_selected),
                                               G_CALLBACK(eject_selected)};
  GtkWidget* menu = gtk_menu_new();
  _dravik_side_pane_append_row_items(menu, GTK_WIDGET(view), file, volume, TRUE, &items);
  // The null test must come first, as a row without a folder has no info to read. The separator is
  // added only when the helper reports that it appended folder actions.
  if (file != nullptr && dravik_vfs_path_get_scheme(file->info->path) != DRAVIK_VFS_PATH_SCHEME_TRASH &&
      _dravik_side_pane_append_folder_actions(menu, GTK_WIDGET(view), priv->provider_factory.get(), file))
    _dravik_side_pane_append_separator(menu);
  GtkWidget* remove = _dravik_side_pane_append_item(menu, _("_Remove Shortcut"), GTK_STOCK_REMOVE, row.bookmark,
                                                    nullptr, nullptr);
  // Remove and rename are connected here and not through the helper because their handlers need
  // the item itself: they read the view and the row reference from it. That ties them to the row
  // the menu was opened for, whereas the items in the table above work on the selection.
  attach_row(remove, view, path);
  g_signal_connect(remove, "activate", G_CALLBACK(remove_shortcut), nullptr);
  GtkWidget* rename = _dravik_side_pane_append_item(menu, _("Re_name Shortcut"), nullptr, row.bookmark, nullptr,
                                                    nullptr);
  attach_row(rename, view, path);
  g_signal_connect(rename, "activate", G_CALLBACK(rename_shortcut), nullptr);

  dravik_gtk_menu_run(GTK_MENU(menu), view, nullptr, nullptr, button, time);
}

// ---- Drops --------------------------------------------------------------

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }
GdkAtom model_row_atom() { return gdk_atom_intern_static_string("GTK_TREE_MODEL_ROW"); }

// The action a drop that makes bookmarks takes: link, else copy, else move.
GdkDragAction bookmark_action(GdkDragContext* context) {
  GdkDragAction suggested = gdk_drag_context_get_suggested_action(context);
  GdkDragAction actions = gdk_drag_context_get_actions(context);
  // The order of this list decides, not the suggestion: with copy and move allowed and move
  // suggested, link fails and copy is returned. Zero means none of the three is possible.
  for (GdkDragAction action : {GDK_ACTION_LINK, GDK_ACTION_COPY, GDK_ACTION_MOVE})
    if (suggested == action || (actions & action) != 0) return action;
  return GdkDragAction(0);
}

gint n_rows(DravikShortcutsView* view) { return gtk_tree_model_iter_n_children(model_of(view), nullptr); }

// The row at a pointer position (widget coordinates), the height of its
// background area and the pointer's offset in it.
GtkTreePath* row_at_position(DravikShortcutsView* view, gint x, gint y, gint* height, gint* offset) {
  gint bx = 0;
  gint by = 0;
  // Drag handlers get widget coordinates, but the row lookup and the background area both use bin
  // window coordinates, so the offset is right only after this conversion.
  gtk_tree_view_convert_widget_to_bin_window_coords(GTK_TREE_VIEW(view), x, y, &bx, &by);
  GtkTreePath* path = nullptr;
  // On null, height and offset are left untouched; otherwise the caller owns the path and must
  // free it.
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), bx, by, &path, nullptr, nullptr, nullptr)) return nullptr;
  GdkRectangle area;
  // The background area is used since these areas adjoin without gaps, unlike cell areas, so each
  // pointer position in a row gives an offset from 0 to height - 1.
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(view), path, view->priv->column, &area);
  *height = area.height;
  *offset = by - area.y;
  return path;
}

// Where a dropped row or a new bookmark goes: before the row under the
// pointer, after it from its lower half on, never among the places.
gint insertion_index(DravikShortcutsView* view, gint x, gint y) {
  const gint n = n_rows(view);
  gint height = 0;
  gint offset = 0;
  GtkTreePath* path = row_at_position(view, x, y, &height, &offset);
  // Below the last row the drop appends, which is why the result ranges from 0 to n and not to n -
  // 1.
  if (path == nullptr) return n;
  gint index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  // With row 4 and a height of 24, offset 11 gives index 4 and offset 12 gives index 5.
  if (offset >= height / 2) ++index;
  auto* model = DRAVIK_SHORTCUTS_MODEL(model_of(view));
  // Moves down past positions the model refuses, such as those among the places. The end position
  // n is never put to the model; it is where the search stops.
  while (index < n) {
    GtkTreePath* at = gtk_tree_path_new_from_indices(index, -1);
    bool possible = dravik_shortcuts_model_drop_possible(model, at);
    gtk_tree_path_free(at);
    if (possible) break;
    ++index;
  }
  return index;
}

void show_insertion(DravikShortcutsView* view, gint index) {
  const gint n = n_rows(view);
  // The indicator needs an existing row, so the end position is drawn as "after the last row":
  // with 9 rows, index 9 becomes row 8 with DROP_AFTER.
  GtkTreePath* path = gtk_tree_path_new_from_indices(index < n ? index : n - 1, -1);
  gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(view), path,
                                  index < n ? GTK_TREE_VIEW_DROP_BEFORE : GTK_TREE_VIEW_DROP_AFTER);
  gtk_tree_path_free(path);
}

// The icon renderer gets the folder that would receive the drop; passing null takes the mark away
// again.
void set_drop_file(DravikShortcutsView* view, DravikFile* file) {
  g_object_set(view->priv->icon_renderer, "drop-file", file, nullptr);
}

// Where a dropped URI list goes. Into FOLDER (set, with the accepted
// actions and the suggested one) on the middle two thirds of a folder row
// that accepts the paths, else new bookmarks at INDEX with the bookmark
// action.
struct UriDrop {
  // Decides how the rest is read: when it is set, index stays 0 and means nothing; when it is
  // null, accepted is 0 and action is the bookmark action.
  kal::Ref<DravikFile> folder;
  GdkDragAction accepted = GdkDragAction(0);
  GdkDragAction action = GdkDragAction(0);
  gint index = 0;
};

// Used for both the motion and the final drop, so the drop follows the same rules as the feedback
// shown before it. Besides returning the decision it sets the row indicator and, for a folder, the
// icon's mark. The dropped paths must have arrived, or no folder can accept them.
UriDrop decide(DravikShortcutsView* view, GdkDragContext* context, gint x, gint y) {
  Private* priv = view->priv;
  UriDrop drop;
  gint height = 0;
  gint offset = 0;
  GtkTreePath* path = row_at_position(view, x, y, &height, &offset);
  if (path != nullptr) {
    // The outer sixths of a row stay free for inserting between rows. With a height of 24 the band
    // is 4, so offsets 5 to 19 aim into the folder, while 0 to 4 and 20 to 23 insert a bookmark.
    const gint band = height / 6;
    GtkTreeIter iter;
    if (band < offset && offset < height - band && gtk_tree_model_get_iter(model_of(view), &iter, path)) {
      Row row = row_at(model_of(view), &iter);
      GdkDragAction suggested = GdkDragAction(0);
      if (row.file && priv->drop_data.paths != nullptr) {
        // The drop test needs the device and the user's rights.
        dravik_file_refresh_if_stale(row.file.get());
        drop.accepted = dravik_file_accepts_drop(row.file.get(), priv->drop_data.paths, context, &suggested);
      }
      // When the folder refuses, drop.folder stays null and the code below treats the same
      // position as a place for new bookmarks.
      if (drop.accepted != 0) {
        drop.folder = row.file;
        drop.action = suggested;
        gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(view), path, GTK_TREE_VIEW_DROP_INTO_OR_AFTER);
        set_drop_file(view, row.file.get());
      }
    }
    gtk_tree_path_free(path);
  }
  if (!drop.folder) {
    drop.action = bookmark_action(context);
    drop.index = insertion_index(view, x, y);
    // Without a possible action the indicator is removed, so no insertion place is shown for a
    // drop that would do nothing.
    if (drop.action != 0)
      show_insertion(view, drop.index);
    else
      gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(view), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
  }
  return drop;
}

void clear_drop(DravikShortcutsView* view) {
  Private* priv = view->priv;
  // Undoes what decide and show_insertion displayed and empties the drop data, so the next drag
  // starts by requesting its own paths.
  set_drop_file(view, nullptr);
  priv->drop_data.clear();
  gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(view), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

// Adds the dropped folders as bookmarks from INDEX on; the first path that
// is no folder ends it with an error (the ones before it stay).
void add_bookmarks(DravikShortcutsView* view, gint index) {
  auto* model = DRAVIK_SHORTCUTS_MODEL(model_of(view));
  kal::Error error;
  for (GList* lp = view->priv->drop_data.paths; lp != nullptr; lp = lp->next) {
    auto* path = static_cast<DravikVfsPath*>(lp->data);
    auto file = kal::adopt(dravik_file_get_for_path(path, error.out()));
    if (!file) break;
    if (!dravik_file_is_directory(file.get())) {
      // The inner temporary lives until the end of this statement, long enough for the display
      // name to be made from it.
      kal::GChars name(g_filename_display_name(kal::GChars(dravik_vfs_path_dup_string(path)).get()));
      g_set_error(error.out(), G_FILE_ERROR, G_FILE_ERROR_NOTDIR, _("The path \"%s\" does not refer to a directory"),
                  name.get());
      break;
    }
    GtkTreePath* at = gtk_tree_path_new_from_indices(index, -1);
    dravik_shortcuts_model_add(model, at, file.get());
    gtk_tree_path_free(at);
    // Stepping on keeps the dropped order: three folders dropped at index 5 are added at 5, 6 and
    // 7. With a fixed index each one would land before the last.
    ++index;
  }
  // Reached after a full run as well as after a break, so one dialog at most appears per drop,
  // naming the first failure.
  if (error) dravik_dialogs_show_error(view, error.get(), "%s", _("Failed to add new shortcut"));
}

// One set of callbacks shared by the press, release and popup-menu handlers, so mouse and keyboard
// lead to the same functions.
constexpr DravikSidePaneActions kActions =
    dravik_side_pane_actions<DravikShortcutsView, open_selected, open_selected_in_new_window, context_menu>();

}  // namespace

// ---- Class --------------------------------------------------------------

static void dravik_shortcuts_view_init(DravikShortcutsView* view) {
  auto* priv = new Private();
  view->priv = priv;
  priv->preferences = kal::adopt(dravik_preferences_get_default());
  priv->provider_factory = kal::adopt(dravikx_provider_factory_get_default());

  auto model = kal::adopt(dravik_shortcuts_model_get_default());
  // The tree view takes its own reference, so the local one can go at the end of init. Everything
  // else reaches the model through model_of.
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(model.get()));

  GtkTreeViewColumn* column = _dravik_side_pane_column_new(
      priv->preferences.get(), "shortcuts-icon-size", "shortcuts-icon-emblems", DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE,
      DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME, &priv->icon_renderer);
  priv->column = column;

  priv->text_renderer = gtk_cell_renderer_text_new();
  g_object_set(priv->text_renderer, "ellipsize-set", TRUE, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars",
               gint(strlen(_("File System"))), nullptr);
  g_signal_connect(priv->text_renderer, "edited", G_CALLBACK(on_edited), view);
  // Leaving the edit without a new name does not emit "edited", so this handler is needed to make
  // the cell read-only again.
  g_signal_connect(priv->text_renderer, "editing-canceled",
                   G_CALLBACK(+[](GtkCellRenderer* renderer) { g_object_set(renderer, "editable", FALSE, nullptr); }),
                   nullptr);
  gtk_tree_view_column_pack_start(column, priv->text_renderer, TRUE);
  gtk_tree_view_column_set_attributes(column, priv->text_renderer, "text", DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_set_row_separator_func(
      GTK_TREE_VIEW(view),
      [](GtkTreeModel* m, GtkTreeIter* iter, gpointer) -> gboolean {
        gboolean separator = FALSE;
        gtk_tree_model_get(m, iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR, &separator, -1);
        return separator;
      },
      nullptr, nullptr);
  // selected() depends on this mode, as gtk_tree_selection_get_selected does not work with
  // multiple selection.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_SINGLE);

  // The swapped connection passes the view as first argument, which lets gtk_widget_queue_draw
  // serve as the handler directly.
  priv->emblems_changed = kal::Connection(
      priv->preferences.get(), g_signal_connect_swapped(priv->preferences.get(), "notify::shortcuts-icon-emblems",
                                                        G_CALLBACK(gtk_widget_queue_draw), view));

  gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(view), GDK_BUTTON1_MASK, kSourceTargets,
                                         G_N_ELEMENTS(kSourceTargets), GDK_ACTION_MOVE);
  // No default behaviour is requested, so the handlers below must do it all: report the drag
  // status, draw the indicator, request the data and finish the drag.
  gtk_drag_dest_set(GTK_WIDGET(view), GtkDestDefaults(0), kDestinationTargets, G_N_ELEMENTS(kDestinationTargets),
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
}

static void dravik_shortcuts_view_finalize(GObject* object) {
  Private* priv = DRAVIK_SHORTCUTS_VIEW(object)->priv;
  // Comes before the delete while the preferences reference is still held, and makes sure no
  // notification reaches a view that is being finalized.
  priv->emblems_changed.disconnect();
  delete priv;
  G_OBJECT_CLASS(dravik_shortcuts_view_parent_class)->finalize(object);
}

static gboolean dravik_shortcuts_view_button_press_event(GtkWidget* widget, GdkEventButton* event) {
  Private* priv = DRAVIK_SHORTCUTS_VIEW(widget)->priv;
  priv->clicks.forget();
  // The first click of a double click opened the row already.
  if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
  // The parent runs first because it moves the selection to the pressed row, and the open
  // functions act on the selection. Its result is passed on to the click tracking.
  gboolean result = GTK_WIDGET_CLASS(dravik_shortcuts_view_parent_class)->button_press_event(widget, event);
  return priv->clicks.pressed(GTK_TREE_VIEW(widget), event, result, kActions);
}

static gboolean dravik_shortcuts_view_button_release_event(GtkWidget* widget, GdkEventButton* event) {
  DRAVIK_SHORTCUTS_VIEW(widget)->priv->clicks.released(GTK_TREE_VIEW(widget), event, kActions);
  return GTK_WIDGET_CLASS(dravik_shortcuts_view_parent_class)->button_release_event(widget, event);
}

static void dravik_shortcuts_view_drag_begin(GtkWidget* widget, GdkDragContext* context) {
  // A press that turned into a drag must not open the row on release, so the remembered press is
  // dropped.
  DRAVIK_SHORTCUTS_VIEW(widget)->priv->clicks.forget();
  GTK_WIDGET_CLASS(dravik_shortcuts_view_parent_class)->drag_begin(widget, context);
}

static void dravik_shortcuts_view_row_activated(GtkTreeView* tree_view, GtkTreePath* path, GtkTreeViewColumn* column) {
  if (GTK_TREE_VIEW_CLASS(dravik_shortcuts_view_parent_class)->row_activated != nullptr)
    GTK_TREE_VIEW_CLASS(dravik_shortcuts_view_parent_class)->row_activated(tree_view, path, column);
  // The tree view takes a second press soon after the first for an
  // activation; the first click opened the row already.
  GdkEvent* event = gtk_get_current_event();
  // The event is a copy that has to be freed, so its type is read first. With no current event, as
  // when code activates a row, this is false and the row opens just as it does from the keyboard.
  bool by_mouse = event != nullptr && (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS);
  if (event != nullptr) gdk_event_free(event);
  if (!by_mouse) open_selected(DRAVIK_SHORTCUTS_VIEW(tree_view));
}

static gboolean dravik_shortcuts_view_popup_menu(GtkWidget* widget) {
  return _dravik_side_pane_popup_menu(GTK_TREE_VIEW(widget),
                                      GTK_WIDGET_CLASS(dravik_shortcuts_view_parent_class)->popup_menu, kActions);
}

static gboolean dravik_shortcuts_view_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                                  guint time) {
  auto* view = DRAVIK_SHORTCUTS_VIEW(widget);
  Private* priv = view->priv;
  // Cleared on each motion, so the mark does not stay on a folder the pointer has left; decide
  // sets it again if it still applies.
  set_drop_file(view, nullptr);
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target == uri_list_atom()) {
    // The paths are not known on the first motion, so they are requested and TRUE keeps the view
    // as the drop site. drag_data_received answers that request, and later motions go on to
    // decide.
    if (!priv->drop_data.ready) {
      gtk_drag_get_data(widget, context, target, time);
      return TRUE;
    }
    UriDrop drop = decide(view, context, x, y);
    gdk_drag_status(context, drop.action, time);
    return TRUE;
  }
  if (target == model_row_atom()) {
    GdkDragAction action = bookmark_action(context);
    // FALSE tells GTK that this position is no drop site, so no status needs to be sent.
    if (action == 0) return FALSE;
    show_insertion(view, insertion_index(view, x, y));
    gdk_drag_status(context, action, time);
    return TRUE;
  }
  return FALSE;
}

static void dravik_shortcuts_view_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                                     GtkSelectionData* data, guint info, guint time) {
  auto* view = DRAVIK_SHORTCUTS_VIEW(widget);
  Private* priv = view->priv;
  priv->drop_data.receive(data, info == TARGET_URI_LIST);
  // The data answers a motion, not a drop. The paths are now stored, and the drag is refused for
  // the moment until the next motion judges them at its own position.
  if (!priv->drop_data.occurred) {
    gdk_drag_status(context, GdkDragAction(0), time);
    return;
  }
  // Reset before the drop is handled, so that data arriving for a later drag is not mistaken for a
  // drop.
  priv->drop_data.occurred = false;
  gboolean success = FALSE;
  if (info == TARGET_URI_LIST) {
    UriDrop drop = decide(view, context, x, y);
    // Three outcomes are possible: into the folder, as bookmarks at the index, or nothing when no
    // action is available. Only the first can set success.
    if (drop.folder && (drop.accepted & (GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK)) != 0) {
      success = _dravik_side_pane_drop_into(widget, drop.folder.get(), priv->drop_data.paths, drop.action,
                                            drop.accepted, time);
    } else if (!drop.folder && drop.action != 0) {
      // The source never deletes what was dropped to make bookmarks.
      add_bookmarks(view, drop.index);
    }
  }
  // Must follow both branches, as they read the paths that this call clears.
  clear_drop(view);
  gtk_drag_finish(context, success, FALSE, time);
}

static gboolean dravik_shortcuts_view_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                                guint time) {
  auto* view = DRAVIK_SHORTCUTS_VIEW(widget);
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target == uri_list_atom()) {
    // Set before the request, since this flag is all that tells drag_data_received to carry out
    // the drop and finish the drag.
    view->priv->drop_data.occurred = true;
    gtk_drag_get_data(widget, context, target, time);
    return TRUE;
  }
  if (target != model_row_atom()) return FALSE;
  gint insertion = insertion_index(view, x, y);
  GtkTreeIter iter;
  if (selected(view, &iter)) {
    GtkTreePath* source = gtk_tree_model_get_path(model_of(view), &iter);
    // Taking a row out shifts those below it up by one. Dragging row 3 to insertion 6 gives
    // destination 5, while dragging row 6 to insertion 3 gives 3, as nothing above it moves.
    const gint from = gtk_tree_path_get_indices(source)[0];
    // The row lands where the indicator showed: one place less when it
    // leaves a place above the indicator.
    const gint to = from < insertion ? insertion - 1 : insertion;
      GtkTreePath* destination = gtk_tree_path_new_from_indices(to, -1);
    auto* model = DRAVIK_SHORTCUTS_MODEL(model_of(view));
    // The model has the last word on the final position; if it refuses, the row stays where it was
    // and the drag still ends normally.
    if (to < n_rows(view) && dravik_shortcuts_model_drop_possible(model, destination))
      dravik_shortcuts_model_move(model, source, destination);
    gtk_tree_path_free(destination);
    gtk_tree_path_free(source);
  }
  gtk_tree_view_set_drag_dest_row(GTK_TREE_VIEW(view), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
  // The second flag is FALSE so that the source is not told to delete the row, which the model has
  // already moved.
  gtk_drag_finish(context, TRUE, FALSE, time);
  return TRUE;
}

static void dravik_shortcuts_view_drag_leave(GtkWidget* widget, GdkDragContext*, guint) {
  // GTK also sends drag-leave just before drag-drop, so the drop cannot count on paths gathered
  // during motion; drag_drop requests them anew.
  clear_drop(DRAVIK_SHORTCUTS_VIEW(widget));
}

static void dravik_shortcuts_view_class_init(DravikShortcutsViewClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_shortcuts_view_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->button_press_event = dravik_shortcuts_view_button_press_event;
  widget_class->button_release_event = dravik_shortcuts_view_button_release_event;
  widget_class->drag_begin = dravik_shortcuts_view_drag_begin;
  widget_class->drag_motion = dravik_shortcuts_view_drag_motion;
  widget_class->drag_drop = dravik_shortcuts_view_drag_drop;
  widget_class->drag_data_received = dravik_shortcuts_view_drag_data_received;
  widget_class->drag_leave = dravik_shortcuts_view_drag_leave;
  widget_class->popup_menu = dravik_shortcuts_view_popup_menu;
  GTK_TREE_VIEW_CLASS(klass)->row_activated = dravik_shortcuts_view_row_activated;

  // Emitted by open_selected with the folder as its single argument. The zero class offset means
  // there is no default handler, so opening the folder is left to whoever connects.
  view_signals[SHORTCUT_ACTIVATED] =
      g_signal_new(g_intern_static_string("shortcut-activated"), G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                   nullptr, nullptr, g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1, DRAVIK_TYPE_FILE);
}

GtkWidget* dravik_shortcuts_view_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_SHORTCUTS_VIEW, nullptr)); }

void dravik_shortcuts_view_select_by_file(DravikShortcutsView* view, DravikFile* folder) {
  kal_return_if_fail(DRAVIK_IS_SHORTCUTS_VIEW (view));
  kal_return_if_fail(DRAVIK_IS_FILE (folder));
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  // Cleared first, so a folder without a shortcut leaves nothing selected instead of the previous
  // row. Only the selection changes here; "shortcut-activated" is not emitted, so callers can
  // follow the current folder without opening it again.
  gtk_tree_selection_unselect_all(selection);
  GtkTreeIter iter;
  if (dravik_shortcuts_model_iter_for_file(DRAVIK_SHORTCUTS_MODEL(model_of(view)), folder, &iter))
    gtk_tree_selection_select_iter(selection, &iter);
}
