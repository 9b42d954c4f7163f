/*
 * Checks how internal command names are recognised, how tools are registered under them, and how
 * command lines are classified and started, at normal or lowered priority. The library starts an
 * internal command by running its own executable again, which here is this test program; a
 * constructor then records the words it got and exits, and the parent test compares them. Other
 * programs are stood in for by /bin/sh, /bin/true and /bin/false, which show exit status, priority
 * and arguments. Registered tools stay for the whole process, so the check that none is registered
 * has to run before the registration.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-internal-commands.h"

namespace {

// Spawned internal commands restart the running program, which here is
// this test program. Started with KAL_TEST_RECORD_ARGV set, it writes its
// own command line (words separated by newlines) to the named file and
// ends, before anything else of the program runs.
__attribute__((constructor(101))) void record_argv_when_asked() {
  // Priority 101 is the first one open to programs, so this runs before main() and before
  // constructors of default priority. It keeps to C and GLib calls, as C++ globals may not be set
  // up yet.
  const char* out = getenv("KAL_TEST_RECORD_ARGV");
  if (out == nullptr) return;
  gchar* cmdline = nullptr;
  gsize length = 0;
  // The codes 3 and 4 tell a failed read from a failed write, and a parent that checks the status
  // sees either as a failure.
  if (!g_file_get_contents("/proc/self/cmdline", &cmdline, &length, nullptr)) _exit(3);
  // The kernel ends each word with a NUL. Since newlines take that place here, a word holding a
  // newline would look like two, so tests that use this record must pass words without one.
  for (gsize i = 0; i < length; ++i)
    if (cmdline[i] == '\0') cmdline[i] = '\n';
  gboolean ok = g_file_set_contents(out, cmdline, length, nullptr);
  _exit(ok ? 0 : 4);
}

std::string self_exe() {
  kal::GChars exe(g_file_read_link("/proc/self/exe", nullptr));
  return exe.get();
}

// Empty pieces are dropped, so the newline after the last word adds nothing, but an empty argument
// would not show either. A file that cannot be read gives an empty list, which then fails the
// caller's comparison.
std::vector<std::string> read_words(const std::string& file) {
  gchar* text = nullptr;
  std::vector<std::string> words;
  if (!g_file_get_contents(file.c_str(), &text, nullptr, nullptr)) return words;
  gchar** parts = g_strsplit(text, "\n", -1);
  for (gchar** p = parts; *p; ++p)
    if (**p) words.push_back(*p);
  g_strfreev(parts);
  g_free(text);
  return words;
}

class InternalCommandsTest : public kal::test::HomeTest {};

TEST_F(InternalCommandsTest, OnlyDashedNamesAreCommands) {
  struct Case {
    const char* name;
    bool internal;
  };
  // The whole name has to match: underscores, a capital letter or one blank at the end already
  // make it a different name.
  const Case cases[] = {
      {"kalmora-sendto-email", true},
      {"kalmora-vfs-mime-cleaner-1", true},
      {"kalmora-vfs-pixbuf-thumbnailer-1", true},
      {"kalmora_sendto_email", false},
      {"kalmora_vfs_pixbuf_thumbnailer_1", false},
      {"Kalmora-sendto-email", false},
      {"kalmora-sendto-email ", false},
      {"kalmora-volman", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dravik_vfs_is_internal_command(c.name), c.internal) << c.name;
  EXPECT_FALSE(dravik_vfs_is_internal_command(nullptr));

  char name[] = "kalmora_sendto_email";
  char* argv[] = {name, nullptr};
  // 1000 means that no tool ran. It lies outside the 0 to 255 a process can exit with, which keeps
  // it apart from ordinary exit codes.
  EXPECT_EQ(dravik_vfs_run_internal_command("kalmora_sendto_email", 1, argv), 1000);
  EXPECT_EQ(dravik_vfs_run_internal_command("no-such-tool", 1, argv), 1000);
}

// Returns 7 only if both words arrive intact and 8 otherwise, so a wrong argument list can be told
// from a tool that was not run (1000).
int fake_tool(int argc, char** argv) {
  return argc == 2 && std::string(argv[0]) == "kalmora-sendto-email" && std::string(argv[1]) == "x" ? 7 : 8;
}

TEST_F(InternalCommandsTest, ToolsAreRegisteredByDashedTableName) {
  char name[] = "kalmora-sendto-email";
  char arg[] = "x";
  char* argv[] = {name, arg, nullptr};
  {
    kal::test::LogCapture log;
    // A known name without a tool also gives 1000, but logs one critical as well.
    EXPECT_EQ(dravik_vfs_run_internal_command(name, 2, argv), 1000) << "nothing registered yet";
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "kalmora-sendto-email"), 1) << log.dump();
  }
  EXPECT_FALSE(dravik_vfs_register_internal_command("kalmora_sendto_email", fake_tool));
  EXPECT_FALSE(dravik_vfs_register_internal_command("kalmora-volman", fake_tool));
  EXPECT_FALSE(dravik_vfs_register_internal_command(nullptr, fake_tool));
  ASSERT_TRUE(dravik_vfs_register_internal_command(name, fake_tool));
  EXPECT_EQ(dravik_vfs_run_internal_command(name, 2, argv), 7);
  EXPECT_EQ(dravik_vfs_run_internal_command("no-such-tool", 2, argv), 1000);
}

TEST_F(InternalCommandsTest, TheFirstLookUpsMayRaceSafely) {
  std::vector<GThread*> threads;
  // Static, so that the thread function, which may not capture anything, can reach it; atomic,
  // because eight threads may add to it at once.
  static std::atomic<int> wrong{0};
  for (int i = 0; i < 8; ++i)
    threads.push_back(g_thread_new("lookup", [](gpointer) -> gpointer {
      for (int n = 0; n < 1000; ++n)
        if (!dravik_vfs_is_internal_command("kalmora-vfs-pixbuf-thumbnailer-1")) ++wrong;
      return nullptr;
    }, nullptr));
  for (GThread* t : threads) g_thread_join(t);
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(InternalCommandsTest, ClassifiesCommandLines) {
  struct Case {
    const char* line;
    DravikVfsCommandClass cls;
  };
  // Only a blank ends the command name. With a tab after it the name no longer matches, and a
  // blank in front has the same effect. Lines that start with "/", "./" or "../" are paths, and
  // whatever is left, the empty line included, counts as a program.
  const Case cases[] = {
      {"kalmora-vfs-pixbuf-thumbnailer-1 128 in out", DRAVIK_VFS_COMMAND_INTERNAL},
      {"kalmora-sendto-email", DRAVIK_VFS_COMMAND_INTERNAL},
      {"kalmora-sendto-email\tx", DRAVIK_VFS_COMMAND_PROGRAM},
      {"/usr/bin/thumb %i %o", DRAVIK_VFS_COMMAND_PATH},
      {"./thumb %i", DRAVIK_VFS_COMMAND_PATH},
      {"../thumb", DRAVIK_VFS_COMMAND_PATH},
      {"thumb %i %o", DRAVIK_VFS_COMMAND_PROGRAM},
      {"thumb\t%i", DRAVIK_VFS_COMMAND_PROGRAM},
      {"", DRAVIK_VFS_COMMAND_PROGRAM},
      {" kalmora-sendto-email", DRAVIK_VFS_COMMAND_PROGRAM},
  };
  for (const Case& c : cases) EXPECT_EQ(dravik_vfs_classify_command(c.line), c.cls) << c.line;
}

TEST_F(InternalCommandsTest, SpawningAToolRestartsTheOwnExecutable) {
  std::string record = path("argv");
  std::string env_record = "KAL_TEST_RECORD_ARGV=" + record;
  // This is the child's entire environment, so the recording variable reaches the child without
  // being set in this process.
  std::vector<gchar*> envp = {const_cast<gchar*>(env_record.c_str()), nullptr};
  char tool[] = "kalmora-sendto-email";
  char file[] = "/some/file name";
  char* argv[] = {tool, file, nullptr};
  GPid pid = 0;
  kal::Error error;
  // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib would collect the child itself and the waitpid() below
  // could not get its status.
  ASSERT_TRUE(dravik_vfs_spawn_async(nullptr, argv, envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, &pid,
                                     error.out()))
      << error.message();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_words(record),
            (std::vector<std::string>{self_exe(), "--internal-command", "kalmora-sendto-email",
                                      "/some/file name"}));
  // The caller's vector is left alone.
  EXPECT_STREQ(argv[0], "kalmora-sendto-email");
  EXPECT_EQ(argv[2], nullptr);

  // The screen variant is the same.
  unlink(record.c_str());
  ASSERT_TRUE(dravik_vfs_spawn_on_screen(nullptr, nullptr, argv, envp.data(),
                                         G_SPAWN_DO_NOT_REAP_CHILD, &pid, error.out()));
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(read_words(record).size(), 4u);
}

TEST_F(InternalCommandsTest, OtherProgramsAreSpawnedUnchanged) {
  std::string out = path("out");
  // After "sh -c script", the next word becomes $0 and the rest become "$@", so "zero" and "one"
  // show that both kinds arrive.
  std::string script = "printf '%s\\n' \"$0\" \"$@\" > " + out;
  std::vector<gchar*> argv = {const_cast<gchar*>("/bin/sh"), const_cast<gchar*>("-c"),
                              const_cast<gchar*>(script.c_str()), const_cast<gchar*>("zero"),
                              const_cast<gchar*>("one"), nullptr};
  ASSERT_TRUE(dravik_vfs_spawn_sync(argv.data(), G_SPAWN_DEFAULT));
  EXPECT_EQ(read_words(out), (std::vector<std::string>{"zero", "one"}));

  std::vector<gchar*> missing = {const_cast<gchar*>("/no/such/program"), nullptr};
  kal::Error error;
  EXPECT_FALSE(dravik_vfs_spawn_async(nullptr, missing.data(), nullptr, G_SPAWN_DEFAULT, nullptr,
                                      error.out()));
  EXPECT_TRUE(error);
  EXPECT_FALSE(dravik_vfs_spawn_sync(missing.data(), G_SPAWN_DEFAULT));
}

TEST_F(InternalCommandsTest, NicedRunnerReportsTheExitStatus) {
  struct Case {
    std::string line;
    gboolean ok;
  };
  // Only a normal exit with status 0 counts as success. In the kill case the single quotes keep $$
  // from an outer shell, so the inner /bin/sh puts in its own process number and kills itself.
  const Case cases[] = {
      {"/bin/true", TRUE},
      {"/bin/false", FALSE},
      {"/bin/sh -c 'exit 3'", FALSE},
      {"/no/such/program", FALSE},             // the shell's 127
      {"no-such-program-in-libexec", FALSE},   // bare names only in the libexec folder
      {"/bin/sh -c 'kill -9 $$'", FALSE},      // killed
      {"./no-such-relative", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(dravik_vfs_run_command_niced(c.line.c_str(), 5), c.ok) << c.line;
}

TEST_F(InternalCommandsTest, NicedRunnerLowersThePriorityByTheGivenValue) {
  // The test program may itself run at a lowered priority, so the expected value is counted from
  // its own. Nice values stop at 19: from 0, a step of 5 gives 5, but from 16 it gives 19.
  int base = getpriority(PRIO_PROCESS, 0);
  for (int value : {5, 0}) {
    std::string out = path("nice-" + std::to_string(value));
    std::string line = "/bin/sh -c 'nice > " + out + "'";
    ASSERT_TRUE(dravik_vfs_run_command_niced(line.c_str(), value));
    std::string text = read_file(out);
    EXPECT_EQ(std::stoi(text), std::min(base + value, 19)) << value;
  }
}

TEST_F(InternalCommandsTest, NicedRunnerStartsInternalCommandsThroughTheOwnExecutable) {
  std::string record = path("niced-argv");
  // The niced runner takes no environment, so the variable is set here for the child to inherit.
  // It must be unset again before other tests start this program, or those children would record
  // and exit too.
  g_setenv("KAL_TEST_RECORD_ARGV", record.c_str(), TRUE);
  EXPECT_TRUE(dravik_vfs_run_command_niced("kalmora-vfs-pixbuf-thumbnailer-1 128 'in put' out", 5));
  g_unsetenv("KAL_TEST_RECORD_ARGV");
  EXPECT_EQ(read_words(record),
            (std::vector<std::string>{self_exe(), "--internal-command",
                                      "kalmora-vfs-pixbuf-thumbnailer-1", "128", "in put", "out"}));
}

// The own executable's path goes into a shell command line quoted: run the
// test above from a copy of this program in a folder whose name holds
// blanks, quotes and a dollar sign.
TEST_F(InternalCommandsTest, NicedRunnerQuotesTheOwnExecutablePath) {
  std::string dir = path("it's a \"dir\" $HOME");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  std::string copy = dir + "/test-vfs";
  ASSERT_EQ(kal::test::link_or_copy(self_exe(), copy), "");
  // The inner test works out its own path again, so it expects the odd folder name as a single
  // word in the record.
  auto run = kal::test::run_command(
      {copy, "--gtest_filter=InternalCommandsTest.NicedRunnerStartsInternalCommandsThroughTheOwnExecutable"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The status alone is not enough, since a filter that matches no test also ends with success.
  // The summary line proves that the inner test ran.
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

// Forking from a threaded program: other threads allocate and hold locks
// all the time, and the child must still get to exec.
TEST_F(InternalCommandsTest, AThousandNicedRunsFromSeveralThreadsNeverHang) {
  struct Shared {
    std::atomic<int> wrong{0};
    std::atomic<int> runs{0};
    std::atomic<bool> stop{false};
  } shared;
  std::vector<GThread*> threads;
  // Keeps allocating and freeing, so that a fork is likely to happen while another thread holds
  // the allocator's lock.
  GThread* churn = g_thread_new("churn", [](gpointer data) -> gpointer {
    auto* s = static_cast<Shared*>(data);
    while (!s->stop) {
      gchar* p = g_strdup_printf("%d", s->runs.load());
      g_free(p);
    }
    return nullptr;
  }, &shared);
  // Eight threads with 125 runs each make the 1000 checked below. Success and failure alternate,
  // so a status taken from another thread's child would be counted as wrong.
  for (int t = 0; t < 8; ++t)
    threads.push_back(g_thread_new("niced", [](gpointer data) -> gpointer {
      auto* s = static_cast<Shared*>(data);
      for (int n = 0; n < 125; ++n) {
        bool expect = (n % 2) == 0;
        if (dravik_vfs_run_command_niced(expect ? "/bin/true" : "/bin/false", 5) != expect) ++s->wrong;
        ++s->runs;
      }
      return nullptr;
    }, &shared));
  for (GThread* t : threads) g_thread_join(t);
  // Set only after the runners are done, so the churn goes on during all of their forks. The joins
  // also keep the threads from outliving the local they share.
  shared.stop = true;
  g_thread_join(churn);
  EXPECT_EQ(shared.runs.load(), 1000);
  EXPECT_EQ(shared.wrong.load(), 0);
}

TEST_F(InternalCommandsTest, TheEntryPointReachesTheTable) {
  std::string kalmora = kal::test::build_dir() + "/kalmora";
  auto tool = kal::test::run_command({kalmora, "--internal-command", "kalmora-sendto-email"});
  EXPECT_EQ(tool.status, 1) << tool.err;  // its own result: no files to send
  auto underscores = kal::test::run_command({kalmora, "--internal-command", "kalmora_sendto_email"});
  // An exit status keeps the low eight bits: 1000 - 3 * 256 = 232, the number the unknown command
  // gives below.
  EXPECT_EQ(underscores.status, 1000 & 0xFF);
  EXPECT_EQ(underscores.out, "");
  auto unknown = kal::test::run_command({kalmora, "--internal-command", "kalmora-volman"});
  EXPECT_EQ(unknown.status, 232);
}

// The vector form hands file names to the program as words: nothing in
// them reaches a shell.
TEST_F(InternalCommandsTest, NicedVectorRunnerPassesHostileNamesAsWords) {
  std::string out = path("words");
  // An absolute path, so a command hidden in a name would create the marker whatever folder it ran
  // in.
  std::string marker = path("ran");
  std::vector<std::string> names = {"a b", "it's", "\"q\"", "$(touch " + marker + ")", "`touch " + marker + "`",
                                    "x; touch " + marker, "-n", "line\nbreak"};
  // The output file is passed as $0 and the names are the positional parameters, which "for w"
  // walks through. No name becomes part of the script text.
  std::vector<std::string> words = {"/bin/sh", "-c", "for w; do printf '%s\\n' \"$w\"; done > \"$0\"", out};
  words.insert(words.end(), names.begin(), names.end());
  std::vector<gchar*> argv;
  // These pointers lead into the strings themselves, so the words must not be changed or moved
  // until the run is over.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ASSERT_TRUE(dravik_vfs_run_argv_niced(argv.data(), 5));
  std::string expected;
  for (const auto& n : names) expected += n + "\n";
  // Compares the raw text instead of using read_words(), which would split the name that holds a
  // newline.
  EXPECT_EQ(read_file(out), expected);
  EXPECT_FALSE(g_file_test(marker.c_str(), G_FILE_TEST_EXISTS));

  gchar* failing[] = {const_cast<gchar*>("/bin/false"), nullptr};
  EXPECT_FALSE(dravik_vfs_run_argv_niced(failing, 5));
  gchar* bare[] = {const_cast<gchar*>("no-such-program-in-libexec"), nullptr};
  EXPECT_FALSE(dravik_vfs_run_argv_niced(bare, 5));
}

TEST_F(InternalCommandsTest, NicedVectorRunnerStartsInternalCommandsThroughTheOwnExecutable) {
  std::string record = path("niced-vector-argv");
  g_setenv("KAL_TEST_RECORD_ARGV", record.c_str(), TRUE);
  // The vector form needs no quoting by the caller: the blank and the single quote in the third
  // word must arrive just as they are.
  gchar* argv[] = {const_cast<gchar*>("kalmora-vfs-pixbuf-thumbnailer-1"), const_cast<gchar*>("128"),
                   const_cast<gchar*>("in 'put"), const_cast<gchar*>("out"), nullptr};
  EXPECT_TRUE(dravik_vfs_run_argv_niced(argv, 5));
  g_unsetenv("KAL_TEST_RECORD_ARGV");
  EXPECT_EQ(read_words(record),
            (std::vector<std::string>{self_exe(), "--internal-command",
                                      "kalmora-vfs-pixbuf-thumbnailer-1", "128", "in 'put", "out"}));
}

}  // namespace
