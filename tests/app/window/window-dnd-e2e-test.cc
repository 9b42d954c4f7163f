// Two kalmora programs under the test X server, side by side, and drags by
// xdotool from a file of one window into the other: Shift moves, Control
// copies, Control and Shift link, as a user would do it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

// Runs two copies of the program on two folders and drags files between their windows with
// synthetic mouse and key events, then judges the result by the file system alone. The test
// measures where the items lie, starts both programs through the fixture, and runs one drag per
// modifier combination using the window ids it got back. Process ids collect in the fixture as
// programs start, and the teardown ends them from there.
class WindowDnd : public ProgramWindowTest {
 protected:
  void TearDown() override {
    // Waiting for each child after the signal means that both programs are gone before the base
    // class tears down.
    for (GPid pid : pids_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    ProgramWindowTest::TearDown();
  }

  // Starts the program on FOLDER and returns its main window's id, moved
  // to X.
  std::string start(const std::string& folder, int x) {
    std::string program = build_dir() + "/kalmora";
    std::vector<gchar*> argv = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(folder.c_str()), nullptr};
    Error error;
    GPid pid = 0;
    // Without the do-not-reap flag GLib would not leave the child to the waitpid in TearDown.
    EXPECT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                              error.out()))
        << error.message();
    pids_.push_back(pid);
    std::string name = std::string(g_path_get_basename(folder.c_str())) + " - File Manager";
    std::string window;
    gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    // The window appears some time after the spawn, so the search repeats for up to 20 seconds.
    // The search prints one id per line and the first is taken; on a timeout the id stays empty.
    while (window.empty() && g_get_monotonic_time() < end) {
      CommandResult named = run_command({"xdotool", "search", "--name", "^" + name + "$"});
      if (named.status == 0 && !named.out.empty()) window = named.out.substr(0, named.out.find('\n'));
      if (window.empty()) g_usleep(50000);
    }
    EXPECT_FALSE(window.empty()) << "no window for " << folder;
    run_command({"xdotool", "windowmove", "--sync", window, std::to_string(x), "0"});
    g_usleep(500000);
    return window;
  }
  // lstat looks at the name itself, so a symbolic link counts as existing whatever it points to.
  static bool exists(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
  }

  std::vector<GPid> pids_;
};

TEST_F(WindowDnd, ModifiersChooseMoveCopyOrLink) {
  std::string from = make_dir("from");
  std::string to = make_dir("to");
  struct Case {
    const char* name;
    const char* keys;  // held during the drag
    bool source_stays;
    bool link;
  } cases[] = {
      // In the order of the names, the move last: no item shifts before
      // its drag.
      {"copied", "ctrl", true, false},
      {"linked", "ctrl+shift", true, true},
      {"moved", "shift", false, false},
  };
  for (const Case& c : cases) make_file(std::string("from/") + c.name + ".txt", c.name);
  std::vector<std::pair<int, int>> places;
  for (const Case& c : cases) {
    int x = 0, y = 0;
    ASSERT_TRUE(item_place(from, std::string(c.name) + ".txt", &x, &y));
    places.emplace_back(x, y);
  }
  std::string source_window = start(from, 0);
  std::string target_window = start(to, 700);
  ASSERT_FALSE(source_window.empty());
  ASSERT_FALSE(target_window.empty());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::string file = std::string(c.name) + ".txt";
    int x = places[i].first, y = places[i].second;
    run_command({"xdotool", "mousemove", "--window", source_window, std::to_string(x), std::to_string(y)});
    run_command({"xdotool", "click", "1"});
    g_usleep(400000);
    // The button goes down before the keys, so the press is a plain one and the modifiers act only
    // on the drag.
    run_command({"xdotool", "mousedown", "1"});
    g_usleep(100000);
    run_command({"xdotool", "keydown", c.keys});
    // Small steps make a gradual motion, ending 96 right and 48 down of the press.
    for (int step = 1; step <= 12; ++step) {
      run_command({"xdotool", "mousemove", "--window", source_window, std::to_string(x + step * 8),
                   std::to_string(y + step * 4)});
      g_usleep(30000);
    }
    for (int step = 0; step <= 6; ++step) {
      run_command({"xdotool", "mousemove", "--window", target_window, std::to_string(300 + step * 5), "300"});
      g_usleep(60000);
    }
    g_usleep(300000);
    // The button is released first, so that the modifiers are still held at the drop.
    run_command({"xdotool", "mouseup", "1"});
    run_command({"xdotool", "keyup", c.keys});
    std::string landed = to + "/" + file;
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    // A move shows in two places: for "moved" the loop waits until the target exists and the
    // source is gone.
    while (!(exists(landed) && exists(from + "/" + file) == c.source_stays) && g_get_monotonic_time() < end)
      g_usleep(50000);
    EXPECT_TRUE(exists(landed)) << landed;
    EXPECT_EQ(exists(from + "/" + file), c.source_stays);
    // "copied" and "linked" both keep the source; only this check tells them apart.
    EXPECT_EQ(g_file_test(landed.c_str(), G_FILE_TEST_IS_SYMLINK), c.link);
    g_usleep(500000);
  }
}

}  // namespace
}  // namespace kal::test
