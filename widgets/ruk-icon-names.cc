#include "widgets/ruk-icon-names.h"

#include <string.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

constexpr int kMaxFallbacks = 5;

// A name the program asks for and the standard names that stand for the
// same thing, best first.
struct Chain {
  const char* name;
  const char* fallbacks[kMaxFallbacks];
};

// clang-format off
constexpr Chain kChains[] = {
    // Places.
    {"gnome-fs-directory", {"folder", "inode-directory"}},
    {"gnome-fs-directory-accept", {"folder-drag-accept", "folder-open"}},
    {"gnome-fs-home", {"user-home", "go-home"}},
    {"gnome-fs-desktop", {"user-desktop", "desktop"}},
    {"gnome-fs-trash-empty", {"user-trash"}},
    {"gnome-fs-trash-full", {"user-trash-full", "user-trash"}},
    {"gnome-fs-bookmark", {"user-bookmarks", "bookmark-new"}},
    {"gnome-fs-network", {"network-workgroup", "folder-remote", "network-server"}},
    {"gnome-fs-loading-icon", {"image-loading", "process-working"}},
    // Files that are not documents.
    {"gnome-fs-regular", {"text-x-generic", "application-x-generic", "unknown"}},
    {"gnome-fs-executable", {"application-x-executable"}},
    {"gnome-fs-symlink", {"inode-symlink", "emblem-symbolic-link"}},
    {"gnome-fs-blockdev", {"inode-blockdevice", "drive-harddisk"}},
    {"gnome-fs-chardev", {"inode-chardevice", "application-x-generic", "unknown"}},
    {"gnome-fs-fifo", {"inode-fifo", "application-x-generic", "unknown"}},
    {"gnome-fs-socket", {"inode-socket", "application-x-generic", "unknown"}},
    {"gnome-mime-application-octet-stream", {"application-octet-stream", "application-x-generic", "unknown"}},
    {"gnome-applications", {"applications-other", "application-x-executable"}},
    {"gnome-package", {"package-x-generic"}},
    // Devices.
    {"gnome-dev-harddisk", {"drive-harddisk"}},
    {"gnome-dev-harddisk-usb", {"drive-removable-media-usb", "drive-removable-media", "drive-harddisk"}},
    {"gnome-dev-removable", {"drive-removable-media", "media-flash"}},
    {"gnome-dev-removable-usb", {"drive-removable-media-usb", "drive-removable-media", "media-flash"}},
    {"gnome-dev-media-cf", {"media-flash"}},
    {"gnome-dev-media-sdmmc", {"media-flash"}},
    {"gnome-dev-media-ms", {"media-flash"}},
    {"gnome-dev-floppy", {"media-floppy", "drive-removable-media"}},
    {"gnome-dev-ipod", {"multimedia-player"}},
    {"gnome-dev-cdrom", {"media-optical", "drive-optical"}},
    {"gnome-dev-cdrom-audio", {"media-optical-audio", "media-optical", "drive-optical"}},
    {"gnome-dev-disc-cdr", {"media-optical-cd-r", "media-optical", "drive-optical"}},
    {"gnome-dev-disc-cdrw", {"media-optical-cd-rw", "media-optical", "drive-optical"}},
    {"gnome-dev-disc-dvdrom", {"media-optical-dvd", "media-optical", "drive-optical"}},
    {"gnome-dev-dvd", {"media-optical-dvd", "media-optical", "drive-optical"}},
    {"gnome-dev-disc-dvdr", {"media-optical-dvd-r", "media-optical-dvd", "media-optical", "drive-optical"}},
    {"gnome-dev-disc-dvdrw", {"media-optical-dvd-rw", "media-optical-dvd", "media-optical", "drive-optical"}},
    {"gnome-dev-disc-dvdram", {"media-optical-dvd-ram", "media-optical-dvd", "media-optical", "drive-optical"}},
    {"gnome-dev-disc-dvdr-plus", {"media-optical-dvd-r-plus", "media-optical-dvd", "media-optical", "drive-optical"}},
    // Actions of menus and dialogs.
    {"stock_folder-copy", {"edit-copy"}},
    {"stock_folder-move", {"edit-cut"}},
    {"stock_link", {"insert-link", "emblem-symbolic-link"}},
    {"stock_delete", {"edit-delete"}},
    {"stock_new", {"document-new"}},
    {"stock_folder", {"folder-new", "folder"}},
    {"stock_home", {"go-home", "user-home"}},
    // Emblems the program sets by itself.
    {"emblem-noread", {"emblem-unreadable"}},
    {"emblem-nowrite", {"emblem-readonly"}},
    {"emblem-symbolic-link", {"emblem-link", "inode-symlink"}},
    {"emblem-broken-link", {"emblem-important", "dialog-warning", "emblem-important-symbolic"}},
    // Folders of the user's places.
    {"emblem-downloads", {"folder-download"}},
    {"emblem-documents", {"folder-documents"}},
    {"emblem-photos", {"folder-pictures"}},
    {"emblem-shared", {"folder-publicshare"}},
};
// clang-format on

