// The stand-in folder view of the window while the folder views are not in
// the program: a plain icon grid of the folder's files that opens folders in
// the window and other files with their applications. It implements the
// three window-part interfaces, so the window treats it as any view.
#include <glib/gi18n-lib.h>

#include <string>

#include "app/core/dravik-component.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-folder.h"
#include "app/core/dravik-icon-factory.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-view.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-file-info.h"

namespace {

// GObject reserves property id 0, so PROP_0 only fills that slot. The other ids are tied to the
// interfaces' properties in seam_view_class_init.
enum {
  PROP_0,
  PROP_CURRENT_DIRECTORY,
  PROP_SELECTED_FILES,
  PROP_UI_MANAGER,
  PROP_LOADING,
  PROP_STATUSBAR_TEXT,
  PROP_SHOW_HIDDEN,
  PROP_ZOOM_LEVEL,
  PROP_VIEW_FLAGS,
};

// These numbers index the type list given to gtk_list_store_new in seam_view_init, so the two must
// keep the same order.
enum { COLUMN_ICON, COLUMN_NAME, COLUMN_FILE, N_COLUMNS };

// The parent instance must stay the first member, because GObject casts the same pointer between
// both types. GObject hands out zeroed memory, so the pointers start as null and show_hidden as
// FALSE. The view owns a reference on the store, directory, folder and UI manager, and one on each
// file in selected_files; icon_view belongs to the container.
struct SeamView {
  GtkScrolledWindow parent;
  GtkWidget* icon_view;
  GtkListStore* store;
  DravikFile* current_directory;
  DravikFolder* folder;
  GList* selected_files;
  GtkUIManager* ui_manager;
  gchar* statusbar_text;
  gboolean show_hidden;
  DravikZoomLevel zoom_level;
  gint view_flags;
};

struct SeamViewClass {
  GtkScrolledWindowClass parent_class;
};

// Declared ahead of its body because the SEAM_VIEW cast below calls it.
GType seam_view_get_type();
#define SEAM_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), seam_view_get_type(), SeamView))

// Set once in seam_view_class_init; dispose and finalize chain up through it.
gpointer seam_view_parent_class = nullptr;

// Counts the rows of the store, not the files of the folder, so files that fill leaves out are not
// included. The new text is in place before the notification, so a handler that reads the property
// gets the current one. Untranslated, 1 row gives "1 item" and 0 rows give "0 items".
void update_status(SeamView* view) {
  gint count = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(view->store), nullptr);
  g_free(view->statusbar_text);
  view->statusbar_text = g_strdup_printf(ngettext("%d item", "%d items", count), count);
  g_object_notify(G_OBJECT(view), "statusbar-text");
}

// Rebuilds all rows from the folder. It runs after a change of folder, of its files, of the hidden
// setting or of the zoom level, since each of these can alter which rows exist or which icons they
// carry.
void fill(SeamView* view) {
  gtk_list_store_clear(view->store);
  if (view->folder == nullptr) return;
  auto factory = kal::adopt(dravik_icon_factory_get_default());
  gint size = dravik_zoom_level_to_icon_size(view->zoom_level);
  // The list is walked in place and not freed here.
  for (GList* lp = dravik_folder_get_files(view->folder); lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    const gchar* name = file->info->display_name;
    // With show_hidden off, ".profile" and "notes.txt~" are both skipped. The null test guards
    // name[0]; a file without a display name is kept.
    if (!view->show_hidden && name != nullptr && (name[0] == '.' || g_str_has_suffix(name, "~"))) continue;
    // The store takes its own reference on the pixbuf, so the one adopted here is dropped at the
    // end of each pass.
    auto icon = kal::adopt(dravik_icon_factory_load_file_icon(factory.get(), file, DRAVIK_FILE_ICON_STATE_DEFAULT,
                                                              size));
    GtkTreeIter iter;
    // Position -1 means append, but the store is sorted, so the row ends up in its place by name.
    // Giving the values together with the insertion means that the icon view is never told of a
    // row that is still empty. The last -1 ends the column list.
    gtk_list_store_insert_with_values(view->store, &iter, -1, COLUMN_ICON, icon.get(), COLUMN_NAME, name,
                                      COLUMN_FILE, file, -1);
  }
  update_status(view);
}

// Ignores the list of changed files and refills everything, so the work grows with the size of the
// folder and not with the size of the change.
void on_folder_changed(DravikFolder*, GList*, SeamView* view) { fill(view); }

