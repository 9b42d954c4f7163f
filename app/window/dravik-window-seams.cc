#include "app/window/dravik-window-seams.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <cstring>
#include <string>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-clipboard-manager.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-dnd.h"
#include "app/dialogs/dravik-chooser-dialog.h"
#include "app/window/dravik-shortcuts-model.h"
#include "config/kal-holders.h"

namespace {

// ---- Completion list ------------------------------------------------------

constexpr gint N_LIST_COLUMNS = DRAVIK_COLUMN_METAINFO + 1;
constexpr const char* FOLDER_KEY = "dravik-seam-folder";

gchar* display_file_name(DravikFile* file) {
  const gchar* name = dravik_vfs_path_get_name(file->info->path);
  return g_filename_display_name(name != nullptr ? name : "");
}

gint compare_rows(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer) {
  DravikFile* file_a = nullptr;
  DravikFile* file_b = nullptr;
  gtk_tree_model_get(model, a, DRAVIK_COLUMN_FILE, &file_a, -1);
  gtk_tree_model_get(model, b, DRAVIK_COLUMN_FILE, &file_b, -1);
  auto hold_a = kal::adopt(file_a);
  auto hold_b = kal::adopt(file_b);
  if (file_a == nullptr || file_b == nullptr) return (file_a != nullptr) - (file_b != nullptr);
  gboolean dir_a = dravik_file_is_directory_no_refresh(file_a);
  gboolean dir_b = dravik_file_is_directory_no_refresh(file_b);
  if (dir_a != dir_b) return dir_a ? -1 : 1;
  kal::GChars name_a(display_file_name(file_a));
  kal::GChars name_b(display_file_name(file_b));
  return strcmp(name_a.get(), name_b.get());
}

void add_files(GtkListStore* store, GList* files) {
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    kal::GChars file_name(display_file_name(file));
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(store, &iter, -1, DRAVIK_COLUMN_FILE, file, DRAVIK_COLUMN_NAME,
                                      file->info->display_name, DRAVIK_COLUMN_FILE_NAME, file_name.get(),
                                      DRAVIK_COLUMN_NONE, file_name.get(), -1);
  }
}

void remove_files(GtkListStore* store, GList* files) {
  GtkTreeIter iter;
  gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter);
  while (valid) {
    DravikFile* file = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, DRAVIK_COLUMN_FILE, &file, -1);
    auto hold = kal::adopt(file);
    if (g_list_find(files, file) != nullptr)
      valid = gtk_list_store_remove(store, &iter);
    else
      valid = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter);
  }
}

// What the model keeps of its folder: the folder and the two connections.
struct Followed {
  kal::Ref<DravikFolder> folder;
  kal::Connection added;
  kal::Connection removed;
};

void icon_cell_data(GtkCellLayout*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
  DravikFile* file = nullptr;
  gtk_tree_model_get(model, iter, DRAVIK_COLUMN_FILE, &file, -1);
  auto hold = kal::adopt(file);
  kal::Ref<GdkPixbuf> icon;
  if (file != nullptr)
    icon = kal::adopt(_dravik_seam_file_icon(gdk_screen_get_default(), file, DRAVIK_FILE_ICON_STATE_DEFAULT,
                                             GPOINTER_TO_INT(data)));
  g_object_set(cell, "pixbuf", icon.get(), nullptr);
}

void show_missing(gpointer parent, const gchar* what) {
  kal::Error error;
  _dravik_seam_set_missing_error(error.out(), what);
  dravik_dialogs_show_error(parent, error.get(), "%s", what);
}

}  // namespace

GtkTreeModel* _dravik_seam_completion_model_new(void) {
  GType types[N_LIST_COLUMNS];
  for (auto& type : types) type = G_TYPE_STRING;
  types[DRAVIK_COLUMN_FILE] = DRAVIK_TYPE_FILE;
  GtkListStore* store = gtk_list_store_newv(N_LIST_COLUMNS, types);
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), compare_rows, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
  return GTK_TREE_MODEL(store);
}

void _dravik_seam_completion_model_set_folder(GtkTreeModel* model, DravikFolder* folder) {
  GtkListStore* store = GTK_LIST_STORE(model);
  auto* followed = static_cast<Followed*>(g_object_get_data(G_OBJECT(model), FOLDER_KEY));
  if (followed != nullptr && followed->folder.get() == folder) return;
  g_object_set_data(G_OBJECT(model), FOLDER_KEY, nullptr);
  gtk_list_store_clear(store);
  if (folder == nullptr) return;

  followed = new Followed{kal::ref(folder), {}, {}};
  followed->added = kal::Connection(
      folder, g_signal_connect_swapped(folder, "files-added", G_CALLBACK(+[](GtkListStore* s, GList* files) {
                                         add_files(s, files);
                                       }),
                                       store));
  followed->removed = kal::Connection(
      folder, g_signal_connect_swapped(folder, "files-removed", G_CALLBACK(+[](GtkListStore* s, GList* files) {
                                         remove_files(s, files);
                                       }),
                                       store));
  g_object_set_data_full(G_OBJECT(model), FOLDER_KEY, followed,
                         [](gpointer data) { delete static_cast<Followed*>(data); });
  add_files(store, dravik_folder_get_files(folder));
}

