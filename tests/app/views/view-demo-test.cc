// view-demo driven from outside as a user would drive it, with xdotool on
// the test's own X server: sorting through the folder menu, hidden files,
// type-ahead, Control+wheel zoom kept per view type, rubber-band selection,
// the context menus, and files that other programs create, rename and
// delete.
#include <fcntl.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, sep)) parts.push_back(part);
  return parts;
}

// One running view-demo: its event lines as they come, and xdotool input.
class Demo {
 public:
  explicit Demo(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {build_dir() + "/tools/view-demo/view-demo"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> c_argv;
    for (auto& a : argv) c_argv.push_back(const_cast<char*>(a.c_str()));
    c_argv.push_back(nullptr);
    Error error;
    gint out = -1;
    started_ = g_spawn_async_with_pipes(nullptr, c_argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                        &pid_, nullptr, &out, nullptr, error.out());
    EXPECT_TRUE(started_) << error.message();
    if (started_) {
      out_ = out;
      fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    }
  }
  ~Demo() {
    if (!started_) return;
    if (!exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    g_spawn_close_pid(pid_);
  }

  // Waits (at most 10 s) for a line of KIND whose fields after the kind
  // satisfy DONE; returns those fields, or empty on time-out.
  std::vector<std::string> wait(const std::string& kind,
                                const std::function<bool(const std::vector<std::string>&)>& done = nullptr,
                                int timeout_ms = 10000) {
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    for (;;) {
      while (next_ < lines_.size()) {
        std::vector<std::string> fields = split(lines_[next_++], '\t');
        if (fields.empty() || fields[0] != kind) continue;
        fields.erase(fields.begin());
        if (fields.empty()) fields.push_back("");
        if (!done || done(fields)) return fields;
      }
      if (g_get_monotonic_time() > end || !read_more()) return {};
    }
  }
  // Whether a line of KIND with the first field VALUE came at any time.
  bool seen(const std::string& kind, const std::string& value) {
    read_more(0);
    for (const std::string& line : lines_)
      if (line == kind + "\t" + value) return true;
    return false;
  }
  // The fields of the last line of KIND so far.
  std::string last(const std::string& kind) {
    read_more(0);
    for (size_t i = lines_.size(); i-- > 0;)
      if (lines_[i].rfind(kind + "\t", 0) == 0) return lines_[i];
    return "";
  }
  // Skips what came so far: later waits see only new lines.
  void forget() {
    read_more(0);
    next_ = lines_.size();
  }

  // The last reported centre of each item.
  std::map<std::string, std::pair<int, int>> items() {
    read_more(0);
    std::map<std::string, std::pair<int, int>> found;
    for (const std::string& line : lines_) {
      auto f = split(line, '\t');
      if (f.size() == 4 && f[0] == "item") found[f[1]] = {std::stoi(f[2]), std::stoi(f[3])};
    }
    return found;
  }

  bool wait_exit() {
    for (int i = 0; i < 1000; i++) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return exited_ = true;
      read_more(0);
      g_usleep(10000);
    }
    return false;
  }

 private:
  // Reads what is there, waiting at most WAIT_MS for something; false at
  // the end of the output.
  bool read_more(int wait_ms = 50) {
    g_usleep(guint64(wait_ms) * 1000);
    char buffer[65536];
    for (;;) {
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n == 0) return !pending_.empty() || next_ < lines_.size();
      if (n < 0) return true;
      pending_.append(buffer, size_t(n));
      size_t at;
      while ((at = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, at));
        pending_.erase(0, at + 1);
      }
    }
  }

  GPid pid_ = 0;
  int out_ = -1;
  bool started_ = false;
  bool exited_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

void xdo(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  CommandResult result = run_command(argv);
  EXPECT_EQ(result.status, 0) << result.err;
  g_usleep(30000);
}

void press(const std::string& keys, int times = 1) {
  for (int i = 0; i < times; i++) xdo({"key", keys});
}