// The rows are refilled before "loading" is announced, so handlers of that notification find the
// store up to date.
void on_folder_loading(DravikFolder*, GParamSpec*, SeamView* view) {
  fill(view);
  g_object_notify(G_OBJECT(view), "loading");
}

// Moves the view to another directory, or to none when given null, as dispose does. The old folder
// is let go first, then the new one is connected, and the notifications come last, when directory,
// folder and rows agree.
void set_folder(SeamView* view, DravikFile* directory) {
  if (view->folder != nullptr) {
    // The handlers hold a bare pointer to the view, and the folder may outlive it through other
    // references, so they must go before the reference does. Matching on the data alone removes
    // all three at once.
    g_signal_handlers_disconnect_matched(view->folder, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, view);
    g_clear_object(&view->folder);
  }
  // The old reference is dropped before the new one is taken, so a caller must not pass the
  // current directory unless it holds a reference of its own. The property setter filters out that
  // case.
  if (view->current_directory != nullptr) g_object_unref(view->current_directory);
  view->current_directory = directory != nullptr ? DRAVIK_FILE(g_object_ref(directory)) : nullptr;
  if (directory != nullptr) {
    // The reference that comes back is kept in the view and released by the g_clear_object above
    // on the next change.
    view->folder = dravik_folder_get_for_file(directory);
    if (view->folder != nullptr) {
      g_signal_connect(view->folder, "files-added", G_CALLBACK(on_folder_changed), view);
      g_signal_connect(view->folder, "files-removed", G_CALLBACK(on_folder_changed), view);
      g_signal_connect(view->folder, "notify::loading", G_CALLBACK(on_folder_loading), view);
    }
  }
  fill(view);
  g_object_notify(G_OBJECT(view), "current-directory");
  g_object_notify(G_OBJECT(view), "loading");
}

// Opens the activated item: a directory is passed on as a navigation request, and another file is
// launched, with a dialog if that fails.
void on_item_activated(GtkIconView*, GtkTreePath* path, SeamView* view) {
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(GTK_TREE_MODEL(view->store), &iter, path)) return;
  DravikFile* file = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(view->store), &iter, COLUMN_FILE, &file, -1);
  // gtk_tree_model_get returns a new reference for an object column. Holding it here keeps the
  // file alive even if the navigation below clears the store and its rows.
  auto hold = kal::adopt(file);
  if (file == nullptr) return;
  if (dravik_file_is_directory(file)) {
    // The cast is valid because the type implements the navigator interface. current_directory is
    // not touched here; it changes when the "current-directory" property is set.
    dravik_navigator_change_directory(reinterpret_cast<DravikNavigator*>(view), file);
    return;
  }
  kal::Error error;
  if (!dravik_file_launch(file, view, error.out()))
    dravik_dialogs_show_error(view, error.get(), _("Failed to open \"%s\""), file->info->display_name);
}

// Rebuilds selected_files from the icon view's selection. The references returned by
// gtk_tree_model_get pass straight into the list, and dravik_file_list_free releases them on the
// next change or in dispose.
void on_selection_changed(GtkIconView* icon_view, SeamView* view) {
  dravik_file_list_free(view->selected_files);
  // The appends below start from this pointer, so it must not keep pointing at the freed list.
  view->selected_files = nullptr;
  GList* paths = gtk_icon_view_get_selected_items(icon_view);
  for (GList* lp = paths; lp != nullptr; lp = lp->next) {
    GtkTreeIter iter;
    DravikFile* file = nullptr;
    if (gtk_tree_model_get_iter(GTK_TREE_MODEL(view->store), &iter, static_cast<GtkTreePath*>(lp->data)))
      gtk_tree_model_get(GTK_TREE_MODEL(view->store), &iter, COLUMN_FILE, &file, -1);
    if (file != nullptr) view->selected_files = g_list_append(view->selected_files, file);
  }
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  g_object_notify(G_OBJECT(view), "selected-files");
}

