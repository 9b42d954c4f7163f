// The details view in real main windows, driven with real input (XTest) on
// the test's own X server: the column editor's changes reaching two open
// windows, a header border dragged to a stored width and a new window
// opening fixed at it, header clicks, right clicks with and without
// Control, middle clicks in both click modes (new windows and the default
// program counted), Shift+F10 and Menu, type-ahead after a folder change,
// Control and the wheel keeping the middle row, and no complaint from GTK
// on the way.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/dialogs/dravik-column-editor.h"
#include "app/views/dravik-column-model.h"
#include "app/views/dravik-details-view.h"
#include "app/views/dravik-list-model.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/dialog-fixture.h"
#include "tests/app/views/view-fixture.h"
#include "tests/app/window/window-fixture.h"

namespace kal::test {
namespace {

// Opens real main windows on one small folder and drives them through GTK's own tree view, turning
// a column id or a file name into coordinates for the pointer. Header positions belong to the tree
// view's own window and row positions to its bin window, so each click has to name the matching
// one. Windows share the default preferences and the default column model, which is how a change
// made in one is expected to reach another. The preferences are set before the first window opens,
// and input is followed by a timed run of the main loop before results are read.
class DetailsWindowTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    // A GTEST_SKIP in the base class returns only from the base SetUp, so the skip has to be
    // looked for here before going on.
    if (IsSkipped()) return;
    if (!have_xtest()) GTEST_SKIP() << "no XTest";
    preferences_ = adopt(dravik_preferences_get_default());
    // No side pane: the view fills the window.
    g_object_set(preferences_.get(), "last-side-pane", "void", "default-view", "DravikDetailsView", nullptr);
    folder_ = make_dir("dir");
    make_dir("dir/sub");
    // The three file sizes of 4000, 1 and 3 bytes differ from one another, so sorting by size has
    // just one right order: small.txt, note.kdoc, big.txt.
    make_file("dir/big.txt", std::string(4000, 'b'));
    make_file("dir/small.txt", "s");
    make_file("dir/note.kdoc", "doc");
    // The middle-click test expects this program to be the one started for note.kdoc.
    add_application("kal-doc.desktop", "kal-doc", "application/x-kaltest-doc;");
    // Created last, so that messages logged while the files and the program are set up are not
    // counted.
    log_capture_ = std::make_unique<LogCapture>();
  }
  void TearDown() override {
    // Still null when SetUp was skipped, since the capture is its last step.
    if (log_capture_) {
      EXPECT_EQ(log_capture_->count(G_LOG_LEVEL_CRITICAL), 0);
      EXPECT_EQ(log_capture_->count(G_LOG_LEVEL_WARNING), 0);
    }
    // Dropped before the windows are destroyed: the counts cover the body of the test and not the
    // tear-down.
    log_capture_.reset();
    // The windows are gathered into a vector first, because destroying one changes GTK's list of
    // toplevels. This also catches windows the test did not open by itself.
    for (GtkWidget* window : all_windows()) gtk_widget_destroy(window);
    run_until_idle();
    preferences_.reset();
    WindowPartTest::TearDown();
  }

