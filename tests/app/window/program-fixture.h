// The fixture of the tests that drive the real kalmora program under the
// test X server with xdotool, as a user would: a home without a side pane
// (the view's first item is where the clicks go), the keys and the text a
// user types, the window's title and where the view shows an item.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/window/window-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {

class ProgramWindowTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped()) return;
    KAL_REQUIRE_PROGRAM("xdotool");
    write_file("home/.config/Dravik/dravikrc", "[Configuration]\nLastSidePane=void\n");
  }
  void TearDown() override {
    stop();
    WindowPartTest::TearDown();
  }
  // Ends the program started last, if it runs.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  bool alive() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // Starts the program with ARGS (ENV added to the environment, as
  // "NAME=VALUE") and waits for its main window titled TITLE
  // (" - File Manager" follows), which then has the focus.
  void start(const std::vector<std::string>& args, const std::string& title,
             const std::vector<std::string>& env = {}) {
    std::vector<std::string> strings = {build_dir() + "/kalmora"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<gchar*> argv;
    for (auto& s : strings) argv.push_back(const_cast<gchar*>(s.c_str()));
    argv.push_back(nullptr);
    GStrv envp(g_get_environ());
    for (const std::string& pair : env) {
      std::string key = pair.substr(0, pair.find('='));
      envp.reset(g_environ_setenv(envp.release(), key.c_str(), pair.substr(key.size() + 1).c_str(), TRUE));
    }
    Error error;
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), envp.get(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                              error.out()))
        << error.message();
    ASSERT_TRUE(wait_until_true([&] { return !(window_ = window_named(title + " - File Manager")).empty(); }))
        << "no window " << title;
    run_command({"xdotool", "windowfocus", "--sync", window_});
  }
  // The first visible window of that exact title, or "".
  static std::string window_named(const std::string& name) {
    std::vector<std::string> ids = windows_named(name);
    return ids.empty() ? "" : ids[0];
  }
  static std::vector<std::string> windows_named(const std::string& name) {
    CommandResult found = run_command({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"});
    std::vector<std::string> ids;
    GStrv lines(g_strsplit(found.out.c_str(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line)
      if (**line != '\0') ids.push_back(*line);
    return ids;
  }
  static bool wait_until_true(const std::function<bool()>& done, int seconds = 15) {
    gint64 end = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
    while (!done()) {
      if (g_get_monotonic_time() > end) return false;
      g_usleep(50000);
    }
    return true;
  }

  std::string title() {
    CommandResult result = run_command({"xdotool", "getwindowname", window_});
    std::string text = result.out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  void keys(const std::string& keys) {
    run_command({"xdotool", "windowfocus", "--sync", window_});
    run_command({"xdotool", "key", "--clearmodifiers", keys});
  }
  void type(const std::string& text) { run_command({"xdotool", "type", "--delay", "20", text}); }
  // Where the window the program opens on FOLDER shows the item NAME (its
  // middle), as the probe finds it in a window of its own opened the same
  // way: the icon view spreads a short row over its width, so the place
  // moves with the window's size and the theme. Asked before the program
  // starts, so that only one main window is on the screen. VIEW, when
  // given, receives the view type the probe's window showed.
  bool item_place(const std::string& folder, const std::string& name, int* x, int* y, std::string* view = nullptr) {
    CommandResult items = run_command({probe_program(), "window-items", folder});
    EXPECT_EQ(items.status, 0) << items.err;
    GStrv lines(g_strsplit(items.out.c_str(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line) {
      GStrv fields(g_strsplit(*line, "\t", -1));
      if (view != nullptr && g_strv_length(fields.get()) == 2 && std::strcmp(fields.get()[0], "view") == 0)
        *view = fields.get()[1];
      if (g_strv_length(fields.get()) == 4 && name == fields.get()[1] && std::strcmp(fields.get()[0], "item") == 0) {
        *x = std::atoi(fields.get()[2]);
        *y = std::atoi(fields.get()[3]);
        return true;
      }
    }
    ADD_FAILURE() << "no item " << name << " in " << items.out;
    return false;
  }
  void screenshot(const std::string& name) {
    const char* dir = g_getenv("KAL_TEST_SHOTS");
    if (dir != nullptr) run_command({"import", "-window", "root", std::string(dir) + "/" + name + ".png"});
  }

  GPid pid_ = 0;        // the program started last
  std::string window_;  // its main window
};

}  // namespace kal::test
