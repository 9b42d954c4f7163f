// Test fixtures shared by every test program.
#pragma once

#include <gtest/gtest.h>
#include <glib.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config/kal-io.h"

namespace kal::test {

// The source tree's tests/data directory.
std::string data_dir();
// The build directory (where kalmora and kalmora-probe are).
std::string build_dir();
// The kalmora-probe program of that build.
std::string probe_program();

// Gives the test a throw-away HOME and XDG base directories below one
// temporary folder, removed again afterwards. Set up before the code under
// test asks GLib for any of them: GLib and this project read them once per
// process, and ctest runs every test in a process of its own.
class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary root; home is root/home, XDG_CONFIG_HOME root/home/.config,
  // XDG_DATA_HOME root/home/.local/share, XDG_CACHE_HOME root/home/.cache,
  // XDG_CONFIG_DIRS root/etc/xdg, XDG_DATA_DIRS root/usr/share plus the
  // machine's /usr/share (so the shared MIME database and icon themes stay
  // visible unless a test replaces the variable).
  const std::string& root() const { return root_; }
  std::string home() const { return root_ + "/home"; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes a file below root(), creating its folders.
  std::string write_file(const std::string& relative, const std::string& contents, int mode = 0644);
  std::string read_file(const std::string& path_or_relative) const;
  // Makes a recording program the user's preferred web browser: each call
  // appends its arguments, one per line, then ".", to the returned log.
  std::string record_web_browser();

 private:
  std::string root_;
};

// Removes a directory tree (no links followed).
using kal::remove_tree;

// Collects GLib log messages while it lives, so tests can assert the
// criticals and warnings a call logs. Error-level messages still abort.
// Captures nest (the inner one sees the messages while it lives) and take
// messages from any thread.
class LogCapture {
 public:
  struct Message {
    std::string domain;
    GLogLevelFlags level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // A copy: worker threads may still be logging.
  std::vector<Message> messages() const;
  // Number of messages at that level (G_LOG_LEVEL_CRITICAL, ...) whose text
  // contains the fragment.
  int count(GLogLevelFlags level, const std::string& fragment = "") const;
  bool has(GLogLevelFlags level, const std::string& fragment) const { return count(level, fragment) > 0; }
  void clear();
  std::string dump() const;

 private:
  static void handler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data);
  mutable GMutex lock_;
  std::vector<Message> messages_;
  GLogFunc old_handler_ = nullptr;
  LogCapture* outer_ = nullptr;  // the capture this one replaced, if any
  GLogLevelFlags old_fatal_ = GLogLevelFlags(0);
};

// Result of a command run to completion.
struct CommandResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs argv (argv[0] looked up in PATH) with the given extra environment
// ("NAME=VALUE"), feeding no standard input. A program that cannot be
// started ends with status 127 and says why on err; one named without a
// folder that PATH does not hold also fails the running test, naming it.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env = {});

// The full path of PROGRAM found in PATH. When it is missing, the running
// test gets a fatal failure naming the program (scripts/install-deps
// installs every program a test calls) and "" comes back: a test whose
// program is missing fails, it is never skipped.
std::string require_program(const std::string& program);

// The names of the entries of FOLDER, in order (none when it cannot be
// read).
std::set<std::string> names_in(const std::string& folder);

// Installs this build into PREFIX as a user does (`cmake --install`), for
// tests of the installed program. Returns what went wrong, or "".
std::string install_build(const std::string& prefix);

// The lines of trash-list (run with ENV) that name a file below FOLDER, in
// its order. trash-list lists every trash of every mounted file system;
// only the ones below a test's own folder belong to the test.
std::string trash_list_below(const std::string& folder, const std::vector<std::string>& env);

// Gives a file a second name: a hard link, or a copy with the same mode
// where the link would cross file systems. Returns what went wrong, or ""
// when it is done.
std::string link_or_copy(const std::string& from, const std::string& to);

// The uid/gid an unprivileged run uses: the caller's own when not root,
// else "nobody".
uid_t unprivileged_uid();
gid_t unprivileged_gid();
// True when running as root, so permission checks only show as another user.
bool running_as_root();
// Hands a tree to the unprivileged user (a no-op when not root).
void give_to_unprivileged(const std::string& path);
// Runs argv as the unprivileged user (permissions apply even under CI's root).
// The build tree may lie in a folder only its owner can enter (a clone in
// root's home or in a mktemp -d folder): a program that user cannot reach
// runs from a copy in a folder everyone may enter. Where the user still
// cannot reach the program or an absolute path among the arguments because
// of a folder the test did not make (above or inside the source, build or
// temporary folder), the test fails with a message naming that folder.
CommandResult run_command_unprivileged(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& env = {});
// Runs fn in a forked child as the unprivileged user; returns its return
// value (or 128 + signal).
int run_unprivileged(const std::function<int()>& fn);

}  // namespace kal::test

// Ends the test function (SetUp or a test body) when PROGRAM is missing,
// after the failure require_program records.
#define KAL_REQUIRE_PROGRAM(program)                                   \
  do {                                                                 \
    if (::kal::test::require_program(program).empty()) return;         \
  } while (0)
