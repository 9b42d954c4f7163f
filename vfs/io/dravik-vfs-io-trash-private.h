// The trash back end: the meaning of trash paths.
//
// One trash, in "Trash" below the user's data directory, laid out as the
// freedesktop trash: files/<id> holds the trashed item, info/<id>.trashinfo
// its record ("[Trash Info]", "Path", "DeletionDate"). First-level trash
// paths are named <trash id>-<file id>.
#pragma once

#include <glib.h>

#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/io/dravik-vfs-io-ops-private.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

void _dravik_vfs_io_trash_init(void);
void _dravik_vfs_io_trash_shutdown(void);

gchar* _dravik_vfs_io_trash_get_top_dir(guint trash_id, GError** error) G_GNUC_MALLOC;
gchar* _dravik_vfs_io_trash_get_trash_dir(guint trash_id, GError** error) G_GNUC_MALLOC;

DravikVfsPath* _dravik_vfs_io_trash_path_new(guint trash_id, const gchar* file_id, const gchar* relative_path);
gboolean _dravik_vfs_io_trash_path_parse(DravikVfsPath* path, guint* trash_id_return, gchar** file_id_return,
                                         gchar** relative_path_return, GError** error);
gchar* _dravik_vfs_io_trash_path_resolve(DravikVfsPath* path, GError** error) G_GNUC_MALLOC;

gboolean _dravik_vfs_io_trash_new_trashinfo_file(DravikVfsPath* path, guint* trash_id_return,
                                                 gchar** file_id_return, GError** error);
// The original path and the deletion date of a trashed item (or of an item
// inside a trashed folder). Records whose "Path" holds "." or ".."
// components fail: they must not send a restore anywhere else.
gboolean _dravik_vfs_io_trash_get_trash_info(DravikVfsPath* path, gchar** original_path_return,
                                             gchar** deletion_date_return, GError** error);

DravikVfsInfo* _dravik_vfs_io_trash_get_info(DravikVfsPath* path, GError** error, gboolean fast);
gchar* _dravik_vfs_io_trash_get_metadata(DravikVfsPath* path, gint metadata, GError** error) G_GNUC_MALLOC;
GList* _dravik_vfs_io_trash_listdir(DravikVfsPath* path, gboolean follow_links, GList** folders_return,
                                    GError** error);
GList* _dravik_vfs_io_trash_list_infos(DravikVfsPath* path, GError** error);

gboolean _dravik_vfs_io_trash_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, GError** error);
gboolean _dravik_vfs_io_trash_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, DravikVfsIOOpsProgressFunc progress,
                                        gpointer user_data, GError** error);
gboolean _dravik_vfs_io_trash_remove(DravikVfsPath* path, GError** error);

// Moves each of the N_SOURCES local SOURCES into the trash by rename: the
// records of the whole batch are written and brought to disk with one sync
// before the first file moves. MADE[i] receives the new trash path, or NULL
// for a source that did not move (its record taken back; the caller moves
// it the slow way, which reports why). Returns how many moved.
guint _dravik_vfs_io_trash_move_batch(DravikVfsPath** sources, guint n_sources, DravikVfsPath** made);
// Removes the records that have no file in the trash and that no trasher
// holds any more (left by one that was killed).
void _dravik_vfs_io_trash_remove_stale_records(void);

void _dravik_vfs_io_trash_rescan(void);
void _dravik_vfs_io_trash_ensure_polling(void);
void _dravik_vfs_io_trash_rescan_mounts(void);

G_END_DECLS
