// File steps every library and tool of the project needs in the same form:
// a write that gives up only on an error, the removal of a tree of our own
// making, and the lock that lets several programs change one file in turn.
#pragma once

#include <stddef.h>

#include <string>

#include "config/kal-holders.h"

namespace kal {

// Writes all LENGTH bytes at DATA to FD, going on after interruptions and
// short writes. False with errno set when a write fails (ENOSPC when the
// system wrote nothing without saying why); what was written stays, so
// callers write temporary files and remove them on failure.
bool write_all(int fd, const void* data, size_t length);
inline bool write_all(int fd, const std::string& text) { return write_all(fd, text.data(), text.size()); }

// Removes PATH and, when it is a folder, everything below it: a temporary
// folder, a test's throw-away home. A link is removed, never followed; a
// folder is made accessible to its owner first, so a tree that dropped its
// own permissions still goes. Whatever cannot be removed stays; the rest
// is removed all the same.
void remove_tree(const std::string& path);

// Takes an exclusive lock on the file LOCK_PATH, made (empty, mode 0600)
// when missing, waiting for whoever holds it; the lock lasts as long as
// the returned descriptor stays open. Programs that read, change and
// replace a shared file do all three under the lock of a lock file beside
// it (never the file itself, which the replacement takes away). An empty
// holder with errno set when the lock file cannot be opened or locked.
Fd lock_file(const std::string& lock_path);

// An exclusive lock, for as long as the holder lives, on the lock file
// beside PATH ("PATH.lock", made with mode 0600 when missing). Whoever
// changes a shared file takes it, then reads the file as it is on disk,
// changes that and renames the new version into place, so that two
// writers never build on the same old version. The lock file stays: a
// removed one would let a waiting writer and a new one both in. Without a
// lock file (a folder we may not write) the holder is not locked() and
// the caller goes on without it; its own write fails there anyway.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace kal
