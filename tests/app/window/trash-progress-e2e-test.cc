// Moving many files into the trash on the real kalmora program under the
// test X server, driven with xdotool as a user would: Control+A, Delete,
// the progress dialog after the usual delay, Cancel, and what the cancel
// left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class TrashProgressTest : public ProgramWindowTest {
 protected:
  void TearDown() override {
    ProgramWindowTest::TearDown();
    if (!shm_.empty()) remove_tree(shm_);
  }

  std::string shm_;
};

// The files lie on another file system than the trash, so each is copied
// into it (its record made and synced first): a job that lasts long enough
// to be seen and cancelled.
TEST_F(TrashProgressTest, ControlADeleteShowsTheDialogAndACancelLeavesEveryFileInOnePlace) {
  struct stat here, there;
  ASSERT_EQ(stat(home().c_str(), &here), 0);
  if (stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) GTEST_SKIP() << "no other file system";
  gchar* shm = g_strdup("/dev/shm/kal-trash-e2e-XXXXXX");
  ASSERT_NE(g_mkdtemp(shm), nullptr);
  shm_ = shm;
  g_free(shm);
  const int n = 3000;
  const std::string folder = shm_ + "/many";
  std::string data(16 * 1024, 'k');
  g_mkdir_with_parents(folder.c_str(), 0755);
  for (int i = 0; i < n; ++i) write_file(folder + "/f" + std::to_string(i) + ".txt", data);

  std::string program = build_dir() + "/kalmora";
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(folder.c_str()), nullptr};
  Error error;
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, error.out()))
      << error.message();
  ASSERT_TRUE(wait_until_true([&] { return !(window_ = window_named("many - File Manager")).empty(); }, 30));
  // Every file shown before the selection is made.
  run_command({"xdotool", "windowfocus", "--sync", window_});
  g_usleep(1500000);
  keys("ctrl+a");
  g_usleep(300000);
  gint64 pressed = g_get_monotonic_time();
  keys("Delete");

  std::string dialog;
  bool shown = wait_until_true([&] { return !(dialog = window_named("Moving files into the trash...")).empty(); }, 5);
  double seconds = (g_get_monotonic_time() - pressed) / 1e6;
  const std::string trash = home() + "/.local/share/Trash";
  if (!shown && names_in(folder).empty()) GTEST_SKIP() << "the trash was done before its dialog was due";
  ASSERT_TRUE(shown) << "no progress dialog";
  EXPECT_LE(seconds, 1.5) << "the progress dialog came late";
  screenshot("trash-progress");

  // Cancel (Escape answers it) stops the job; the program says how far it
  // got in a dialog of its own.
  run_command({"xdotool", "windowfocus", "--sync", dialog});
  run_command({"xdotool", "key", "--clearmodifiers", "Escape"});
  std::string told;
  EXPECT_TRUE(wait_until_true([&] { return !(told = window_named("Operation cancelled")).empty(); }))
      << "no word of what the cancelled job did";
  screenshot("trash-cancelled");

  std::set<std::string> left = names_in(folder);
  std::set<std::string> trashed = names_in(trash + "/files");
  std::set<std::string> records = names_in(trash + "/info");
  EXPECT_GT(left.size(), 0u) << "the cancel came too late to stop anything";
  EXPECT_EQ(left.size() + trashed.size(), size_t(n)) << "a file is in two places, or in none";
  EXPECT_EQ(records.size(), trashed.size());
  for (const std::string& name : trashed) {
    EXPECT_EQ(left.count(name), 0u) << name;
    EXPECT_EQ(records.count(name + ".trashinfo"), 1u) << name;
    EXPECT_EQ(read_file(trash + "/files/" + name).size(), data.size()) << name << " is not whole";
  }
}

}  // namespace
}  // namespace kal::test
