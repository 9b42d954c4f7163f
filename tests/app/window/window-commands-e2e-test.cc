// The window's commands on the real kalmora program under the test X
// server, driven with xdotool as a user would: the accelerators of the
// menus, Control+N's scrolled new window, F1 with the manual under a
// relocated prefix, the bookmarks' digit and keypad keys over a file of
// thirty-five, a bookmark's own menu, and the desktop window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/window/dravik-window-private.h"
#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class KalmoraCommandsTest : public ProgramWindowTest {
 protected:
  void preferences(const std::string& lines) { write_file("home/.config/Dravik/dravikrc", "[Configuration]\n" + lines); }

  bool shows(const std::string& name) {
    return wait_until_true([&] { return title() == name + " - File Manager"; });
  }
  // The value the preferences file holds for KEY ("" when none).
  std::string stored(const std::string& key) {
    GStrv lines(g_strsplit(read_file(home() + "/.config/Dravik/dravikrc").c_str(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line)
      if (g_str_has_prefix(*line, (key + "=").c_str())) return *line + key.size() + 1;
    return "";
  }
  bool stores(const std::string& key, const std::string& value) {
    return wait_until_true([&] { return stored(key) == value; });
  }
  std::string uri(const std::string& path) {
    GChars text(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return text.get();
  }
};

TEST_F(KalmoraCommandsTest, MenuAcceleratorsReachTheirCommands) {
  make_dir("top/inner/deep");
  start({home() + "/top/inner"}, "inner");
  keys("alt+Up");
  ASSERT_TRUE(shows("top")) << title();
  keys("alt+Home");
  ASSERT_TRUE(shows("home")) << title();
  keys("ctrl+l");
  g_usleep(300000);
  keys("ctrl+a");
  type(home() + "/top/inner/deep");
  g_usleep(300000);
  keys("Return");
  ASSERT_TRUE(shows("deep")) << title();

  // A view this build lacks is stood in for by the icon view.
  const char* details = _dravik_window_view_type(DRAVIK_WINDOW_VIEW_DETAILS) != G_TYPE_INVALID ? "DravikDetailsView"
                                                                                            : "DravikIconView";
  const struct {
    const char* keys;
    const char* key;
    const char* value;
  } toggles[] = {
      {"ctrl+h", "LastShowHidden", "TRUE"},
      {"ctrl+b", "LastSidePane", "DravikShortcutsPane"},
      {"ctrl+t", "LastSidePane", "DravikTreePane"},
      {"ctrl+alt+l", "LastView", "DravikCompactView"},
      {"ctrl+alt+d", "LastView", details},
      {"ctrl+alt+t", "LastView", "DravikThumbnailsView"},
      {"ctrl+alt+i", "LastView", "DravikIconView"},
      {"ctrl+plus", "LastIconViewZoomLevel", "DRAVIK_ZOOM_LEVEL_LARGE"},
      {"ctrl+minus", "LastIconViewZoomLevel", "DRAVIK_ZOOM_LEVEL_NORMAL"},
      {"ctrl+minus", "LastIconViewZoomLevel", "DRAVIK_ZOOM_LEVEL_SMALL"},
      {"ctrl+equal", "LastIconViewZoomLevel", "DRAVIK_ZOOM_LEVEL_NORMAL"},
  };
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.keys);
    keys(t.keys);
    EXPECT_TRUE(stores(t.key, t.value)) << stored(t.key);
  }

  keys("ctrl+r");
  keys("ctrl+d");
  EXPECT_TRUE(wait_until_true([&] { return read_file(home() + "/.gtk-bookmarks") == uri(home() + "/top/inner/deep") + "\n"; }));

  keys("ctrl+n");
  EXPECT_TRUE(wait_until_true([&] { return windows_named("deep - File Manager").size() == 2; }));
  keys("ctrl+shift+w");
  EXPECT_TRUE(wait_until_true([&] { return !alive(); })) << "Close All Windows leaves the program running";
  if (!alive()) pid_ = 0;
}

