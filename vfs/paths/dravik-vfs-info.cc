// File information records.
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-info-private.h"

#include <glib/gi18n-lib.h>
#include <string.h>

#include "config/kal-check.h"
#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/io/dravik-vfs-xfer-private.h"
#include "vfs/paths/dravik-vfs-path-private.h"

// The boxed copy is a new reference, not a new record, so a GValue or signal argument shares the
// record with its sender.
G_DEFINE_BOXED_TYPE(DravikVfsInfo, dravik_vfs_info, dravik_vfs_info_ref, dravik_vfs_info_unref)

DravikVfsInfo* dravik_vfs_info_new_for_path(DravikVfsPath* path, GError** error) {
  // Full mode; the error contract is checked in the common function, so it is not repeated here.
  return _dravik_vfs_info_new_for_path_any(path, FALSE, error);
}

DravikVfsInfo* dravik_vfs_info_new_for_path_fast(DravikVfsPath* path, GError** error) {
  // Yields a record that dravik_vfs_info_matches compares by path alone.
  return _dravik_vfs_info_new_for_path_any(path, TRUE, error);
}

// Both public constructors end here. The scheme of the path picks the backend, and the path is
// borrowed from the caller. Note that the backends take error before fast, the reverse of this
// function's own order.
DravikVfsInfo* _dravik_vfs_info_new_for_path_any(DravikVfsPath* path, gboolean fast, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, NULL);
  if (dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH)
    return _dravik_vfs_io_trash_get_info(path, error, fast);
  // The trash case has returned by now, so the path is a local one and its string is the real file
  // name. The holder keeps the string alive for the duration of the call.
  kal::GChars filename(dravik_vfs_path_dup_string(path));
  return _dravik_vfs_io_local_get_info(path, filename.get(), error, fast);
}

// Needs a valid record, unlike the unref, which accepts NULL. The caller must already hold a
// reference, otherwise the record could be freed before the increment.
DravikVfsInfo* dravik_vfs_info_ref(DravikVfsInfo* info) {
  g_atomic_int_inc(&info->ref_count);
  return info;
}

void dravik_vfs_info_unref(DravikVfsInfo* info) {
  if (info == nullptr) return;
  // The atomic decrement reports zero to one thread alone, so exactly one caller goes on to the
  // cleanup.
  if (!g_atomic_int_dec_and_test(&info->ref_count)) return;
  // A display name that is the very pointer stored inside the path node is borrowed and must not
  // be freed; a different pointer is owned. The test needs the path alive, so it must stay ahead
  // of the path's unref.
  if (info->display_name != dravik_vfs_path_get_name(info->path)) g_free(info->display_name);
  g_free(info->custom_icon);
  dravik_vfs_mime_info_unref(info->mime_info);
  dravik_vfs_path_unref(info->path);
  g_free(info);
}

// Starts from a bitwise copy, which duplicates pointers without their ownership. The steps after
// it give the copy its own references and strings, so that both records can be released
// independently.
DravikVfsInfo* dravik_vfs_info_copy(const DravikVfsInfo* info) {
  kal_return_val_if_fail(info != NULL, NULL);
  auto* copy = static_cast<DravikVfsInfo*>(g_memdup2(info, sizeof *info));
  // The copied number counts holders of the source; the new record has one, the caller.
  copy->ref_count = 1;
  if (copy->mime_info != nullptr) dravik_vfs_mime_info_ref(copy->mime_info);
  dravik_vfs_path_ref(copy->path);
  copy->custom_icon = g_strdup(info->custom_icon);
  // Duplicated even if the source borrows the name from the path: the new pointer differs from the
  // path's own name, so dravik_vfs_info_unref recognises it as owned and frees it.
  copy->display_name = g_strdup(info->display_name);
  return copy;
}

// Drops one reference per element and frees the links; records held elsewhere survive. NULL is the
// empty list.
void dravik_vfs_info_list_free(GList* info_list) {
  g_list_free_full(info_list, reinterpret_cast<GDestroyNotify>(dravik_vfs_info_unref));
}

