// The test support itself: where it goes wrong, every other suite reports
// nonsense (tests writing to the real home, criticals missed, permission
// tests passing as root).
#include <glib/gstdio.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;

class TestSupportHome : public kal::test::HomeTest {};

TEST_F(TestSupportHome, HomeAndXdgDirectoriesAreBelowAThrowAwayRoot) {
  const char* real_home = g_get_real_name();  // touches nothing, only warms GLib up
  (void)real_home;
  struct Case {
    const char* what;
    std::string got;
    std::string expected;
  } cases[] = {
      {"HOME", g_getenv("HOME"), home()},
      {"g_get_home_dir", g_get_home_dir(), home()},
      {"g_get_user_config_dir", g_get_user_config_dir(), path("home/.config")},
      {"g_get_user_data_dir", g_get_user_data_dir(), path("home/.local/share")},
      {"g_get_user_cache_dir", g_get_user_cache_dir(), path("home/.cache")},
      {"g_get_system_config_dirs", g_get_system_config_dirs()[0], path("etc/xdg")},
      {"g_get_system_data_dirs", g_get_system_data_dirs()[0], path("usr/share")},
      {"TMP", g_getenv("TMP"), path("tmp")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected);
    EXPECT_TRUE(g_file_test(c.expected.c_str(), G_FILE_TEST_IS_DIR));
  }
  EXPECT_EQ(g_getenv("VELK4HOME"), nullptr);
  EXPECT_EQ(g_getenv("KALMORA_PREFIX"), nullptr);
  // The machine's shared data stays visible (MIME database, icon themes).
  bool has_usr_share = false;
  for (const gchar* const* d = g_get_system_data_dirs(); *d; ++d) has_usr_share |= std::string(*d) == "/usr/share";
  EXPECT_TRUE(has_usr_share);
}

TEST_F(TestSupportHome, FilesRoundTripAndTheRootGoesAway) {
  std::string file = write_file("home/.config/Dravik/dravikrc", "[Configuration]\n", 0600);
  EXPECT_EQ(file, path("home/.config/Dravik/dravikrc"));
  EXPECT_EQ(read_file("home/.config/Dravik/dravikrc"), "[Configuration]\n");
  EXPECT_EQ(read_file(file), "[Configuration]\n");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Even a tree the test locked itself out of is removed.
  write_file("locked/inner/file", "x");
  chmod(path("locked/inner").c_str(), 0);
  chmod(path("locked").c_str(), 0);
  const std::string old_root = root();
  TearDown();
  EXPECT_FALSE(g_file_test(old_root.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(TestSupportHome, EveryTestGetsAFreshRoot) {
  // ctest runs each test in its own process; within one process two set-ups
  // still never share a root.
  const std::string first = root();
  HomeTest::TearDown();
  HomeTest::SetUp();
  EXPECT_NE(root(), first);
  EXPECT_EQ(g_getenv("HOME"), home());
}

void kal_test_checked_function(const char* text) {
  kal_return_if_fail(text != NULL);
}

int kal_test_checked_value(int n) {
  kal_return_val_if_fail(n >= 0, -1);
  return n;
}

TEST(TestSupportLog, CapturesCriticalsWithTheBareFunctionName) {
  LogCapture log;
  kal_test_checked_function(nullptr);
  EXPECT_EQ(kal_test_checked_value(-5), -1);
  EXPECT_EQ(kal_test_checked_value(5), 5);
  auto messages = log.messages();
  ASSERT_EQ(messages.size(), 2u) << log.dump();
  EXPECT_EQ(messages[0].text, "kal_test_checked_function: assertion 'text != NULL' failed");
  EXPECT_EQ(messages[1].text, "kal_test_checked_value: assertion 'n >= 0' failed");
  EXPECT_EQ(messages[0].level, G_LOG_LEVEL_CRITICAL);
  EXPECT_EQ(messages[0].domain, G_LOG_DOMAIN);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "assertion"), 2);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0);
}

TEST(TestSupportLog, CapturesNestAndRestore) {
  LogCapture outer;
  g_warning("one");
  {
    LogCapture inner;
    g_warning("two");
    EXPECT_EQ(inner.count(G_LOG_LEVEL_WARNING), 1);
  }
  // The outer capture is in charge again, with its own data.
  g_message("three");
  EXPECT_EQ(outer.count(G_LOG_LEVEL_WARNING, "one"), 1);
  EXPECT_EQ(outer.count(G_LOG_LEVEL_WARNING, "two"), 0);
  EXPECT_EQ(outer.count(G_LOG_LEVEL_MESSAGE, "three"), 1);
}

