// What the shortcuts view and the folder tree share: their icon column,
// the clicks that open rows and show their menus, the first items of those
// menus with the volume operations behind them, the extensions' folder
// actions, menu items of the usual kinds, and the URI lists dropped on them.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "app/core/dravik-preferences.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "vfs/volumes/dravik-vfs-volume.h"

G_BEGIN_DECLS

// The toplevel GtkWindow of WIDGET, or NULL.
GtkWidget* _dravik_side_pane_window(GtkWidget* widget);

// Mounts, unmounts or ejects VOLUME with the toplevel of WIDGET as parent;
// on failure shows "Failed to mount \"%s\"" (unmount, eject) with the
// volume's name and answers FALSE.
gboolean _dravik_side_pane_mount(GtkWidget* widget, DravikVfsVolume* volume);
gboolean _dravik_side_pane_unmount(GtkWidget* widget, DravikVfsVolume* volume);
gboolean _dravik_side_pane_eject(GtkWidget* widget, DravikVfsVolume* volume);

// Appends one item per folder action of every menu provider for FOLDER in
// WIDGET's toplevel window; TRUE when there was one.
gboolean _dravik_side_pane_append_folder_actions(GtkWidget* menu, GtkWidget* widget, DravikxProviderFactory* factory,
                                                 DravikFile* folder);

// A shown item; STOCK_ID (or NULL) gives its image. The callback gets
// DATA.
GtkWidget* _dravik_side_pane_append_item(GtkWidget* menu, const gchar* mnemonic, const gchar* stock_id,
                                         gboolean sensitive, GCallback callback, gpointer data);
void _dravik_side_pane_append_separator(GtkWidget* menu);

// Whether FILE is the root of the trash.
gboolean _dravik_side_pane_is_trash_root(DravikFile* file);

// What the first items of a row's menu call; each gets the pane.
typedef struct {
  GCallback open;
  GCallback open_in_new_window;
  GCallback mount;
  GCallback unmount;
  GCallback eject;
} DravikSidePaneRowItems;

// The first items of the menu of a row showing FILE and VOLUME (either may
// be NULL): "_Open" and "Open in New Window" (sensitive when OPENABLE), a
// separator, then the volume's mount item and its eject or unmount item,
// or "_Empty Trash" for the trash root, with a separator after them.
void _dravik_side_pane_append_row_items(GtkWidget* menu, GtkWidget* pane, DravikFile* file, DravikVfsVolume* volume,
                                        gboolean openable, const DravikSidePaneRowItems* items);

// The single column both panes show: a shortcuts icon renderer (returned
// in ICON_RENDERER, owned by the column) for the FILE_COLUMN and
// VOLUME_COLUMN of the model, its size and emblems bound to the
// preferences SIZE_PROPERTY and EMBLEMS_PROPERTY. The pane packs its text
// and appends the column.
GtkTreeViewColumn* _dravik_side_pane_column_new(DravikPreferences* preferences, const gchar* size_property,
                                                const gchar* emblems_property, gint file_column, gint volume_column,
                                                GtkCellRenderer** icon_renderer);

// Copies, moves or links PATHS into FOLDER with the ACTION a drop chose,
// asking first for GDK_ACTION_ASK among the ACCEPTED ones; TRUE when the
// operation was started.
gboolean _dravik_side_pane_drop_into(GtkWidget* widget, DravikFile* folder, GList* paths, GdkDragAction action,
                                     GdkDragAction accepted, guint time);

G_END_DECLS

// What a pane does for its rows: opens the selected one (in a new window)
// and shows the menu of the row at PATH.
struct DravikSidePaneActions {
  void (*open)(GtkTreeView* view);
  void (*open_in_new_window)(GtkTreeView* view);
  void (*context_menu)(GtkTreeView* view, GtkTreePath* path, guint button, guint32 time);
};

// The actions of a pane of type VIEW (a GtkTreeView subclass) from its own
// functions.
template <typename View, void (*open)(View*), void (*open_in_new_window)(View*),
          void (*context_menu)(View*, GtkTreePath*, guint, guint32)>
constexpr DravikSidePaneActions dravik_side_pane_actions() {
  return DravikSidePaneActions{
      [](GtkTreeView* view) { open(reinterpret_cast<View*>(view)); },
      [](GtkTreeView* view) { open_in_new_window(reinterpret_cast<View*>(view)); },
      [](GtkTreeView* view, GtkTreePath* path, guint button, guint32 time) {
        context_menu(reinterpret_cast<View*>(view), path, button, time);
      },
  };
}

// The clicks on a pane's rows: a right click opens the row's menu; a plain
// left or middle click opens the selected row when the same button comes
// up again with no drag in between.
class DravikSidePaneClicks {
 public:
  // Drops the press being followed: before the tree view's own handler
  // sees a new press, and when a drag begins.
  void forget() { pressed_button_ = -1; }
  // After the tree view's own handler answered RESULT for EVENT; the
  // answer to give for it.
  gboolean pressed(GtkTreeView* view, GdkEventButton* event, gboolean result, const DravikSidePaneActions& actions);
  void released(GtkTreeView* view, GdkEventButton* event, const DravikSidePaneActions& actions);

 private:
  gint pressed_button_ = -1;
};

// The "popup-menu" keybinding: the menu of the selected row, else what
// PARENT_POPUP_MENU (the parent class's slot, may be NULL) does.
gboolean _dravik_side_pane_popup_menu(GtkTreeView* view, gboolean (*parent_popup_menu)(GtkWidget*),
                                      const DravikSidePaneActions& actions);

// The URI list a drag brings, fetched once per drag on the first motion
// and again at the drop.
struct DravikSidePaneDropData {
  bool ready = false;     // the data came (PATHS may still be empty)
  bool occurred = false;  // the drop happened; the next data is for it
  GList* paths = nullptr;

  DravikSidePaneDropData() = default;
  DravikSidePaneDropData(const DravikSidePaneDropData&) = delete;
  DravikSidePaneDropData& operator=(const DravikSidePaneDropData&) = delete;
  ~DravikSidePaneDropData();

  // Takes the paths of DATA when they have not come yet; URI_LIST tells
  // whether DATA is of the URI list target.
  void receive(GtkSelectionData* data, bool uri_list);
  // The drag is over: the next one fetches its own.
  void clear();
};
