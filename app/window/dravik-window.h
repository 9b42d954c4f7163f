// DravikWindow: the toplevel window of the file manager. It shows one
// folder at a time in one of the four folder views, beside an optional side
// pane, under the location bars and over the status bar; it keeps the
// history and the launcher of its folders, restores each folder's saved
// view settings and remembers where it was in a folder it left. A window
// created while the "desktop" start-up option is set is the screen-sized
// desktop window instead, showing only an icon view.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikWindowClass DravikWindowClass;
typedef struct _DravikWindow DravikWindow;

#define DRAVIK_TYPE_WINDOW (dravik_window_get_type())
#define DRAVIK_WINDOW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_WINDOW, DravikWindow))
#define DRAVIK_WINDOW_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_WINDOW, DravikWindowClass))
#define DRAVIK_IS_WINDOW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_WINDOW))
#define DRAVIK_IS_WINDOW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_WINDOW))
#define DRAVIK_WINDOW_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_WINDOW, DravikWindowClass))

struct _DravikWindowClass {
  GtkWindowClass parent_class;

  // Action signals (keyboard bindings); each answers whether it acted.
  gboolean (*back)(DravikWindow* window);
  gboolean (*reload)(DravikWindow* window);
  gboolean (*toggle_sidepane)(DravikWindow* window);
  gboolean (*zoom_in)(DravikWindow* window);
  gboolean (*zoom_out)(DravikWindow* window);
  gboolean (*zoom_reset)(DravikWindow* window);
  gboolean (*go_up)(DravikWindow* window);
};

// The C++ state of a window (dravik-window-private.h).
struct DravikWindowPrivate;

struct _DravikWindow {
  GtkWindow parent;
  DravikWindowPrivate* priv;
};

GType dravik_window_get_type(void) G_GNUC_CONST;

// Properties: "current-directory" (DravikFile, read and write),
// "show-hidden" (read only), "ui-manager" (read only), "zoom-level"
// (DravikZoomLevel, read and write), "desktop-window" (read only).

// No new reference; NULL while no folder is shown.
DravikFile* dravik_window_get_current_directory(DravikWindow* window);
// Shows the folder (NULL: none). A file that is no folder is refused with
// an error message and the window keeps what it showed; the folder already
// shown is left alone.
void dravik_window_set_current_directory(DravikWindow* window, DravikFile* current_directory);
DravikZoomLevel dravik_window_get_zoom_level(DravikWindow* window);
void dravik_window_set_zoom_level(DravikWindow* window, DravikZoomLevel zoom_level);
gboolean dravik_window_get_show_hidden(DravikWindow* window);
// No new reference.
GtkUIManager* dravik_window_get_ui_manager(DravikWindow* window);
gboolean dravik_window_is_desktop_window(DravikWindow* window);
void dravik_window_scroll_to_file(DravikWindow* window, DravikFile* file, gboolean select, gboolean use_align,
                                  gfloat row_align, gfloat col_align);
// Stores the shown folder's view settings in the metadata store; scope
// mask 1 for this folder, 7 for it and everything below it.
void dravik_window_save_folder_settings(DravikWindow* window, guint scope_mask);
// Opens (creating it when missing) the folder of that name in the home
// folder; FALSE after an error message.
gboolean dravik_window_open_home_folder(DravikWindow* window, const gchar* folder_name);

// Rebuilds the bookmark actions, menu items and keys from the shortcuts
// model; runs on every change of the model.
void dravik_window_update_bookmarks(DravikWindow* window);

// Internal steps, shared with the tests.
// The folder view shown (a DravikView widget), or NULL; no new reference.
GtkWidget* _dravik_window_get_view(DravikWindow* window);
// The view type the window accepts for a stored type name: one of the four
// concrete folder views, or the icon view for anything else (NULL, "void",
// an unknown name, an abstract type or a type that is no folder view).
GType _dravik_window_view_type_for_name(const gchar* type_name);

G_END_DECLS