constexpr char kLegacyMimePrefix[] = "gnome-mime-";

// Name (interned) -> NULL-terminated chain, built on first use. The icon
// names of files are asked for from more than one thread (the MIME records
// are shared), so the table has a lock.
GMutex chains_lock;
GHashTable* chains = nullptr;

const gchar** build_chain(const gchar* name) {
  GPtrArray* chain = g_ptr_array_new();
  g_ptr_array_add(chain, const_cast<gchar*>(name));
  for (const Chain& row : kChains) {
    if (strcmp(row.name, name) != 0) continue;
    for (const char* fallback : row.fallbacks)
      if (fallback != nullptr) g_ptr_array_add(chain, const_cast<gchar*>(g_intern_static_string(fallback)));
    break;
  }
  // "gnome-mime-text-plain": "text-plain", then "text-x-generic".
  if (chain->len == 1 && g_str_has_prefix(name, kLegacyMimePrefix)) {
    const gchar* type = name + strlen(kLegacyMimePrefix);
    const gchar* dash = strchr(type, '-');
    if (dash != nullptr && dash[1] != '\0') g_ptr_array_add(chain, const_cast<gchar*>(g_intern_string(type)));
    kal::GChars media(dash != nullptr ? g_strndup(type, dash - type) : g_strdup(type));
    kal::GChars generic(g_strconcat(media.get(), "-x-generic", nullptr));
    if (*media.get() != '\0') g_ptr_array_add(chain, const_cast<gchar*>(g_intern_string(generic.get())));
  }
  // Current themes draw many emblems only as symbolic icons.
  if (g_str_has_prefix(name, "emblem-") && !g_str_has_suffix(name, "-symbolic")) {
    kal::GChars symbolic(g_strconcat(name, "-symbolic", nullptr));
    g_ptr_array_add(chain, const_cast<gchar*>(g_intern_string(symbolic.get())));
  }
  g_ptr_array_add(chain, nullptr);
  return const_cast<const gchar**>(reinterpret_cast<gchar**>(g_ptr_array_free(chain, FALSE)));
}

// Whether FILENAME is NAME's file: NAME followed by the extension(s).
bool is_file_of(const gchar* filename, const gchar* name) {
  kal::GChars base(g_path_get_basename(filename));
  const gsize n = strlen(name);
  return strncmp(base.get(), name, n) == 0 && base.get()[n] == '.';
}

constexpr char kResolvedKey[] = "ruk-icon-names-resolved";
// Stands for "none of the chain" in the per-theme table.
constexpr char kNone[] = "";

GHashTable* resolved_table(GtkIconTheme* icon_theme) {
  auto* table = static_cast<GHashTable*>(g_object_get_data(G_OBJECT(icon_theme), kResolvedKey));
  if (table != nullptr) return table;
  // Interned name -> interned name or kNone; the strings are never freed.
  table = g_hash_table_new(g_direct_hash, g_direct_equal);
  g_object_set_data_full(G_OBJECT(icon_theme), kResolvedKey, table, reinterpret_cast<GDestroyNotify>(g_hash_table_destroy));
  g_signal_connect(icon_theme, "changed", G_CALLBACK(+[](GtkIconTheme* theme, gpointer) {
                     if (auto* held = static_cast<GHashTable*>(g_object_get_data(G_OBJECT(theme), kResolvedKey)))
                       g_hash_table_remove_all(held);
                   }),
                   nullptr);
  return table;
}

bool theme_installed(const gchar* const* dirs, gint n_dirs, const gchar* theme) {
  if (theme == nullptr || *theme == '\0' || strchr(theme, '/') != nullptr) return false;
  for (gint i = 0; i < n_dirs; ++i) {
    kal::GChars index(g_build_filename(dirs[i], theme, "index.theme", nullptr));
    if (g_file_test(index.get(), G_FILE_TEST_IS_REGULAR)) return true;
  }
  return false;
}

// Whether one of the gtkrc files GTK reads names an icon theme (even
// "hicolor", which is also what GTK falls back to by itself).
bool rc_names_icon_theme() {
  gchar** files = gtk_rc_get_default_files();
  for (gchar** f = files; f != nullptr && *f != nullptr; ++f) {
    kal::GChars text;
    if (!g_file_get_contents(*f, kal::out(text), nullptr, nullptr)) continue;
    kal::GStrv lines(g_strsplit(text.get(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line)
      if (g_str_has_prefix(g_strchug(*line), "gtk-icon-theme-name")) return true;
  }
  return false;
}

bool icon_theme_set_by_user(GdkScreen* screen) {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_for_screen(screen), "gtk-icon-theme-name", &name, nullptr);
  kal::GChars current(name);
  if (current && strcmp(current.get(), "hicolor") != 0) return true;
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_STRING);
  const bool xsettings = gdk_screen_get_setting(screen, "gtk-icon-theme-name", &value);
  g_value_unset(&value);
  return xsettings || rc_names_icon_theme();
}

}  // namespace

