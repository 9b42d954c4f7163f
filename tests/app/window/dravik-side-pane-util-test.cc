// What the two side panes share through their icon column: a change of the
// pane's icon size in the preferences shows at once, in the pane already
// on the screen, without a new window.
#include <gtest/gtest.h>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-preferences.h"
#include "app/window/dravik-shortcuts-pane.h"
#include "app/window/dravik-tree-pane.h"
#include "tests/app/window/side-pane-fixture.h"

namespace kal::test {
namespace {

class SidePaneIconSize : public SidePaneTest {};

TEST_F(SidePaneIconSize, ThePaneFollowsItsIconSizeAtOnce) {
  struct Case {
    const char* name;
    GType type;
    const char* property;
  } cases[] = {
      {"shortcuts pane", DRAVIK_TYPE_SHORTCUTS_PANE, "shortcuts-icon-size"},
      {"tree pane", DRAVIK_TYPE_TREE_PANE, "tree-icon-size"},
  };
  auto preferences = adopt(dravik_preferences_get_default());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_object_set(preferences.get(), c.property, DRAVIK_ICON_SIZE_SMALLEST, nullptr);
    GtkWidget* pane = GTK_WIDGET(g_object_new(c.type, nullptr));
    show_in_window(pane);
    GtkTreeView* view = view_of(pane);
    GtkTreePath* first = gtk_tree_path_new_first();
    auto height = [&] {
      run_until_idle(50);
      return row_area(view, first).height;
    };
    const int small = height();
    ASSERT_GE(small, 16);
    for (DravikIconSize size : {DRAVIK_ICON_SIZE_LARGE, DRAVIK_ICON_SIZE_SMALLER, DRAVIK_ICON_SIZE_LARGEST}) {
      SCOPED_TRACE(int(size));
      g_object_set(preferences.get(), c.property, size, nullptr);
      const int now = height();
      // The renderer's box for a size is about the size itself.
      EXPECT_GT(now, int(size) * 9 / 10);
      EXPECT_LT(now, int(size) + 16) << "the row keeps to the icon's size";
    }
    g_object_set(preferences.get(), c.property, DRAVIK_ICON_SIZE_SMALLEST, nullptr);
    EXPECT_EQ(height(), small);
    gtk_tree_path_free(first);
  }
}

}  // namespace
}  // namespace kal::test
