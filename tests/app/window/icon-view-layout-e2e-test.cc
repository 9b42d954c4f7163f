// The icon view of the real main window, driven with xdotool as a user
// would, checked through the probe's running window: a short folder packs
// from the top left like the first cells of a full grid, and the grid after
// showing or hiding the hidden files is the one a freshly opened window
// shows, every item in the scroll range and drawn where the scrollbar says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-process.h"

namespace kal::test {
namespace {

struct Cell {
  int x0, y0, x1, y1;
  bool operator==(const Cell& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// One state of "window-items --watch".
struct Shown {
  std::string statusbar;
  int value = -1, upper = -1, page = -1, origin = -1;
  std::map<std::string, Cell> cells;
  std::vector<std::string> order;  // the cells in model order
  std::map<std::string, std::pair<int, int>> items;  // where a click hits each item
};

Shown parse(const std::string& text) {
  Shown shown;
  GStrv lines(g_strsplit(text.c_str(), "\n", -1));
  for (gchar** line = lines.get(); *line != nullptr; ++line) {
    GStrv fields(g_strsplit(*line, "\t", -1));
    std::vector<std::string> f(fields.get(), fields.get() + g_strv_length(fields.get()));
    if (f.size() == 2 && f[0] == "statusbar") shown.statusbar = f[1];
    if (f.size() == 5 && f[0] == "scroll") {
      shown.value = std::atoi(f[1].c_str());
      shown.upper = std::atoi(f[2].c_str());
      shown.page = std::atoi(f[3].c_str());
      shown.origin = std::atoi(f[4].c_str());
    }
    if (f.size() == 6 && f[0] == "cell") {
      shown.cells[f[1]] = {std::atoi(f[2].c_str()), std::atoi(f[3].c_str()), std::atoi(f[4].c_str()),
                           std::atoi(f[5].c_str())};
      shown.order.push_back(f[1]);
    }
    if (f.size() == 4 && f[0] == "item") shown.items[f[1]] = {std::atoi(f[2].c_str()), std::atoi(f[3].c_str())};
  }
  return shown;
}

class IconViewLayoutTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    if (IsSkipped()) return;
    for (const char* name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"})
      make_dir(name);
    make_file("notes.txt", "hello\n");
    make_file("Documents/a.txt", "a");
    make_file("Documents/b.odt", "b");
    for (const char* name : {"1.png", "2.png", "3.png", "4.png"}) make_file(std::string("Pictures/") + name);
    make_dir(".cache");
    make_dir(".config");
    make_dir(".local");
    make_file(".bashrc");
    make_file(".profile");
    make_file(".bash_history");
    hidden_preference(false);
  }
  void hidden_preference(bool shown) {
    write_file("home/.config/Dravik/dravikrc", std::string("[Configuration]\nLastSidePane=void\nLastShowHidden=") +
                                                   (shown ? "TRUE" : "FALSE") + "\n");
  }
  // The state a window freshly opened on the home shows.
  Shown fresh(bool hidden_shown) {
    hidden_preference(hidden_shown);
    ProbeProcess probe({"window-items", "--watch", home()}, true);
    EXPECT_TRUE(probe.ok()) << probe.err();
    EXPECT_TRUE(probe.wait_for([&] { return probe.out().find("end\n") != std::string::npos; })) << probe.err();
    return parse(probe.out());
  }
  // The state of the running probe window once it is quiet.
  Shown now(ProbeProcess& probe) {
    probe.take();
    probe.send("state\n");
    EXPECT_TRUE(probe.wait_for([&] { return probe.out().find("end\n") != std::string::npos; })) << probe.err();
    return parse(probe.take());
  }
  bool find_window() {
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (window_.empty() && g_get_monotonic_time() < end) {
      CommandResult named = run_command({"xdotool", "search", "--name", " - File Manager$"});
      if (named.status == 0 && !named.out.empty()) window_ = named.out.substr(0, named.out.find('\n'));
      if (window_.empty()) g_usleep(50000);
    }
    return !window_.empty();
  }
  void double_click(const Shown& shown, const std::string& name) {
    auto it = shown.items.find(name);
    ASSERT_NE(it, shown.items.end()) << name;
    run_command({"xdotool", "mousemove", "--window", window_, std::to_string(it->second.first),
                 std::to_string(it->second.second)});
    g_usleep(200000);
    run_command({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
  }
  // Every item has a cell inside the scroll range, and the item window is
  // drawn at the offset the scrollbar shows.
  static void expect_whole(const Shown& shown, size_t count) {
    EXPECT_EQ(shown.cells.size(), count);
    EXPECT_EQ(shown.origin, shown.value);
    for (const auto& [name, cell] : shown.cells) {
      SCOPED_TRACE(name);
      EXPECT_LE(cell.y1, shown.upper);
      EXPECT_GE(cell.y0, 0);
    }
    EXPECT_EQ(shown.statusbar.rfind(std::to_string(count) + " items", 0), 0u) << shown.statusbar;
  }
  static void expect_same_grid(const Shown& got, const Shown& fresh) {
    EXPECT_EQ(got.order, fresh.order);
    for (const auto& [name, cell] : fresh.cells) {
      SCOPED_TRACE(name);
      auto it = got.cells.find(name);
      ASSERT_NE(it, got.cells.end());
      EXPECT_TRUE(it->second == cell) << it->second.x0 << "," << it->second.y0 << " instead of " << cell.x0 << ","
                                      << cell.y0;
    }
    EXPECT_EQ(got.upper, fresh.upper);
    EXPECT_EQ(got.value, 0);
  }
  // A short folder's cells sit in the first row, from the left, as close
  // to each other and to the top as the cells of a full grid.
  static void expect_packed(const Shown& shown, const Shown& grid) {
    ASSERT_GE(grid.order.size(), 2u);
    const Cell& g0 = grid.cells.at(grid.order[0]);
    const Cell& g1 = grid.cells.at(grid.order[1]);
    int grid_gap = g1.x0 - g0.x1;
    int row_y = -1, left = 0;
    for (const std::string& name : shown.order) {
      SCOPED_TRACE(name);
      const Cell& cell = shown.cells.at(name);
      if (row_y < 0) {
        row_y = cell.y0;
        EXPECT_LE(cell.x0, g0.x0 + grid_gap + 2);
      } else {
        EXPECT_EQ(cell.y0, row_y);
        EXPECT_LE(cell.x0 - left, grid_gap + 2 * 16);
      }
      left = cell.x1;
    }
    EXPECT_LE(row_y, g0.y0 + 16);
  }
};

TEST_F(IconViewLayoutTest, ShortFoldersAndHiddenFilesKeepTheGridOfAFreshWindow) {
  Shown all = fresh(true);
  Shown visible = fresh(false);
  const size_t n_all = all.cells.size();
  ASSERT_GE(n_all, visible.cells.size() + 6);
  ASSERT_EQ(visible.cells.size(), 9u) << visible.statusbar;

  ProbeProcess probe({"window-items", "--watch", home()}, true);
  ASSERT_TRUE(probe.ok()) << probe.err();
  ASSERT_TRUE(find_window());
  Shown start = now(probe);
  expect_whole(start, 9);
  expect_same_grid(start, visible);

  keys("ctrl+h");
  Shown shown = now(probe);
  screenshot("icon-view-hidden-shown");
  {
    SCOPED_TRACE("hidden files shown");
    expect_whole(shown, n_all);
    expect_same_grid(shown, all);
  }
  keys("ctrl+h");
  Shown hidden = now(probe);
  {
    SCOPED_TRACE("hidden files hidden again");
    expect_whole(hidden, 9);
    expect_same_grid(hidden, visible);
  }

  ASSERT_NO_FATAL_FAILURE(double_click(hidden, "Documents"));
  Shown documents = now(probe);
  screenshot("icon-view-documents");
  {
    SCOPED_TRACE("Documents");
    expect_whole(documents, 2);
    expect_packed(documents, visible);
  }
  keys("BackSpace");
  Shown back = now(probe);
  ASSERT_NO_FATAL_FAILURE(double_click(back, "Pictures"));
  Shown pictures = now(probe);
  {
    SCOPED_TRACE("Pictures");
    expect_whole(pictures, 4);
    expect_packed(pictures, visible);
  }
}

}  // namespace
}  // namespace kal::test
