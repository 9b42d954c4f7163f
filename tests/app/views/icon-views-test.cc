// The icon-based views: type-ahead matching, middle-button gestures, the
// layout of the icon view by zoom level and text position, the compact
// view's font, opening items by mouse and keys, and the context menus.
#include <gdk/gdkkeysyms.h>

#include "app/views/dravik-abstract-icon-view.h"
#include "tests/app/views/view-fixture.h"
#include "widgets/ruk-gtk-extensions.h"

namespace kal::test {
namespace {

using IconViews = ViewTest;

// The match function follows the GTK search convention: FALSE means the row matches. The table
// fixes the rules. A key with a capital letter is compared as typed, so "Re" misses "report.txt",
// while an all-lowercase key such as "re" also finds "Report.txt". The key must match from the
// start of the name unless it holds wildcards.
TEST_F(IconViews, TypeAheadMatchesByCaseOfTheKey) {
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"Report.txt", "report.txt", "Summary report.txt", "Ärger.txt"}));
  struct Case {
    const char* key;
    const char* name;
    bool matches;
  } const cases[] = {
      {"Re", "Report.txt", true},
      {"Re", "report.txt", false},
      {"re", "Report.txt", true},
      {"re", "report.txt", true},
      {"re", "Summary report.txt", false},
      {"*port", "Summary report.txt", true},
      {"r?p", "report.txt", true},
      {"är", "Ärger.txt", true},  // folded, and composed or not alike
      {"A\xcc\x88r", "Ärger.txt", true},
      {"\xff", "report.txt", true},  // an invalid key counts as empty
  };
  GtkTreeModel* model = GTK_TREE_MODEL(view_->model);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.name);
    // The path belongs to the test and can go as soon as the iter is filled, since the iter refers
    // to the model and not to the path.
    GtkTreePath* path = path_of(c.name);
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter(model, &iter, path));
    gtk_tree_path_free(path);
    // The result is inverted here, hence the negation in the check below.
    gboolean differs = _dravik_abstract_icon_view_search_equal(model, DRAVIK_COLUMN_NAME, c.key, &iter, view_);
    EXPECT_EQ(!differs, c.matches);
  }
  // A column without a string never matches.
  GtkTreeIter iter;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &iter));
  // The file column holds an object, so there is no text to compare; TRUE means "differs" and the
  // row is passed over.
  EXPECT_TRUE(_dravik_abstract_icon_view_search_equal(model, DRAVIK_COLUMN_FILE, "r", &iter, view_));
}

// No view is needed, because the action depends only on the two offsets; y grows downwards, so a
// negative dy is an upward stroke. For example (39, -41) opens the parent, (40, -41) strays one
// pixel too far aside, and (0, -40) is one pixel too short.
TEST(IconViewGestures, DirectionNeedsMoreThan40PixelsAndAtMost39Aside) {
  struct Case {
    int dx, dy;
    const char* action;
  } const cases[] = {
      {39, -41, "/main-menu/go-menu/open-parent-in-same-window"},
      {0, -40, nullptr},
      {40, -41, nullptr},
      {-41, 10, "/main-menu/go-menu/back"},
      {41, -39, "/main-menu/go-menu/forward"},
      {-5, 60, "/main-menu/view-menu/reload"},
      {50, 50, nullptr},
      {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    const char* action = _dravik_abstract_icon_view_gesture_action(c.dx, c.dy);
    if (c.action) EXPECT_STREQ(action, c.action);
    else EXPECT_EQ(action, nullptr);
  }
}

// Each case is a zoom level together with a text position, and the same level gives different
// results for the two: level 3 wraps at 112 pixels with a 10 point font below the icons, but at
// 208 pixels with 16 points beside them.
TEST_F(IconViews, IconViewLayoutFollowsZoomAndTextPosition) {
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"a"}));
  struct Case {
    int level;
    bool beside;
    int wrap_width;
    int font;
    int margin;  // -1: left as it was
  } const cases[] = {
      {0, false, 48, 8, 1},   {2, false, 72, 8, 1},  {3, false, 112, 10, 2}, {5, false, 112, 10, 2},
      {6, false, 128, 10, 2}, {7, false, 256, 14, 2}, {10, false, 1024, 20, 2}, {0, true, 130, 10, -1},
      {3, true, 208, 16, -1}, {10, true, 390, 30, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.beside ? " beside" : " below"));
    g_object_set(preferences_.get(), "misc-text-beside-icons", c.beside, nullptr);
    // 77 is a margin that none of the cases expects, so finding it afterwards proves that the
    // layout left the margin alone.
    ruk_icon_view_set_margin(icon_view(), 77);
    dravik_view_set_zoom_level(DRAVIK_VIEW(view_), DravikZoomLevel(c.level));
    // Relaid whenever either changes: set the zoom again to relay.
    dravik_view_set_zoom_level(DRAVIK_VIEW(view_), DravikZoomLevel(c.level == 0 ? 1 : 0));
    // The detour to the other level may have written its own margin, so the marker is put back
    // just before the change that is checked.
    ruk_icon_view_set_margin(icon_view(), 77);
    dravik_view_set_zoom_level(DRAVIK_VIEW(view_), DravikZoomLevel(c.level));
    gint wrap_width = 0;
    g_object_get(view_->name_renderer, "wrap-width", &wrap_width, nullptr);
    EXPECT_EQ(wrap_width, c.wrap_width);
    // The name and the meta line must wrap alike; the variable is reused, so this second read
    // overwrites the first.
    g_object_get(view_->meta_renderer, "wrap-width", &wrap_width, nullptr);
    EXPECT_EQ(wrap_width, c.wrap_width);
    GtkStyle* style = gtk_widget_get_style(child());
    // Pango stores font sizes in units of 1/PANGO_SCALE point, so the expected points are scaled
    // up before the comparison.
    EXPECT_EQ(pango_font_description_get_size(style->font_desc), c.font * PANGO_SCALE);
    EXPECT_EQ(ruk_icon_view_get_margin(icon_view()), c.margin == -1 ? 77 : c.margin);
    EXPECT_EQ(ruk_icon_view_get_orientation(icon_view()),
              c.beside ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
  }
}