// Builds the scrolled window, the sorted store and the icon grid on top of it. No folder is set
// yet, so the grid starts empty.
void seam_view_init(GTypeInstance* instance, gpointer) {
  auto* view = reinterpret_cast<SeamView*>(instance);
  view->zoom_level = DRAVIK_ZOOM_LEVEL_NORMAL;
  // 3 is 1 + 2, the icon and name bits of the window's view-flag values.
  view->view_flags = 3;
  // Made through g_object_new, the scrolled window has no scroll bars yet.
  gtk_scrolled_window_set_hadjustment(GTK_SCROLLED_WINDOW(view), nullptr);
  gtk_scrolled_window_set_vadjustment(GTK_SCROLLED_WINDOW(view), nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(view), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(view), GTK_SHADOW_IN);
  // This reference stays with the view until finalize; the icon view takes another for itself.
  view->store = gtk_list_store_new(N_COLUMNS, GDK_TYPE_PIXBUF, G_TYPE_STRING, DRAVIK_TYPE_FILE);
  // Set before there are rows, so that each later insertion is sorted by name.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(view->store), COLUMN_NAME, GTK_SORT_ASCENDING);
  view->icon_view = gtk_icon_view_new_with_model(GTK_TREE_MODEL(view->store));
  gtk_icon_view_set_pixbuf_column(GTK_ICON_VIEW(view->icon_view), COLUMN_ICON);
  gtk_icon_view_set_text_column(GTK_ICON_VIEW(view->icon_view), COLUMN_NAME);
  gtk_icon_view_set_item_width(GTK_ICON_VIEW(view->icon_view), 96);
  g_signal_connect(view->icon_view, "item-activated", G_CALLBACK(on_item_activated), view);
  g_signal_connect(view->icon_view, "selection-changed", G_CALLBACK(on_selection_changed), view);
  gtk_container_add(GTK_CONTAINER(view), view->icon_view);
  gtk_widget_show(view->icon_view);
}

// Dispose can run more than once, so each step copes with fields that are already cleared. The
// folder goes first: emptying the store can change the selection and so rebuild selected_files,
// which is freed after that.
void seam_view_dispose(GObject* object) {
  auto* view = SEAM_VIEW(object);
  if (view->current_directory != nullptr || view->folder != nullptr) set_folder(view, nullptr);
  dravik_file_list_free(view->selected_files);
  view->selected_files = nullptr;
  g_clear_object(&view->ui_manager);
  G_OBJECT_CLASS(seam_view_parent_class)->dispose(object);
}

// The store is released here and not in dispose, because set_folder still clears it while
// disposing.
void seam_view_finalize(GObject* object) {
  auto* view = SEAM_VIEW(object);
  g_object_unref(view->store);
  g_free(view->statusbar_text);
  G_OBJECT_CLASS(seam_view_parent_class)->finalize(object);
}

// The GValue takes its own reference or copy, so the caller's value stays valid when the view
// changes later. "loading" is not stored but asked of the folder on each read, and is FALSE
// without a folder.
void seam_view_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* view = SEAM_VIEW(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, view->current_directory); break;
    case PROP_SELECTED_FILES: g_value_set_boxed(value, view->selected_files); break;
    case PROP_UI_MANAGER: g_value_set_object(value, view->ui_manager); break;
    case PROP_LOADING:
      g_value_set_boolean(value, view->folder != nullptr && dravik_folder_get_loading(view->folder));
      break;
    case PROP_STATUSBAR_TEXT: g_value_set_string(value, view->statusbar_text); break;
    case PROP_SHOW_HIDDEN: g_value_set_boolean(value, view->show_hidden); break;
    case PROP_ZOOM_LEVEL: g_value_set_enum(value, view->zoom_level); break;
    case PROP_VIEW_FLAGS: g_value_set_int(value, view->view_flags); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Directory, hidden setting, zoom level and flags are compared with the stored value first, so
