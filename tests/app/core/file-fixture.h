// The fixture of file-object tests: a throw-away home with the file-system
// layer up, small files made on demand, and a bounded wait for main-loop
// deliveries (the file monitor reports inotify news after 200 ms).
#pragma once

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "app/core/dravik-file.h"
#include "config/kal-holders.h"
#include "tests/vfs/vfs-fixture.h"

namespace kal::test {

class FileTest : public VfsHomeTest {
 protected:
  // Writes a file below the home folder; returns its absolute name.
  std::string make_file(const std::string& name, const std::string& contents = "", int mode = 0644) {
    return write_file("home/" + name, contents, mode);
  }
  std::string make_dir(const std::string& name, int mode = 0755) {
    std::string dir = home() + "/" + name;
    g_mkdir_with_parents(dir.c_str(), 0755);
    g_chmod(dir.c_str(), mode);
    return dir;
  }
  std::string make_link(const std::string& target, const std::string& name) {
    std::string link = home() + "/" + name;
    EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
    return link;
  }

  static Ref<DravikFile> file_for(const std::string& name_or_uri) {
    Error error;
    auto file = adopt(dravik_file_get_for_uri(name_or_uri.c_str(), error.out()));
    EXPECT_TRUE(file) << name_or_uri << ": " << error.message();
    return file;
  }
  static Ref<DravikVfsPath> path_for(const std::string& name_or_uri) {
    auto path = adopt(dravik_vfs_path_new(name_or_uri.c_str(), nullptr));
    EXPECT_TRUE(path) << name_or_uri;
    return path;
  }

  // A file object around a copy of NAME's information changed by EDIT, for
  // states the disk cannot show to this user (other owners, odd modes).
  static Ref<DravikFile> file_with(const std::string& name, const std::function<void(DravikVfsInfo*)>& edit) {
    auto path = path_for(name);
    Error error;
    auto real = adopt(dravik_vfs_info_new_for_path(path.get(), error.out()));
    EXPECT_TRUE(real) << error.message();
    auto info = adopt(dravik_vfs_info_copy(real.get()));
    edit(info.get());
    return adopt(dravik_file_get_for_info(info.get()));
  }

  // Runs the main loop until DONE holds or 10 s have passed.
  static bool wait_for(const std::function<bool()>& done) {
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!done()) {
      if (g_get_monotonic_time() > end) return false;
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    return true;
  }
};

// Counts a signal's emissions while it lives.
struct SignalCount {
  SignalCount(gpointer instance, const char* signal)
      : connection(instance, g_signal_connect_swapped(instance, signal, G_CALLBACK(+[](SignalCount* self) {
                                                        ++self->count;
                                                      }),
                                                      this)) {}
  int count = 0;
  Connection connection;
};

}  // namespace kal::test
