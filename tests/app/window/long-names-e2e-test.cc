// Launchers whose Name= is a megabyte long, shown in the main window as a
// user meets them: the window opens and answers at once, and the views, the
// status bar and the Open With menus show the names cut with an ellipsis.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>

#include "tests/app/window/window-items-fixture.h"
#include "widgets/ruk-utils.h"

namespace kal::test {
namespace {

class LongNamesTest : public WindowItemsTest {};

TEST_F(LongNamesTest, MegabyteNamesAreCutBeforeTheyAreShown) {
  std::string folder = make_dir("launchers");
  for (const char* letter : {"a", "b", "c"}) {
    std::string name;
    while (name.size() < 1024 * 1024) name += std::string("Long ") + letter + " name ";
    make_file(std::string("launchers/") + letter + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n", 0755);
  }
  ProbeProcess probe({"window-items", "--watch", folder}, true);
  Shown shown = first(probe);
  ASSERT_EQ(shown.cells.size(), 3u) << shown.statusbar;
  const std::string ellipsis = "\u2026";
  for (const auto& [name, cell] : shown.cells) {
    SCOPED_TRACE(name.substr(0, 20));
    EXPECT_EQ(g_utf8_strlen(name.c_str(), -1), RUK_NAME_MAX_CHARS + 1);
    EXPECT_EQ(name.substr(name.size() - ellipsis.size()), ellipsis);
    EXPECT_LT(cell.x1 - cell.x0, 1000);
  }

  // The status bar names the selected launcher, cut as well.
  ASSERT_TRUE(find_window());
  ASSERT_FALSE(shown.items.empty());
  std::string first_name = shown.items.begin()->first;
  ASSERT_NO_FATAL_FAILURE(click_item(shown, first_name));
  Shown selected = now(probe);
  EXPECT_EQ(selected.statusbar.rfind("\"" + first_name + "\"", 0), 0u) << selected.statusbar.substr(0, 300);
  EXPECT_LT(selected.statusbar.size(), 2048u);
}

}  // namespace
}  // namespace kal::test
