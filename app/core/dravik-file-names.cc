// The operations that show a file and act on it: natural-order names,
// emblems, the permission, size, date and meta texts, trash facts, owner,
// group and volume, permission tests, drop decisions, launching and the
// applications that open a whole selection.
#include <glib/gi18n-lib.h>
#include <string.h>

#include <string>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-file-hooks.h"
#include "app/core/dravik-file-private.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-util.h"
#include "config/kal-check.h"
#include "config/velk-rc.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// Object data key for the custom emblems: a null-terminated string vector that the file object
// owns, absent when none were stored.
constexpr const char kEmblemNames[] = "dravik-file-emblem-names";
constexpr const char kImageMetaData[] = "dravik-vfs-image-meta-data";

// The record the thumbnail generator attaches under kImageMetaData: five
// signed 32-bit words.
struct ImageMetaData {
  gint32 width;
  gint32 height;
  gint32 samples_per_pixel;
  gint32 bits_per_sample;
  gint32 valid;
};

// Never stored as custom emblems: the automatic ones and the desktop's.
const char* const kReservedEmblems[] = {"emblem-symbolic-link", "emblem-noread", "emblem-nowrite", "emblem-desktop",
                                        "emblem-broken-link"};

// The range test comes first because g_ascii_isdigit looks at one byte only: U+0130 would be cut
// to 0x30 and pass for the digit 0.
bool is_ascii_digit(gunichar c) { return c < 128 && g_ascii_isdigit(c); }

// The decimal numbers starting at A and B. Compared digit by digit, not
// through a machine word, so runs of any length order by value; numbers
// that differ only in leading zeros give the first digit of B's minus the
// first of A's, so x01 sorts after x1 and x001 equals x01.
gint compare_numbers(const gchar* a, const gchar* b) {
  // Skips leading zeros and measures the digits that are left; for "007a" it returns the "7" with
  // length 1, for "000" an empty run of length 0.
  auto significant = [](const gchar* p, gsize* length) {
    while (*p == '0') ++p;
    const gchar* end = p;
    while (g_ascii_isdigit(*end)) ++end;
    *length = static_cast<gsize>(end - p);
    return p;
  };
  gsize la = 0;
  gsize lb = 0;
  const gchar* sa = significant(a, &la);
  const gchar* sb = significant(b, &lb);
  // Without leading zeros the longer number is the larger: 10 (two digits) comes after 9 (one
  // digit).
  if (la != lb) return la < lb ? -1 : 1;
  // With equal lengths the byte order of the digits is their numeric order.
  gint order = memcmp(sa, sb, la);
  if (order != 0) return order < 0 ? -1 : 1;
  return static_cast<guchar>(*b) - static_cast<guchar>(*a);
}

gint collate_chars(gunichar ca, gunichar cb) {
  // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed buffers supply it for
  // strcoll.
  gchar a[8] = {0};
  gchar b[8] = {0};
  g_unichar_to_utf8(ca, a);
  g_unichar_to_utf8(cb, b);
  return strcoll(a, b);
}

