// What the standard view's core and its actions share inside app/views.
#pragma once

#include <gtk/gtk.h>

#include "app/views/dravik-standard-view.h"
#include "config/kal-holders.h"
#include "vfs/paths/dravik-vfs-path.h"

// The actions whose sensitivity, visibility or texts the view changes.
enum DravikStandardViewAction {
  ACTION_CREATE_FOLDER,
  ACTION_CREATE_DOCUMENT,
  ACTION_PROPERTIES,
  ACTION_CUT,
  ACTION_COPY,
  ACTION_PASTE,
  ACTION_PASTE_LINKS,
  ACTION_DELETE,
  ACTION_PASTE_INTO_FOLDER,
  ACTION_SELECT_ALL_FILES,
  ACTION_SELECT_BY_PATTERN,
  ACTION_DUPLICATE,
  ACTION_MAKE_LINK,
  ACTION_RENAME,
  ACTION_RESTORE,
  ACTION_ADD_FOLDER_BOOKMARK,
  N_ACTIONS
};

struct _DravikStandardViewPrivate {
  GtkAction* actions[N_ACTIONS] = {};
  GObject* provider_factory = nullptr;
  // An int, so that the impossible level -1 can force the first setting.
  gint zoom_level = DRAVIK_ZOOM_LEVEL_NORMAL;

  // The extension actions of the last context menu.
  GtkActionGroup* custom_actions = nullptr;
  guint custom_merge_id = 0;

  // The delayed context menu.
  guint popup_timer_id = 0;
  gint popup_x = 0;
  gint popup_y = 0;
  gulong popup_release_id = 0;
  gulong popup_motion_id = 0;

  // The newest job's new files: the closure that may still select them,
  // and the paths waiting for the loading to end.
  GClosure* new_files_closure = nullptr;
  GList* new_files_paths = nullptr;

  // The file to scroll to when loading ends.
  DravikFile* scroll_to_file = nullptr;
  gboolean scroll_to_select = FALSE;
  gboolean scroll_to_use_align = FALSE;
  gfloat scroll_to_row_align = 0;
  gfloat scroll_to_col_align = 0;

  // The row to select after the only selected row was deleted.
  GtkTreePath* selection_before_delete = nullptr;

  // Set while the folder's context menu is built and shown: the actions
  // then act on the folder, not on the selection.
  gboolean in_folder_menu = FALSE;
  gint view_flags = DRAVIK_STANDARD_VIEW_FLAG_ICON | DRAVIK_STANDARD_VIEW_FLAG_NAME;

  // Selection changes made in a loop are reported once, when the loop ends.
  gint selection_freeze = 0;
  gboolean selection_pending = FALSE;

  gulong clipboard_changed_id = 0;
  gulong show_thumbnails_id = 0;
  gulong model_row_deleted_id = 0;
  gulong model_row_deleted_after_id = 0;
  gulong model_row_changed_id = 0;
  gulong model_row_changed_after_id = 0;

  // Inside a row signal of the model: a selection change the child reports
  // then waits for one idle after the batch of rows (see rows_changing in
  // the source).
  gint rows_changing = 0;
  guint selection_idle_id = 0;
  // The rebuild after a batch announces the new files from one more idle,
  // so that the window's own work on them is a step of the loop apart.
  gboolean notify_later = FALSE;
  guint notify_idle_id = 0;
  gulong model_error_id = 0;

  // The pending notification of a new status text.
  guint statusbar_idle_id = 0;

  // Drag and drop: the paths dragged out and the paths of the drop coming
  // in, the autoscroll timer, and where the drop stands.
  GList* drag_paths = nullptr;
  GList* drop_paths = nullptr;
  guint autoscroll_id = 0;
  gboolean drop_data_ready = FALSE;
  gboolean drop_data_requested = FALSE;
  gboolean drop_highlight = FALSE;
  gboolean drop_occurred = FALSE;
  // The button-1 press on an item that may become a drag.
  guint drag_press_button = 0;
  gint drag_press_x = 0;
  gint drag_press_y = 0;
};

// Recomputes what the actions may do now (selection, clipboard, folder).
void _dravik_standard_view_update_actions(DravikStandardView* view);
// Adds the action table and the templates action to the view's group.
void _dravik_standard_view_init_actions(DravikStandardView* view);
// The description of the view's menus, merged into the window's manager.
extern const gchar _dravik_standard_view_ui[];
// Selects the files of the paths as after a job (cache look-up), giving
// the child the focus.
void _dravik_standard_view_select_new_paths(DravikStandardView* view, GList* path_list);
// The current folder is in the trash.
gboolean _dravik_standard_view_in_trash(DravikStandardView* view);
// Shows or hides the actions that depend on the folder being the trash.
void _dravik_standard_view_update_folder_actions(DravikStandardView* view);
// Around loops of selection changes: one report at the end.
void _dravik_standard_view_freeze_selection(DravikStandardView* view);
void _dravik_standard_view_thaw_selection(DravikStandardView* view);
// Drops the extension actions of the last context menu.
void _dravik_standard_view_remove_custom_actions(DravikStandardView* view);
// Drag and drop (dravik-standard-view-dnd.cc): set up on the child once it
// exists, stopped at dispose, freed at finalize.
void _dravik_standard_view_dnd_init(DravikStandardView* view);
void _dravik_standard_view_dnd_dispose(DravikStandardView* view);
void _dravik_standard_view_dnd_finalize(DravikStandardView* view);
// Drags the selection out as a URI list, started by BUTTON.
void _dravik_standard_view_begin_drag(DravikStandardView* view, gint button, GdkEvent* event);