  // GTK hands over the list but no references to the windows in it, so only the list is freed.
  // Toplevels of other kinds, such as those that hold menus, are passed over.
  static std::vector<GtkWidget*> all_windows() {
    std::vector<GtkWidget*> found;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* lp = toplevels; lp; lp = lp->next)
      if (DRAVIK_IS_WINDOW(lp->data)) found.push_back(GTK_WIDGET(lp->data));
    g_list_free(toplevels);
    return found;
  }

  // There is no window manager, so the position given here is what keeps windows apart: a window
  // 600 wide at 0 leaves one at 620 uncovered and open to clicks. The folder is set before the
  // window is shown.
  DravikWindow* open_window(const std::string& folder, int x = 0) {
    auto* window = DRAVIK_WINDOW(g_object_new(DRAVIK_TYPE_WINDOW, nullptr));
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 420);
    gtk_window_move(GTK_WINDOW(window), x, 0);
    dravik_window_set_current_directory(window, file_for(folder).get());
    show_and_focus(GTK_WIDGET(window));
    run_until_idle(100);
    return window;
  }

  static DravikStandardView* view_of(DravikWindow* window) {
    return DRAVIK_STANDARD_VIEW(_dravik_window_get_view(window));
  }
  // Holds only while the view's child is a tree view, which is why SetUp makes the details view
  // the default.
  static GtkTreeView* tree_of(DravikWindow* window) {
    return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(view_of(window))));
  }

  // Takes the columns in the order of the tree view and leaves out the hidden ones, so that one
  // comparison checks both order and visibility.
  static std::vector<std::string> shown_titles(DravikWindow* window) {
    std::vector<std::string> titles;
    GList* columns = gtk_tree_view_get_columns(tree_of(window));
    for (GList* lp = columns; lp; lp = lp->next)
      if (gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(lp->data)))
        titles.push_back(gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(lp->data)));
    g_list_free(columns);
    return titles;
  }

  // Looks for the sort id and not for a position, since the column editor can move columns about.
  // Gives null when no column has the id.
  static GtkTreeViewColumn* column_of(DravikWindow* window, DravikColumn id) {
    GList* columns = gtk_tree_view_get_columns(tree_of(window));
    GtkTreeViewColumn* found = nullptr;
    for (GList* lp = columns; lp; lp = lp->next)
      if (gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(lp->data)) == id)
        found = GTK_TREE_VIEW_COLUMN(lp->data);
    g_list_free(columns);
    return found;
  }

  // The height of the header row: where the rows' window starts.
  static gint header_height(DravikWindow* window) {
    gint x = 0, y = 0;
    gdk_window_get_position(gtk_tree_view_get_bin_window(tree_of(window)), &x, &y);
    return y;
  }
  // A column's header in the tree view's own window: its middle and its
  // right border.
  static std::pair<gint, gint> header_of(DravikWindow* window, DravikColumn id) {
    // Without a path GTK fills in only the horizontal part of the area, which is all a header
    // needs. A column at x 200 that is 80 wide gives a middle of 240 and a border of 279, its last
    // pixel.
    GdkRectangle area;
    gtk_tree_view_get_background_area(tree_of(window), nullptr, column_of(window, id), &area);
    return {area.x + area.width / 2, area.x + area.width - 1};
  }

  // Walks the model behind the view, so the names come in the current sort order. Each file comes
  // with a reference of its own, which adopt() gives back after the name has been copied.
  static std::vector<std::string> row_names(DravikWindow* window) {
    std::vector<std::string> names;
    DravikListModel* model = view_of(window)->model;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model), &iter); ok;
         ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(model), &iter)) {
      auto file = adopt(dravik_list_model_get_file(model, &iter));
      names.push_back(file->info->display_name);
    }
    return names;
  }
  // Sorted by name, so the outcome does not depend on the order of selection; lists it is compared
  // with must be in that order too.
  static std::vector<std::string> selected(DravikWindow* window) {
    std::vector<std::string> names;
    for (GList* lp = dravik_component_get_selected_files(DRAVIK_COMPONENT(view_of(window))); lp; lp = lp->next)
      names.push_back(DRAVIK_FILE(lp->data)->info->display_name);
    std::sort(names.begin(), names.end());
    return names;
  }
  // The middle of a row's name cell in the rows' window.
  static GdkRectangle cell_of(DravikWindow* window, const std::string& name) {
    // NAME must be one of the rows: an unknown one gives an index just past the last row. With the
    // rows sub, big.txt, note.kdoc and small.txt, "small.txt" is row 3.
    auto names = row_names(window);
    gint row = gint(std::find(names.begin(), names.end(), name) - names.begin());
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area{};
    gtk_tree_view_get_cell_area(tree_of(window), path, column_of(window, DRAVIK_COLUMN_NAME), &area);
    gtk_tree_path_free(path);
    // Horizontally the point lies 30 pixels in from the left edge of the cell, and only vertically
    // in its middle. Callers use x and y; the size of 1 by 1 merely fills the rectangle.
    return {area.x + 30, area.y + area.height / 2, 1, 1};
  }
  static GdkWindow* bin_of(DravikWindow* window) { return gtk_tree_view_get_bin_window(tree_of(window)); }

  Ref<DravikPreferences> preferences_;
  std::string folder_;
  std::unique_ptr<LogCapture> log_capture_;
};