// Walks both names to the first difference, leaves AP and BP on it with the two characters in CA
// and CB, and then decides from there: by number if digits are involved, otherwise by code point
// or by the locale's collation. Returns 0 for equal names, and without CASE_SENSITIVE also for
// names that differ only in case.
gint compare_names(const gchar* a_name, const gchar* b_name, gboolean case_sensitive) {
  const gchar* ap = a_name;
  const gchar* bp = b_name;
  gunichar ca = 0;
  gunichar cb = 0;

  // Bytes while both names are ASCII, then characters.
  for (;;) {
    auto x = static_cast<guchar>(*ap);
    auto y = static_cast<guchar>(*bp);
    // Every byte passed so far was ASCII in both names, so the pointers are on a character
    // boundary and the second loop can go on from here.
    if (x >= 0x80 || y >= 0x80) break;
    bool same = case_sensitive ? x == y : g_ascii_tolower(x) == g_ascii_tolower(y);
    // X being 0 while the bytes match means both names ended together; CA and CB are then both 0,
    // which gives 0 below.
    if (!same || x == 0) {
      ca = x;
      cb = y;
      goto decide;
    }
    ++ap;
    ++bp;
  }
  for (;;) {
    ca = g_utf8_get_char(ap);
    cb = g_utf8_get_char(bp);
    bool same = case_sensitive ? ca == cb : g_unichar_tolower(ca) == g_unichar_tolower(cb);
    if (!same || ca == 0 || cb == 0) break;
    ap = g_utf8_next_char(ap);
    bp = g_utf8_next_char(bp);
  }

decide:
  if (ca == cb) return 0;
  if (!case_sensitive && g_unichar_tolower(ca) == g_unichar_tolower(cb)) return 0;

  if (is_ascii_digit(ca) || is_ascii_digit(cb)) {
    // Inside a run of digits that began before the difference the whole
    // numbers decide; one step back is enough, as the digits before it
    // were equal.
    if (ap > a_name && bp > b_name && g_ascii_isdigit(ap[-1]) && g_ascii_isdigit(bp[-1]))
      return compare_numbers(ap - 1, bp - 1);
    // The difference is at the start of both numbers: "file9" and "file10" differ at 9 and 1, and
    // compare_numbers puts 9 first because it has fewer digits.
    if (is_ascii_digit(ca) && is_ascii_digit(cb)) return compare_numbers(ap, bp);
  }

  // g_get_charset is true only for a UTF-8 locale; in another one strcoll would misread these
  // UTF-8 strings, so code points decide. Two ASCII characters are ordered by code in any locale.
  if ((ca < 128 && cb < 128) || !g_get_charset(nullptr)) {
    if (case_sensitive) return ca < cb ? -1 : 1;
    return g_unichar_tolower(ca) < g_unichar_tolower(cb) ? -1 : 1;
  }
  // Collates the rest of both names from the difference on, while the other branch collates just
  // the differing pair, so that case later in the names has no say.
  if (case_sensitive) return strcoll(ap, bp);
  return collate_chars(ca, cb);
}

// Reads the stored emblems once and keeps them on the file. The flag is set even when nothing was
// stored, which spares files without emblems another metafile lookup. Returns null for none; the
// vector still belongs to the file.
const gchar* const* custom_emblems(DravikFile* file) {
  if ((file->flags & DRAVIK_FILE_EMBLEMS_LOADED) == 0) {
    const gchar* value = dravik_file_get_metafile_value(file, DRAVIK_METAFILE_KEY_EMBLEMS, "");
    if (value != nullptr && *value != '\0')
      g_object_set_data_full(G_OBJECT(file), kEmblemNames, g_strsplit(value, ";", -1),
                             reinterpret_cast<GDestroyNotify>(g_strfreev));
    file->flags |= DRAVIK_FILE_EMBLEMS_LOADED;
  }
  return static_cast<const gchar* const*>(g_object_get_data(G_OBJECT(file), kEmblemNames));
}

// Whether the running user may enter a folder owned by OWNER.
bool may_enter(DravikFile* file, DravikVfsUser* owner) {
  const DravikVfsInfo* info = file->info;
  // As in the Unix permission rules, the first class that matches decides alone: with mode 0677
  // the owner may not enter, though group and others may.
  if (dravik_vfs_user_is_me(owner)) return (info->mode & DRAVIK_VFS_FILE_MODE_USR_EXEC) != 0;
  auto me = kal::adopt(
      dravik_vfs_user_manager_get_user_by_id(_dravik_file_get_user_manager(), _dravik_file_get_effective_user()));
  if (me) {
    // Looks through the user's groups for the folder's group; only without a match, or without a
    // record of the user, do the bits for others count.
    for (GList* l = dravik_vfs_user_get_groups(me.get()); l != nullptr; l = l->next)
      if (dravik_vfs_group_get_id(static_cast<DravikVfsGroup*>(l->data)) == info->gid)
        return (info->mode & DRAVIK_VFS_FILE_MODE_GRP_EXEC) != 0;
  }
  return (info->mode & DRAVIK_VFS_FILE_MODE_OTH_EXEC) != 0;
}

bool is_trash(DravikVfsPath* path) { return dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH; }

