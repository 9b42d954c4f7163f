// The preferences dialog: every control stores its preference at once (in
// the store and the rc file) and follows the store, values no entry shows
// stay stored until their control is moved, the navigation group's rows,
// placement over the parent on its monitor, Help, and the volume
// management group in both of its forms.
#include "app/dialogs/dravik-preferences-dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/window/dravik-window.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "config/reloc.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"
#include "widgets/ruk-url-label.h"

namespace {

using kal::test::find_widgets;

// Fixture for one dialog and one counted reference to the default store. Tests call open_dialog()
// before any helper that searches the dialog or reads the store, as both members start out null.
// The two are released in TearDown, ahead of the file-system layer.
class PreferencesDialogTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    bring_up();
  }
  // Kept apart from SetUp so that a derived fixture can prepare the environment first. GTEST_SKIP
  // returns from this function only, but gtest then leaves out the test body and still runs
  // TearDown, which is why vfs_up_ is set last: a skipped test must not shut down a layer it never
  // started.
  void bring_up() {
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_vfs_init();
    dravik_register_value_transforms();
    vfs_up_ = true;
  }
  // The order matters: the dialog goes first, while the store it shows still has our reference,
  // and the file-system layer goes after both.
  void TearDown() override {
    if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
    preferences_.reset();
    // The volume support setting belongs to the process and not to a dialog, so it is put back
    // here or the next test in the same run would see it.
    _dravik_preferences_dialog_set_volume_support(FALSE, FALSE, FALSE);
    if (vfs_up_) dravik_vfs_shutdown();
    HomeTest::TearDown();
  }

  std::string rc_file() const { return home() + "/.config/Dravik/dravikrc"; }
  // Has to run before open_dialog() for the dialog to start from these entries. The group header
  // also puts a newline before the first key, which rc_value() relies on.
  void write_rc(const std::string& entries) { write_file("home/.config/Dravik/dravikrc", "[Configuration]\n" + entries); }
  // The value of KEY in the rc file, "(none)" when it has no such line.
  std::string rc_value(const std::string& key) {
    gchar* text = nullptr;
    if (!g_file_get_contents(rc_file().c_str(), &text, nullptr, nullptr)) return "(none)";
    std::string contents = text;
    g_free(text);
    // The leading newline and the trailing "=" make the match exact: "MiscSingleClick" does not
    // hit the "MiscSingleClickTimeout" line, nor the tail of some longer key.
    size_t at = contents.find("\n" + key + "=");
    if (at == std::string::npos) return "(none)";
    // Skips the newline, the key and the "=". When the last line has no newline, find() below
    // gives npos, the length becomes huge and substr() cuts it at the end of the text.
    at += key.size() + 2;
    return contents.substr(at, contents.find('\n', at) - at);
  }

  // Adopts the reference that the getter returns; opening a second dialog in one test drops the
  // earlier one. PARENT may be null for a dialog without a parent window.
  GtkWidget* open_dialog(GtkWindow* parent = nullptr) {
    preferences_ = kal::adopt(dravik_preferences_get_default());
    dialog_ = dravik_preferences_dialog_new(parent);
    // gtk_widget_destroyed() writes null through the pointer, so dialog_ is null as soon as the
    // dialog is gone. TearDown uses that to avoid destroying it twice, and tests use it to see
    // whether a response closed the dialog.
    g_signal_connect(dialog_, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog_);
    return dialog_;
  }
  void show() {
    kal::test::show_and_focus(dialog_);
    kal::test::run_until_idle(50);
  }

  GtkNotebook* notebook() { return GTK_NOTEBOOK(find_widgets(dialog_, GTK_TYPE_NOTEBOOK).at(0)); }
  // The page that holds WIDGET, shown.
  void show_page_of(GtkWidget* widget) {
    GtkNotebook* book = notebook();
    // A widget on a page that is not current is not mapped, and a synthetic click could not reach
    // it. The idle run afterwards lets the new page get its allocation before a caller reads it.
    for (gint n = 0; n < gtk_notebook_get_n_pages(book); ++n)
      if (gtk_widget_is_ancestor(widget, gtk_notebook_get_nth_page(book, n))) gtk_notebook_set_current_page(book, n);
    kal::test::run_until_idle(50);
  }

  // Compares the raw label, mnemonic underscore included. Check and radio buttons derive from
  // GtkButton and are found as well. A missing button is recorded as a non-fatal failure and gives
  // null, so callers that go on to use the result assert on it first.
  GtkWidget* button(const std::string& label) {
    for (GtkWidget* b : find_widgets(dialog_, GTK_TYPE_BUTTON)) {
      const gchar* text = gtk_button_get_label(GTK_BUTTON(b));
      if (text != nullptr && label == text) return b;
    }
    ADD_FAILURE() << "no button " << label;
    return nullptr;
  }
  // The control a caption (with its mnemonic) names.
  GtkWidget* captioned(const std::string& caption) {
    // The raw label text is compared because "_Icon Size:" and "Icon _Size:" differ only in where
    // the underscore stands, yet name two different combos. Labels without a mnemonic widget are
    // passed over, as they lead to no control.
    for (GtkWidget* l : find_widgets(dialog_, GTK_TYPE_LABEL))
      if (caption == gtk_label_get_label(GTK_LABEL(l)) && gtk_label_get_mnemonic_widget(GTK_LABEL(l)) != nullptr)
        return gtk_label_get_mnemonic_widget(GTK_LABEL(l));
    ADD_FAILURE() << "no caption " << caption;
    return nullptr;
  }
  GtkRange* delay_scale() { return GTK_RANGE(find_widgets(dialog_, GTK_TYPE_HSCALE).at(0)); }
  // Looks through column 0 of each combo's model and returns the first combo that has ENTRY. When
  // several combos offer the same entry, the order of find_widgets() decides, so ENTRY should be
  // one that picks out the wanted combo.
  GtkComboBox* combo_with(const std::string& entry) {
    for (GtkWidget* c : find_widgets(dialog_, GTK_TYPE_COMBO_BOX)) {
      GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(c));
      GtkTreeIter iter;
      for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        // The model hands out a copy of the string, which is compared before it is freed on every
        // pass.
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        bool match = entry == text;
        g_free(text);
        if (match) return GTK_COMBO_BOX(c);
      }
    }
    ADD_FAILURE() << "no combo with " << entry;
    return nullptr;
  }

  // Reads a preference from the store as text, so that tests can compare it with what the rc file
  // holds. Strings are copied and other types transformed: a boolean gives "TRUE" or "FALSE", an
  // enum its value name such as DRAVIK_ICON_SIZE_LARGEST. A null string comes back as "".
  std::string stored(const char* name) {
    // NAME has to be a property of the store's class, since the value type is taken from the
    // result without a check.
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(preferences_.get()), name);
    GValue value = G_VALUE_INIT, text = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    g_value_init(&text, G_TYPE_STRING);
    g_object_get_property(G_OBJECT(preferences_.get()), name, &value);
    if (G_VALUE_HOLDS_STRING(&value))
      g_value_copy(&value, &text);
    else
      g_value_transform(&value, &text);
    // Copied into a std::string before the values are unset, because unsetting frees the text.
    std::string s = g_value_get_string(&text) ? g_value_get_string(&text) : "";
    g_value_unset(&value);
    g_value_unset(&text);
    return s;
  }

  // Lets the store's low-priority write run.
  static void settle() { kal::test::run_until_idle(100); }

  // Holds the same default store that the tests change with g_object_set() to see the controls
  // follow.
  kal::Ref<DravikPreferences> preferences_;
  // Null while no dialog is open; the "destroy" handler clears it. GTK owns the toplevel itself,
  // so this is a plain pointer.
  GtkWidget* dialog_ = nullptr;
  // True only once bring_up() got past the display check.
  bool vfs_up_ = false;
};

