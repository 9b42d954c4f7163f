// "Open each window in a new process" in the real program: a folder opened
// in a new window comes in a window of the same process, or of a new one
// when the preference is on; "prefs set" from elsewhere switches it for the
// running program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/app/window/window-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class NewProcessTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped()) return;
    KAL_REQUIRE_PROGRAM("xdotool");
    write_file("home/.config/Dravik/dravikrc", "[Configuration]\nLastSidePane=void\n");
    make_dir("docs/b-dir");
  }
  void TearDown() override {
    // The process the program started for the new window, by its id.
    if (other_pid_ > 0) kill(other_pid_, SIGTERM);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    WindowPartTest::TearDown();
  }
  static std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    GStrv parts(g_strsplit(text.c_str(), "\n", -1));
    for (gchar** p = parts.get(); *p != nullptr; ++p)
      if (**p != '\0') lines.push_back(*p);
    return lines;
  }
  // The window showing the folder of that name, waited for.
  std::string window_of(const std::string& name) {
    CommandResult found =
        run_command({"timeout", "20", "xdotool", "search", "--sync", "--name", "^" + name + " - File Manager$"});
    std::vector<std::string> ids = split_lines(found.out);
    return ids.empty() ? "" : ids[0];
  }
  std::string pid_of(const std::string& window) {
    std::string out = run_command({"xdotool", "getwindowpid", window}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Ctrl+Shift+O on the view's selected folder opens it in a new window.
  void open_in_new_window(const std::string& window) {
    run_command({"xdotool", "windowfocus", "--sync", window});
    run_command({"xdotool", "key", "--clearmodifiers", "Home"});
    run_command({"xdotool", "key", "--clearmodifiers", "ctrl+shift+o"});
  }

  GPid pid_ = 0;
  pid_t other_pid_ = 0;
};

TEST_F(NewProcessTest, NewWindowsComeFromANewProcessWhenAsked) {
  std::string program = build_dir() + "/kalmora";
  std::string folder = home() + "/docs";
  std::vector<gchar*> argv = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(folder.c_str()), nullptr};
  Error error;
  ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                            error.out()))
      << error.message();
  std::string main = window_of("docs");
  ASSERT_FALSE(main.empty());
  const std::string own = std::to_string(pid_);
  ASSERT_EQ(pid_of(main), own);

  // Off: the same process.
  open_in_new_window(main);
  std::string second = window_of("b-dir");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(pid_of(second), own);

  // On, set from elsewhere: a new process of the program opens it.
  CommandResult set = run_command({probe_program(), "prefs", "set", "in-new-process", "TRUE"});
  ASSERT_EQ(set.status, 0) << set.err;
  g_usleep(500000);  // the running program reads the file again on its change
  open_in_new_window(main);
  std::string third;
  gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < end) {
    for (const std::string& id : split_lines(
             run_command({"xdotool", "search", "--name", "^b-dir - File Manager$"}).out))
      if (id != second) third = id;
    if (!third.empty()) break;
    g_usleep(100000);
  }
  ASSERT_FALSE(third.empty());
  std::string other = pid_of(third);
  ASSERT_FALSE(other.empty());
  EXPECT_NE(other, own);
  if (other != own) other_pid_ = pid_t(std::stoi(other));
}

}  // namespace
}  // namespace kal::test