// Whether a suggested copy onto FOLDER becomes a move: the files come from
// the trash, or every one of the first hundred is known, on the folder's
// device and the user's own.
bool drop_suggests_move(DravikFile* folder, GList* path_list) {
  // PATH_LIST must not be empty; dravik_file_accepts_drop returns early for that case.
  auto* first = static_cast<DravikVfsPath*>(path_list->data);
  if (is_trash(first)) return true;
  uid_t me = _dravik_file_get_effective_user();
  int n = 0;
  for (GList* l = path_list; l != nullptr && n < 100; l = l->next, ++n) {
    auto* path = static_cast<DravikVfsPath*>(l->data);
    if (l != path_list && is_trash(path)) return true;
    // Only the cache is asked, so no file is loaded during a drag. An unknown file makes the
    // answer false, and the suggestion stays a copy.
    DravikFile* file = dravik_file_cache_lookup(path);
    if (file == nullptr || file->info->device != folder->info->device || file->info->uid != me) return false;
  }
  return true;
}

// Whether FILENAME lies below FOLDER, at any depth.
bool is_below(const std::string& filename, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The slash after the prefix must be there, and something after it: "/a/applications/x.desktop"
  // lies below "/a/applications", but "/a/applications-old/x.desktop" does not.
  return !folder.empty() && filename.size() > folder.size() + 1 && filename.compare(0, folder.size(), folder) == 0 &&
         filename[folder.size()] == '/';
}

// Launchers that the user or the system installed: in the applications
// folders of the data directories, or on the desktop itself.
bool is_installed_launcher(const std::string& filename) {
  if (is_below(filename, std::string(g_get_user_data_dir()) + "/applications")) return true;
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir)
    if (is_below(filename, std::string(*dir) + "/applications")) return true;
  // On the desktop only direct children count, unlike the applications folders, where any depth
  // will do. Both ~/Desktop and the configured desktop folder are compared.
  kal::GChars folder(g_path_get_dirname(filename.c_str()));
  kal::GChars home_desktop(g_build_filename(g_get_home_dir(), "Desktop", nullptr));
  const gchar* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  return strcmp(folder.get(), home_desktop.get()) == 0 || (desktop != nullptr && strcmp(folder.get(), desktop) == 0);
}

// The digest a trust record keeps: any change of the file asks again.
std::string launcher_digest(const gchar* filename) {
  gchar* contents = nullptr;
  gsize length = 0;
  // An empty result stands for an unreadable file; confirm_launch neither matches nor stores an
  // empty digest.
  if (!g_file_get_contents(filename, &contents, &length, nullptr)) return "";
  kal::GChars hex(g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(contents), length));
  g_free(contents);
  return std::string("sha256:") + hex.get();
}

// What running the launcher would do: the command line it runs, or the
// address a link entry opens.
std::string launcher_command(const gchar* filename) {
  std::string command;
  VelkRc* rc = velk_rc_simple_open(filename, TRUE);
  if (rc == nullptr) return command;
  velk_rc_set_group(rc, "Desktop Entry");
  // A missing Type key is read as "Application", so such a file shows its command line.
  const gchar* type = velk_rc_read_entry_untranslated(rc, "Type", "Application");
  const gchar* value = nullptr;
  if (strcmp(type, "Link") == 0) {
    value = velk_rc_read_entry_untranslated(rc, "URL", nullptr);
  } else {
    // The first of these keys that has a value wins; plain Exec is read only when the two others
    // are missing.
    for (const char* key : {"X-Kalmora-Command-Exec", "X-Kalmora-Env-Exec", "Exec"})
      if (value == nullptr) value = velk_rc_read_entry_untranslated(rc, key, nullptr);
  }
  // Copied into COMMAND before the rc is closed, so the result does not depend on it.
  if (value != nullptr) command = value;
  velk_rc_close(rc);
  return command;
}