TEST_F(PreferencesDialogTest, LayoutButtonsAndNavigationRows) {
  open_dialog();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "File Manager Preferences");
  EXPECT_STREQ(gtk_window_get_icon_name(GTK_WINDOW(dialog_)), "velk-filemanager");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog_)));
  EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CLOSE), nullptr);
  EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog_), GTK_RESPONSE_HELP), nullptr);

  std::vector<std::string> tabs;
  for (gint n = 0; n < gtk_notebook_get_n_pages(notebook()); ++n)
    tabs.push_back(gtk_notebook_get_tab_label_text(notebook(), gtk_notebook_get_nth_page(notebook(), n)));
  EXPECT_EQ(tabs, (std::vector<std::string>{"Display", "Side Pane", "Behavior", "Advanced"}));

  // The navigation group: eight rows in one column, in this order.
  GtkWidget* single = button("_Single click to activate items");
  ASSERT_NE(single, nullptr);
  // The table is reached through one of its children, as it has no label or name to search for.
  GtkWidget* table = gtk_widget_get_parent(single);
  guint rows = 0, columns = 0;
  g_object_get(table, "n-rows", &rows, "n-columns", &columns, nullptr);
  EXPECT_EQ(rows, 8u);
  EXPECT_EQ(columns, 1u);
  const char* order[] = {"_Single click to activate items",
                         nullptr,  // the delay
                         "_Double click to activate items",
                         "Always open in _new window",
                         "Open each window in a new _process",
                         "Backspace behaves as in _ROX for URL bar",
                         "Only releasing right mouse button pops _up context menu",
                         "CTRL+MOUSE WHEEL UP _zooms in rather than CTRL+MOUSE WHEEL DOWN"};
  // The container does not promise to list its children in row order, so each row is looked up by
  // its "top-attach" value.
  for (guint row = 0; row < G_N_ELEMENTS(order); ++row) {
    SCOPED_TRACE(row);
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(table));
    for (GList* l = children; l != nullptr; l = l->next) {
      guint top = 0;
      gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &top, nullptr);
      if (top == row) found = GTK_WIDGET(l->data);
    }
    // Frees the list alone; the children still belong to the table.
    g_list_free(children);
    ASSERT_NE(found, nullptr);
    // Row 1 has no button: it is the alignment around the delay controls, so only its type is
    // checked.
    if (order[row] == nullptr)
      EXPECT_TRUE(GTK_IS_ALIGNMENT(found));
    else
      EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(found)), order[row]);
  }
}