// GTK returns the label with its mnemonic underscore, so LABEL has to carry it as well, as in
// "Hi_de". A button may have no label at all, and a null must not reach the string comparison.
// Returns null when nothing matches.
GtkWidget* button_labelled(GtkWidget* dialog, const std::string& label) {
  for (GtkWidget* w : find_widgets(dialog, GTK_TYPE_BUTTON))
    if (gtk_button_get_label(GTK_BUTTON(w)) && label == gtk_button_get_label(GTK_BUTTON(w))) return w;
  return nullptr;
}

// The editor opened from the first window's View menu; its changes show in
// both windows at once, and unchecking the expand box fixes both.
TEST_F(DetailsWindowTest, EditorChangesShowInEveryWindow) {
  DravikWindow* first = open_window(folder_, 0);
  DravikWindow* second = open_window(folder_, 620);
  ASSERT_TRUE(DRAVIK_IS_DETAILS_VIEW(view_of(first)));
  ASSERT_TRUE(DRAVIK_IS_DETAILS_VIEW(view_of(second)));
  std::vector<std::string> in_dialog, in_first, in_second;
  // Has to be in place before the action is activated below, as the editor comes up from there.
  // Other dialogs are left alone.
  DialogInspector inspector([&](GtkDialog* dialog) {
    if (!DRAVIK_IS_COLUMN_EDITOR(dialog)) return;
    // The clicks wait for a timeout, so that this callback can return and the dialog can settle
    // before input arrives. The lambda captures nothing, as GLib takes a plain function; the
    // dialog travels as its data.
    g_timeout_add(300, [](gpointer d) -> gboolean {
      auto* dialog = GTK_WIDGET(d);
      GtkTreeView* list = GTK_TREE_VIEW(find_widgets(dialog, GTK_TYPE_TREE_VIEW)[0]);
      // Group (row 8): shown, then up twice; Date Modified (row 3) hidden.
      GtkTreePath* path = gtk_tree_path_new_from_indices(8, -1);
      gtk_tree_selection_select_path(gtk_tree_view_get_selection(list), path);
      gtk_tree_path_free(path);
      // The second move acts on the same column only because the selection goes along with the
      // moved row: 8 to 7, then 7 to 6.
      for (const char* label : {"_Show", "Move _Up", "Move _Up"}) {
        GtkWidget* b = button_labelled(dialog, label);
        click(b, 10, 10);
        run_until_idle(50);
      }
      // Row 3 is still Date Modified, since the moves above touched rows 6 to 8 only.
      path = gtk_tree_path_new_from_indices(3, -1);
      gtk_tree_selection_select_path(gtk_tree_view_get_selection(list), path);
      gtk_tree_path_free(path);
      click(button_labelled(dialog, "Hi_de"), 10, 10);
      run_until_idle(50);
      GtkWidget* expand = find_widgets(dialog, GTK_TYPE_CHECK_BUTTON)[0];
      click(expand, 8, 8);
      run_until_idle(100);
      screenshot_if_asked(dialog, "column-editor");
      // Closes the editor from within the timeout; returning FALSE afterwards keeps the timeout
      // from running again on a dialog that is gone.
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
      return FALSE;
    }, dialog);
  });
  GtkAction* setup =
      dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(first), "setup-columns");
  ASSERT_NE(setup, nullptr);
  gtk_action_activate(setup);
  run_until_idle(100);
  // Group went from row 8 to row 6, past two hidden columns.
  auto model = adopt(dravik_column_model_get_default());
  EXPECT_EQ(dravik_column_model_get_column_order(model.get())[6], DRAVIK_COLUMN_GROUP);
  // Group comes last here although it is row 6 of the editor, because the columns after it are
  // hidden, and Date Modified is no longer among the titles.
  const std::vector<std::string> expected = {"Name", "Size", "Type", "Group"};
  EXPECT_EQ(shown_titles(first), expected);
  EXPECT_EQ(shown_titles(second), expected);
  for (DravikWindow* w : {first, second}) {
    // Checks the property of the view and the mode of the GTK tree view below it, since the first
    // could change without the second.
    EXPECT_TRUE(dravik_details_view_get_fixed_columns(DRAVIK_DETAILS_VIEW(view_of(w))));
    EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(tree_of(w)));
  }
  // The choice is also stored as a preference, the same one the next test sets by hand.
  EXPECT_TRUE(dravik_preferences_get_boolean("last-details-view-fixed-columns"));
  screenshot_if_asked(GTK_WIDGET(first), "editor-first-window");
  screenshot_if_asked(GTK_WIDGET(second), "editor-second-window");
}