// Whether FILE may run now: anything but a launcher does; a launcher from
// anywhere else than where launchers are installed (a download) runs
// without a question only when the user trusted it as it is now. PARENT:
// a widget, a screen or NULL.
bool confirm_launch(DravikFile* file, gpointer parent) {
  if (!dravik_file_is_desktop_file(file) || !dravik_file_is_executable(file)) return true;
  kal::GChars filename(dravik_vfs_path_dup_local_name(file->info->path, nullptr));
  if (!filename || is_installed_launcher(filename.get())) return true;
  std::string digest = launcher_digest(filename.get());
  const gchar* trusted = dravik_file_get_metafile_value(file, DRAVIK_METAFILE_KEY_LAUNCHER_TRUST, "");
  // The stored value must equal the digest of the present contents, so an edited launcher brings
  // the question back.
  if (!digest.empty() && trusted != nullptr && digest == trusted) return true;

  kal::GChars shown(g_filename_display_basename(filename.get()));
  std::string command = launcher_command(filename.get());
  // The dialog text must be valid UTF-8, which the raw bytes of a launcher need not be.
  kal::GChars command_shown(g_utf8_make_valid(command.c_str(), -1));
  DravikDialogsLaunchAnswer answer = dravik_dialogs_confirm_launcher(parent, shown.get(), command_shown.get());
  // Without a digest the answer "trust" still lets this launch go ahead, but nothing is remembered
  // for the next one.
  if (answer == DRAVIK_DIALOGS_LAUNCH_TRUST && !digest.empty())
    dravik_file_set_metafile_value(file, DRAVIK_METAFILE_KEY_LAUNCHER_TRUST, digest.c_str(), "", 1);
  return answer != DRAVIK_DIALOGS_LAUNCH_CANCEL;
}

}  // namespace

gint _dravik_file_compare_names(const gchar* name_a, const gchar* name_b, gboolean case_sensitive) {
  return compare_names(name_a, name_b, case_sensitive);
}

gint dravik_file_compare_by_name(DravikFile* file_a, DravikFile* file_b, gboolean case_sensitive) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file_a), 0);
  kal_return_val_if_fail(DRAVIK_IS_FILE (file_b), 0);
  return compare_names(file_a->info->display_name, file_b->info->display_name, case_sensitive);
}

// Lists the custom emblems in stored order, with the automatic ones in front. The caller frees the
// list cells only: the strings are literals or belong to the file, and the custom ones last until
// dravik_file_set_emblem_names replaces them.
GList* dravik_file_get_emblem_names(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  GList* emblems = nullptr;
  if (const gchar* const* custom = custom_emblems(file)) {
    for (const gchar* const* p = custom; *p != nullptr; ++p) emblems = g_list_prepend(emblems, const_cast<gchar*>(*p));
    emblems = g_list_reverse(emblems);
  }

  // The automatic emblems rest on the link, access and owner facts that a
  // stub from a listing or a bare path does not have yet.
  dravik_file_refresh_if_stale(file);
  const DravikVfsInfo* info = file->info;
  // Each later emblem goes before the earlier ones, so the most telling comes first: a broken link
  // gives "emblem-broken-link", "emblem-symbolic-link", then the custom emblems.
  auto put_first = [&emblems](const char* name) { emblems = g_list_prepend(emblems, const_cast<char*>(name)); };
  if ((info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0) put_first("emblem-symbolic-link");
  // A link whose target is gone: that, rather than "unreadable", is what
  // the user needs to see.
  if ((info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0 && info->type == DRAVIK_VFS_FILE_TYPE_SYMLINK) {
    put_first("emblem-broken-link");
    return emblems;
  }
  if ((info->flags & DRAVIK_VFS_FILE_FLAGS_READABLE) == 0) {
    put_first("emblem-noread");
    return emblems;
  }
  uid_t me = _dravik_file_get_effective_user();
  // Root is not held back by a folder's permission bits, so the test is skipped for user 0. When
  // the owner cannot be looked up, no emblem is added.
  if (info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY && me != 0) {
    auto owner = kal::adopt(dravik_vfs_user_manager_get_user_by_id(_dravik_file_get_user_manager(), info->uid));
    if (owner && !may_enter(file, owner.get())) {
      put_first("emblem-noread");
      return emblems;
    }
  }
  // Shown only on the user's own files; somebody else's read-only file gets no such mark.
  if (info->uid == me && (info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) == 0) put_first("emblem-nowrite");
  return emblems;
}

// Replaces the custom emblems in memory and in the metafile, then tells listeners. Reserved names
// are dropped without notice, so a list from dravik_file_get_emblem_names can be passed back
// without storing the automatic ones.
void dravik_file_set_emblem_names(DravikFile* file, GList* emblem_names) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  GPtrArray* kept = g_ptr_array_new();
  for (GList* l = emblem_names; l != nullptr; l = l->next) {
    auto* name = static_cast<const gchar*>(l->data);
    bool reserved = false;
    for (const char* r : kReservedEmblems) reserved = reserved || strcmp(name, r) == 0;
    if (!reserved) g_ptr_array_add(kept, g_strdup(name));
  }
  // Ends the vector for g_strjoinv and g_strfreev; g_ptr_array_free with FALSE then hands the bare
  // array over.
  g_ptr_array_add(kept, nullptr);
  auto** names = reinterpret_cast<gchar**>(g_ptr_array_free(kept, FALSE));
  kal::GChars joined(g_strjoinv(";", names));
  // The file now owns NAMES, and the previous vector is freed. The new strings are copies, so
  // EMBLEM_NAMES may point into the old vector up to this line.
  g_object_set_data_full(G_OBJECT(file), kEmblemNames, names, reinterpret_cast<GDestroyNotify>(g_strfreev));
  // Marks the vector as current, so custom_emblems does not read the metafile over it.
  file->flags |= DRAVIK_FILE_EMBLEMS_LOADED;
  dravik_file_set_metafile_value(file, DRAVIK_METAFILE_KEY_EMBLEMS, joined.get(), "", 1);
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file));
}