// Each control, moved as the user moves it, stores its preference at once,
// in the store and in the rc file.
TEST_F(PreferencesDialogTest, EveryControlStoresAtOnce) {
  // The buttons are clicked through the XTest extension, so the test is skipped on a display
  // without it.
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  open_dialog();
  show();
  // The cases run in order on one dialog and build on each other. A click flips a check button, so
  // an expected "FALSE" means that the preference was on before. "_Double click" comes after
  // "_Single click" so that misc-single-click really changes back from TRUE to FALSE.
  struct Case {
    const char* control;  // a button's label, or "combo:ENTRY"
    const char* property;
    const char* key;
    const char* value;
  } cases[] = {
      {"combo:Compact List View", "default-view", "DefaultView", "DravikCompactView"},
      {"combo:Last Active View", "default-view", "DefaultView", "void"},
      {"combo:Detailed List View", "default-view", "DefaultView", "DravikDetailsView"},
      {"Sort _folders before files", "misc-folders-first", "MiscFoldersFirst", "FALSE"},
      {"_Show thumbnails", "misc-show-thumbnails", "MiscShowThumbnails", "FALSE"},
      {"_Text beside icons", "misc-text-beside-icons", "MiscTextBesideIcons", "TRUE"},
      {"Show Icon _Emblems", "shortcuts-icon-emblems", "ShortcutsIconEmblems", "FALSE"},
      {"combo:Very Large", "shortcuts-icon-size", "ShortcutsIconSize", "DRAVIK_ICON_SIZE_LARGEST"},
      {"Show Icon E_mblems", "tree-icon-emblems", "TreeIconEmblems", "FALSE"},
      {"_Single click to activate items", "misc-single-click", "MiscSingleClick", "TRUE"},
      {"_Double click to activate items", "misc-single-click", "MiscSingleClick", "FALSE"},
      {"Always open in _new window", "always-new-window", "AlwaysNewWindow", "TRUE"},
      {"Open each window in a new _process", "in-new-process", "InNewProcess", "TRUE"},
      {"Backspace behaves as in _ROX for URL bar", "rox-backspace", "RoxBackspace", "TRUE"},
      {"Only releasing right mouse button pops _up context menu", "mouseup-menu", "MouseUpMenu", "TRUE"},
      {"CTRL+MOUSE WHEEL UP _zooms in rather than CTRL+MOUSE WHEEL DOWN", "sane-wheel-zoom", "SaneWheelZoom",
       "TRUE"},
      {"combo:Apply to Folder Only", "misc-recursive-permissions", "MiscRecursivePermissions",
       "DRAVIK_RECURSIVE_PERMISSIONS_NEVER"},
      {"combo:Apply to Folder and Contents", "misc-recursive-permissions", "MiscRecursivePermissions",
       "DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    std::string control = c.control;
    // rfind() with position 0 tests for a prefix only, and substr(6) then drops the six characters
    // of "combo:".
    if (control.rfind("combo:", 0) == 0) {
      GtkComboBox* combo = combo_with(control.substr(6));
      ASSERT_NE(combo, nullptr);
      show_page_of(GTK_WIDGET(combo));
      // As the popup's choice does.
      GtkTreeModel* model = gtk_combo_box_get_model(combo);
      GtkTreeIter iter;
      for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        // Selecting an entry makes the combo emit "changed", which is the signal a choice from the
        // popup ends in as well.
        if (control.substr(6) == text) gtk_combo_box_set_active_iter(combo, &iter);
        g_free(text);
      }
    } else {
      GtkWidget* widget = button(control);
      ASSERT_NE(widget, nullptr);
      show_page_of(widget);
      GtkAllocation a;
      gtk_widget_get_allocation(widget, &a);
      // Clicks near the left edge at half height, which is inside the button even if the page
      // stretches it: a button 24 pixels high is hit at (8, 12).
      ASSERT_TRUE(kal::test::click(widget, 8, a.height / 2));
    }
    settle();
    // The file is written from a low-priority idle handler, so both checks wait for settle();
    // without it rc_value() could still read the old contents.
    EXPECT_EQ(stored(c.property), c.value);
    EXPECT_EQ(rc_value(c.key), c.value);
  }

  // The date format: the combo's entry index is the date style.
  GtkComboBox* date = GTK_COMBO_BOX(captioned("_Format:"));
  gtk_combo_box_set_active(date, DRAVIK_DATE_STYLE_ISO);
  settle();
  EXPECT_EQ(rc_value("MiscDateStyle"), "DRAVIK_DATE_STYLE_ISO");
}

