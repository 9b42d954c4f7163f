// Interned MIME type records.
#include "vfs/mime/dravik-vfs-mime-info.h"

#include <glib/gi18n-lib.h>
#include <stddef.h>
#include <string.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/mime/dravik-vfs-mime-parser.h"
#include "vfs/mime/dravik-vfs-mime-resources-private.h"
#include "widgets/ruk-icon-names.h"

// One allocation: the counters and caches first, the name inline at the end.
struct _DravikVfsMimeInfo {
  gint ref_count;
  // NULL until first asked; then owned, or the record's own name.
  gchar* comment;
  // NULL until first looked up; then an interned string or a constant.
  const gchar* icon_name;
  gchar name[1];
};

namespace {

const char kOctetStreamIcon[] = "gnome-mime-application-octet-stream";
const char kRegularIcon[] = "gnome-fs-regular";

struct InodeIcon {
  const char* subtype;
  const char* icon;
};

const InodeIcon kInodeIcons[] = {
    {"blockdevice", "gnome-fs-blockdev"},
    {"chardevice", "gnome-fs-chardev"},
    {"directory", "gnome-fs-directory"},
    {"fifo", "gnome-fs-fifo"},
    {"socket", "gnome-fs-socket"},
};

// The icons the shared MIME database names for types: "mime/icons" (an
// icon of the type's own) or "mime/generic-icons", "TYPE:ICON" a line. The
// user's data directory comes first, so the first line for a type wins.
struct DatabaseIcons {
  GMutex lock;
  GHashTable* own = nullptr;      // type -> icon name, both owned
  GHashTable* generic = nullptr;  // likewise
};

GHashTable* read_icon_lists(const char* relative) {
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  kal::GStrv dirs(_dravik_vfs_mime_data_dirs());
  for (gchar** dir = dirs.get(); dir != nullptr && *dir != nullptr; ++dir) {
    kal::GChars filename(g_build_filename(*dir, "mime", relative, nullptr));
    kal::GChars text;
    if (!g_file_get_contents(filename.get(), kal::out(text), nullptr, nullptr)) continue;
    kal::GStrv lines(g_strsplit(text.get(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line) {
      gchar* colon = strchr(*line, ':');
      if (colon == nullptr || colon == *line || colon[1] == '\0') continue;
      *colon = '\0';
      if (!g_hash_table_contains(table, *line)) g_hash_table_insert(table, g_strdup(*line), g_strdup(g_strstrip(colon + 1)));
    }
  }
  return table;
}

// The database's icon of TYPE (GENERIC: its generic icon), interned, or NULL.
const gchar* database_icon(const gchar* type, bool generic) {
  static DatabaseIcons icons;
  kal::MutexLock lock(&icons.lock);
  GHashTable*& table = generic ? icons.generic : icons.own;
  if (table == nullptr) table = read_icon_lists(generic ? "generic-icons" : "icons");
  auto* name = static_cast<const gchar*>(g_hash_table_lookup(table, type));
  return name != nullptr ? g_intern_string(name) : nullptr;
}

const char kExtensionPrefix[] = "application/x-extension-";

// The name the theme draws the type with. Every result is interned (or one
// of the constants above), so the records never free it.
const gchar* compute_icon_name(const DravikVfsMimeInfo* info, GtkIconTheme* icon_theme) {
  const gchar* slash = strchr(info->name, '/');
  kal::GChars media(slash ? g_strndup(info->name, slash - info->name) : g_strdup(info->name));
  const gchar* subtype = slash ? slash + 1 : "";

  if (strcmp(media.get(), "inode") == 0) {
    for (const InodeIcon& row : kInodeIcons)
      if (strcmp(row.subtype, subtype) == 0) {
        if (const gchar* found = ruk_icon_names_resolve(icon_theme, row.icon)) return found;
        break;
      }
    if (const gchar* found = ruk_icon_names_resolve(icon_theme, kOctetStreamIcon)) return found;
    return kOctetStreamIcon;
  }

  // The database's own icon, MEDIA-SUBTYPE, the database's generic icon,
  // MEDIA-x-generic, and last the names older themes use.
  kal::GChars specific(g_strconcat(media.get(), "-", subtype, nullptr));
  kal::GChars generic(g_strconcat(media.get(), "-x-generic", nullptr));
  kal::GChars legacy(g_strconcat("gnome-mime-", media.get(), "-", subtype, nullptr));
  kal::GChars legacy_media(g_strconcat("gnome-mime-", media.get(), nullptr));
  const gchar* names[7];
  int n = 0;
  if (const gchar* own = database_icon(info->name, false)) names[n++] = own;
  names[n++] = specific.get();
  if (const gchar* database_generic = database_icon(info->name, true)) names[n++] = database_generic;
  names[n++] = generic.get();
  names[n++] = legacy.get();
  names[n++] = legacy_media.get();
  names[n] = nullptr;
  if (const gchar* found = ruk_icon_names_choose(icon_theme, names)) return g_intern_string(found);

  if (const gchar* found = ruk_icon_names_resolve(icon_theme, kRegularIcon)) return found;
  return kOctetStreamIcon;
}

}  // namespace

G_DEFINE_BOXED_TYPE(DravikVfsMimeInfo, dravik_vfs_mime_info, dravik_vfs_mime_info_ref, dravik_vfs_mime_info_unref)

DravikVfsMimeInfo* dravik_vfs_mime_info_new(const gchar* name, gssize length) {
  gsize n = length < 0 ? strlen(name) : gsize(length);
  auto* info = static_cast<DravikVfsMimeInfo*>(g_malloc(offsetof(DravikVfsMimeInfo, name) + n + 1));
  info->ref_count = 1;
  info->comment = nullptr;
  info->icon_name = nullptr;
  memcpy(info->name, name, n);
  info->name[n] = '\0';
  return info;
}

DravikVfsMimeInfo* dravik_vfs_mime_info_ref(DravikVfsMimeInfo* info) {
  g_atomic_int_inc(&info->ref_count);
  return info;
}

void dravik_vfs_mime_info_unref(DravikVfsMimeInfo* info) {
  if (info == nullptr) return;
  if (!g_atomic_int_dec_and_test(&info->ref_count)) return;
  if (info->comment != info->name) g_free(info->comment);
  g_free(info);
}

const gchar* dravik_vfs_mime_info_get_name(const DravikVfsMimeInfo* info) {
  return info->name;
}

const gchar* dravik_vfs_mime_info_get_comment(DravikVfsMimeInfo* info) {
  gchar* comment = static_cast<gchar*>(g_atomic_pointer_get(&info->comment));
  if (comment != nullptr) return comment;

  gchar* relative = g_strdup_printf("mime/%s.xml", info->name);
  gchar* filename = _dravik_vfs_mime_lookup_data_file(relative);
  g_free(relative);
  if (filename != nullptr) {
    comment = dravik_vfs_mime_parser_load_comment(filename, nullptr);
    g_free(filename);
  }
  if (comment == nullptr) {
    if (strncmp(info->name, kExtensionPrefix, sizeof kExtensionPrefix - 1) == 0)
      comment = g_strdup_printf(_("%s document"), info->name + sizeof kExtensionPrefix - 1);
    else
      comment = info->name;
  }

  // Two threads may fill it at once; the first one wins and the other one's
  // copy is dropped, so the pointer handed out never changes.
  if (!g_atomic_pointer_compare_and_exchange(&info->comment, nullptr, comment)) {
    if (comment != info->name) g_free(comment);
    comment = static_cast<gchar*>(g_atomic_pointer_get(&info->comment));
  }
  return comment;
}

gchar* dravik_vfs_mime_info_get_media(const DravikVfsMimeInfo* info) {
  const gchar* slash = strchr(info->name, '/');
  return slash ? g_strndup(info->name, slash - info->name) : g_strdup(info->name);
}

gchar* dravik_vfs_mime_info_get_subtype(const DravikVfsMimeInfo* info) {
  const gchar* slash = strchr(info->name, '/');
  return g_strdup(slash ? slash + 1 : "");
}

guint dravik_vfs_mime_info_hash(gconstpointer info) {
  const signed char* p = reinterpret_cast<const signed char*>(static_cast<const DravikVfsMimeInfo*>(info)->name);
  guint32 h = guint32(gint32(*p));
  if (*p != 0)
    for (++p; *p != 0; ++p) h = h * 31u + guint32(gint32(*p));
  return h;
}

gboolean dravik_vfs_mime_info_equal(gconstpointer a, gconstpointer b) {
  if (a == b) return TRUE;
  return strcmp(static_cast<const DravikVfsMimeInfo*>(a)->name, static_cast<const DravikVfsMimeInfo*>(b)->name) == 0;
}

const gchar* dravik_vfs_mime_info_lookup_icon_name(DravikVfsMimeInfo* info, GtkIconTheme* icon_theme) {
  kal_return_val_if_fail(info != NULL, NULL);
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  if (info->icon_name == nullptr) info->icon_name = compute_icon_name(info, icon_theme);
  return info->icon_name;
}

void dravik_vfs_mime_info_invalidate_icon_name(DravikVfsMimeInfo* info) {
  info->icon_name = nullptr;
}

void dravik_vfs_mime_info_list_free(GList* list) {
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(dravik_vfs_mime_info_unref));
}