gint64 dravik_file_get_date(DravikFile* file, DravikFileDateType date_type) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), -1);
  switch (date_type) {
    case DRAVIK_FILE_DATE_ACCESSED: return file->info->atime;
    case DRAVIK_FILE_DATE_CHANGED: return file->info->ctime;
    case DRAVIK_FILE_DATE_MODIFIED: return file->info->mtime;
  }
  // Reached only for a value that is none of the three date types.
  return -1;
}

gchar* dravik_file_get_date_string(DravikFile* file, DravikFileDateType date_type, DravikDateStyle date_style) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return dravik_util_humanize_file_time(dravik_file_get_date(file, date_type), date_style);
}

gchar* dravik_file_get_mode_string(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  const DravikVfsInfo* info = file->info;
  // One type letter, nine permission letters and the terminator make 11 bytes; the caller frees
  // them.
  gchar* text = static_cast<gchar*>(g_malloc(11));
  switch (info->type) {
    case DRAVIK_VFS_FILE_TYPE_FIFO: text[0] = 'f'; break;
    case DRAVIK_VFS_FILE_TYPE_CHARDEV: text[0] = 'c'; break;
    case DRAVIK_VFS_FILE_TYPE_DIRECTORY: text[0] = 'd'; break;
    case DRAVIK_VFS_FILE_TYPE_BLOCKDEV: text[0] = 'b'; break;
    case DRAVIK_VFS_FILE_TYPE_REGULAR: text[0] = '-'; break;
    case DRAVIK_VFS_FILE_TYPE_SYMLINK: text[0] = 'l'; break;
    case DRAVIK_VFS_FILE_TYPE_SOCKET: text[0] = 's'; break;
    case DRAVIK_VFS_FILE_TYPE_DOOR: text[0] = 'D'; break;
    case DRAVIK_VFS_FILE_TYPE_PORT: text[0] = 'P'; break;
    default: text[0] = ' '; break;
  }
  const guint mode = info->mode;
  for (int triplet = 0; triplet < 3; ++triplet) {
    // Brings the owner, group and other bits down in turn by shifts of 6, 3 and 0. A folder with
    // mode 0755 yields 7, 5 and 5, and so "drwxr-xr-x".
    guint bits = mode >> (3 * (2 - triplet));
    text[1 + 3 * triplet] = (bits & 4) != 0 ? 'r' : '-';
    text[2 + 3 * triplet] = (bits & 2) != 0 ? 'w' : '-';
    text[3 + 3 * triplet] = (bits & 1) != 0 ? 'x' : '-';
  }
  // The special bits are written over the execute letters at 3, 6 and 9, so this must follow the
  // loop: 04755 on a regular file reads "-rwsr-xr-x".
  if ((mode & DRAVIK_VFS_FILE_MODE_SUID) != 0) text[3] = 's';
  if ((mode & DRAVIK_VFS_FILE_MODE_SGID) != 0) text[6] = 's';
  if ((mode & DRAVIK_VFS_FILE_MODE_STICKY) != 0) text[9] = 't';
  text[10] = '\0';
  return text;
}

gchar* dravik_file_get_size_string(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return dravik_vfs_humanize_size(file->info->size, nullptr, 0);
}