// Control+N opens the folder again scrolled as the window it came from:
// the first item the old window shows, even in part, is the new one's top
// row. Items are named through the clipboard (a click, Control+C, the
// copied text), at the place where the unscrolled view has its first item.
TEST_F(KalmoraCommandsTest, NewWindowOpensScrolledAsThisOne) {
  KAL_REQUIRE_PROGRAM("xclip");
  preferences("LastSidePane=void\nLastView=DravikIconView\nLastWindowWidth=640\nLastWindowHeight=480\n");
  for (int n = 0; n < 300; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "many/f%03d", n);
    make_file(name);
  }
  CommandResult items = run_command({probe_program(), "window-items", home() + "/many"});
  ASSERT_EQ(items.status, 0) << items.err;
  int first_x = -1, first_y = -1, columns = 0;
  GStrv lines(g_strsplit(items.out.c_str(), "\n", -1));
  for (gchar** line = lines.get(); *line != nullptr; ++line) {
    GStrv fields(g_strsplit(*line, "\t", -1));
    if (g_strv_length(fields.get()) != 4) continue;
    if (std::strcmp(fields.get()[1], "f000") == 0) {
      first_x = std::atoi(fields.get()[2]);
      first_y = std::atoi(fields.get()[3]);
    }
    if (first_y >= 0 && std::atoi(fields.get()[3]) == first_y) ++columns;
  }
  ASSERT_GE(first_x, 0) << items.out;
  ASSERT_GT(columns, 0);

  auto name_at = [&](const std::string& window, int x, int y) {
    run_command({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
    g_usleep(300000);
    run_command({"xdotool", "windowfocus", "--sync", window});
    run_command({"xdotool", "key", "--clearmodifiers", "ctrl+c"});
    g_usleep(300000);
    std::string copied = run_command({"xclip", "-o", "-selection", "clipboard"}).out;
    copied = copied.substr(0, copied.find('\n'));
    return copied.substr(copied.rfind('/') + 1);
  };
  // Opens a window from FROM with Control+N, puts it at (X, Y) so that no
  // two overlap, and returns it.
  auto open_new_from = [&](const std::string& from, int x, int y) {
    std::vector<std::string> before = windows_named("many - File Manager");
    run_command({"xdotool", "windowfocus", "--sync", from});
    run_command({"xdotool", "key", "--clearmodifiers", "ctrl+n"});
    std::string opened;
    wait_until_true([&] {
      for (const std::string& id : windows_named("many - File Manager"))
        if (std::find(before.begin(), before.end(), id) == before.end()) opened = id;
      return !opened.empty();
    });
    if (!opened.empty()) run_command({"xdotool", "windowmove", "--sync", opened, std::to_string(x), std::to_string(y)});
    g_usleep(1000000);
    return opened;
  };

  start({home() + "/many"}, "many");
  std::string scrolled = window_;
  run_command({"xdotool", "mousemove", "--window", scrolled, "300", "250", "click", "--repeat", "8", "--delay", "60", "5"});
  g_usleep(500000);
  std::string second = open_new_from(scrolled, 640, 0);
  ASSERT_FALSE(second.empty()) << "no new window";
  std::string third = open_new_from(second, 0, 512);
  ASSERT_FALSE(third.empty()) << "no new window from the new one";
  screenshot("new-windows-scrolled");

  std::string top = name_at(second, first_x, first_y);
  EXPECT_NE(top, "f000") << "the new window starts at the top";
  EXPECT_EQ(name_at(third, first_x, first_y), top) << "a window scrolled to a row start passes it on exactly";
  // The old one shows that row in part, so its item at the place is the
  // same or the one a row below.
  std::string old_top = name_at(scrolled, first_x, first_y);
  char below[32];
  std::snprintf(below, sizeof below, "f%03d", top.size() == 4 ? std::atoi(top.c_str() + 1) + columns : -1);
  EXPECT_TRUE(old_top == top || old_top == below) << old_top << " in the old window, " << top << " in the new";
}

TEST_F(KalmoraCommandsTest, F1OpensTheManualInThePreferredBrowser) {
  std::string page = write_file("prefix/share/doc/Kalmora/html/C/index.html", "<html></html>");
  std::string log = record_web_browser();
  start({home()}, "home", {"KALMORA_PREFIX=" + path("prefix")});
  keys("F1");
  ASSERT_TRUE(wait_until_true([&] { return read_file(log).find("index.html") != std::string::npos; }))
      << read_file(log);
  EXPECT_NE(read_file(log).find(page), std::string::npos) << read_file(log);
  EXPECT_TRUE(alive());
}

TEST_F(KalmoraCommandsTest, ThirtyFiveBookmarksUnderDigitAndKeypadKeys) {
  std::string lines;
  for (int n = 1; n <= 35; ++n) {
    std::string name = n % 5 == 0 ? "f_" + std::to_string(n) : "f" + std::to_string(n);
    lines += uri(make_dir("marks/" + name)) + (n % 7 == 0 ? " a/b " + std::to_string(n) : "") + "\n";
  }
  write_file("home/.gtk-bookmarks", lines);
  start({home()}, "home");
  const struct {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"ctrl+2", "f2"},       {"alt+Home", "home"}, {"ctrl+KP_2", "f2"},        {"ctrl+0", "f_10"},
      {"ctrl+KP_0", "f_10"},  {"alt+1", "f11"},     {"alt+KP_1", "f11"},        {"ctrl+alt+0", "f_30"},
      {"ctrl+alt+KP_0", "f_30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    keys(c.keys);
    EXPECT_TRUE(shows(c.shown)) << title();
  }
  // Zoom reset keeps its keys beside the bookmarks' Control+0 keys.
  for (const char* k : {"ctrl+KP_Insert", "ctrl+equal"}) {
    SCOPED_TRACE(k);
    keys("ctrl+plus");
    EXPECT_TRUE(stores("LastIconViewZoomLevel", "DRAVIK_ZOOM_LEVEL_LARGE")) << stored("LastIconViewZoomLevel");
    keys(k);
    EXPECT_TRUE(stores("LastIconViewZoomLevel", "DRAVIK_ZOOM_LEVEL_NORMAL")) << stored("LastIconViewZoomLevel");
    EXPECT_TRUE(shows("f_30")) << title();
  }
  // The Go menu shows the names as written, "_" and "/" included.
  keys("alt+g");
  g_usleep(500000);
  screenshot("go-menu-bookmarks");
  keys("Escape");
  EXPECT_TRUE(alive());
}

// A bookmark's own menu, by a right click on its Go-menu item: removing and
// renaming it rewrite the bookmarks file, and the Go menu follows.
TEST_F(KalmoraCommandsTest, BookmarkContextMenuRemovesAndRenames) {
  KAL_REQUIRE_PROGRAM("convert");
  KAL_REQUIRE_PROGRAM("import");
  std::string first = uri(make_dir("marks/first")), second = uri(make_dir("marks/second"));
  std::string bookmarks = home() + "/.gtk-bookmarks";
  write_file("home/.gtk-bookmarks", first + " First\n" + second + " Second\n");
  start({home()}, "home");

  struct Box {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The open menu: the program's one mapped window on screen that is
  // neither the main window nor one of its tiny helper windows.
  auto menu = [&]() {
    Box found;
    wait_until_true([&] {
      CommandResult ids = run_command({"xdotool", "search", "--onlyvisible", "--classname", "kalmora"});
      GStrv lines(g_strsplit(ids.out.c_str(), "\n", -1));
      for (gchar** id = lines.get(); *id != nullptr; ++id) {
        if (**id == '\0' || window_ == *id) continue;
        Box box{*id};
        GStrv shell(g_strsplit(run_command({"xdotool", "getwindowgeometry", "--shell", *id}).out.c_str(), "\n", -1));
        for (gchar** l = shell.get(); *l != nullptr; ++l) {
          if (g_str_has_prefix(*l, "X=")) box.x = std::atoi(*l + 2);
          if (g_str_has_prefix(*l, "Y=")) box.y = std::atoi(*l + 2);
          if (g_str_has_prefix(*l, "WIDTH=")) box.width = std::atoi(*l + 6);
          if (g_str_has_prefix(*l, "HEIGHT=")) box.height = std::atoi(*l + 7);
        }
        if (box.width > 50 && box.height > 50 && box.x + box.width <= 1280 && box.y + box.height <= 1024) found = box;
      }
      return !found.id.empty();
    });
    return found;
  };
  // The middle row of the item the keyboard has selected in the open menu:
  // the longest run of rows off the menu's background colour, a few pixels
  // in from its left edge.
  auto selected_row = [&](const Box& box) {
    std::string shot = path("menu.png");
    run_command({"import", "-window", box.id, shot});
    CommandResult column =
        run_command({"convert", shot, "-crop", "1x" + std::to_string(box.height) + "+4+0", "+repage", "txt:-"});
    std::vector<std::string> colours;
    GStrv lines(g_strsplit(column.out.c_str(), "\n", -1));
    for (gchar** l = lines.get(); *l != nullptr; ++l)
      if (const char* hash = std::strchr(*l, '#'); hash != nullptr && **l != '#') colours.emplace_back(hash, 7);
    if (colours.empty()) return -1;
    std::map<std::string, int> counts;
    for (const std::string& c : colours) ++counts[c];
    std::string background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int best_start = -1, best_length = 0;
    for (int i = 0; i < int(colours.size());) {
      int j = i;
      while (j < int(colours.size()) && colours[j] != background) ++j;
      if (j - i > best_length) best_start = i, best_length = j - i;
      i = j + 1;
    }
    return best_length >= 8 ? best_start + best_length / 2 : -1;
  };
  // Opens the Go menu, walks up STEPS items from the top (wrapping round
  // to the bottom), right-clicks that item and picks the CHOICE-th entry of
  // its own menu. Gives the Go menu's height.
  auto bookmark_menu = [&](int steps, int choice) {
    keys("alt+g");
    Box go = menu();
    if (go.id.empty()) return -1;
    for (int i = 0; i < steps; ++i) run_command({"xdotool", "key", "Up"});
    g_usleep(300000);
    int row = selected_row(go);
    if (row < 0) return -1;
    run_command({"xdotool", "mousemove", std::to_string(go.x + go.width / 2), std::to_string(go.y + row)});
    g_usleep(200000);
    run_command({"xdotool", "click", "3"});
    g_usleep(500000);
    screenshot("bookmark-context-menu-" + std::to_string(choice));
    for (int i = 0; i < choice; ++i) run_command({"xdotool", "key", "Down"});
    run_command({"xdotool", "key", "Return"});
    return go.height;
  };
  auto go_menu_height = [&]() {
    keys("alt+g");
    Box go = menu();
    keys("Escape");
    g_usleep(300000);
    return go.height;
  };

  // Up from the first item wraps to "Add bookmark"; one more is the last
  // bookmark.
  int height = bookmark_menu(2, 1);
  ASSERT_GT(height, 0) << "no Go menu or no selected item in it";
  EXPECT_TRUE(wait_until_true([&] { return read_file(bookmarks) == first + " First\n"; })) << read_file(bookmarks);
  g_usleep(300000);
  int shorter = go_menu_height();
  EXPECT_LT(shorter, height) << "the Go menu keeps the removed bookmark";

  ASSERT_GT(bookmark_menu(2, 2), 0);
  ASSERT_TRUE(wait_until_true([&] { return !window_named("Rename \"First\"").empty(); })) << "no rename dialog";
  run_command({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
  type("Renamed");
  run_command({"xdotool", "key", "Return"});
  EXPECT_TRUE(wait_until_true([&] { return read_file(bookmarks) == first + " Renamed\n"; })) << read_file(bookmarks);
  g_usleep(300000);
  EXPECT_EQ(go_menu_height(), shorter);
  keys("alt+g");
  g_usleep(500000);
  screenshot("go-menu-renamed-bookmark");
  keys("Escape");
  EXPECT_TRUE(alive());
}

TEST_F(KalmoraCommandsTest, DesktopWindowCoversTheScreenAndKeepsToItsFolder) {
  preferences("LastSidePane=void\nLastView=DravikCompactView\nLastWindowWidth=640\nLastWindowHeight=480\n");
  make_dir("desk/sub");
  CommandResult items = run_command({probe_program(), "window-items", "--desktop", home() + "/desk"});
  ASSERT_EQ(items.status, 0) << items.err;
  int item_x = -1, item_y = -1;
  GStrv lines(g_strsplit(items.out.c_str(), "\n", -1));
  for (gchar** line = lines.get(); *line != nullptr; ++line) {
    GStrv fields(g_strsplit(*line, "\t", -1));
    if (g_strv_length(fields.get()) == 4 && std::strcmp(fields.get()[1], "sub") == 0) {
      item_x = std::atoi(fields.get()[2]);
      item_y = std::atoi(fields.get()[3]);
    }
  }
  ASSERT_GE(item_x, 0) << items.out;

  start({"--desktop", home() + "/desk"}, "desk");
  CommandResult info = run_command({"xwininfo", "-id", window_});
  EXPECT_NE(info.out.find("Absolute upper-left X:  0\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Absolute upper-left Y:  0\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Width: 1280\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Height: 1024\n"), std::string::npos) << info.out;
  CommandResult props = run_command({"xprop", "-id", window_});
  EXPECT_NE(props.out.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP"), std::string::npos) << props.out;
  EXPECT_NE(props.out.find("program specified minimum size: 1280 by 1024"), std::string::npos) << props.out;
  EXPECT_NE(props.out.find("program specified maximum size: 1280 by 1024"), std::string::npos) << props.out;
  g_usleep(500000);
  screenshot("desktop");

  // Keys of the browser windows' actions do nothing here.
  for (const char* k : {"ctrl+n", "ctrl+l", "F9"}) {
    SCOPED_TRACE(k);
    keys(k);
    g_usleep(700000);
    CommandResult visible = run_command({"xdotool", "search", "--onlyvisible", "--class", "kalmora"});
    EXPECT_EQ(windows_named("desk - File Manager").size(), 1u);
    EXPECT_EQ(std::count(visible.out.begin(), visible.out.end(), '\n'), 1) << visible.out;
    EXPECT_TRUE(alive());
  }

  // A right click on the empty desktop: the folder's menu, a window of its
  // own on the screen.
  auto mapped = [] {
    CommandResult all = run_command({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""});
    return std::count(all.out.begin(), all.out.end(), '\n');
  };
  auto before = mapped();
  run_command({"xdotool", "mousemove", "--window", window_, "100", "900"});
  g_usleep(200000);
  run_command({"xdotool", "click", "3"});
  g_usleep(700000);
  screenshot("desktop-folder-menu");
  EXPECT_GT(mapped(), before);
  keys("Escape");
  g_usleep(300000);

  // A folder opens in a window of its own.
  run_command({"xdotool", "mousemove", "--window", window_, std::to_string(item_x), std::to_string(item_y)});
  g_usleep(200000);
  run_command({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
  EXPECT_TRUE(wait_until_true([&] { return !window_named("sub - File Manager").empty(); }));
  EXPECT_EQ(windows_named("desk - File Manager").size(), 1u);
  stop();
  EXPECT_EQ(stored("LastView"), "DravikCompactView");
  EXPECT_EQ(stored("LastWindowWidth"), "640");
  EXPECT_EQ(stored("LastWindowHeight"), "480");
}

}  // namespace
}  // namespace kal::test