// Covers the way from the store to the controls, first with changes made in this process and then
// with changes made by another program through the file.
TEST_F(PreferencesDialogTest, ControlsFollowTheStoreAndOtherPrograms) {
  open_dialog();
  show();
  GtkComboBox* view = GTK_COMBO_BOX(captioned("View _new folders using:"));
  GtkToggleButton* single = GTK_TOGGLE_BUTTON(button("_Single click to activate items"));
  GtkToggleButton* double_click = GTK_TOGGLE_BUTTON(button("_Double click to activate items"));
  // gtk_widget_get_sensitive() reports a widget's own flag and ignores its parents. The dialog
  // switches the alignment around the slider, so the check has to be made on that ancestor and not
  // on the scale.
  GtkWidget* delay = gtk_widget_get_ancestor(GTK_WIDGET(delay_scale()), GTK_TYPE_ALIGNMENT);

  // Two preferences in one call; both groups of controls have to follow before it returns, as
  // nothing runs the main loop before the checks.
  g_object_set(preferences_.get(), "default-view", "DravikIconView", "misc-single-click", TRUE, nullptr);
  EXPECT_EQ(gtk_combo_box_get_active(view), 0);
  EXPECT_TRUE(gtk_toggle_button_get_active(single));
  EXPECT_FALSE(gtk_toggle_button_get_active(double_click));
  EXPECT_TRUE(gtk_widget_get_sensitive(delay));

  g_object_set(preferences_.get(), "misc-single-click", FALSE, nullptr);
  EXPECT_FALSE(gtk_toggle_button_get_active(single));
  EXPECT_TRUE(gtk_toggle_button_get_active(double_click));
  EXPECT_FALSE(gtk_widget_get_sensitive(delay)) << "double click makes the delay insensitive";

  // "prefs set" from another process: the store reads the file again and
  // the controls move.
  settle();
  // The settle() above lets our own pending write finish first. Otherwise it could come after the
  // child's write and replace the value set there.
  auto r = kal::test::run_command({kal::test::probe_program(), "prefs", "set", "misc-date-style",
                                   "DRAVIK_DATE_STYLE_LONG"});
  ASSERT_EQ(r.status, 0) << r.err;
  GtkComboBox* date = GTK_COMBO_BOX(captioned("_Format:"));
  // The change arrives through the main loop at some later time, so the test polls for the new
  // state and does not check at once.
  EXPECT_TRUE(kal::test::wait_until([&] { return gtk_combo_box_get_active(date) == DRAVIK_DATE_STYLE_LONG; }));
  r = kal::test::run_command({kal::test::probe_program(), "prefs", "set", "misc-single-click-timeout", "1300"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(kal::test::wait_until(
      [&] { return gtk_adjustment_get_value(gtk_range_get_adjustment(delay_scale())) == 1300.0; }));
}

// Opening the dialog stores nothing but the volume management switch: an
// unknown view name, a size no entry offers and a delay beyond the slider
// stay as they are until their control is moved.
TEST_F(PreferencesDialogTest, OpeningStoresNothingUntilAControlMoves) {
  // The file has to exist before the store is created. It mixes values that the controls cannot
  // show with MiscSingleClick=TRUE, which they can.
  write_rc("DefaultView=DravikFancyView\nShortcutsIconSize=DRAVIK_ICON_SIZE_WAV\nTreeIconSize=DRAVIK_ICON_SIZE_WAV4\n"
           "MiscSingleClickTimeout=3000\nMiscSingleClick=TRUE\nMiscVolumeManagement=TRUE\n");
  std::string before = read_file(rc_file());
  open_dialog();
  show();
  settle();
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(captioned("View _new folders using:"))), 3)
      << "an unknown name shows Last Active View";
  // An active index of -1 means that no entry is selected, which is how a combo shows a stored
  // size it does not offer.
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(captioned("_Icon Size:"))), -1);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(captioned("Icon _Size:"))), -1);
  // The slider ends at 2000, so its adjustment shows that, while the store keeps the 3000 from the
  // file as checked below.
  EXPECT_EQ(gtk_adjustment_get_value(gtk_range_get_adjustment(delay_scale())), 2000.0);
  EXPECT_EQ(stored("default-view"), "DravikFancyView");
  EXPECT_EQ(stored("shortcuts-icon-size"), "DRAVIK_ICON_SIZE_WAV");
  EXPECT_EQ(stored("misc-single-click-timeout"), "3000");
  // This system manages no volumes.
  EXPECT_EQ(rc_value("MiscVolumeManagement"), "FALSE");
  std::string after = read_file(rc_file());
  std::string expected = before;
  expected.replace(expected.find("MiscVolumeManagement=TRUE"), 25, "MiscVolumeManagement=FALSE");
  // The store writes every key; compare the ones the file held.
  for (const char* key : {"DefaultView", "ShortcutsIconSize", "TreeIconSize", "MiscSingleClickTimeout",
                          "MiscSingleClick"}) {
    SCOPED_TRACE(key);
    std::string line = std::string("\n") + key + "=";
    size_t at = before.find(line);
    ASSERT_NE(at, std::string::npos);
    // AT is the newline before the key, so the search for the end starts one further on. For
    // "\nMiscSingleClick=TRUE\n" the next newline is 21 characters after AT and the prefix is 17
    // long, which leaves the 4 characters of "TRUE".
    std::string value = before.substr(at + line.size(), before.find('\n', at + 1) - at - line.size());
    EXPECT_EQ(rc_value(key), value);
  }

  // Moving the controls stores their values; the slider stops at steps.
  gtk_combo_box_set_active(GTK_COMBO_BOX(captioned("_Icon Size:")), 1);
  gboolean handled = FALSE;
  // "change-value" is what a GtkRange emits when the user moves it, before the value is taken
  // over. The dialog can therefore round the request: 1234 is stored as 1200, and 2600 further
  // down ends at the limit of 2000.
  g_signal_emit_by_name(delay_scale(), "change-value", GTK_SCROLL_JUMP, 1234.0, &handled);
  settle();
  EXPECT_EQ(rc_value("ShortcutsIconSize"), "DRAVIK_ICON_SIZE_SMALLER");
  EXPECT_EQ(rc_value("MiscSingleClickTimeout"), "1200");
  EXPECT_EQ(rc_value("TreeIconSize"), "DRAVIK_ICON_SIZE_WAV4") << "the untouched combo";
  g_signal_emit_by_name(delay_scale(), "change-value", GTK_SCROLL_JUMP, 2600.0, &handled);
  settle();
  EXPECT_EQ(rc_value("MiscSingleClickTimeout"), "2000");
}