TEST(TestSupportLog, CollectsFromWorkerThreads) {
  LogCapture log;
  GThread* threads[8];
  for (auto& t : threads)
    t = g_thread_new("logger", [](gpointer) -> gpointer {
      for (int i = 0; i < 200; ++i) g_warning("from a worker %d", i);
      return nullptr;
    }, nullptr);
  for (auto* t : threads) g_thread_join(t);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "from a worker"), 8 * 200);
}

class TestSupportUnprivileged : public kal::test::HomeTest {};

TEST_F(TestSupportUnprivileged, CannotWriteAFileOnlyItsOwnerMayWrite) {
  const std::string file = write_file("owned-by-me", "original", 0644);
  // A folder only its owner may write, so the file cannot be replaced either.
  const std::string dir = path("only-mine");
  ASSERT_EQ(g_mkdir(dir.c_str(), 0755), 0);

  auto append = kal::test::run_command_unprivileged({"sh", "-c", "echo changed >> \"$0\"", file});
  EXPECT_NE(append.status, 0);
  EXPECT_NE(append.err.find("Permission denied"), std::string::npos) << append.err;
  EXPECT_EQ(read_file(file), "original");

  auto create = kal::test::run_command_unprivileged({"touch", dir + "/new"});
  EXPECT_NE(create.status, 0);
  EXPECT_FALSE(g_file_test((dir + "/new").c_str(), G_FILE_TEST_EXISTS));

  auto id = kal::test::run_command_unprivileged({"id", "-u"});
  EXPECT_EQ(id.status, 0);
  EXPECT_EQ(id.out, std::to_string(kal::test::unprivileged_uid()) + "\n");
  if (kal::test::running_as_root()) {
    EXPECT_NE(id.out, "0\n");
  }

  // The same in a forked function.
  int status = kal::test::run_unprivileged([&] {
    if (geteuid() == 0 && kal::test::running_as_root()) return 10;
    FILE* f = fopen(file.c_str(), "a");
    if (f != nullptr) {
      fclose(f);
      return 11;
    }
    return errno == EACCES ? 0 : 12;
  });
  EXPECT_EQ(status, 0);

  // Handing the file over makes it writable for the unprivileged user.
  kal::test::give_to_unprivileged(file);
  auto again = kal::test::run_command_unprivileged({"sh", "-c", "echo changed >> \"$0\"", file});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(read_file(file), "original" + std::string("changed\n"));
}

// A clone in a folder only its owner may enter: the unprivileged user still
// runs its programs, and whatever it cannot reach is named.
TEST_F(TestSupportUnprivileged, RunsProgramsFromClosedFoldersAndNamesWhatItCannotReach) {
  if (!kal::test::running_as_root()) GTEST_SKIP() << "needs another user";
  const std::string tool = write_file("closed/bin/tool", "#!/bin/sh\nid -u\n", 0700);
  ASSERT_EQ(chmod(path("closed").c_str(), 0700), 0);
  for (int run = 0; run < 2; ++run) {  // the second run reuses the copy
    auto r = kal::test::run_command_unprivileged({tool});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(kal::test::unprivileged_uid()) + "\n");
  }

  // A folder the test did not make (here one in the build tree, unless the
  // tree itself lies out of reach) that the user cannot enter fails the
  // test, naming it.
  gchar* made = g_strdup((kal::test::build_dir() + "/closed-XXXXXX").c_str());
  ASSERT_NE(g_mkdtemp_full(made, 0700), nullptr);
  const std::string closed = made;
  g_free(made);
  const std::string fixture = write_file(closed + "/fixture", "x");
  kal::test::CommandResult r;
  EXPECT_NONFATAL_FAILURE(r = kal::test::run_command_unprivileged({"cat", fixture}), ", so it cannot reach " + fixture);
  EXPECT_EQ(r.status, 127);
  const std::string lead = "kal-test: the unprivileged user (uid " + std::to_string(kal::test::unprivileged_uid()) +
                           ") cannot enter ";
  ASSERT_EQ(r.err.rfind(lead, 0), 0u) << r.err;
  const std::string blocker = r.err.substr(lead.size(), r.err.find(", so") - lead.size());
  EXPECT_TRUE(blocker == closed || closed.starts_with(blocker + "/")) << r.err;
  // One the test made itself is its own business: the program meets it.
  auto inside = kal::test::run_command_unprivileged({"cat", path("closed/bin/tool")});
  EXPECT_EQ(inside.status, 1);
  EXPECT_NE(inside.err.find("Permission denied"), std::string::npos) << inside.err;
  kal::test::remove_tree(closed);
}

