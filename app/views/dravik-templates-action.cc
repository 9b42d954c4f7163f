/*
 * Builds a menu item whose submenu lists the files of a templates folder, with an entry for an
 * empty file at the end. The submenu stays empty until its "show" signal, and each show destroys
 * the old items and reads the folder again, so changes on disk appear the next time it opens.
 * Subfolders become nested menus through mutual recursion between the function that fills a menu
 * and the one that adds a folder. Activating an item creates nothing here: it only emits a signal
 * on the action, with the chosen file's info for a template, and whoever is connected does the
 * work.
 */
#include "app/views/dravik-templates-action.h"

#include <glib/gi18n-lib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-utils.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

enum { CREATE_EMPTY_FILE, CREATE_TEMPLATE, LAST_SIGNAL };

guint action_signals[LAST_SIGNAL];

const char kInfoKey[] = "dravik-vfs-info";

// The folders from the templates folder down to the one being filled, by
// device and inode: a folder reached again through a symbolic link would
// fill its menu forever.
using Chain = std::vector<std::pair<dev_t, ino_t>>;

// Plain data with no destructor: the reference in info has to be dropped by hand, which fill()
// does as it walks the sorted list.
struct Entry {
  DravikVfsInfo* info;  // one reference
  bool folder;
  std::string key;  // collation key of the case-folded display name
};

// The info is borrowed from the item, which keeps its own reference as object data.
void on_template_activated(GtkWidget* item, gpointer action) {
  auto* info = static_cast<DravikVfsInfo*>(g_object_get_data(G_OBJECT(item), kInfoKey));
  g_signal_emit(action, action_signals[CREATE_TEMPLATE], 0, info);
}

void on_empty_file_activated(GtkWidget*, gpointer action) {
  g_signal_emit(action, action_signals[CREATE_EMPTY_FILE], 0);
}

GtkWidget* mime_image(DravikVfsInfo* info, GtkIconTheme* icon_theme) {
  const gchar* icon_name =
      info->mime_info != nullptr ? dravik_vfs_mime_info_lookup_icon_name(info->mime_info, icon_theme) : nullptr;
  return gtk_image_new_from_icon_name(icon_name, GTK_ICON_SIZE_MENU);
}

// Declared ahead because add_folder() and fill() call each other.
bool fill(GtkWidget* menu, DravikVfsPath* folder, GtkAction* action, Chain* chain);

guint n_items(GtkWidget* menu) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  const guint n = g_list_length(children);
  g_list_free(children);
  return n;
}

// A folder's submenu, added only when the folder holds templates.
void add_folder(GtkWidget* menu, DravikVfsInfo* info, GtkAction* action, Chain* chain, GtkIconTheme* icon_theme) {
  kal::GChars filename(dravik_vfs_path_dup_string(info->path));
  struct stat st;
  // stat() follows symbolic links, so the id is that of the target folder. A dangling link fails
  // here and gets no item.
  if (!filename || stat(filename.get(), &st) != 0) return;
  const auto id = std::make_pair(st.st_dev, st.st_ino);
  if (std::find(chain->begin(), chain->end(), id) != chain->end()) return;

  GtkWidget* submenu = gtk_menu_new();
  // Takes over the floating reference, so that the unref at the end frees a submenu that stayed
  // empty, while one attached to an item lives on with that item.
  g_object_ref_sink(submenu);
  // fill() picks the icon theme by the menu's screen, so the screen is set before filling.
  gtk_menu_set_screen(GTK_MENU(submenu), gtk_widget_get_screen(menu));
  // The id is on the chain only while this folder is being filled. With A holding B and B holding
  // a link to A, the chain is [A, B] when the link is met, and the link is dropped. Two sibling
  // links to one folder are both shown, since the first is popped before the second is looked up.
  chain->push_back(id);
  const bool filled = fill(submenu, info->path, action, chain);
  chain->pop_back();
  if (filled) {
    GtkWidget* item = gtk_image_menu_item_new_with_label(info->display_name);
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), mime_image(info, icon_theme));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }
  g_object_unref(submenu);
}

void add_template(GtkWidget* menu, DravikVfsInfo* info, GtkAction* action, GtkIconTheme* icon_theme) {
  // The label is the name without its extension, shown as it is (no
  // mnemonics in file names).
  const gchar* name = info->display_name;
  // Cuts at the last dot only: "letter.odt" shows as "letter", "notes.tar.gz" as "notes.tar", and
  // a name without a dot stays whole. The attached info is unaffected.
  const gchar* dot = strrchr(name, '.');
  kal::GChars label(dot != nullptr ? g_strndup(name, gsize(dot - name)) : g_strdup(name));
  GtkWidget* item = gtk_image_menu_item_new_with_label(label.get());
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), mime_image(info, icon_theme));
  // The item owns this reference and releases it when destroyed, at the latest when the menu is
  // rebuilt.
  g_object_set_data_full(G_OBJECT(item), kInfoKey, dravik_vfs_info_ref(info),
                         reinterpret_cast<GDestroyNotify>(dravik_vfs_info_unref));
  g_signal_connect_object(item, "activate", G_CALLBACK(on_template_activated), action, GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
}