const gchar* const* ruk_icon_names_get_chain(const gchar* name) {
  kal_return_val_if_fail(name != NULL, NULL);
  const gchar* interned = g_intern_string(name);
  kal::MutexLock lock(&chains_lock);
  if (chains == nullptr) chains = g_hash_table_new(g_direct_hash, g_direct_equal);
  auto* chain = static_cast<const gchar**>(g_hash_table_lookup(chains, interned));
  if (chain == nullptr) {
    chain = build_chain(interned);
    g_hash_table_insert(chains, const_cast<gchar*>(interned), chain);
  }
  return chain;
}

const gchar* ruk_icon_names_choose(GtkIconTheme* icon_theme, const gchar* const* names) {
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  kal_return_val_if_fail(names != NULL, NULL);
  // The theme's own order: its own directories before the ones it inherits,
  // and within one theme the names in the order given.
  GtkIconInfo* info = gtk_icon_theme_choose_icon(icon_theme, const_cast<const gchar**>(names), 48, GtkIconLookupFlags(0));
  if (info == nullptr) return nullptr;
  const gchar* chosen = nullptr;
  if (const gchar* filename = gtk_icon_info_get_filename(info)) {
    gsize best = 0;
    for (const gchar* const* n = names; *n != nullptr; ++n)
      if (strlen(*n) > best && is_file_of(filename, *n)) {
        chosen = *n;
        best = strlen(*n);
      }
  }
  gtk_icon_info_free(info);
  // A built-in icon has no file to tell its name by.
  for (const gchar* const* n = names; chosen == nullptr && *n != nullptr; ++n)
    if (gtk_icon_theme_has_icon(icon_theme, *n)) chosen = *n;
  return chosen;
}

const gchar* ruk_icon_names_resolve(GtkIconTheme* icon_theme, const gchar* name) {
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  kal_return_val_if_fail(name != NULL, NULL);
  GHashTable* table = resolved_table(icon_theme);
  const gchar* interned = g_intern_string(name);
  auto* known = static_cast<const gchar*>(g_hash_table_lookup(table, interned));
  if (known == nullptr) {
    const gchar* chosen = ruk_icon_names_choose(icon_theme, ruk_icon_names_get_chain(interned));
    known = chosen != nullptr ? g_intern_string(chosen) : kNone;
    g_hash_table_insert(table, const_cast<gchar*>(interned), const_cast<gchar*>(known));
  }
  return known == kNone ? nullptr : known;
}

GtkIconInfo* ruk_icon_names_lookup(GtkIconTheme* icon_theme, const gchar* name, gint size, GtkIconLookupFlags flags) {
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  kal_return_val_if_fail(name != NULL, NULL);
  return gtk_icon_theme_choose_icon(icon_theme, const_cast<const gchar**>(ruk_icon_names_get_chain(name)), size, flags);
}

gchar* ruk_icon_names_get_system_theme(GtkIconTheme* icon_theme) {
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  kal::GStrv dirs;
  gint n_dirs = 0;
  gtk_icon_theme_get_search_path(icon_theme, kal::out(dirs), &n_dirs);
  for (gint i = 0; i < n_dirs; ++i) {
    kal::GChars index(g_build_filename(dirs.get()[i], "default", "index.theme", nullptr));
    auto file = kal::adopt(g_key_file_new());
    g_key_file_set_list_separator(file.get(), ',');
    if (!g_key_file_load_from_file(file.get(), index.get(), G_KEY_FILE_NONE, nullptr)) continue;
    kal::GStrv inherits(g_key_file_get_string_list(file.get(), "Icon Theme", "Inherits", nullptr, nullptr));
    for (gchar** t = inherits.get(); t != nullptr && *t != nullptr; ++t) {
      g_strstrip(*t);
      // The fallback theme is what GTK has already.
      if (strcmp(*t, "hicolor") != 0 && theme_installed(dirs.get(), n_dirs, *t)) return g_strdup(*t);
    }
    break;  // the first "default" found is the one the system means
  }
  for (const char* stock : {"Adwaita", "gnome"})
    if (theme_installed(dirs.get(), n_dirs, stock)) return g_strdup(stock);
  return nullptr;
}

void ruk_icon_names_follow_system_theme(GdkScreen* screen) {
  kal_return_if_fail(GDK_IS_SCREEN (screen));
  if (icon_theme_set_by_user(screen)) return;
  kal::GChars system(ruk_icon_names_get_system_theme(gtk_icon_theme_get_for_screen(screen)));
  // The name goes into a gtkrc statement: one that would need quoting is
  // no theme name at all.
  if (!system || strpbrk(system.get(), "\"\\\n") != nullptr) return;
  // At the priority of a gtkrc file: nothing the user sets in one is
  // overridden (none names a theme now), and a theme set through XSETTINGS
  // later still wins, as it would over the user's own gtkrc.
  kal::GChars statement(g_strdup_printf("gtk-icon-theme-name = \"%s\"\n", system.get()));
  gtk_rc_parse_string(statement.get());
}