void _dravik_seam_pack_file_icon_cell(GtkCellLayout* layout, gint size) {
  GtkCellRenderer* cell = gtk_cell_renderer_pixbuf_new();
  gtk_cell_layout_pack_start(layout, cell, FALSE);
  gtk_cell_layout_set_cell_data_func(layout, cell, icon_cell_data, GINT_TO_POINTER(size), nullptr);
}

GdkPixbuf* _dravik_seam_file_icon(GdkScreen* screen, DravikFile* file, DravikFileIconState state, gint size) {
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(screen);
  GdkPixbuf* icon = _dravik_seam_named_icon(screen, dravik_file_get_icon_name(file, state, icon_theme), size);
  if (icon == nullptr) icon = _dravik_seam_named_icon(screen, "gnome-fs-regular", size);
  return icon;
}

GdkPixbuf* _dravik_seam_named_icon(GdkScreen* screen, const gchar* icon_name, gint size) {
  return _dravik_seam_load_icon(screen, icon_name, size);
}

GtkTreeModel* _dravik_seam_shortcuts_model_get_default(void) {
  return GTK_TREE_MODEL(dravik_shortcuts_model_get_default());
}

// The window parts ask the clipboard now and then without holding its
// manager; a manager made afresh has not heard the clipboard's targets yet,
// so one per display stays for the life of the process.
static DravikClipboardManager* lasting_clipboard(GdkDisplay* display) {
  DravikClipboardManager* manager = dravik_clipboard_manager_get_for_display(display);
  if (!g_object_get_data(G_OBJECT(display), "dravik-window-clipboard"))
    g_object_set_data_full(G_OBJECT(display), "dravik-window-clipboard", g_object_ref(manager), g_object_unref);
  g_object_unref(manager);
  return manager;
}

gboolean _dravik_seam_clipboard_can_paste(GdkDisplay* display) {
  return dravik_clipboard_manager_get_can_paste(lasting_clipboard(display));
}

void _dravik_seam_clipboard_paste_files(GdkDisplay* display, DravikVfsPath* target, GtkWidget* widget) {
  dravik_clipboard_manager_paste_files(lasting_clipboard(display), target, widget, nullptr, FALSE);
}

GdkDragAction _dravik_seam_dnd_ask(GtkWidget* widget, DravikFile* folder, GList* path_list, guint time,
                                   GdkDragAction actions) {
  return dravik_dnd_ask(widget, folder, path_list, time, actions);
}

gboolean _dravik_seam_dnd_perform(GtkWidget* widget, DravikFile* file, GList* path_list, GdkDragAction action) {
  return dravik_dnd_perform(widget, file, path_list, action, nullptr);
}

void _dravik_seam_open_window(DravikFile*, GdkScreen* screen) { show_missing(screen, _("The main window")); }

void _dravik_seam_link_into(GtkWidget* parent, GList*, DravikVfsPath*) {
  show_missing(parent, _("Creating symbolic links"));
}

void _dravik_seam_copy_into(GtkWidget* parent, GList*, DravikVfsPath*) { show_missing(parent, _("Copying files")); }

void _dravik_seam_make_directories(GtkWidget* parent, GList*) { show_missing(parent, _("Creating folders")); }

void _dravik_seam_empty_trash(GtkWidget* parent) { show_missing(parent, _("Emptying the trash")); }

gchar* _dravik_seam_show_create_dialog(GtkWidget* parent, const gchar*, const gchar*, const gchar* title) {
  show_missing(parent, title);
  return nullptr;
}

void _dravik_seam_show_chooser_dialog(GtkWidget* parent, DravikFile* file, gboolean open) {
  dravik_show_chooser_dialog(parent, file, open);
}

void _dravik_seam_show_properties(GtkWindow* parent, DravikFile*) {
  show_missing(parent, _("The properties dialog"));
}

// The stand-in abstract dialog: a GtkDialog that Ctrl+W closes.
namespace {
struct DravikSeamDialog {
  GtkDialog parent;
};
struct DravikSeamDialogClass {
  GtkDialogClass parent_class;
};
G_DEFINE_TYPE(DravikSeamDialog, dravik_seam_dialog, GTK_TYPE_DIALOG)
void dravik_seam_dialog_init(DravikSeamDialog*) {}
void dravik_seam_dialog_class_init(DravikSeamDialogClass* klass) {
  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  gtk_binding_entry_add_signal(binding_set, GDK_w, GDK_CONTROL_MASK, "close", 0);
}
}  // namespace

GType _dravik_seam_abstract_dialog_get_type(void) { return dravik_seam_dialog_get_type(); }