TEST_F(PreferencesDialogTest, PlacementOverTheParentOnItsMonitor) {
  // Two monitors side by side. The second starts at x 800, which shows that positions are kept
  // inside the monitor's own origin and not inside 0.
  const GdkRectangle left = {0, 0, 800, 600};
  const GdkRectangle right = {800, 0, 800, 600};
  struct Case {
    const char* name;
    GdkRectangle parent;
    GdkRectangle monitor;
    gint x, y;
  } cases[] = {
      {"centred", {100, 100, 400, 300}, left, 150, 50},
      {"near the right edge", {700, 100, 300, 300}, left, 500, 50},
      {"partly left of the monitor", {-150, 100, 200, 300}, left, 0, 50},
      {"below the monitor's bottom", {100, 500, 300, 300}, left, 100, 200},
      {"second monitor, left part", {790, 0, 100, 100}, right, 800, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gint x = 0, y = 0;
    // The 300x400 dialog is centred on the parent, then moved back inside the monitor. First case:
    // x = 100 + (400 - 300) / 2 = 150 and y = 100 + (300 - 400) / 2 = 50. Near the right edge x
    // would be 700 and is held at 800 - 300 = 500. On the second monitor x would be 690 and
    // becomes 800, while y goes from -150 to 0.
    _dravik_preferences_dialog_place(&c.parent, 300, 400, &c.monitor, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }

  // The dialog itself: on the parent's screen, centred over it.
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(parent), 900, 700);
  gtk_window_move(GTK_WINDOW(parent), 20, 30);
  gtk_widget_show(parent);
  // The parent has to be mapped and placed before the dialog is created, since the dialog's
  // position is worked out from it.
  kal::test::run_until_idle(50);
  open_dialog(GTK_WINDOW(parent));
  gint width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(GTK_WINDOW(dialog_), &width, &height);
  gtk_window_get_position(GTK_WINDOW(dialog_), &x, &y);
  // The plain centring formula holds only while the dialog fits on the monitor around this point;
  // on a smaller screen the position would be held at an edge and differ. It is read straight
  // after open_dialog(), without show().
  EXPECT_EQ(x, 20 + (900 - width) / 2);
  EXPECT_EQ(y, 30 + (700 - height) / 2);
  EXPECT_EQ(gtk_window_get_screen(GTK_WINDOW(dialog_)), gtk_window_get_screen(GTK_WINDOW(parent)));
  // The dialog goes before its parent, and its handler clears dialog_, so TearDown finds nothing
  // left to destroy.
  gtk_widget_destroy(dialog_);
  gtk_widget_destroy(parent);
}

// The manual's pages are found below the installation prefix, which the
// process settles on once: set before the file-system layer comes up.
class PreferencesDialogHelpTest : public PreferencesDialogTest {
 protected:
  // Calls HomeTest::SetUp() directly because the parent fixture's SetUp would run bring_up() too
  // early. The home directory is needed first for path() and write_file(), then the variable is
  // set, then reloc_init() reads the prefix, and only then does the file-system layer start.
  void SetUp() override {
    HomeTest::SetUp();
    page_ = write_file("prefix/share/doc/Kalmora/html/C/preferences.html", "<html></html>");
    g_setenv("KALMORA_PREFIX", path("prefix").c_str(), TRUE);
    reloc_init("kalmora", RELOC_BINDIR);
    bring_up();
  }
  // The variable belongs to the process, so it is removed before the next test can see it.
  void TearDown() override {
    g_unsetenv("KALMORA_PREFIX");
    PreferencesDialogTest::TearDown();
  }
  // Full path of the manual page written in SetUp; the test looks for it in what the browser was
  // asked to open.
  std::string page_;
};

TEST_F(PreferencesDialogHelpTest, HelpOpensThePageInTheBrowser) {
  // Installed before Help is chosen, so that the recorder and not a real browser gets the request.
  // The result is the path of its log.
  std::string log = record_web_browser();
  const std::string& page = page_;
  open_dialog();
  show();
  gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_HELP);
  EXPECT_NE(dialog_, nullptr) << "Help keeps the dialog";
  // The browser is a separate process. The log file shows up first and its text may follow a
  // moment later, hence the further wait before reading.
  EXPECT_TRUE(kal::test::wait_until([&] { return g_file_test(log.c_str(), G_FILE_TEST_EXISTS); }));
  kal::test::run_until_idle(200);
  std::string seen = read_file(log);
  EXPECT_NE(seen.find(page), std::string::npos) << seen;

  gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CLOSE);
  EXPECT_EQ(dialog_, nullptr) << "every other response closes it";
}