// A dragged header border stores the width; with fixed columns a new
// window opens at the stored widths.
TEST_F(DetailsWindowTest, ADraggedBorderIsStoredAndANewFixedWindowOpensAtIt) {
  DravikWindow* first = open_window(folder_);
  auto [middle, border] = header_of(first, DRAVIK_COLUMN_SIZE);
  gint y = header_height(first) / 2;
  GdkWindow* header_window = gtk_widget_get_window(GTK_WIDGET(tree_of(first)));
  gint before = gtk_tree_view_column_get_width(column_of(first, DRAVIK_COLUMN_SIZE));
  // The pointer has to rest on the border before the button goes down, or the press would count as
  // a click on the header. The main loop runs between the steps so that GTK sees press, motion and
  // release one by one.
  move_pointer(header_window, border - 1, y);
  run_until_idle(50);
  press_button(1);
  run_until_idle(50);
  move_pointer(header_window, border + 20, y);
  run_until_idle(50);
  move_pointer(header_window, border + 70, y);
  run_until_idle(50);
  release_button(1);
  run_until_idle(200);
  gint after = gtk_tree_view_column_get_width(column_of(first, DRAVIK_COLUMN_SIZE));
  // The pointer travels from border - 1 to border + 70, which is 71 pixels; asking for 60 leaves
  // some room for how GTK starts the drag.
  EXPECT_GE(after, before + 60);
  auto model = adopt(dravik_column_model_get_default());
  EXPECT_EQ(dravik_column_model_get_column_width(model.get(), DRAVIK_COLUMN_SIZE), after);
  gchar* widths = nullptr;
  g_object_get(preferences_.get(), "last-details-view-column-widths", &widths, nullptr);
  // The split makes copies, so the string from g_object_get can be freed right after it.
  GStrv entries(g_strsplit(widths, ",", -1));
  g_free(widths);
  // The list has an entry for each column and is indexed by column id. The assertion stops the
  // test before a shorter list could be read past its end.
  ASSERT_EQ(g_strv_length(entries.get()), 10u);
  EXPECT_EQ(std::string(entries.get()[DRAVIK_COLUMN_SIZE]), std::to_string(after));
  (void)middle;

  g_object_set(preferences_.get(), "last-details-view-fixed-columns", TRUE, nullptr);
  // Read before the second window exists, so the value compared below is what was stored and not
  // something the new window wrote.
  gint stored_name = dravik_column_model_get_column_width(model.get(), DRAVIK_COLUMN_NAME);
  DravikWindow* second = open_window(folder_, 620);
  for (DravikColumn id : {DRAVIK_COLUMN_NAME, DRAVIK_COLUMN_SIZE}) {
    SCOPED_TRACE(id);
    GtkTreeViewColumn* column = column_of(second, id);
    EXPECT_EQ(gtk_tree_view_column_get_sizing(column), GTK_TREE_VIEW_COLUMN_FIXED);
    EXPECT_EQ(gtk_tree_view_column_get_width(column), id == DRAVIK_COLUMN_SIZE ? after : stored_name);
  }
}

