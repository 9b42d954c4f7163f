// Interned MIME type records.
#include "vfs/mime/dravik-vfs-mime-info.h"

#include <glib/gi18n-lib.h>
#include <stddef.h>
#include <string.h>

#include "config/kal-check.h"
#include "vfs/mime/dravik-vfs-mime-parser.h"
#include "vfs/mime/dravik-vfs-mime-resources-private.h"

// One allocation: the counters and caches first, the name inline at the end.
struct _DravikVfsMimeInfo {
  gint ref_count;
  // NULL until first asked; then owned, or the record's own name.
  gchar* comment;
  // NULL until first looked up; then owned, or one of kBuiltinIcons.
  gchar* icon_name;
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

const char* const kGenericIcons[] = {
    "audio-x-generic", "font-x-generic", "image-x-generic",
    "package-x-generic", "text-x-generic", "video-x-generic",
};

// Cached icon names that point at constants are never freed.
bool is_builtin_icon(const gchar* icon_name) {
  if (icon_name == kOctetStreamIcon || icon_name == kRegularIcon) return true;
  for (const InodeIcon& row : kInodeIcons)
    if (icon_name == row.icon) return true;
  for (const char* generic : kGenericIcons)
    if (icon_name == generic) return true;
  return false;
}

void free_icon_name(gchar* icon_name) {
  if (icon_name != nullptr && !is_builtin_icon(icon_name)) g_free(icon_name);
}

const char kExtensionPrefix[] = "application/x-extension-";

gchar* compute_icon_name(const DravikVfsMimeInfo* info, GtkIconTheme* icon_theme) {
  const gchar* slash = strchr(info->name, '/');
  gchar* media = slash ? g_strndup(info->name, slash - info->name) : g_strdup(info->name);
  const gchar* subtype = slash ? slash + 1 : "";
  gchar* result = nullptr;

  if (strcmp(media, "inode") == 0) {
    for (const InodeIcon& row : kInodeIcons) {
      if (strcmp(row.subtype, subtype) == 0) {
        if (gtk_icon_theme_has_icon(icon_theme, row.icon)) result = const_cast<gchar*>(row.icon);
        break;
      }
    }
    if (result == nullptr) result = const_cast<gchar*>(kOctetStreamIcon);
    g_free(media);
    return result;
  }

  gchar* candidate = g_strconcat(media, "-", subtype, nullptr);
  if (gtk_icon_theme_has_icon(icon_theme, candidate)) {
    g_free(media);
    return candidate;
  }
  g_free(candidate);

  candidate = g_strconcat(media, "-x-generic", nullptr);
  if (gtk_icon_theme_has_icon(icon_theme, candidate)) {
    for (const char* generic : kGenericIcons) {
      if (strcmp(generic, candidate) == 0) {
        g_free(candidate);
        candidate = const_cast<gchar*>(generic);
        break;
      }
    }
    g_free(media);
    return candidate;
  }
  g_free(candidate);

  candidate = g_strconcat("gnome-mime-", media, "-", subtype, nullptr);
  if (gtk_icon_theme_has_icon(icon_theme, candidate)) {
    g_free(media);
    return candidate;
  }
  g_free(candidate);

  candidate = g_strconcat("gnome-mime-", media, nullptr);
  g_free(media);
  if (gtk_icon_theme_has_icon(icon_theme, candidate)) return candidate;
  g_free(candidate);

  if (gtk_icon_theme_has_icon(icon_theme, kRegularIcon)) return const_cast<gchar*>(kRegularIcon);
  return const_cast<gchar*>(kOctetStreamIcon);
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
  free_icon_name(info->icon_name);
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
  free_icon_name(info->icon_name);
  info->icon_name = nullptr;
}

void dravik_vfs_mime_info_list_free(GList* list) {
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(dravik_vfs_mime_info_unref));
}
