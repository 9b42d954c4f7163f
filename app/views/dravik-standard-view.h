// DravikStandardView: the base of every folder view. A scrolled window whose
// one child (an icon view or a tree view, made by the subclass) shows the
// rows of the folder's list model. The base owns what all views share: the
// model, the three cell renderers, the selection as files, the status text,
// the zoom level and its preference, the file and edit actions with their
// menus, the delayed context menu and the mouse and key shortcuts.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-component.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-view.h"

G_BEGIN_DECLS

typedef struct _DravikListModel DravikListModel;
typedef struct _DravikIconFactory DravikIconFactory;
typedef struct _DravikClipboardManager DravikClipboardManager;
typedef struct _DravikStandardViewPrivate DravikStandardViewPrivate;
typedef struct _DravikStandardViewClass DravikStandardViewClass;
typedef struct _DravikStandardView DravikStandardView;

#define DRAVIK_TYPE_STANDARD_VIEW (dravik_standard_view_get_type())
#define DRAVIK_STANDARD_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_STANDARD_VIEW, DravikStandardView))
#define DRAVIK_STANDARD_VIEW_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_STANDARD_VIEW, DravikStandardViewClass))
#define DRAVIK_IS_STANDARD_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_STANDARD_VIEW))
#define DRAVIK_IS_STANDARD_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_STANDARD_VIEW))
#define DRAVIK_STANDARD_VIEW_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_STANDARD_VIEW, DravikStandardViewClass))

// The bits of "view-flags".
typedef enum {
  DRAVIK_STANDARD_VIEW_FLAG_ICON = 1 << 0,
  DRAVIK_STANDARD_VIEW_FLAG_NAME = 1 << 1,
  DRAVIK_STANDARD_VIEW_FLAG_META = 1 << 2,
  DRAVIK_STANDARD_VIEW_FLAG_THUMBNAIL = 1 << 3,
} DravikStandardViewFlags;

struct _DravikStandardViewClass {
  GtkScrolledWindowClass parent_class;

  // Subclasses fill the first thirteen; the two menu slots default to
  // doing nothing.
  void (*connect_ui_manager)(DravikStandardView* view, GtkUIManager* ui_manager);
  void (*disconnect_ui_manager)(DravikStandardView* view, GtkUIManager* ui_manager);
  // A new list of new paths; the caller frees both.
  GList* (*get_selected_items)(DravikStandardView* view);
  void (*select_all)(DravikStandardView* view);
  void (*unselect_all)(DravikStandardView* view);
  void (*select_path)(DravikStandardView* view, GtkTreePath* path);
  void (*unselect_path)(DravikStandardView* view, GtkTreePath* path);
  gboolean (*path_is_selected)(DravikStandardView* view, GtkTreePath* path);
  void (*set_cursor)(DravikStandardView* view, GtkTreePath* path, gboolean start_editing);
  void (*scroll_to_path)(DravikStandardView* view, GtkTreePath* path, gboolean use_align, gfloat row_align,
                         gfloat col_align);
  // Widget coordinates; a new path or NULL.
  GtkTreePath* (*get_path_at_pos)(DravikStandardView* view, gint x, gint y);
  // TRUE when something is visible; both paths are new.
  gboolean (*get_visible_range)(DravikStandardView* view, GtkTreePath** start_path, GtkTreePath** end_path);
  // Marks the drop target, or none.
  void (*highlight_path)(DravikStandardView* view, GtkTreePath* path);

  // signals
  void (*start_open_location)(DravikStandardView* view, const gchar* initial_text);
  gboolean (*delete_selected_files)(DravikStandardView* view);

  // The preference that keeps this view type's zoom level.
  const gchar* zoom_level_property_name;
};

struct _DravikStandardView {
  GtkScrolledWindow parent;

  DravikPreferences* preferences;
  DravikClipboardManager* clipboard;  // held while realized
  DravikListModel* model;
  gchar* statusbar_text;
  GList* selected_files;
  GtkActionGroup* action_group;
  GtkUIManager* ui_manager;
  guint ui_merge_id;
  DravikIconFactory* icon_factory;  // held while realized
  GtkCellRenderer* icon_renderer;
  GtkCellRenderer* name_renderer;
  GtkCellRenderer* meta_renderer;
  gpointer loading_binding;  // RukBinding
  gboolean loading;

  DravikStandardViewPrivate* priv;
};

GType dravik_standard_view_get_type(void) G_GNUC_CONST;

// Subclasses connect this to their child's selection change.
void dravik_standard_view_selection_changed(DravikStandardView* view);
// The menu of the selection (the folder's when nothing is selected);
// button 0 means the keyboard.
void dravik_standard_view_context_menu(DravikStandardView* view, guint button, guint32 time);
void dravik_standard_view_folder_context_menu(DravikStandardView* view);
// For a right-button press over an item: the menu comes after the popup
// delay or at the release, a drag when the pointer moves first.
void dravik_standard_view_queue_popup(DravikStandardView* view, GdkEventButton* event);
void dravik_standard_view_set_font_size(DravikStandardView* view, gint points);
// A fresh closure (one reference for the caller) that selects the new
// files a job reports; it invalidates the one made before.
GClosure* dravik_standard_view_new_files_closure(DravikStandardView* view);

// Selection commands that the window and the tests reach directly; each
// reports one selection change for the whole loop.
void dravik_standard_view_select_all_files(DravikStandardView* view);
void dravik_standard_view_invert_selection(DravikStandardView* view);
void dravik_standard_view_select_by_pattern(DravikStandardView* view, const gchar* pattern);

G_END_DECLS
