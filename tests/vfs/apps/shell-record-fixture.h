// Runs a /bin/sh command line in a folder of its own where a recording
// program writes down the arguments it gets, and the file names that make a
// line misbehave if they are ever read as shell text.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {

// Names that break a line when inserted unquoted or quoted the wrong way:
// each would run "touch PWNED" or split into several words.
inline const std::vector<std::string>& hostile_names() {
  static const std::vector<std::string> names = {
      "a b",           "it's",           "say \"hi\"",  "$(touch PWNED)", "`touch PWNED`", "x;touch PWNED",
      "x|touch PWNED", "line\ntouch PWNED", "100%",     "\\$HOME\\",      "bad\xff\xfe",   "'\"$(touch PWNED)\"'",
      "#x",            "-n",
  };
  return names;
}

struct ShellRecord {
  int status = -1;
  std::vector<std::string> args;  // what the recording program got, every call in order
  bool pwned = false;             // a PWNED file appeared
  std::string err;
};

// The recording program at root/rec; run() runs a line with /bin/sh -c in
// root/run (made fresh for each line).
class ShellRecorder {
 public:
  explicit ShellRecorder(const std::string& root) : root_(root) {
    g_mkdir_with_parents(root_.c_str(), 0700);
    program_ = root_ + "/rec";
    log_ = root_ + "/rec.log";
    kal::GChars quoted_log(g_shell_quote(log_.c_str()));
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> " +
                         std::string(quoted_log.get()) + "\n";
    g_file_set_contents(program_.c_str(), script.c_str(), -1, nullptr);
    g_chmod(program_.c_str(), 0755);
  }

  const std::string& program() const { return program_; }

  ShellRecord run(const std::string& line) const {
    std::string dir = root_ + "/run";
    kal::remove_tree(dir);
    g_mkdir_with_parents(dir.c_str(), 0700);
    g_remove(log_.c_str());

    ShellRecord record;
    const gchar* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    gchar* err = nullptr;
    gint status = 0;
    g_spawn_sync(dir.c_str(), const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                 nullptr, &err, &status, nullptr);
    record.status = status;
    record.err = err != nullptr ? err : "";
    g_free(err);
    gchar* contents = nullptr;
    gsize length = 0;
    if (g_file_get_contents(log_.c_str(), &contents, &length, nullptr)) {
      std::string all(contents, length);
      for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        record.args.push_back(all.substr(start, end - start));
        start = end + 1;
      }
      g_free(contents);
    }
    record.pwned = g_file_test((dir + "/PWNED").c_str(), G_FILE_TEST_EXISTS) ||
                   g_file_test((root_ + "/PWNED").c_str(), G_FILE_TEST_EXISTS);
    return record;
  }

 private:
  std::string root_;
  std::string program_;
  std::string log_;
};

}  // namespace kal::test