// The points follow 10 + 2 * level up to level 4, which gives 18; levels 7 and 10 must still give
// 18 where the formula would give 24 and 30.
TEST_F(IconViews, CompactViewFontStopsGrowingAtLevelFour) {
  show_view(DRAVIK_TYPE_COMPACT_VIEW, make_folder({"a"}));
  EXPECT_EQ(ruk_icon_view_get_layout_mode(icon_view()), RUK_ICON_VIEW_LAYOUT_COLS);
  EXPECT_EQ(ruk_icon_view_get_row_spacing(icon_view()), 0) << "the compact view's own style";
  struct Case {
    int level, points;
  } const cases[] = {{0, 10}, {1, 12}, {4, 18}, {7, 18}, {10, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    dravik_view_set_zoom_level(DRAVIK_VIEW(view_), DravikZoomLevel(c.level));
    EXPECT_EQ(pango_font_description_get_size(gtk_widget_get_style(child())->font_desc), c.points * PANGO_SCALE);
  }
}

// Counterpart of the zero spacing checked for the compact view: another icon view has 6, and
// placing the text beside the icons must not change that.
TEST_F(IconViews, OtherIconViewsKeepTheDefaultRowSpacing) {
  show_view(DRAVIK_TYPE_THUMBNAILS_VIEW, make_folder({"a"}));
  g_object_set(preferences_.get(), "misc-text-beside-icons", TRUE, nullptr);
  EXPECT_EQ(ruk_icon_view_get_row_spacing(icon_view()), 6);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view_));
  EXPECT_STREQ(atk_object_get_name(accessible), "Icon view");
}

// A double click opens a folder in the same window, with Control in a new
// one; the middle button does the opposite; a file always gets "open".
TEST_F(IconViews, ButtonsChooseTheOpenAction) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"folder/", "file.txt"}));
  // Records the open actions that the view activates. It lives for the whole test, so each case
  // clears the list before it acts.
  OpenActions open(view_);
  struct Case {
    const char* name;
    const char* row;
    bool control;
    int button;  // 1 double click, 2 middle click
    bool always_new_window;
    const char* expected;
  } const cases[] = {
      {"double click on a folder", "folder", false, 1, false, "open-in-same-window"},
      {"Control and double click", "folder", true, 1, false, "open-in-new-window"},
      {"middle click", "folder", false, 2, false, "open-in-new-window"},
      {"Control and middle click", "folder", true, 2, false, "open-in-same-window"},
      {"always-new-window", "folder", false, 1, true, "open-in-new-window"},
      {"a file", "file.txt", false, 1, false, "open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in every case, TRUE or FALSE, so that the file case does not inherit the setting of the
    // case before it.
    g_object_set(preferences_.get(), "always-new-window", c.always_new_window, nullptr);
    // Past the double-click time, so that no press joins the last case's.
    run_until_idle(600);
    open.activated.clear();
    GtkTreePath* path = path_of(c.row);
    GdkRectangle area{};
    // The item's middle, found by probing its row: items are laid out left
    // to right from the top-left corner.
    gint x = 0, y = 0;
    // A non-zero width marks the item as found. The hit is stored in area because y is stepped
    // once more before the outer condition is tested.
    for (y = 5; y < 200 && !area.width; y += 5)
      for (x = 5; x < 600; x += 5) {
        // The returned path is ours to free and is null where no item lies.
        GtkTreePath* found = ruk_icon_view_get_path_at_pos(icon_view(), x, y);
        bool hit = found && gtk_tree_path_compare(found, path) == 0;
        if (found) gtk_tree_path_free(found);
        if (hit) {
          area = {x, y, 1, 1};
          break;
        }
      }
    gtk_tree_path_free(path);
    ASSERT_TRUE(area.width) << "item not found";
    if (c.control) key_down(GDK_Control_L);
    // The scan meets the item at its upper edge first, so the click goes ten pixels further in
    // both directions to land inside it.
    if (c.button == 1) double_click(child(), area.x + 10, area.y + 10);
    else click(child(), area.x + 10, area.y + 10, 2);
    if (c.control) key_up(GDK_Control_L);
    run_until_idle(50);
    // Comparing the whole list also catches an action that fires twice or a second one beside it.
    EXPECT_EQ(open.activated, std::vector<std::string>{c.expected});
    EXPECT_EQ(selected(), std::vector<std::string>{c.row});
  }
}

