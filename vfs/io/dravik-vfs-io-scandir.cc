/*
 * Lists a folder through the trash or the local back end, chosen by the path's scheme, and can
 * descend into its subfolders. The back end fills one list with the entries and, on request, a
 * second with the folders among them. Recursion walks the second and joins each result onto the
 * first, which is returned.
 */
#include "vfs/io/dravik-vfs-io-scandir-private.h"

#include <unistd.h>

#include <cerrno>

#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"

namespace {

// Applied to subfolders only: one that vanished or cannot be read is passed over, while the same
// error on the starting folder is reported.
gboolean skippable(const GError* error) {
  return error->domain == G_FILE_ERROR &&
         (error->code == G_FILE_ERROR_ACCES || error->code == G_FILE_ERROR_NOENT ||
          error->code == G_FILE_ERROR_NOTDIR || error->code == G_FILE_ERROR_PERM);
}

}  // namespace

GList* _dravik_vfs_io_scandir(DravikVfsPath* path, volatile gboolean* cancelled, DravikVfsIOScandirFlags flags,
                              GError** error) {
  gboolean follow_links = (flags & DRAVIK_VFS_IO_SCANDIR_FOLLOW_LINKS) != 0;
  GList* folders = nullptr;
  GList* list;
  GError* err = nullptr;

  // Subfolders are only needed to recurse. A plain listing, though, may be
  // answered from a prepared index file, which must never decide what a
  // job copies or deletes: then the folder list is asked for too, as that
  // form always reads the folder itself.
  gboolean recursive = (flags & DRAVIK_VFS_IO_SCANDIR_RECURSIVE) != 0;
  if (dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH) {
    list = _dravik_vfs_io_trash_listdir(path, follow_links, recursive ? &folders : nullptr, &err);
  } else {
    gchar* absolute_path = dravik_vfs_path_dup_string(path);
    gchar* index = g_build_filename(absolute_path, "this-directory-raw-index", nullptr);
    // Only ENOENT proves there is no index; any other failure counts as one being there.
    gboolean need_folders = recursive || access(index, F_OK) == 0 || errno != ENOENT;
    g_free(index);
    list = _dravik_vfs_io_local_list_paths(path, absolute_path, follow_links, need_folders ? &folders : nullptr,
                                           &err);
    g_free(absolute_path);
  }
  if (err != nullptr) {
    g_propagate_error(error, err);
    g_list_free(folders);
    return nullptr;
  }

  if ((flags & DRAVIK_VFS_IO_SCANDIR_RECURSIVE) != 0) {
    for (GList* lp = folders; lp != nullptr; lp = lp->next) {
      if (cancelled != nullptr && g_atomic_int_get(cancelled)) {
        _dravik_vfs_set_g_error_from_errno(error, EINTR);
        dravik_vfs_path_list_free(list);
        g_list_free(folders);
        return nullptr;
      }
      // A cancelled nested call fails with EINTR, which skippable() does not list, so the whole
      // scan unwinds.
      GList* below = _dravik_vfs_io_scandir(static_cast<DravikVfsPath*>(lp->data), cancelled, flags, &err);
      if (err != nullptr) {
        if (skippable(err)) {
          g_clear_error(&err);
          continue;
        }
        g_propagate_error(error, err);
        dravik_vfs_path_list_free(list);
        g_list_free(folders);
        return nullptr;
      }
      // Contents go before their folder: [a] joined with [a/b] gives [a/b, a].
      list = g_list_concat(below, list);
    }
  }
  // Frees the links only; the paths are still in the returned list.
  g_list_free(folders);
  return list;
}
