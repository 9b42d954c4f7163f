// The list files of the applications folders: "defaults.list" and
// "mimeinfo.cache". Every desktop program reads them and several write
// "defaults.list" (this layer, its cleaner, other file managers), so a
// reader takes only the one group that is its table, and a writer keeps
// every other group as it found it, under a lock that makes two writers
// take turns.
#pragma once

#include <glib.h>

#include <functional>
#include <string>
#include <vector>

// The table group of "defaults.list" and that of "mimeinfo.cache".
#define DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP "Default Applications"
#define DRAVIK_VFS_MIME_LIST_CACHE_GROUP "MIME Cache"

// Whether the LENGTH bytes at NAME are a MIME type name that a list file
// can carry: "media/subtype" with the characters type names may hold, at
// most 255 bytes. Anything else (blanks, newlines, "=", a second "/") would
// break the file's lines or file another type's applications under it.
gboolean dravik_vfs_mime_type_name_is_valid(const gchar* name, gsize length);

// Receives one entry of a table group: the type name as written and its
// desktop ids (never empty).
using DravikVfsMimeListEntryFunc = std::function<void(const std::string& type, std::vector<std::string>& ids)>;

// Goes through TEXT line by line. A line of GROUP, or before the first
// group heading, is an entry when, after leading blanks, it starts with a
// lower-case ASCII letter, holds "=", names a valid type before it, and
// has a graphic character right after it: the value runs to the first
// blank, control or non-ASCII byte and is split at ";", empty ids dropped.
// Other lines of those are skipped. The lines of every other group, its
// heading included, are appended to OTHERS (when not NULL) as they were,
// each ended by a newline.
void dravik_vfs_mime_list_parse(const std::string& text, const gchar* group, const DravikVfsMimeListEntryFunc& entry,
                                std::string* others);

// The whole text of FILENAME; "" when it cannot be read.
std::string dravik_vfs_mime_list_read(const gchar* filename);

namespace kal {

// An advisory lock on a list file, held from construction to destruction:
// two writers (two program instances, the program and its cleaner) each
// read the file as the other wrote it, and neither change is lost. A
// symbolic link is followed: the file it points at is locked, read and
// replaced, and the link stays. Where the file system takes no locks the
// file is still read and written, unlocked.
class MimeListFileLock {
 public:
  // Blocks until the lock is held. A missing file is created empty.
  explicit MimeListFileLock(const std::string& filename);
  ~MimeListFileLock();
  MimeListFileLock(const MimeListFileLock&) = delete;
  MimeListFileLock& operator=(const MimeListFileLock&) = delete;

  // The file as it was when the lock was taken ("" when it was missing or
  // unreadable).
  const std::string& text() const { return text_; }

  // Replaces the file with TEXT through a temporary file beside it and a
  // rename, keeping its mode and, where we may give it, its owner. FALSE
  // with a file error when any step fails, and the file is as it was;
  // NO_TEMPORARY (when not NULL) tells whether it was the temporary file
  // that could not be made.
  bool replace(const std::string& text, GError** error, bool* no_temporary = nullptr);

 private:
  std::string target_;  // the file itself, links resolved
  int fd_ = -1;         // holds the lock
  std::string text_;
};

}  // namespace kal