class ViewDemo : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    KAL_REQUIRE_PROGRAM("xdotool");
    folder_ = make_dir("dir");
    make_dir("dir/zdir");
    make_file("dir/b.txt", std::string(3000, 'b'));
    make_file("dir/c.sh", "#!/bin/sh\necho\n", 0755);
    // A real picture, so that its type is found by its content too.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    gdk_pixbuf_save(pixbuf, (folder_ + "/a.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    make_file("dir/.hidden", "h");
    const std::pair<const char*, time_t> times[] = {{"b.txt", 1000000}, {"c.sh", 2000000}, {"a.png", 3000000}};
    for (const auto& [name, t] : times) {
      struct utimbuf stamp = {t, t};
      utime((folder_ + "/" + name).c_str(), &stamp);
    }
  }

  std::unique_ptr<Demo> start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--folder=" + folder_, "--geometry=800x600"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto demo = std::make_unique<Demo>(args);
    EXPECT_FALSE(demo->wait("ready").empty()) << "view-demo did not start";
    EXPECT_FALSE(demo->wait("item").empty()) << "no item reported";
    return demo;
  }

  static bool rows_are(const std::vector<std::string>& fields, const std::string& rows) { return fields[0] == rows; }

  // Opens the folder menu at empty space and returns its items.
  static std::vector<std::string> folder_menu(Demo& demo) {
    demo.forget();
    xdo({"mousemove", "700", "500"});
    xdo({"click", "3"});
    auto menu = demo.wait("menu", [](const auto& f) { return f[0] == "folder-context-menu"; });
    return menu.size() > 1 ? split(menu[1], '/') : std::vector<std::string>{};
  }

  // Chooses ENTRY of the "Arrange Items" submenu of the open folder menu
  // with the keyboard.
  static void arrange(const std::vector<std::string>& items, int entry) {
    int downs = 0;
    for (const std::string& item : items) {
      if (item.empty() || item[0] == '-') continue;  // insensitive items are passed over
      downs++;
      if (item == "Arrange Items") break;
    }
    press("Down", downs);
    press("Right");
    press("Down", entry);
    press("Return");
  }

  std::string folder_;
};

