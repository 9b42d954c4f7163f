// The installed program (cmake --install into a folder of the test's own)
// on the icon themes a new user of the desktop has: Adwaita, gnome and
// hicolor from the system, no gtkrc of the suite. A home with folders, a
// text file, a broken link and a folder its user cannot read opens with the
// Trash and the File System and says nothing on stderr; the probe draws
// each of them with an icon of the theme; the system's theme stands in only
// where the user named none; after Copy and Paste of a file into its own
// folder the original is still drawn with its icon.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class StockThemeProgramTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    KAL_REQUIRE_PROGRAM("xdotool");
    KAL_REQUIRE_PROGRAM("import");
    prefix_ = path("prefix");
    ASSERT_EQ(install_build(prefix_), "");
    for (const char* theme : {"Adwaita", "gnome", "hicolor"})
      ASSERT_TRUE(g_file_test((std::string("/usr/share/icons/") + theme + "/index.theme").c_str(), G_FILE_TEST_EXISTS))
          << theme << ": scripts/install-deps installs the stock themes";
    // The system's data folders as a desktop session has them, and no
    // gtkrc at all: the user's own file does not exist.
    env_ = {"XDG_DATA_DIRS=" + prefix_ + "/share:/usr/local/share:/usr/share",
            "GTK2_RC_FILES=" + home() + "/.gtkrc-2.0"};
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    HomeTest::TearDown();
  }

  void make_dir(const std::string& relative) { ASSERT_EQ(g_mkdir_with_parents(path(relative).c_str(), 0755), 0); }
  void screenshot(const std::string& name) {
    const char* dir = g_getenv("KAL_TEST_SHOTS");
    if (dir != nullptr && *dir != '\0') run_command({"import", "-window", "root", std::string(dir) + "/" + name + ".png"});
  }
  // The first window whose title ends so, waited for.
  std::string wait_for_window(const std::string& title_end) {
    // A program built with the sanitizers starts slowly on a busy machine.
    gint64 end = g_get_monotonic_time() + 40 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < end) {
      CommandResult named = run_command({"xdotool", "search", "--name", title_end + "$"});
      if (named.status == 0 && !named.out.empty()) return named.out.substr(0, named.out.find('\n'));
      g_usleep(100000);
    }
    return "";
  }
  // Where the probe's window on FOLDER shows NAME (window coordinates).
  bool item_place(const std::string& folder, const std::string& name, int* x, int* y) {
    CommandResult items = run_command({probe_program(), "window-items", folder}, env_);
    EXPECT_EQ(items.status, 0) << items.err;
    GStrv lines(g_strsplit(items.out.c_str(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line) {
      GStrv fields(g_strsplit(*line, "\t", -1));
      if (g_strv_length(fields.get()) == 4 && std::strcmp(fields.get()[0], "item") == 0 && name == fields.get()[1]) {
        *x = std::atoi(fields.get()[2]);
        *y = std::atoi(fields.get()[3]);
        return true;
      }
    }
    ADD_FAILURE() << "no item " << name << " in " << items.out;
    return false;
  }

  std::string prefix_;
  std::vector<std::string> env_;
  GPid pid_ = 0;
};

TEST_F(StockThemeProgramTest, HomeTrashAndFileSystemDrawThemedIconsAndWarnNothing) {
  make_dir("home/Documents");
  make_dir("home/Music");
  write_file("home/notes.txt", "words\n");
  ASSERT_EQ(symlink(path("home/gone").c_str(), path("home/broken").c_str()), 0);
  make_dir("home/secret");
  // The program runs as a user of its own, so that the closed folder is
  // closed to it even when the suite runs as the superuser.
  give_to_unprivileged(root());
  ASSERT_EQ(chmod(path("home/secret").c_str(), 0), 0);

  // The program runs in a thread of its own until the test ends it (or,
  // should the test go wrong, until the time limit does); the thread is
  // joined on every way out of the test.
  CommandResult program;
  struct Joined {
    std::thread thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } run{std::thread([&] {
    program = run_command_unprivileged({"timeout", "-s", "TERM", "60", prefix_ + "/bin/kalmora", home(), "trash:///", "/"},
                                       env_);
  })};
  const std::string window = wait_for_window(" - File Manager");
  if (window.empty()) {
    run.thread.join();
    FAIL() << "no window; the program ended with status " << program.status << ": " << program.err;
  }
  CommandResult pid = run_command({"xdotool", "getwindowpid", window});
  ASSERT_EQ(pid.status, 0) << pid.err;
  const pid_t program_pid = pid_t(std::atoi(pid.out.c_str()));
  ASSERT_GT(program_pid, 0);
  // All three windows up, and their folders read.
  for (int tries = 0; tries < 200; ++tries) {
    CommandResult all = run_command({"xdotool", "search", "--name", " - File Manager$"});
    if (std::count(all.out.begin(), all.out.end(), '\n') >= 3) break;
    g_usleep(100000);
  }
  g_usleep(3 * G_USEC_PER_SEC);
  // Without a window manager the windows lie on each other: each on top
  // in turn for a look.
  for (const char* shown : {"File System", "Trash", "home"}) {
    CommandResult found = run_command({"xdotool", "search", "--name", std::string("^") + shown + " - File Manager$"});
    if (found.status != 0 || found.out.empty()) continue;
    run_command({"xdotool", "windowraise", found.out.substr(0, found.out.find('\n'))});
    g_usleep(500000);
    screenshot(std::string("stock-theme-") + shown);
  }

  // Each of them with an icon of the theme, not the fallback picture.
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"a folder", path("home/Documents")},
      {"the home", home()},
      {"the trash", "trash:///"},
      {"a text file", path("home/notes.txt")},
      {"the file system", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandResult icon = run_command({probe_program(), "icon", c.file, "48", path("icon.png")}, env_);
    EXPECT_EQ(icon.status, 0) << icon.err;
    EXPECT_EQ(icon.out, "icon\t48\t48\n");
    EXPECT_EQ(icon.err, "");
  }

  kill(program_pid, SIGTERM);
  run.thread.join();
  EXPECT_EQ(program.status, 128 + SIGTERM) << program.err;  // ended by the test, not by a crash
  EXPECT_EQ(program.err, "");
}