// setting the same value again does not rebuild the rows.
void seam_view_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* view = SEAM_VIEW(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: {
      auto* directory = DRAVIK_FILE(g_value_get_object(value));
      if (directory != view->current_directory) set_folder(view, directory);
      break;
    }
    // Writes are ignored: selected_files only follows the user's selection in the icon view.
    case PROP_SELECTED_FILES: break;
    case PROP_UI_MANAGER:
      g_clear_object(&view->ui_manager);
      // The duplicate is a reference owned by the view. Clearing the old one first is harmless
      // even for the same manager, as the GValue still holds a reference.
      view->ui_manager = GTK_UI_MANAGER(g_value_dup_object(value));
      break;
    case PROP_SHOW_HIDDEN:
      if (view->show_hidden != g_value_get_boolean(value)) {
        view->show_hidden = g_value_get_boolean(value);
        fill(view);
        g_object_notify(object, "show-hidden");
      }
      break;
    case PROP_ZOOM_LEVEL:
      if (view->zoom_level != DravikZoomLevel(g_value_get_enum(value))) {
        view->zoom_level = DravikZoomLevel(g_value_get_enum(value));
        // Icons are loaded at a pixel size taken from the zoom level, so a new level needs new
        // pixbufs in all rows.
        fill(view);
        g_object_notify(object, "zoom-level");
      }
      break;
    case PROP_VIEW_FLAGS:
      if (view->view_flags != g_value_get_int(value)) {
        view->view_flags = g_value_get_int(value);
        g_object_notify(object, "view-flags");
      }
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Overriding works only because seam_view_get_type adds the three interfaces before the class is
// first initialised: GObject looks up each property name in the parent class and the type's
// interfaces.
void seam_view_class_init(gpointer klass, gpointer) {
  seam_view_parent_class = g_type_class_peek_parent(klass);
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = seam_view_dispose;
  gobject_class->finalize = seam_view_finalize;
  gobject_class->get_property = seam_view_get_property;
  gobject_class->set_property = seam_view_set_property;
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");
  g_object_class_override_property(gobject_class, PROP_LOADING, "loading");
  g_object_class_override_property(gobject_class, PROP_STATUSBAR_TEXT, "statusbar-text");
  g_object_class_override_property(gobject_class, PROP_SHOW_HIDDEN, "show-hidden");
  g_object_class_override_property(gobject_class, PROP_ZOOM_LEVEL, "zoom-level");
  g_object_class_override_property(gobject_class, PROP_VIEW_FLAGS, "view-flags");
  // Handlers receive one string. The class offset 0 means that there is no default handler in the
  // class struct.
  g_signal_new("start-open-location", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
               G_TYPE_NONE, 1, G_TYPE_STRING);
}

// Returns the view's own pointer without adding a reference; a caller that keeps it must take one.
DravikFile* navigator_get_current_directory(DravikNavigator* navigator) {
  return SEAM_VIEW(navigator)->current_directory;
}
// Goes through the property, so the interface call and g_object_set share the same-directory test
// and set_folder.
void navigator_set_current_directory(DravikNavigator* navigator, DravikFile* directory) {
  g_object_set(navigator, "current-directory", directory, nullptr);
}
void navigator_iface_init(gpointer iface, gpointer) {
  auto* navigator = static_cast<DravikNavigatorIface*>(iface);
  navigator->get_current_directory = navigator_get_current_directory;
  navigator->set_current_directory = navigator_set_current_directory;
}

GList* component_get_selected_files(DravikComponent* component) { return SEAM_VIEW(component)->selected_files; }
// Does nothing, in line with the "selected-files" case of the property setter.
void component_set_selected_files(DravikComponent*, GList*) {}
GtkUIManager* component_get_ui_manager(DravikComponent* component) { return SEAM_VIEW(component)->ui_manager; }
void component_set_ui_manager(DravikComponent* component, GtkUIManager* ui_manager) {
  g_object_set(component, "ui-manager", ui_manager, nullptr);
}
void component_iface_init(gpointer iface, gpointer) {
  auto* component = static_cast<DravikComponentIface*>(iface);
  component->get_selected_files = component_get_selected_files;
  component->set_selected_files = component_set_selected_files;
  component->get_ui_manager = component_get_ui_manager;
  component->set_ui_manager = component_set_ui_manager;
}

// A view without a folder counts as not loading, the same answer as the "loading" property gives.
gboolean view_get_loading(DravikView* view) {
  auto* self = SEAM_VIEW(view);
  return self->folder != nullptr && dravik_folder_get_loading(self->folder);
}
const gchar* view_get_statusbar_text(DravikView* view) { return SEAM_VIEW(view)->statusbar_text; }
gboolean view_get_show_hidden(DravikView* view) { return SEAM_VIEW(view)->show_hidden; }
void view_set_show_hidden(DravikView* view, gboolean show_hidden) {
  g_object_set(view, "show-hidden", show_hidden, nullptr);
}
DravikZoomLevel view_get_zoom_level(DravikView* view) { return SEAM_VIEW(view)->zoom_level; }
void view_set_zoom_level(DravikView* view, DravikZoomLevel zoom_level) {
  g_object_set(view, "zoom-level", zoom_level, nullptr);
}
// Takes the same path as any zoom change, so the icons are reloaded only if the level differs from
// normal.
void view_reset_zoom_level(DravikView* view) { view_set_zoom_level(view, DRAVIK_ZOOM_LEVEL_NORMAL); }
// Does not touch the store itself: the rows follow through the folder signals connected in
// set_folder.
void view_reload(DravikView* view) {
  if (SEAM_VIEW(view)->folder != nullptr) dravik_folder_reload(SEAM_VIEW(view)->folder);
}
// Reports the first and last visible files. Either out pointer may be null when the caller does
// not need it, and a file that is returned carries a reference which the caller must release. On
// FALSE neither is written.
gboolean view_get_visible_range(DravikView* view, DravikFile** start_file, DravikFile** end_file) {
  auto* self = SEAM_VIEW(view);
  GtkTreePath* start = nullptr;
  GtkTreePath* end = nullptr;
  if (!gtk_icon_view_get_visible_range(GTK_ICON_VIEW(self->icon_view), &start, &end)) return FALSE;
  GtkTreeIter iter;
  if (start_file != nullptr && gtk_tree_model_get_iter(GTK_TREE_MODEL(self->store), &iter, start))
    gtk_tree_model_get(GTK_TREE_MODEL(self->store), &iter, COLUMN_FILE, start_file, -1);
  if (end_file != nullptr && gtk_tree_model_get_iter(GTK_TREE_MODEL(self->store), &iter, end))
    gtk_tree_model_get(GTK_TREE_MODEL(self->store), &iter, COLUMN_FILE, end_file, -1);
  gtk_tree_path_free(start);
  gtk_tree_path_free(end);
  return TRUE;
}
// Searches the rows in order for the same DravikFile pointer. A file without a row, such as a
// hidden one that was filtered out, leaves the scroll position and selection alone.
void view_scroll_to_file(DravikView* view, DravikFile* file, gboolean select, gboolean use_align, gfloat row_align,
                         gfloat col_align) {
  auto* self = SEAM_VIEW(view);
  GtkTreeIter iter;
  gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(self->store), &iter);
  for (; valid; valid = gtk_tree_model_iter_next(GTK_TREE_MODEL(self->store), &iter)) {
    DravikFile* row = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(self->store), &iter, COLUMN_FILE, &row, -1);
    // Releases this row's reference on each pass, including the ones that continue.
    auto hold = kal::adopt(row);
    if (row != file) continue;
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(self->store), &iter);
    gtk_icon_view_scroll_to_path(GTK_ICON_VIEW(self->icon_view), path, use_align, row_align, col_align);
    if (select) gtk_icon_view_select_path(GTK_ICON_VIEW(self->icon_view), path);
    gtk_tree_path_free(path);
    return;
  }
}
void view_iface_init(gpointer iface, gpointer) {
  auto* view = static_cast<DravikViewIface*>(iface);
  view->get_loading = view_get_loading;
  view->get_statusbar_text = view_get_statusbar_text;
  view->get_show_hidden = view_get_show_hidden;
  view->set_show_hidden = view_set_show_hidden;
  view->get_zoom_level = view_get_zoom_level;
  view->set_zoom_level = view_set_zoom_level;
  view->reset_zoom_level = view_reset_zoom_level;
  view->reload = view_reload;
  view->get_visible_range = view_get_visible_range;
  view->scroll_to_file = view_scroll_to_file;
}

// Registers the type on the first call and returns the stored id afterwards. The interfaces are
// added right after registration, before an instance can be made.
GType seam_view_get_type() {
  static GType type = 0;
  if (type == 0) {
    type = g_type_register_static_simple(GTK_TYPE_SCROLLED_WINDOW, "DravikWindowSeamIconView", sizeof(SeamViewClass),
                                         seam_view_class_init, sizeof(SeamView), seam_view_init, GTypeFlags(0));
    // GType copies these structs, so locals are enough.
    const GInterfaceInfo navigator = {navigator_iface_init, nullptr, nullptr};
    const GInterfaceInfo component = {component_iface_init, nullptr, nullptr};
    const GInterfaceInfo view = {view_iface_init, nullptr, nullptr};
    g_type_add_interface_static(type, DRAVIK_TYPE_NAVIGATOR, &navigator);
    g_type_add_interface_static(type, DRAVIK_TYPE_COMPONENT, &component);
    g_type_add_interface_static(type, DRAVIK_TYPE_VIEW, &view);
  }
  return type;
}

}  // namespace

// The way in from outside the anonymous namespace; the first call also registers the type.
GType _dravik_window_seam_stand_in_view_type(void) { return seam_view_get_type(); }