// Checks the two forms in which volumes cannot be managed. Each shows its own notice in place of
// the settings link, and the preference reads FALSE in the store.
TEST_F(PreferencesDialogTest, VolumeManagementNotices) {
  struct Case {
    gboolean device_signal, volman;
    const char* notice;
  } cases[] = {
      {FALSE, FALSE,
       "Volume management is not available: the\nvolume manager of this system does not report\ndrives and media as "
       "they come and go."},
      {TRUE, FALSE, "Install the \"kalmora-volman\" package to use\nthe volume management support in Kalmora."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    // Has to come before open_dialog(), because the dialog picks the form of the group while it is
    // being built.
    _dravik_preferences_dialog_set_volume_support(TRUE, c.device_signal, c.volman);
    open_dialog();
    auto texts = kal::test::label_texts(dialog_);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.notice), texts.end());
    EXPECT_TRUE(find_widgets(dialog_, RUK_TYPE_URL_LABEL).empty());
    EXPECT_EQ(stored("misc-volume-management"), "FALSE");
    // Also clears dialog_, so the next round does not overwrite the pointer to a dialog that is
    // still open.
    gtk_widget_destroy(dialog_);
  }
}

// Where volumes can be managed: the switch and the link that starts the
// settings program, which reports when it cannot be started.
TEST_F(PreferencesDialogTest, VolumeManagementSettingsLink) {
  std::string log = path("volman.log");
  write_file("bin/kalmora-volman", "#!/bin/sh\necho \"$@\" >> '" + log + "'\n", 0755);
  std::string old_path = g_getenv("PATH");
  _dravik_preferences_dialog_set_volume_support(TRUE, TRUE, TRUE);
  open_dialog();
  show();
  // The link follows this preference, so it is switched on before the link's sensitivity is
  // checked.
  g_object_set(preferences_.get(), "misc-volume-management", TRUE, nullptr);
  GtkWidget* check = button("Enable _Volume Management");
  ASSERT_NE(check, nullptr);
  auto labels = find_widgets(dialog_, RUK_TYPE_URL_LABEL);
  ASSERT_EQ(labels.size(), 1u);
  RukUrlLabel* link = RUK_URL_LABEL(labels[0]);
  EXPECT_STREQ(ruk_url_label_get_link_url(link, 0), "volman-config:");
  EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(link)));
  g_object_set(preferences_.get(), "misc-volume-management", FALSE, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(link))) << "the link follows the switch";
  g_object_set(preferences_.get(), "misc-volume-management", TRUE, nullptr);

  // The application's opener must not see it: the dialog handles the link.
  static int opened = 0;
  // The lambda captures nothing so that it converts to a plain function pointer, which is why the
  // counter is static. The earlier opener is kept to be put back at the end.
  RukUrlLabelOpenFunc old = ruk_url_label_set_open_func([](GtkWidget*, const gchar*) { ++opened; });
  // The test's directory comes first in PATH, so the script is found ahead of any installed
  // program of that name.
  g_setenv("PATH", (path("bin") + ":" + old_path).c_str(), TRUE);
  g_signal_emit_by_name(link, "url-activated", "volman-config:");
  EXPECT_TRUE(kal::test::wait_until([&] { return g_file_test(log.c_str(), G_FILE_TEST_EXISTS); }));
  kal::test::run_until_idle(100);
  EXPECT_EQ(read_file(log), "--configure\n");
  EXPECT_EQ(opened, 0);

  // PATH now names only a directory that does not exist, so starting the program fails and the
  // dialog has to report it.
  g_setenv("PATH", path("nothing-here").c_str(), TRUE);
  // Has to be in place before the link is activated: the error dialog appears and is answered
  // during the emission, as the check further down does not wait for it.
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  g_signal_emit_by_name(link, "url-activated", "volman-config:");
  // Restored before the assertion, which would leave the test early on failure with the broken
  // PATH still set.
  g_setenv("PATH", old_path.c_str(), TRUE);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to display the volume management settings.");
  ruk_url_label_set_open_func(old);
}