// With no theme named, the one the system names as its default; a theme
// the user names in a gtkrc or through a settings daemon stays, even GTK's
// own bare fallback.
TEST_F(StockThemeProgramTest, TheSystemsThemeStandsInOnlyWhereTheUserNamedNone) {
  struct Case {
    const char* what;
    const char* gtkrc;  // nullptr: none
    const char* theme;
  } cases[] = {
      {"no gtkrc", nullptr, "Adwaita"},
      {"a gtkrc without an icon theme", "gtk-font-name = \"Sans 10\"\n", "Adwaita"},
      {"the user's gnome", "gtk-icon-theme-name = \"gnome\"\n", "gnome"},
      {"the user's hicolor", "  gtk-icon-theme-name = \"hicolor\"\n", "hicolor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink((home() + "/.gtkrc-2.0").c_str());
    if (c.gtkrc != nullptr) write_file("home/.gtkrc-2.0", c.gtkrc);
    CommandResult shown = run_command({probe_program(), "icon-theme"}, env_);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, std::string(c.theme) + "\n");
  }
  unlink((home() + "/.gtkrc-2.0").c_str());

  // A settings daemon's theme (XSETTINGS) is the user's choice as well.
  const std::string daemon = require_program("xsettingsd");
  ASSERT_FALSE(daemon.empty());
  for (const char* theme : {"gnome", "hicolor"}) {
    SCOPED_TRACE(theme);
    const std::string config = write_file("xsettingsd.conf", std::string("Net/IconThemeName \"") + theme + "\"\n");
    std::vector<gchar*> argv = {const_cast<gchar*>(daemon.c_str()), const_cast<gchar*>("-c"),
                                const_cast<gchar*>(config.c_str()), nullptr};
    GPid settings = 0;
    Error error;
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr,
                              GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                              nullptr, nullptr, &settings, error.out()))
        << error.message();
    // The daemon owns the settings selection once it answers.
    std::string shown;
    for (int tries = 0; tries < 50 && shown != std::string(theme) + "\n"; ++tries) {
      g_usleep(100000);
      shown = run_command({probe_program(), "icon-theme"}, env_).out;
    }
    EXPECT_EQ(shown, std::string(theme) + "\n");
    kill(settings, SIGTERM);
    waitpid(settings, nullptr, 0);
  }
}

// The darkest of the screen's pixels in the square of SIDE around (X, Y).
int darkest(GdkPixbuf* screen, int x, int y, int side) {
  int dark = 255;
  const int channels = gdk_pixbuf_get_n_channels(screen), stride = gdk_pixbuf_get_rowstride(screen);
  const guchar* pixels = gdk_pixbuf_read_pixels(screen);
  for (int row = std::max(0, y - side / 2); row < std::min(gdk_pixbuf_get_height(screen), y + side / 2); ++row)
    for (int col = std::max(0, x - side / 2); col < std::min(gdk_pixbuf_get_width(screen), x + side / 2); ++col) {
      const guchar* p = pixels + row * stride + col * channels;
      dark = std::min(dark, int(std::min(p[0], std::min(p[1], p[2]))));
    }
  return dark;
}