TEST_F(TestSupportHome, LinkOrCopyCrossesFileSystems) {
  const std::string from = write_file("from", "contents", 0751);
  gchar* shm = g_strdup("/dev/shm/kal-link-XXXXXX");
  ASSERT_NE(g_mkdtemp(shm), nullptr);
  const std::string other = shm;
  g_free(shm);
  struct stat source;
  ASSERT_EQ(stat(from.c_str(), &source), 0);
  for (const std::string& to : {path("to"), other + "/to"}) {
    SCOPED_TRACE(to);
    EXPECT_EQ(kal::test::link_or_copy(from, to), "");
    struct stat st;
    ASSERT_EQ(stat(to.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(read_file(to), "contents");
    EXPECT_EQ(st.st_ino == source.st_ino && st.st_dev == source.st_dev, st.st_dev == source.st_dev);
    EXPECT_NE(kal::test::link_or_copy(from, to).find(to), std::string::npos) << "an existing name stays";
  }
  kal::test::remove_tree(other);
}

TEST(TestSupportCommand, CapturesBothStreamsStatusAndEnvironment) {
  // More than a pipe holds on both streams at once: neither may block.
  auto r = kal::test::run_command(
      {"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' o; head -c 200000 /dev/zero | tr '\\0' e >&2; "
                   "echo \"$KAL_X\" >&2; read line; exit 3"},
      {"KAL_X=value"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.size(), 200000u);
  EXPECT_EQ(r.err.size(), 200000u + 6);
  EXPECT_EQ(r.err.substr(200000), "value\n");
  EXPECT_EQ(kal::test::run_command({"sh", "-c", "kill -9 $$"}).status, 128 + 9);
  auto missing = kal::test::run_command({"/nonexistent/program"});
  EXPECT_EQ(missing.status, 127);
  EXPECT_EQ(missing.err, "kal-test: cannot run /nonexistent/program: No such file or directory\n");
}

// A machine without a program a test calls fails that test with the
// program's name, instead of skipping it or failing on a bare status.
TEST(TestSupportCommand, AMissingProgramFailsTheTestNamingIt) {
  EXPECT_NONFATAL_FAILURE(kal::test::run_command({"kal-no-such-program", "x"}),
                          "the program \"kal-no-such-program\" is not installed");
  EXPECT_FATAL_FAILURE(kal::test::require_program("kal-no-such-program"),
                       "the program \"kal-no-such-program\" is not installed");
  EXPECT_EQ(kal::test::require_program("sh").substr(0, 1), "/");
  // One that a test's own PATH provides is found there.
  kal::GChars dir(g_dir_make_tmp("kal-path-XXXXXX", nullptr));
  ASSERT_TRUE(dir);
  std::string own = std::string(dir.get()) + "/kal-own-program";
  ASSERT_TRUE(g_file_set_contents(own.c_str(), "#!/bin/sh\necho own\n", -1, nullptr));
  chmod(own.c_str(), 0755);
  std::string path = std::string("PATH=") + dir.get() + ":" + g_getenv("PATH");
  EXPECT_EQ(kal::test::run_command({"kal-own-program"}, {path}).out, "own\n");
  kal::test::remove_tree(dir.get());
}

// Only the trash entries below a test's folder are the test's: trash-list
// also lists the trash of every other mounted file system.
TEST_F(TestSupportHome, TrashListKeepsOnlyTheTestsOwnEntries) {
  std::string bin = path("bin");
  write_file("bin/trash-list",
             "#!/bin/sh\n"
             "echo '2026-01-02 03:04:05 " + root() + "/docs/mine.txt'\n"
             "echo '2026-01-02 03:04:06 /media/stick/" + root() + "/docs/theirs.txt'\n"
             "echo '2026-01-02 03:04:07 " + root() + "-other/docs/near.txt'\n"
             "echo '2026-01-02 03:04:08 " + root() + "/a b.txt'\n",
             0755);
  std::string listed = kal::test::trash_list_below(root(), {"PATH=" + bin + ":" + g_getenv("PATH")});
  EXPECT_EQ(listed, "2026-01-02 03:04:05 " + root() + "/docs/mine.txt\n2026-01-02 03:04:08 " + root() + "/a b.txt\n");
}

}  // namespace