// Joins the image dimensions and the size, leaving out what is not known: "800x600" followed by
// the size, either one alone, or an empty string. The caller frees the result.
gchar* dravik_file_get_metainfo_string(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  kal::GChars size;
  // With the FAST flag set the size is left out of the text.
  if ((file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) == 0) size.reset(dravik_file_get_size_string(file));
  // The data is read straight through this struct, so its layout must match what is attached under
  // the key.
  auto* meta = static_cast<const ImageMetaData*>(g_object_get_data(G_OBJECT(file), kImageMetaData));
  // Requires the valid word and two positive dimensions before any number is shown.
  bool dimensions = meta != nullptr && meta->valid && meta->width > 0 && meta->height > 0;
  if (dimensions && size) return g_strdup_printf("%dx%d %s", meta->width, meta->height, size.get());
  if (dimensions) return g_strdup_printf("%dx%d", meta->width, meta->height);
  return size ? size.release() : g_strdup("");
}

// The result is a reference the caller has to release, as the same lookup is adopted elsewhere in
// this code.
DravikVfsUser* dravik_file_get_user(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return dravik_vfs_user_manager_get_user_by_id(_dravik_file_get_user_manager(), file->info->uid);
}

DravikVfsGroup* dravik_file_get_group(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return dravik_vfs_user_manager_get_group_by_id(_dravik_file_get_user_manager(), file->info->gid);
}

DravikVfsVolume* dravik_file_get_volume(DravikFile* file, DravikVfsVolumeManager* volume_manager) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  kal_return_val_if_fail(volume_manager != NULL, NULL);
  return dravik_vfs_volume_manager_get_volume_by_info(volume_manager, file->info);
}

gchar* dravik_file_get_original_path(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return dravik_vfs_info_get_metadata(file->info, DRAVIK_VFS_METADATA_TRASH_ORIGINAL_PATH, nullptr);
}

gchar* dravik_file_get_deletion_date(DravikFile* file, DravikDateStyle date_style) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  kal::GChars date(dravik_vfs_info_get_metadata(file->info, DRAVIK_VFS_METADATA_TRASH_DELETION_DATE, nullptr));
  // No deletion date among the metadata gives null rather than a formatted date, so callers must
  // be ready for null.
  if (!date) return nullptr;
  return dravik_util_humanize_file_time(dravik_util_time_from_rfc3339(date.get()), date_style);
}

gboolean dravik_file_is_chmodable(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  uid_t me = _dravik_file_get_effective_user();
  // Only the owner or root may change permissions, and files in the trash are left alone even for
  // them.
  return (me == 0 || me == file->info->uid) && !is_trash(file->info->path);
}

gboolean dravik_file_is_renameable(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  // A path without a parent is a root, which has no folder to be renamed in.
  if (dravik_vfs_path_get_parent(file->info->path) == nullptr || is_trash(file->info->path)) return FALSE;
  auto parent = kal::adopt(dravik_file_get_parent(file, nullptr));
  // Renaming changes an entry of the parent folder, so the parent's writable flag counts and not
  // the file's own. If the parent cannot be loaded the answer is FALSE.
  return parent && (parent->info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) != 0;
}

gboolean dravik_file_check_new_name(DravikFile* file, const gchar* new_name, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(new_name != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  // A launcher's shown name is its Name key, always text.
  if (dravik_file_is_desktop_file(file)) return TRUE;
  const gchar* raw = dravik_vfs_path_get_name(file->info->path);
  // A name that is valid UTF-8 is shown as it is, so even a replacement character in it is real
  // text and may be kept.
  if (raw == nullptr || g_utf8_validate(raw, -1, nullptr)) return TRUE;
  // The three bytes are U+FFFD, which display names show in place of undecodable bytes. Writing it
  // back would put the character itself into the name and lose those bytes.
  if (strstr(new_name, "\xef\xbf\xbd") == nullptr) return TRUE;
  g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                      _("The name holds bytes that are not text, shown as \"\xef\xbf\xbd\", which cannot be kept "
                        "as they are; replace every \"\xef\xbf\xbd\" in the new name"));
  return FALSE;
}

gboolean dravik_file_is_desktop_folder(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  DravikVfsPath* parent = dravik_vfs_path_get_parent(file->info->path);
  return parent != nullptr && dravik_vfs_path_is_home(parent) && strcmp(file->info->display_name, "Desktop") == 0;
}