TEST_F(ViewDemo, SortsByEachColumnFromTheFolderMenu) {
  auto demo = start();
  // Folders first, natural name order.
  EXPECT_FALSE(demo->wait("rows", [](const auto& f) { return rows_are(f, "zdir/a.png/b.txt/c.sh"); }).empty());
  struct Case {
    const char* name;
    int entry;  // in the submenu: 0 natural, 1 name, 2 size, 3 type, 4 date, 5 ascending, 6 descending
    const char* sort;
    const char* rows;
  } const cases[] = {
      {"size", 2, "DRAVIK_COLUMN_SIZE\tascending", "zdir/c.sh/a.png/b.txt"},
      {"date", 4, "DRAVIK_COLUMN_DATE_MODIFIED\tascending", "zdir/b.txt/c.sh/a.png"},
      // "plain text document" < "PNG image" < "shell script", ignoring case
      {"type", 3, "DRAVIK_COLUMN_TYPE\tascending", "zdir/b.txt/a.png/c.sh"},
      {"descending", 6, "DRAVIK_COLUMN_TYPE\tdescending", "zdir/c.sh/a.png/b.txt"},
      {"name", 1, "DRAVIK_COLUMN_NAME\tdescending", "zdir/c.sh/b.txt/a.png"},
      {"ascending", 5, "DRAVIK_COLUMN_NAME\tascending", "zdir/a.png/b.txt/c.sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto items = folder_menu(*demo);
    ASSERT_FALSE(items.empty());
    arrange(items, c.entry);
    auto sort = demo->wait("sort");
    ASSERT_EQ(sort.size(), 2u);
    EXPECT_EQ(sort[0] + "\t" + sort[1], c.sort);
    EXPECT_FALSE(demo->wait("rows", [&](const auto& f) { return rows_are(f, c.rows); }).empty())
        << c.rows << " but " << demo->last("rows");
  }
}

TEST_F(ViewDemo, HiddenFilesComeAndGoWithTheToggle) {
  auto demo = start();
  demo->forget();
  press("ctrl+h");
  EXPECT_FALSE(demo->wait("rows", [](const auto& f) { return rows_are(f, "zdir/.hidden/a.png/b.txt/c.sh"); }).empty());
  press("ctrl+h");
  EXPECT_FALSE(demo->wait("rows", [](const auto& f) { return rows_are(f, "zdir/a.png/b.txt/c.sh"); }).empty());
}

TEST_F(ViewDemo, TypeAheadSelectsTheFirstMatch) {
  auto demo = start();
  struct Case {
    const char* typed;
    const char* selected;
  } const cases[] = {{"b", "b.txt"}, {"Z", ""}, {"zd", "zdir"}, {"*sh", "c.sh"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    demo->forget();
    xdo({"type", "--delay", "60", c.typed});
    if (*c.selected)
      EXPECT_FALSE(demo->wait("selection", [&](const auto& f) { return f.size() > 1 && f[1] == c.selected; }).empty());
    else
      EXPECT_TRUE(demo->wait("selection", [](const auto& f) { return f[0] != "0"; }, 700).empty())
          << "a capital letter matches case-sensitively: nothing";
    press("Escape");
  }
}

TEST_F(ViewDemo, ControlWheelZoomIsKeptPerViewType) {
  {
    auto demo = start();
    xdo({"mousemove", "400", "300"});
    xdo({"keydown", "ctrl"});
    xdo({"click", "5"});
    xdo({"click", "5"});
    xdo({"keyup", "ctrl"});
    EXPECT_FALSE(demo->wait("zoom", [](const auto& f) { return f[0] == "5"; }).empty());
    press("ctrl+w");
    EXPECT_TRUE(demo->wait_exit());
  }
  {
    auto demo = start({"--view=compact"});
    EXPECT_TRUE(demo->seen("zoom", "0")) << "compact keeps its own";
    press("ctrl+w");
    EXPECT_TRUE(demo->wait_exit());
  }
  auto demo = start();
  EXPECT_TRUE(demo->seen("zoom", "5")) << "icon view remembers";
}

TEST_F(ViewDemo, RubberBandSelectsTheItemsItCrosses) {
  auto demo = start();
  auto items = demo->items();
  ASSERT_EQ(items.size(), 4u);
  demo->forget();
  // From empty space below the items up across the middle two.
  int x0 = items["a.png"].first - 5, x1 = items["b.txt"].first + 5, y = items["a.png"].second;
  xdo({"mousemove", std::to_string(x1), "400"});
  xdo({"mousedown", "1"});
  xdo({"mousemove", std::to_string((x0 + x1) / 2), "300"});
  xdo({"mousemove", std::to_string(x0), std::to_string(y)});
  xdo({"mouseup", "1"});
  EXPECT_FALSE(demo->wait("selection", [](const auto& f) { return f[0] == "2" && f[1] == "a.png/b.txt"; }).empty());
}

TEST_F(ViewDemo, ContextMenusOfFilesAndOfTheFolder) {
  auto demo = start();
  auto items = demo->items();
  ASSERT_TRUE(items.count("b.txt"));
  demo->forget();
  xdo({"mousemove", std::to_string(items["b.txt"].first), std::to_string(items["b.txt"].second)});
  xdo({"click", "3"});
  // The press selects the file, then the menu comes.
  EXPECT_FALSE(demo->wait("selection", [](const auto& f) { return f[1] == "b.txt"; }).empty());
  auto menu = demo->wait("menu", [](const auto& f) { return f[0] == "file-context-menu"; });
  ASSERT_EQ(menu.size(), 2u);
  // The launcher's entries, the clipboard commands (paste needs a
  // clipboard), rename, properties; no bookmark for a file.
  EXPECT_EQ(menu[1], "Open/Open in Same Window/Open in New Window/Cut/Copy/Delete/Rename.../Properties.../-Bookmark");
  press("Escape");

  // Empty space with a file selected: the selection goes, and the folder's
  // menu comes.
  demo->forget();
  xdo({"mousemove", "700", "500"});
  xdo({"click", "3"});
  EXPECT_FALSE(demo->wait("selection", [](const auto& f) { return f[0] == "0"; }).empty());
  auto folder_menu_line = demo->wait("menu", [](const auto& f) { return f[0] == "folder-context-menu"; });
  ASSERT_EQ(folder_menu_line.size(), 2u);
  EXPECT_EQ(folder_menu_line[1],
            "Create Folder.../Create Document/Empty Trash/-Paste/Arrange Items/Zoom In/Zoom Out/Normal Size/"
            "Properties...");
  press("Escape");

  // Control and a right click on a second file adds it to the selection.
  xdo({"mousemove", std::to_string(items["b.txt"].first), std::to_string(items["b.txt"].second)});
  xdo({"click", "1"});
  demo->forget();
  xdo({"mousemove", std::to_string(items["c.sh"].first), std::to_string(items["c.sh"].second)});
  xdo({"keydown", "ctrl"});
  xdo({"click", "3"});
  xdo({"keyup", "ctrl"});
  EXPECT_FALSE(demo->wait("selection", [](const auto& f) { return f[1] == "b.txt/c.sh"; }).empty());
  press("Escape");
}

TEST_F(ViewDemo, FilesChangedByOtherProgramsShowWithinASecond) {
  auto demo = start();
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* rows;
  } const steps[] = {
      {"created", [&] { g_file_set_contents((folder_ + "/d.txt").c_str(), "d", 1, nullptr); },
       "zdir/a.png/b.txt/c.sh/d.txt"},
      {"renamed", [&] { g_rename((folder_ + "/d.txt").c_str(), (folder_ + "/0-first.txt").c_str()); },
       "zdir/0-first.txt/a.png/b.txt/c.sh"},
      {"deleted", [&] { g_unlink((folder_ + "/0-first.txt").c_str()); }, "zdir/a.png/b.txt/c.sh"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    demo->forget();
    gint64 start_us = g_get_monotonic_time();
    step.change();
    EXPECT_FALSE(demo->wait("rows", [&](const auto& f) { return rows_are(f, step.rows); }).empty());
    std::printf("%s: shown after %lld ms\n", step.name, (long long)((g_get_monotonic_time() - start_us) / 1000));
  }
}

TEST_F(ViewDemo, DoubleClickOnAFolderOpensIt) {
  make_file("dir/zdir/inside.txt", "i");
  auto demo = start();
  auto items = demo->items();
  ASSERT_TRUE(items.count("zdir"));
  demo->forget();
  xdo({"mousemove", std::to_string(items["zdir"].first), std::to_string(items["zdir"].second)});
  xdo({"click", "--repeat", "2", "--delay", "80", "1"});
  auto action = demo->wait("action");
  ASSERT_EQ(action.size(), 2u);
  EXPECT_EQ(action[0], "open-in-same-window");
  EXPECT_FALSE(demo->wait("rows", [](const auto& f) { return rows_are(f, "inside.txt"); }).empty());
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// A middle-button drag on empty space: up opens the parent, left goes back,
// right forward, down reloads; a slanted one does nothing.
TEST_F(ViewDemo, MiddleButtonGesturesActivateTheWindowsActions) {
  auto demo = start();
  struct Case {
    const char* name;
    int dx, dy;
    const char* action;  // nullptr: none
  } const cases[] = {
      {"left", -60, 0, "back"},
      {"right", 60, 10, "forward"},
      {"down", 5, 60, "reload"},
      {"slanted", 50, 50, nullptr},
      {"up", 0, -60, "open-parent-in-same-window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    demo->forget();
    xdo({"mousemove", "400", "400"});
    xdo({"mousedown", "2"});
    xdo({"mousemove", std::to_string(400 + c.dx / 2), std::to_string(400 + c.dy / 2)});
    xdo({"mousemove", std::to_string(400 + c.dx), std::to_string(400 + c.dy)});
    xdo({"mouseup", "2"});
    if (c.action) {
      auto action = demo->wait("action");
      ASSERT_FALSE(action.empty());
      EXPECT_EQ(action[0], c.action);
    } else {
      EXPECT_TRUE(demo->wait("action", nullptr, 500).empty());
    }
  }
  // The parent is shown: the home folder with "dir" in it.
  EXPECT_FALSE(demo->wait("rows", [](const auto& f) { return f[0].find("dir") != std::string::npos; }).empty());
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// The details view in view-demo, by xdotool: header clicks sort, a border
// drag stores the column's width, Control and the wheel zoom around the
// middle row with the font of the level.
class DetailsDemo : public ViewDemo {
 protected:
  std::unique_ptr<Demo> start_details(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--view=details"};
    args.insert(args.end(), extra.begin(), extra.end());
    return start(args);
  }
  // The last header record of TITLE: middle x, y, right border x.
  static std::vector<int> header(Demo& demo, const std::string& title) {
    std::vector<int> found;
    auto fields = demo.wait("header", [&](const auto& f) { return f[0] == title; }, 2000);
    std::string line = demo.last("header");
    (void)line;
    if (fields.size() == 4) found = {std::stoi(fields[1]), std::stoi(fields[2]), std::stoi(fields[3])};
    return found;
  }
};

TEST_F(DetailsDemo, HeaderClicksSortByThatColumn) {
  auto demo = start_details();
  auto size = header(*demo, "Size");
  auto name = header(*demo, "Name");
  ASSERT_EQ(size.size(), 3u);
  ASSERT_EQ(name.size(), 3u);
  struct Case {
    const std::vector<int>* header;
    const char* sort;
    const char* rows;
  } const cases[] = {
      {&size, "DRAVIK_COLUMN_SIZE\tascending", "zdir/c.sh/a.png/b.txt"},
      {&size, "DRAVIK_COLUMN_SIZE\tdescending", "zdir/b.txt/a.png/c.sh"},
      {&name, "DRAVIK_COLUMN_NAME\tascending", "zdir/a.png/b.txt/c.sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    demo->forget();
    xdo({"mousemove", std::to_string((*c.header)[0]), std::to_string((*c.header)[1])});
    xdo({"click", "1"});
    auto sort = demo->wait("sort");
    ASSERT_EQ(sort.size(), 2u);
    EXPECT_EQ(sort[0] + "\t" + sort[1], c.sort);
    EXPECT_FALSE(demo->wait("rows", [&](const auto& f) { return rows_are(f, c.rows); }).empty())
        << c.rows << " but " << demo->last("rows");
    // Past the double-click time.
    g_usleep(500000);
  }
}

TEST_F(DetailsDemo, ABorderDragStoresTheWidth) {
  auto demo = start_details();
  auto size = header(*demo, "Size");
  ASSERT_EQ(size.size(), 3u);
  demo->forget();
  xdo({"mousemove", std::to_string(size[2] - 1), std::to_string(size[1])});
  xdo({"mousedown", "1"});
  xdo({"mousemove", std::to_string(size[2] + 30), std::to_string(size[1])});
  xdo({"mousemove", std::to_string(size[2] + 60), std::to_string(size[1])});
  xdo({"mouseup", "1"});
  std::string width;
  auto layout = demo->wait("layout", [&](const auto& f) {
    for (const auto& column : split(f[0], '/')) {
      auto parts = split(column, ':');
      if (parts.size() == 3 && parts[0] == "Size" && std::stoi(parts[1]) >= 80) width = parts[1];
    }
    return !width.empty();
  });
  ASSERT_FALSE(layout.empty()) << demo->last("layout");
  // The store writes in an idle; the entry of Size (column 7) is the width.
  std::string rc = home() + "/.config/Dravik/dravikrc";
  std::string stored;
  for (int i = 0; i < 100 && stored != width; i++) {
    g_usleep(50000);
    gchar* text = nullptr;
    if (!g_file_get_contents(rc.c_str(), &text, nullptr, nullptr)) continue;
    std::string contents = text;
    g_free(text);
    size_t at = contents.find("LastDetailsViewColumnWidths=");
    if (at == std::string::npos) continue;
    std::string line = contents.substr(at + 28, contents.find('\n', at) - at - 28);
    auto entries = split(line, ',');
    if (entries.size() == 10) stored = entries[7];
  }
  EXPECT_EQ(stored, width);
}

TEST_F(DetailsDemo, ControlWheelKeepsTheMiddleRowAndSizesTheFont) {
  for (int i = 0; i < 200; i++) make_file("dir/row-" + std::to_string(1000 + i), "x");
  auto demo = std::make_unique<Demo>(
      std::vector<std::string>{"--folder=" + folder_, "--geometry=800x600", "--view=details", "--zoom=3"});
  ASSERT_FALSE(demo->wait("ready").empty());
  ASSERT_FALSE(demo->wait("status-final").empty());
  // Scroll down a while, then zoom out to level 0 and back to 3.
  xdo({"mousemove", "400", "300"});
  xdo({"click", "--repeat", "12", "--delay", "30", "5"});
  g_usleep(300000);
  demo->forget();
  struct Case {
    int button;
    int times;
    const char* zoom;
    const char* points;
  } const cases[] = {{4, 3, "0", "10"}, {5, 3, "3", "16"}};  // without "sane-wheel-zoom", down zooms in
  std::string middle;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    for (int i = 0; i < c.times; i++) {
      xdo({"keydown", "ctrl"});
      xdo({"click", std::to_string(c.button)});
      xdo({"keyup", "ctrl"});
      g_usleep(100000);
    }
    EXPECT_FALSE(demo->wait("zoom", [&](const auto& f) { return f[0] == c.zoom; }).empty());
    std::vector<std::string> centre;
    // The last centre record once the level is reached.
    for (auto f = demo->wait("centre"); !f.empty(); f = demo->wait("centre", nullptr, 800)) centre = f;
    ASSERT_EQ(centre.size(), 2u);
    EXPECT_EQ(centre[1], c.points);
    EXPECT_EQ(centre[0].rfind("row-", 0), 0u) << "scrolled into the rows";
    if (middle.empty()) middle = centre[0];
    int off = std::abs(std::stoi(centre[0].substr(4)) - std::stoi(middle.substr(4)));
    EXPECT_LE(off, 1) << centre[0] << " against " << middle;
  }
}

}  // namespace
}  // namespace kal::test