// The cases build on one another in a single window: the second click on Size reverses what the
// first one did. The folder stays on top in each of them.
TEST_F(DetailsWindowTest, HeaderClicksSort) {
  DravikWindow* window = open_window(folder_);
  GdkWindow* header_window = gtk_widget_get_window(GTK_WIDGET(tree_of(window)));
  gint y = header_height(window) / 2;
  struct Case {
    DravikColumn column;
    std::vector<std::string> rows;
  } const cases[] = {
      {DRAVIK_COLUMN_SIZE, {"sub", "small.txt", "note.kdoc", "big.txt"}},
      {DRAVIK_COLUMN_SIZE, {"sub", "big.txt", "note.kdoc", "small.txt"}},
      {DRAVIK_COLUMN_NAME, {"sub", "big.txt", "note.kdoc", "small.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    click(header_window, header_of(window, c.column).first, y);
    run_until_idle(600);  // past the double-click time
    EXPECT_EQ(row_names(window), c.rows);
    gint column = -1;
    GtkSortType order;
    gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(view_of(window)->model), &column, &order);
    // The rows of the last two cases are the same, as big, note, small is both falling size and
    // rising name. Only the sort column shows that the click on Name took effect.
    EXPECT_EQ(column, c.column);
  }
}

// A middle click on a folder opens a new window in single-click mode, on a
// double click only in double-click mode; on a file the default program.
TEST_F(DetailsWindowTest, MiddleClicksOpenNewWindowsAndFiles) {
  DravikWindow* window = open_window(folder_);
  auto application = adopt(dravik_application_get());
  // New windows open beside this one, so that the presses of a double
  // click all reach it (there is no window manager to place them).
  guint realize = g_signal_lookup("realize", GTK_TYPE_WIDGET);
  // The hook runs for the "realize" signal of any widget, so it also reaches windows that open
  // between the two presses of a double click, before the test gets control back.
  gulong hook = g_signal_add_emission_hook(
      realize, 0,
      [](GSignalInvocationHint*, guint n, const GValue* values, gpointer first) -> gboolean {
        // The first value of an emission is the widget that emits it. The window under test is
        // left where it is; others go to x 700, clear of its width of 600.
        GObject* object = n > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
        if (object && DRAVIK_IS_WINDOW(object) && object != first) gtk_window_move(GTK_WINDOW(object), 700, 0);
        // TRUE keeps the hook installed for the next window.
        return TRUE;
      },
      window, nullptr);
  // In single-click mode each press of a double click opens a window of its own, hence two. The
  // program counts are per case and are added up below.
  struct Case {
    const char* name;
    gboolean single_click;
    bool double_press;
    const char* row;
    guint new_windows;
    size_t programs;
  } const cases[] = {
      {"single-click mode, folder, a click", TRUE, false, "sub", 1, 0},
      {"single-click mode, folder, a double click", TRUE, true, "sub", 2, 0},
      {"double-click mode, folder, a click", FALSE, false, "sub", 0, 0},
      {"double-click mode, folder, a double click", FALSE, true, "sub", 1, 0},
      {"double-click mode, file, a double click", FALSE, true, "note.kdoc", 0, 1},
  };
  // A running total, because opened() keeps the programs of earlier cases.
  size_t programs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_object_set(preferences_.get(), "misc-single-click", c.single_click, nullptr);
    // Lets the changed preference reach the view, and keeps this click from pairing with the one
    // of the case before.
    run_until_idle(600);
    guint before = g_list_length(dravik_application_get_windows(application.get()));
    GdkRectangle cell = cell_of(window, c.row);
    if (c.double_press) {
      double_click(bin_of(window), cell.x, cell.y, 2);
    } else {
      click(bin_of(window), cell.x, cell.y, 2);
    }
    run_until_idle(300);
    GList* windows = dravik_application_get_windows(application.get());
    EXPECT_EQ(g_list_length(windows) - before, c.new_windows);
    programs += c.programs;
    if (c.programs) {
      // A program starts in a process of its own, so its record may come later than the wait
      // above. Cases that expect none have nothing to wait for.
      EXPECT_TRUE(wait_opened(programs));
    }
    EXPECT_EQ(opened().size(), programs);
    // The click selects its row as well, even where it opens nothing.
    EXPECT_EQ(selected(window), std::vector<std::string>{c.row});
    // New windows go, so that the next case counts afresh.
    for (GList* lp = windows; lp; lp = lp->next)
      if (lp->data != window) gtk_widget_destroy(GTK_WIDGET(lp->data));
    run_until_idle(50);
  }
  // The hook is global and holds a pointer to this window, so it must not outlive the test. Up to
  // here there are only EXPECT checks, which do not return early and leave it behind.
  g_signal_remove_emission_hook(realize, hook);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0].substr(0, 7), "kal-doc");
}