// Fills the menu from the folder; TRUE when it added anything.
bool fill(GtkWidget* menu, DravikVfsPath* folder, GtkAction* action, Chain* chain) {
  kal::GChars dirname(dravik_vfs_path_dup_string(folder));
  GDir* dir = dirname ? g_dir_open(dirname.get(), 0, nullptr) : nullptr;
  if (dir == nullptr) return false;

  std::vector<Entry> entries;
  while (const gchar* name = g_dir_read_name(dir)) {
    // Hidden files and folders are left out.
    if (name[0] == '.') continue;
    auto child = kal::adopt(dravik_vfs_path_relative(folder, name));
    if (!child) continue;
    DravikVfsInfo* info = dravik_vfs_info_new_for_path(child.get(), nullptr);
    if (info == nullptr) continue;
    kal::GChars folded(g_utf8_casefold(info->display_name, -1));
    kal::GChars key(g_utf8_collate_key(folded.get(), -1));
    entries.push_back({info, info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY, key.get()});
  }
  g_dir_close(dir);

  // Folders come first, then names without regard to case: "b.txt", "A.txt" and a folder "z" give
  // z, A, b. Names with equal keys keep the order in which they were read.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return a.key < b.key;
  });

  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(menu));
  // Counting before and after, rather than testing for entries, makes a folder that holds only
  // empty subfolders or special files count as unfilled, so its parent shows no item for it.
  const guint before = n_items(menu);
  for (const Entry& entry : entries) {
    if (entry.folder)
      add_folder(menu, entry.info, action, chain, icon_theme);
    else if (entry.info->type == DRAVIK_VFS_FILE_TYPE_REGULAR)
      add_template(menu, entry.info, action, icon_theme);
    // Runs for skipped entries too; a template item has taken its own reference by now.
    dravik_vfs_info_unref(entry.info);
  }
  return n_items(menu) > before;
}

// Tries the "Templates" folder under the home directory as an absolute path first, and falls back
// to a path relative to the home path object if that yields none.
kal::Ref<DravikVfsPath> templates_folder() {
  kal::GChars joined(g_build_filename("/", velk_get_homedir(), "Templates", nullptr));
  auto path = kal::adopt(dravik_vfs_path_new(joined.get(), nullptr));
  if (path) return path;
  auto home = kal::adopt(dravik_vfs_path_get_for_home());
  return kal::adopt(dravik_vfs_path_relative(home.get(), "Templates"));
}

void on_menu_show(GtkWidget* menu, gpointer action) {
  GList* old_items = gtk_container_get_children(GTK_CONTAINER(menu));
  // The list is a copy of the container's children, so destroying items doesn't disturb the walk.
  for (GList* lp = old_items; lp != nullptr; lp = lp->next) gtk_widget_destroy(GTK_WIDGET(lp->data));
  g_list_free(old_items);

  auto folder = templates_folder();
  Chain chain;
  kal::GChars dirname(folder ? dravik_vfs_path_dup_string(folder.get()) : nullptr);
  struct stat st;
  // The top folder goes on the chain first, so a link back to it from any depth is caught.
  if (dirname && stat(dirname.get(), &st) == 0) chain.emplace_back(st.st_dev, st.st_ino);
  if (!folder || !fill(menu, folder.get(), GTK_ACTION(action), &chain)) {
    GtkWidget* item = gtk_menu_item_new_with_label(_("No Templates installed"));
    gtk_widget_set_sensitive(item, FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }

  GtkWidget* separator = gtk_separator_menu_item_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), separator);
  gtk_widget_show(separator);

  GtkWidget* item = gtk_image_menu_item_new_with_mnemonic(_("_Empty File"));
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_stock(GTK_STOCK_NEW, GTK_ICON_SIZE_MENU));
  g_signal_connect_object(item, "activate", G_CALLBACK(on_empty_file_activated), action, GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
}

}  // namespace

G_DEFINE_TYPE(DravikTemplatesAction, dravik_templates_action, GTK_TYPE_ACTION)

static void dravik_templates_action_init(DravikTemplatesAction*) {}

// The handler is tied to the action's lifetime: it is disconnected once the action is gone, so a
// menu that outlives it never calls into a dead object.
static GtkWidget* dravik_templates_action_create_menu_item(GtkAction* action) {
  GtkWidget* item = GTK_ACTION_CLASS(dravik_templates_action_parent_class)->create_menu_item(action);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  g_signal_connect_object(menu, "show", G_CALLBACK(on_menu_show), action, GConnectFlags(0));
  return item;
}

static void dravik_templates_action_class_init(DravikTemplatesActionClass* klass) {
  GtkActionClass* action_class = GTK_ACTION_CLASS(klass);
  action_class->create_menu_item = dravik_templates_action_create_menu_item;

  GType type = G_TYPE_FROM_CLASS(klass);
  action_signals[CREATE_EMPTY_FILE] =
      g_signal_new(g_intern_static_string("create-empty-file"), type, G_SIGNAL_RUN_LAST,
                   G_STRUCT_OFFSET(DravikTemplatesActionClass, create_empty_file), nullptr, nullptr,
                   g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  // The info travels as a boxed argument.
  action_signals[CREATE_TEMPLATE] =
      g_signal_new(g_intern_static_string("create-template"), type, G_SIGNAL_RUN_LAST,
                   G_STRUCT_OFFSET(DravikTemplatesActionClass, create_template), nullptr, nullptr,
                   g_cclosure_marshal_VOID__BOXED, G_TYPE_NONE, 1, DRAVIK_VFS_TYPE_INFO);
}

GtkAction* dravik_templates_action_new(const gchar* name, const gchar* label) {
  kal_return_val_if_fail(name != NULL, NULL);
  // GtkAction by default hides a menu item whose submenu is empty. This submenu is empty until
  // first shown, so with "hide-if-empty" left on, the item could never be opened.
  return GTK_ACTION(g_object_new(DRAVIK_TYPE_TEMPLATES_ACTION, "hide-if-empty", FALSE, "name", name, "label", label,
                                 nullptr));
}