gboolean dravik_file_set_custom_icon(DravikFile* file, const gchar* custom_icon, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(custom_icon != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  if (!dravik_vfs_info_set_custom_icon(file->info, custom_icon, error)) return FALSE;
  // Listeners are told only after the icon was stored; on failure the function has already
  // returned with ERROR passed through.
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file));
  return TRUE;
}

// Returns the mask of actions FILE would take for this drop, 0 for none, and picks one of them as
// the suggestion. Returning early with 0 leaves SUGGESTED_ACTION_RETURN unwritten, so callers
// should look at the result first.
GdkDragAction dravik_file_accepts_drop(DravikFile* file, GList* path_list, GdkDragContext* context,
                                       GdkDragAction* suggested_action_return) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), GdkDragAction(0));
  kal_return_val_if_fail(GDK_IS_DRAG_CONTEXT (context), GdkDragAction(0));
  if (path_list == nullptr) return GdkDragAction(0);

  GdkDragAction suggested = ruk_drag_context_get_suggested_action(context);
  const GdkDragAction offered = ruk_drag_context_get_actions(context);
  guint accepted = 0;

  if (dravik_file_is_directory(file) && (file->info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) != 0) {
    DravikVfsPath* folder = file->info->path;
    accepted = offered & (GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_ASK);
    // Things can only be moved into the trash, not copied or linked there.
    if (is_trash(folder)) accepted &= GDK_ACTION_MOVE | GDK_ACTION_ASK;

    // Looks at no more than the first hundred paths, which bounds the work for a large selection.
    int n = 0;
    for (GList* l = path_list; l != nullptr && n < 100; l = l->next, ++n) {
      auto* path = static_cast<DravikVfsPath*>(l->data);
      DravikVfsPath* parent = dravik_vfs_path_get_parent(path);
      // One unsuitable path refuses the whole drop: the folder dropped onto itself, an item
      // already in that folder, or a move from trash to trash.
      if (dravik_vfs_path_equal(path, folder) || (parent != nullptr && dravik_vfs_path_equal(parent, folder)) ||
          (is_trash(path) && is_trash(folder)))
        return GdkDragAction(0);
    }

    // Only a suggested copy is turned into a move; a suggested link or ask stays as it is.
    if ((accepted & (GDK_ACTION_COPY | GDK_ACTION_MOVE)) != 0 && suggested == GDK_ACTION_COPY &&
        drop_suggests_move(file, path_list))
      suggested = GDK_ACTION_MOVE;
  } else if (dravik_file_is_executable(file)) {
    // For an executable the file action has no meaning of its own, so each of these just lets the
    // drop through; ASK is left out.
    accepted = offered & (GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_PRIVATE);
  } else {
    return GdkDragAction(0);
  }

  if (suggested_action_return != nullptr) {
    GdkDragAction choice = GdkDragAction(0);
    // The suggestion may have become MOVE without MOVE being offered. With COPY | LINK offered it
    // fails this test, and the loop below settles on COPY.
    if ((accepted & suggested) != 0 && suggested != 0) {
      choice = suggested;
    } else {
      // The order is the preference: asking the user comes first, and a move, which takes the
      // files away, comes after copy and link.
      for (GdkDragAction a : {GDK_ACTION_ASK, GDK_ACTION_COPY, GDK_ACTION_LINK, GDK_ACTION_MOVE, GDK_ACTION_PRIVATE}) {
        if ((accepted & a) != 0) {
          choice = a;
          break;
        }
      }
    }
    *suggested_action_return = choice;
  }
  return GdkDragAction(accepted);
}