// The main window's "Preferences" command opens this dialog over it.
TEST_F(PreferencesDialogTest, TheWindowsPreferencesCommand) {
  // The command creates the dialog itself, so open_dialog() is not used and the store reference is
  // taken here.
  preferences_ = kal::adopt(dravik_preferences_get_default());
  // Held for the whole test so that the application object outlives the window created next.
  auto application = kal::adopt(dravik_application_get());
  auto* window = DRAVIK_WINDOW(g_object_new(DRAVIK_TYPE_WINDOW, nullptr));
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
  gtk_window_move(GTK_WINDOW(window), 10, 20);
  gtk_widget_show(GTK_WIDGET(window));
  kal::test::run_until_idle(100);
  GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(window), "preferences");
  ASSERT_NE(action, nullptr);
  gtk_action_activate(action);
  GtkWidget* shown = nullptr;
  // Activating the action returns nothing, so the dialog is searched for among the toplevels by
  // type. The list holds no references of its own and only the list is freed.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l != nullptr; l = l->next)
    if (DRAVIK_IS_PREFERENCES_DIALOG(l->data)) shown = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  ASSERT_NE(shown, nullptr);
  dialog_ = shown;
  // From here on the dialog is treated like one from open_dialog(): the handler clears dialog_,
  // and TearDown destroys it if an assertion ends the test early.
  g_signal_connect(dialog_, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog_);
  gint x = 0, y = 0, width = 0, height = 0, wx = 0, wy = 0, ww = 0, wh = 0;
  gtk_window_get_position(GTK_WINDOW(dialog_), &x, &y);
  gtk_window_get_size(GTK_WINDOW(dialog_), &width, &height);
  gtk_window_get_position(GTK_WINDOW(window), &wx, &wy);
  gtk_window_get_size(GTK_WINDOW(window), &ww, &wh);
  // The window's real position and size are read back, since a window manager may have changed the
  // ones asked for.
  EXPECT_EQ(x, wx + (ww - width) / 2);
  EXPECT_EQ(y, wy + (wh - height) / 2);
  gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CLOSE);
  EXPECT_EQ(dialog_, nullptr);
  gtk_widget_destroy(GTK_WIDGET(window));
}

// With KAL_TEST_SCREENSHOT_DIR set: every page, for a look by eye.
TEST_F(PreferencesDialogTest, Screenshots) {
  open_dialog();
  show();
  // Makes no checks of its own; without the variable it only walks through the pages. The page
  // number goes into the name so that each picture gets its own file.
  for (gint n = 0; n < gtk_notebook_get_n_pages(notebook()); ++n) {
    gtk_notebook_set_current_page(notebook(), n);
    kal::test::screenshot_if_asked(dialog_, "preferences-" + std::to_string(n));
  }
}

}  // namespace
