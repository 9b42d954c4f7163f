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
#include <string>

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