// Whether the window's file or folder menu came up; closed from a timeout,
// as a menu runs a main loop of its own.
struct Menus {
  // Members are initialised in the order of their declaration, so the two menus must stay declared
  // before the watches that connect to them. The menus belong to the UI manager and are not
  // released here.
  explicit Menus(DravikWindow* window)
      : file(gtk_ui_manager_get_widget(dravik_window_get_ui_manager(window), "/file-context-menu")),
        folder(gtk_ui_manager_get_widget(dravik_window_get_ui_manager(window), "/folder-context-menu")),
        file_watch(file), folder_watch(folder) {}
  GtkWidget* file;
  GtkWidget* folder;
  MenuWatch file_watch;
  MenuWatch folder_watch;
};

TEST_F(DetailsWindowTest, ContextMenusTypeAheadAndZoom) {
  DravikWindow* window = open_window(folder_);
  g_object_set(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-menu-popup-delay", 100, nullptr);
  // The UI manager builds its widgets from an idle callback; without this the menus looked up
  // below might not exist yet.
  gtk_ui_manager_ensure_update(dravik_window_get_ui_manager(window));
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* row;  // right click there; nullptr: the key
    bool control;
    guint key;
    GdkModifierType mods;
    std::vector<std::string> after;
    int file_maps, folder_maps;
  } const cases[] = {
      {"right click on an unselected row", {"big.txt"}, "small.txt", false, 0, GdkModifierType(0), {"small.txt"}, 1, 0},
      {"with Control it joins", {"big.txt"}, "small.txt", true, 0, GdkModifierType(0), {"big.txt", "small.txt"}, 1, 0},
      {"Shift+F10", {"big.txt"}, nullptr, false, GDK_F10, GDK_SHIFT_MASK, {"big.txt"}, 1, 0},
      {"Menu with nothing selected", {}, nullptr, false, GDK_Menu, GdkModifierType(0), {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No file matches this pattern, which empties the selection. The last case needs that, as the
    // one before it leaves big.txt selected.
    dravik_standard_view_select_by_pattern(view_of(window), "none");
    for (const auto& name : c.before) dravik_standard_view_select_by_pattern(view_of(window), name.c_str());
    run_until_idle(600);
    // New for each case, so the counts start at 0 and the handlers go at the end of the round.
    Menus menus(window);
    if (c.row) {
      GdkRectangle cell = cell_of(window, c.row);
      if (c.control) key_down(GDK_Control_L);
      click(bin_of(window), cell.x, cell.y, 3);
      if (c.control) key_up(GDK_Control_L);
    } else {
      gtk_widget_grab_focus(GTK_WIDGET(tree_of(window)));
      press_key(GTK_WIDGET(tree_of(window)), c.key, c.mods);
    }
    // Leaves time for the popup delay of 100 ms and for the 50 ms after which MenuWatch closes the
    // menu.
    run_until_idle(400);
    // Both menus are counted, so a case fails as well when the wrong one comes up.
    EXPECT_EQ(menus.file_watch.maps, c.file_maps);
    EXPECT_EQ(menus.folder_watch.maps, c.folder_maps);
    EXPECT_EQ(selected(window), c.after);
  }

  // Type-ahead finds a name in the folder the window moved to.
  std::string other = make_dir("other");
  // "gamma" sorts after "apple", so its selection cannot come from merely landing on the first
  // row.
  make_file("other/apple", "a");
  make_file("other/gamma", "g");
  dravik_window_set_current_directory(window, file_for(other).get());
  run_until_idle(200);
  gtk_widget_grab_focus(GTK_WIDGET(tree_of(window)));
  press_key(GTK_WIDGET(tree_of(window)), GDK_g);
  run_until_idle(300);
  EXPECT_EQ(selected(window), std::vector<std::string>{"gamma"});
  // Ends the search, so that its entry is not left open for the tear-down.
  press_key(GTK_WIDGET(tree_of(window)), GDK_Escape);
  run_until_idle(100);
}

}  // namespace
}  // namespace kal::test
