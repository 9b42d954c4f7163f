// "kalmora-probe folder-watch" end to end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-process.h"

namespace {

using kal::test::probe_program;

// The probe running in the background, its output collected.
class FolderWatch : public kal::test::ProbeProcess {
 public:
  explicit FolderWatch(const std::string& dir) : ProbeProcess({"folder-watch", dir}) {}
  // The added newline stops "first" from matching a longer name that begins with it. The search
  // covers all output so far, so a line that came before the call counts too.
  bool wait_line(const std::string& line) {
    return wait_for([&] { return out().find(line + "\n") != std::string::npos; });
  }
};

class ProbeFoldersTest : public kal::test::HomeTest {};

TEST_F(ProbeFoldersTest, FolderWatchPrintsTheSignalsUntilTheFolderGoes) {
  std::string dir = path("watched");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  std::ofstream(dir + "/first") << "";
  // A tab in the name would split the record in two fields if it were printed as it is.
  std::ofstream(dir + "/tab\tname") << "";

  FolderWatch watch(dir);
  // The checks that follow read the output without waiting, so the first listing must have been
  // collected by now.
  ASSERT_TRUE(watch.ok()) << watch.err();
  // The first listing, names escaped like every probe field.
  EXPECT_NE(watch.out().find("files-added\tfirst\n"), std::string::npos) << watch.out();
  EXPECT_NE(watch.out().find("files-added\ttab\\tname\n"), std::string::npos) << watch.out();

  std::ofstream(dir + "/second") << "";
  EXPECT_TRUE(watch.wait_line("files-added\tsecond")) << watch.out();
  // The file was there before the watch began, so this covers the removal of a listed file, not
  // just of one added later.
  ASSERT_EQ(unlink((dir + "/first").c_str()), 0);
  EXPECT_TRUE(watch.wait_line("files-removed\tfirst")) << watch.out();

  // Removing the folder is what ends the watch; files still in it may be reported before the last
  // line.
  kal::test::remove_tree(dir);
  EXPECT_EQ(watch.wait_exit(), 0) << watch.err();
  // "destroy\n" is 8 characters long, so this compares the end of the output. The next check finds
  // the first occurrence at that same place, so the line is both last and printed once.
  EXPECT_EQ(watch.out().substr(watch.out().size() - 8), "destroy\n") << watch.out();
  EXPECT_EQ(watch.out().find("destroy\n"), watch.out().size() - 8) << "destroy printed twice";
}

TEST_F(ProbeFoldersTest, FolderWatchEndsCleanlyOnAnInterrupt) {
  std::string dir = path("watched");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  FolderWatch watch(dir);
  ASSERT_TRUE(watch.ok()) << watch.err();
  // The folder still exists here, so the process must end with status 0 and without the "destroy"
  // line.
  watch.signal(SIGINT);
  EXPECT_EQ(watch.wait_exit(), 0) << watch.err();
  EXPECT_EQ(watch.out().find("destroy"), std::string::npos) << watch.out();
}

TEST_F(ProbeFoldersTest, FolderWatchRefusesWhatIsNoFolder) {
  std::string file = write_file("plain", "x");
  // The status tells wrong usage, 2, from a path that can't be watched, 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, 2, "usage: kalmora-probe folder-watch DIR\n"},
      {{file}, 1, "kalmora-probe: " + file + " is not a folder\n"},
      {{path("missing")}, 1, "kalmora-probe: " + path("missing") + ": "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {probe_program(), "folder-watch"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = kal::test::run_command(argv);
    SCOPED_TRACE(r.err);
    EXPECT_EQ(r.status, c.status);
    // Only the start is compared, because the message for a missing path goes on with a reason
    // after the colon.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u);
    // Errors go to standard error alone, so a reader of the records never meets them.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