// Copy and Paste of a file into its own folder makes "copy of NAME"; the
// original stays drawn with its icon, though the pointer that selected it
// now rests on the copy (the original has moved on) and though a light
// document icon is under a pointer.
TEST_F(StockThemeProgramTest, CopyAndPasteIntoTheSameFolderKeepsTheOriginalsIcon) {
  make_dir("home/Documents");
  write_file("home/notes.txt", "words\n");
  // No side pane: the view's items are where the probe's window has them.
  write_file("home/.config/Dravik/dravikrc", "[Configuration]\nLastSidePane=void\n");
  int x = 0, y = 0;
  ASSERT_TRUE(item_place(home(), "notes.txt", &x, &y));

  std::vector<std::string> env;
  GStrv own(g_get_environ());
  for (gchar** e = own.get(); *e != nullptr; ++e) env.push_back(*e);
  std::vector<gchar*> envp;
  for (const std::string& extra : env_) {
    const std::string name = extra.substr(0, extra.find('='));
    envp.push_back(g_strdup(extra.c_str()));
    for (std::string& e : env)
      if (e.compare(0, name.size() + 1, name + "=") == 0) e.clear();
  }
  for (const std::string& e : env)
    if (!e.empty()) envp.push_back(g_strdup(e.c_str()));
  envp.push_back(nullptr);
  const std::string program = prefix_ + "/bin/kalmora", folder = home();
  std::vector<gchar*> argv = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(folder.c_str()), nullptr};
  Error error;
  const bool started =
      g_spawn_async(nullptr, argv.data(), envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, error.out());
  for (gchar* e : envp) g_free(e);
  ASSERT_TRUE(started) << error.message();
  const std::string window = wait_for_window(" - File Manager");
  ASSERT_FALSE(window.empty());
  run_command({"xdotool", "windowfocus", "--sync", window});
  g_usleep(G_USEC_PER_SEC);
  run_command({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  run_command({"xdotool", "click", "1"});
  g_usleep(300000);
  run_command({"xdotool", "key", "--clearmodifiers", "ctrl+c"});
  g_usleep(300000);
  run_command({"xdotool", "key", "--clearmodifiers", "ctrl+v"});
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!g_file_test(path("home/copy of notes.txt").c_str(), G_FILE_TEST_EXISTS) && g_get_monotonic_time() < end)
    g_usleep(100000);
  ASSERT_TRUE(g_file_test(path("home/copy of notes.txt").c_str(), G_FILE_TEST_EXISTS));
  g_usleep(2 * G_USEC_PER_SEC);
  const std::string shot = path("after-paste.png");
  ASSERT_EQ(run_command({"import", "-window", "root", shot}).status, 0);
  screenshot("copy-paste-original-keeps-its-icon");

  // Where the window has the original and the copy now (the probe opens a
  // window of its own at the same place).
  CommandResult geometry = run_command({"xdotool", "getwindowgeometry", "--shell", window});
  int wx = 0, wy = 0;
  GStrv lines(g_strsplit(geometry.out.c_str(), "\n", -1));
  for (gchar** line = lines.get(); *line != nullptr; ++line) {
    if (g_str_has_prefix(*line, "X=")) wx = std::atoi(*line + 2);
    if (g_str_has_prefix(*line, "Y=")) wy = std::atoi(*line + 2);
  }
  int ox = 0, oy = 0, cx = 0, cy = 0;
  ASSERT_TRUE(item_place(home(), "notes.txt", &ox, &oy));
  ASSERT_TRUE(item_place(home(), "copy of notes.txt", &cx, &cy));
  auto screen = adopt(gdk_pixbuf_new_from_file(shot.c_str(), nullptr));
  ASSERT_TRUE(screen);
  // The icon sits above the middle of its item; the document icon's
  // darkest lines are light grey, the background white.
  for (auto [what, ix, iy] : {std::tuple{"the original", ox, oy}, std::tuple{"the copy", cx, cy}}) {
    SCOPED_TRACE(what);
    EXPECT_LT(darkest(screen.get(), wx + ix, wy + iy - 20, 36), 235);
  }
}

}  // namespace
}  // namespace kal::test
