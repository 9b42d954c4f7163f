// The probe's main window ("window-items --watch") as the end-to-end
// tests of the views read it while xdotool drives it: the status bar text,
// the scroll state, where each item's cell is and where a click hits it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-process.h"

namespace kal::test {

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

inline Shown parse(const std::string& text) {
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

class WindowItemsTest : public ProgramWindowTest {
 protected:
  // The state of the running probe window once it is quiet.
  Shown now(ProbeProcess& probe) {
    probe.take();
    probe.send("state\n");
    EXPECT_TRUE(probe.wait_for([&] { return probe.out().find("end\n") != std::string::npos; })) << probe.err();
    return parse(probe.take());
  }
  // The state of a probe window that was just opened on FOLDER.
  Shown first(ProbeProcess& probe) {
    EXPECT_TRUE(probe.ok()) << probe.err();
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
  void click_item(const Shown& shown, const std::string& name, int clicks = 1) {
    auto it = shown.items.find(name);
    ASSERT_NE(it, shown.items.end()) << name;
    run_command({"xdotool", "mousemove", "--window", window_, std::to_string(it->second.first),
                 std::to_string(it->second.second)});
    g_usleep(200000);
    run_command({"xdotool", "click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
  }
};

}  // namespace kal::test
