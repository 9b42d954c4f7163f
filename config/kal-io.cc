#include "config/kal-io.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kal {

bool write_all(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    length -= size_t(n);
  }
  return true;
}

void remove_tree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());
    return;
  }
  chmod(path.c_str(), 0700);
  if (DIR* dir = opendir(path.c_str())) {
    while (const struct dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") remove_tree(path + "/" + name);
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

FileLock::FileLock(const std::string& path) {
  const std::string name = path + ".lock";
  int fd;
  do fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  int status;
  do status = flock(fd, LOCK_EX);
  while (status != 0 && errno == EINTR);
  if (status != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  // Closing the last descriptor of the open file lets the lock go.
  if (fd_ >= 0) close(fd_);
}

}  // namespace kal
