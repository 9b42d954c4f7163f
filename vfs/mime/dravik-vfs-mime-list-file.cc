#include "config/kal-io.h"
#include "vfs/mime/dravik-vfs-mime-list-file.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

bool is_restricted_char(char c) {
  return g_ascii_isalnum(c) || strchr("!#$&-^_.+", c) != nullptr;
}

bool is_value_char(char c) {
  return static_cast<unsigned char>(c) < 0x80 && g_ascii_isgraph(c);
}

// The name of a group heading line ("[Name]"), or false for any other line.
bool heading_of(const char* line, const char* end, std::string* name) {
  while (line < end && g_ascii_isspace(*line)) ++line;
  if (line == end || *line != '[') return false;
  const char* close = static_cast<const char*>(memchr(line, ']', size_t(end - line)));
  if (close == nullptr) return false;
  name->assign(line + 1, size_t(close - line - 1));
  return true;
}

void parse_entry(const char* line, const char* end, const DravikVfsMimeListEntryFunc& entry) {
  const char* p = line;
  while (p < end && g_ascii_isspace(*p)) ++p;
  if (p == end || !g_ascii_islower(*p)) return;
  const char* equals = static_cast<const char*>(memchr(p, '=', size_t(end - p)));
  if (equals == nullptr) return;
  const char* value = equals + 1;
  if (value == end || !is_value_char(*value)) return;
  const char* value_end = value;
  while (value_end < end && is_value_char(*value_end)) ++value_end;
  if (!dravik_vfs_mime_type_name_is_valid(p, gsize(equals - p))) return;

  std::vector<std::string> ids;
  for (const char* start = value; start < value_end;) {
    const char* semicolon = static_cast<const char*>(memchr(start, ';', size_t(value_end - start)));
    if (semicolon == nullptr) semicolon = value_end;
    if (semicolon > start) ids.emplace_back(start, size_t(semicolon - start));
    start = semicolon + 1;
  }
  if (ids.empty()) return;
  entry(std::string(p, size_t(equals - p)), ids);
}

std::string read_fd(int fd) {
  std::string text;
  char buffer[8192];
  for (off_t offset = 0;;) {
    ssize_t n = pread(fd, buffer, sizeof(buffer), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
    offset += n;
  }
  return text;
}

// The file a name stands for: a link's target, so that the link stays.
std::string resolve(const std::string& filename) {
  struct stat st;
  if (lstat(filename.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(filename.c_str(), nullptr)) {
      std::string out = real;
      free(real);
      return out;
    }
  }
  return filename;
}

void set_error_from_errno(GError** error, int serrno) {
  g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(serrno), g_strerror(serrno));
}

}  // namespace

gboolean dravik_vfs_mime_type_name_is_valid(const gchar* name, gsize length) {
  const gchar* end = name + length;
  const gchar* slash = static_cast<const gchar*>(memchr(name, '/', length));
  if (slash == nullptr || slash == name || slash + 1 == end) return FALSE;
  if (!g_ascii_isalnum(name[0]) || !g_ascii_isalnum(slash[1])) return FALSE;
  for (const gchar* p = name; p < end; ++p)
    if (p != slash && !is_restricted_char(*p)) return FALSE;
  return length <= 255;
}

void dravik_vfs_mime_list_parse(const std::string& text, const gchar* group, const DravikVfsMimeListEntryFunc& entry,
                                std::string* others) {
  // Lines are taken whole, however long: the tail of a long line taken as a
  // line of its own could pass for an entry or a heading.
  bool in_table = true;  // before the first heading
  std::string name;
  for (size_t start = 0; start < text.size();) {
    size_t newline = text.find('\n', start);
    size_t stop = newline == std::string::npos ? text.size() : newline;
    const char* line = text.data() + start;
    const char* end = text.data() + stop;
    if (heading_of(line, end, &name)) in_table = name == group;
    if (in_table) {
      parse_entry(line, end, entry);
    } else if (others != nullptr) {
      others->append(line, size_t(end - line));
      *others += '\n';
    }
    start = stop + 1;
  }
}

std::string dravik_vfs_mime_list_read(const gchar* filename) {
  int fd = open(filename, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string();
  struct stat st;
  std::string text = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read_fd(fd) : std::string();
  close(fd);
  return text;
}

namespace kal {

MimeListFileLock::MimeListFileLock(const std::string& filename) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Opened for writing where we may: some file systems lock only such.
    int fd = open(filename.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) fd = open(filename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    target_ = resolve(filename);
    if (fd < 0) break;
    struct stat locked;
    if (fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      close(fd);
      break;
    }
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // A writer that held the lock meanwhile replaced the file: this lock
    // is on one that nobody reads any more.
    struct stat current;
    if (stat(target_.c_str(), &current) == 0 &&
        (current.st_dev != locked.st_dev || current.st_ino != locked.st_ino)) {
      close(fd);
      continue;
    }
    fd_ = fd;
    break;
  }
  text_ = fd_ >= 0 ? read_fd(fd_) : dravik_vfs_mime_list_read(target_.c_str());
}

MimeListFileLock::~MimeListFileLock() {
  if (fd_ >= 0) close(fd_);
}

bool MimeListFileLock::replace(const std::string& text, GError** error, bool* no_temporary) {
  if (no_temporary != nullptr) *no_temporary = false;
  struct stat st;
  bool exists = stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);

  std::string temp = target_ + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = g_mkstemp_full(name.data(), O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    set_error_from_errno(error, errno);
    if (no_temporary != nullptr) *no_temporary = true;
    return false;
  }
  // The new file takes the old one's place with its mode (a private list
  // stays private) and, where we may give it, its owner.
  if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not ours to give: the file becomes the writer's, as any rewrite would.
    }
  }
  bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && kal::write_all(fd, text) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(name.data(), target_.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    g_unlink(name.data());
    set_error_from_errno(error, saved);
  }
  return ok;
}

}  // namespace kal