// Opens FILE in the way its kind asks for: a folder through the installed hook, anything else with
// its default application, or with the chooser when there is none. TRUE means there is no error to
// show, not that a program started.
gboolean dravik_file_launch(DravikFile* file, gpointer parent, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  GdkScreen* screen;
  // PARENT may be null, a widget or a screen; whatever is not a widget is taken for a screen.
  if (parent == nullptr)
    screen = gdk_screen_get_default();
  else if (GTK_IS_WIDGET(parent))
    screen = gtk_widget_get_screen(GTK_WIDGET(parent));
  else
    screen = GDK_SCREEN(parent);

  if (dravik_file_is_directory(file)) return _dravik_file_hooks_open_folder(file, screen, error);

  // Comes before the link test, which relies on the flags and type of the file's information.
  dravik_file_refresh_if_stale(file);
  // The type of a link to nothing is the link's own: opening it would
  // offer to make an application the default for every link.
  if (!dravik_file_check_link_target(file, error)) return FALSE;
  // Declining to run a launcher is the user's choice, not a failure.
  if (!confirm_launch(file, parent)) return TRUE;
  kal::GChars uri(dravik_vfs_path_dup_uri(file->info->path));
  // Three outcomes: 0 is a failure with ERROR passed on, the NO_APPLICATION value asks for the
  // chooser, and anything else counts as launched.
  gint result = dravik_vfs_mime_handler_default_exec(uri.get(), file->info, screen, error);
  if (result == 0) return FALSE;
  if (result == DRAVIK_VFS_DEFAULT_EXEC_NO_APPLICATION) return _dravik_file_hooks_show_chooser(parent, file, TRUE, error);
  return TRUE;
}

gboolean dravik_file_execute(DravikFile* file, GdkScreen* screen, GList* path_list, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  // The screen serves as the parent for the question about an untrusted launcher.
  return dravik_file_execute_for(file, screen, path_list, error);
}

gboolean dravik_file_execute_for(DravikFile* file, gpointer parent, GList* path_list, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  // Declining to run a launcher is the user's choice, not a failure.
  if (!confirm_launch(file, parent)) return TRUE;
  // dravik_util_parse_parent turns PARENT into the screen to run on.
  return dravik_vfs_info_execute(file->info, dravik_util_parse_parent(parent, nullptr), path_list, nullptr, error);
}

gboolean dravik_file_check_link_target(DravikFile* file, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  const DravikVfsInfo* info = file->info;
  // A link that resolves carries the type of its target, so "inode/symlink" on a link means that
  // there is no target. Without a known type the link is let through.
  if ((info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) == 0 || info->mime_info == nullptr ||
      strcmp(dravik_vfs_mime_info_get_name(info->mime_info), "inode/symlink") != 0)
    return TRUE;
  kal::GChars target(dravik_vfs_info_get_metadata(info, DRAVIK_VFS_METADATA_LINK_TARGET, nullptr));
  // The target is a raw file name and is converted to valid text for the message; if it cannot be
  // read, the quotes stay empty.
  kal::GChars shown(target ? g_filename_display_name(target.get()) : g_strdup(""));
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, _("The link target \"%s\" does not exist"), shown.get());
  return FALSE;
}

// Returns the applications that can open every file of the list, in the order given for the first
// file. Applications A, B, C for the first file and C, A for the second leave A, C. The caller
// owns the list and its references.
GList* dravik_file_list_get_applications(GList* file_list) {
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  GList* result = nullptr;
  bool first = true;
  DravikVfsMimeInfo* previous = nullptr;
  for (GList* l = file_list; l != nullptr; l = l->next) {
    DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(DRAVIK_FILE(l->data));
    // A run of neighbours with the same type is looked up once, as intersecting with the same
    // answer changes nothing. The first file must get past this test even when its type is null,
    // hence the comparison with FILE_LIST.
    if (l != file_list && mime_info == previous) continue;
    previous = mime_info;
    // A file without a type has no applications, which empties the result for the whole selection.
    GList* answer = mime_info != nullptr ? dravik_vfs_mime_database_get_applications(database.get(), mime_info) : nullptr;
    if (first) {
      result = answer;
      first = false;
    } else {
      for (GList* r = result; r != nullptr;) {
        // Fetched before the cell may be deleted. Cells that drop out also give up their
        // reference.
        GList* next = r->next;
        if (g_list_find_custom(answer, r->data, [](gconstpointer a, gconstpointer b) {
              return dravik_vfs_mime_application_equal(a, b) ? 0 : 1;
            }) == nullptr) {
          g_object_unref(r->data);
          result = g_list_delete_link(result, r);
        }
        r = next;
      }
      g_list_free_full(answer, g_object_unref);
    }
    // An intersection that is empty cannot grow again, so the other files need no lookup.
    if (result == nullptr) break;
  }
  return result;
}
