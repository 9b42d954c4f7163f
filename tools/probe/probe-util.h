// Helpers the probe commands of several areas share.
#pragma once

#include <string>

#include "vfs/dravik-vfs-init.h"

namespace kal::probe {

// Keeps the file-system layer up for the life of one probe command.
class VfsLayer {
 public:
  VfsLayer() { dravik_vfs_init(); }
  ~VfsLayer() { dravik_vfs_shutdown(); }
  VfsLayer(const VfsLayer&) = delete;
  VfsLayer& operator=(const VfsLayer&) = delete;
};

// A field of a record: file names, comments and values may hold anything,
// so backslash, tab, newline and carriage return print as \\, \t, \n and \r
// (NULL prints as nothing).
inline std::string escape_field(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p != '\0'; ++p) {
    switch (*p) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += *p; break;
    }
  }
  return out;
}

}  // namespace kal::probe
