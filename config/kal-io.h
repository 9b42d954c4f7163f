// File steps every library and tool of the project needs in the same form:
// a write that gives up only on an error, and the removal of a tree of our
// own making.
#pragma once

#include <stddef.h>

#include <string>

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

}  // namespace kal