// The string belongs to the record and becomes invalid when the icon is set again or the record is
// freed. NULL means there is no custom icon.
const gchar* dravik_vfs_info_get_custom_icon(const DravikVfsInfo* info) {
  return info->custom_icon;
}

gboolean dravik_vfs_info_get_free_space(const DravikVfsInfo* info, guint64* free_space_return) {
  kal_return_val_if_fail(info != NULL, FALSE);
  // A trashed item is resolved to its local file first. No error is collected, so an unresolvable
  // path shows just as FALSE, with the result left untouched.
  auto path = kal::adopt(_dravik_vfs_path_translate(info->path, DRAVIK_VFS_PATH_SCHEME_FILE, nullptr));
  return path && _dravik_vfs_io_local_get_free_space(path.get(), free_space_return);
}

gboolean dravik_vfs_info_set_custom_icon(DravikVfsInfo* info, const gchar* custom_icon, GError** error) {
  kal_return_val_if_fail(info != NULL, FALSE);
  kal_return_val_if_fail(custom_icon != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal::GChars filename(dravik_vfs_path_dup_local_name(info->path, error));
  if (!filename) return FALSE;
  // The file is written before the record changes; if the write fails, the record keeps its former
  // icon.
  if (!_dravik_vfs_desktop_file_set_value(filename.get(), "Icon", custom_icon, error)) return FALSE;
  g_free(info->custom_icon);
  info->custom_icon = g_strdup(custom_icon);
  return TRUE;
}

gchar* dravik_vfs_info_get_metadata(const DravikVfsInfo* info, DravikVfsMetadata metadata, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, NULL);
  // The path's scheme selects the backend, not the requested kind. A trash kind asked for a local
  // path therefore still goes to the local backend.
  if (dravik_vfs_path_get_scheme(info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH)
    return _dravik_vfs_io_trash_get_metadata(info->path, metadata, error);
  return _dravik_vfs_io_local_get_metadata(info->path, metadata, error);
}

gchar* dravik_vfs_info_read_link(const DravikVfsInfo* info, GError** error) {
  return dravik_vfs_info_get_metadata(info, DRAVIK_VFS_METADATA_LINK_TARGET, error);
}

gboolean dravik_vfs_info_rename(DravikVfsInfo* info, const gchar* name, GError** error) {
  kal_return_val_if_fail(info != NULL, FALSE);
  // Text that is not UTF-8 is a caller's mistake and returns FALSE without filling error, while an
  // empty name or one with a slash is user input and sets G_FILE_ERROR_INVAL.
  kal_return_val_if_fail(g_utf8_validate (name, -1, NULL), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  // A slash would make the name a path: "a/b" would name something in another folder instead of
  // renaming in place.
  if (*name == '\0' || strchr(name, '/') != nullptr) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid file name"));
    return FALSE;
  }
  if (dravik_vfs_path_get_scheme(info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Only local files may be renamed"));
    return FALSE;
  }
  return _dravik_vfs_io_local_rename(info, name, error);
}

gboolean dravik_vfs_info_matches(const DravikVfsInfo* a, const DravikVfsInfo* b) {
  kal_return_val_if_fail(a != NULL, FALSE);
  kal_return_val_if_fail(b != NULL, FALSE);
  // One fast record is enough to fall back to the path: with flags 32 and 8 the union is 40, and
  // bit 32 is set. The remaining fields of a fast record are not comparable with those of a full
  // one.
  if (((a->flags | b->flags) & DRAVIK_VFS_INFO_FLAG_FAST) != 0) return dravik_vfs_path_equal(a->path, b->path);
  // Cheap integer comparisons come first, the path walk and the string comparison last. Comparing
  // mime_info by pointer suffices because the types are interned.
  return a->type == b->type && a->mode == b->mode && a->flags == b->flags && a->uid == b->uid && a->gid == b->gid &&
         a->size == b->size && a->atime == b->atime && a->mtime == b->mtime && a->ctime == b->ctime &&
         a->device == b->device && a->mime_info == b->mime_info && dravik_vfs_path_equal(a->path, b->path) &&
         strcmp(a->display_name, b->display_name) == 0;
}
