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

Fd lock_file(const std::string& lock_path) {
  Fd fd(open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return fd;
  // A lock of the open file, not of the process: two handles of one
  // program exclude each other as two programs do.
  while (flock(fd.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int saved = errno;
    fd.reset();
    errno = saved;
    break;
  }
  return fd;
}

FileLock::FileLock(const std::string& path) {
  fd_ = lock_file(path + ".lock").release();
}

FileLock::~FileLock() {
  // Closing the last descriptor of the open file lets the lock go.
  if (fd_ >= 0) close(fd_);
}

}  // namespace kal