// Return opens the one selected item (Control flips the window choice),
// several items with "open"; Shift+Return is left to the icon view.
TEST_F(IconViews, ReturnOpensTheSelection) {
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"folder/", "a.txt", "b.txt"}));
  OpenActions open(view_);
  struct Case {
    const char* pattern;
    GdkModifierType mods;
    std::vector<std::string> expected;
  } const cases[] = {
      {"folder", GdkModifierType(0), {"open-in-same-window"}},
      {"folder", GDK_CONTROL_MASK, {"open-in-new-window"}},
      {"*.txt", GdkModifierType(0), {"open"}},
      {"*.txt", GDK_SHIFT_MASK, {}},
      {"none", GdkModifierType(0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The pattern has to replace the old selection: "none" matches no name, and its case expects
    // no action although the two text files were selected just before.
    dravik_standard_view_select_by_pattern(view_, c.pattern);
    open.activated.clear();
    // The key is meant for the icon view itself, so that widget takes the focus before each press.
    gtk_widget_grab_focus(child());
    press_key(child(), GDK_Return, c.mods);
    run_until_idle(20);
    EXPECT_EQ(open.activated, c.expected);
  }
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

TEST_F(ViewTest, RightPressShowsTheMenuAfterTheDelayOrAtTheRelease) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"a", "b"}));
  auto ui_manager = adopt(gtk_ui_manager_new());
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(view_), ui_manager.get());
  // The UI manager builds its widgets lazily; without this the menu might not exist yet when it is
  // looked up.
  gtk_ui_manager_ensure_update(ui_manager.get());
  GtkWidget* menu = gtk_ui_manager_get_widget(ui_manager.get(), "/file-context-menu");
  ASSERT_TRUE(GTK_IS_MENU(menu));
  // A fixed delay makes the timing below independent of the desktop's settings: the button is held
  // for 500 ms, well past these 200 ms.
  g_object_set(gtk_widget_get_settings(child()), "gtk-menu-popup-delay", 200, nullptr);
  GtkTreePath* path = path_of("a");
  gint x = 0, y = 0;
  bool found = false;
  for (y = 5; y < 200 && !found; y += 5)
    for (x = 5; x < 600 && !found; x += 5) {
      GtkTreePath* hit = ruk_icon_view_get_path_at_pos(icon_view(), x, y);
      found = hit && gtk_tree_path_compare(hit, path) == 0;
      if (hit) gtk_tree_path_free(hit);
    }
  gtk_tree_path_free(path);
  ASSERT_TRUE(found);
  struct Case {
    const char* name;
    gboolean mouseup;
    int while_held;  // maps while the button is down, after the delay
    int after;       // maps after the release
  } const cases[] = {{"after the delay", FALSE, 1, 1}, {"mouse-up menu", TRUE, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the setting off the menu appears while the button is still down; with it on, only the
    // release may bring it up.
    g_object_set(preferences_.get(), "mouseup-menu", c.mouseup, nullptr);
    // A new watch for each case, so that the expected counts are not sums over the cases.
    MenuWatch watch(menu);
    // Both counters are stepped once more after the hit, so the pointer goes 7 pixels right of and
    // below the point that was found, further into the item.
    move_pointer(child(), x + 2, y + 2);
    press_button(3);
    run_until_idle(500);
    EXPECT_EQ(watch.maps, c.while_held);
    release_button(3);
    run_until_idle(200);
    // In the first case the count stays at 1, so the release must not show the menu a second time.
    EXPECT_EQ(watch.maps, c.after);
    EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  }
}

}  // namespace
}  // namespace kal::test
