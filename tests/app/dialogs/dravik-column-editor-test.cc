// The column editor: which buttons may act on which row, moving, showing
// and hiding through the shared column model, going back to the default
// layout with the widths kept, the automatic-width check box driving every
// open details view, Help, and how the dialog sits over its parent.
#include "app/dialogs/dravik-column-editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-column-editor-private.h"
#include "app/views/dravik-column-model.h"
#include "app/views/dravik-details-view.h"
#include "config/kal-holders.h"
#include "config/reloc.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/dialog-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"

namespace {

using kal::test::find_widgets;

// The dialog under test writes to the same default preferences and column model that the fixture
// holds in preferences_ and model_, so a test clicks in the editor and reads the outcome from
// those two. A test stores the widgets it makes in editor_ and window_ and leaves destroying them
// to TearDown.
class ColumnEditorTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    bring_up();
  }
  // Kept apart from SetUp so that a derived fixture can prepare the environment between
  // HomeTest::SetUp and the start of the file-system layer. GTEST_SKIP returns from this function
  // alone, not from its caller, so the call has to stay the last step of a SetUp.
  void bring_up() {
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_vfs_init();
    dravik_register_value_transforms();
    vfs_up_ = true;
    preferences_ = kal::adopt(dravik_preferences_get_default());
    model_ = kal::adopt(dravik_column_model_get_default());
  }
  // The order matters: the widgets go while the model and preferences are still held, then those
  // references are dropped, and the main loop gets a chance to finish pending work before the
  // file-system layer is shut down.
  void TearDown() override {
    if (editor_) gtk_widget_destroy(GTK_WIDGET(editor_));
    if (window_) gtk_widget_destroy(window_);
    model_.reset();
    preferences_.reset();
    kal::test::run_until_idle(300);
    if (vfs_up_) dravik_vfs_shutdown();
    HomeTest::TearDown();
  }

  DravikColumnEditor* open_editor() {
    editor_ = DRAVIK_COLUMN_EDITOR(g_object_new(DRAVIK_TYPE_COLUMN_EDITOR, nullptr));
    // GObject clears editor_ when the dialog is disposed, whoever destroys it. TearDown therefore
    // does not destroy it a second time, and a test can tell from a null editor_ that the dialog
    // has gone.
    g_object_add_weak_pointer(G_OBJECT(editor_), reinterpret_cast<gpointer*>(&editor_));
    gtk_widget_show(GTK_WIDGET(editor_));
    return editor_;
  }

  // Compares the raw label, so the mnemonic underscore belongs to the argument ("Hi_de") and stock
  // buttons go by their id ("gtk-help"). A miss records a failure without ending the test and
  // returns null.
  GtkWidget* button(const std::string& label) {
    for (GtkWidget* w : find_widgets(GTK_WIDGET(editor_), GTK_TYPE_BUTTON))
      if (gtk_button_get_label(GTK_BUTTON(w)) && label == gtk_button_get_label(GTK_BUTTON(w))) return w;
    ADD_FAILURE() << "no button " << label;
    return nullptr;
  }

  GtkTreeSelection* selection() { return gtk_tree_view_get_selection(_dravik_column_editor_get_tree_view(editor_)); }

  void select_row(gint row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(selection(), path);
    gtk_tree_path_free(path);
  }

  // The position of the selected row in the current column order, or -1 when nothing is selected.
  // gtk_tree_selection_get_selected does not work with multiple selection, so this relies on the
  // editor's tree allowing one row at most.
  gint selected_row() {
    GtkTreeIter iter;
    GtkTreeModel* model = nullptr;
    if (!gtk_tree_selection_get_selected(selection(), &model, &iter)) return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    gint row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
  }

  // Goes from position to column to display name, so the answer changes when columns are moved.
  // The row must exist, as the result of the look-up is not checked.
  std::string row_name(gint row) {
    GtkTreeIter iter;
    gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model_.get()), &iter, nullptr, row);
    return dravik_column_model_get_column_name(model_.get(), dravik_column_model_get_column_for_iter(model_.get(), &iter));
  }

  // Reads a string property; an unset one comes back as an empty string.
  std::string preference(const char* name) {
    gchar* text = nullptr;
    g_object_get(preferences_.get(), name, &text, nullptr);
    std::string s = text ? text : "";
    g_free(text);
    return s;
  }

  kal::Ref<DravikPreferences> preferences_;
  kal::Ref<DravikColumnModel> model_;
  DravikColumnEditor* editor_ = nullptr;
  // Unlike editor_, this has no weak pointer, so a test must not destroy the window itself.
  GtkWidget* window_ = nullptr;
  // Stays false when the test is skipped for want of a display, which keeps TearDown from shutting
  // down a layer that was never started.
  bool vfs_up_ = false;
};

TEST_F(ColumnEditorTest, ButtonsFollowTheSelectedRow) {
  open_editor();
  EXPECT_EQ(selected_row(), 0) << "the first row starts selected";
  struct Case {
    gint row;  // -1: none
    const char* name;
    // The expected answer of _dravik_column_editor_sensitive_buttons: the usable buttons joined by
    // commas, or "-" for none.
    const char* sensitive;
  } const cases[] = {
      {0, "Name", "down"},              // first, and never hidden
      {1, "Size", "up,down,hide"},      // shown
      {4, "Date Accessed", "up,down,show"},
      {9, "Natural Order", "up,show"},  // last, hidden
      {-1, nullptr, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensitive);
    if (c.row < 0) {
      gtk_tree_selection_unselect_all(selection());
    } else {
      select_row(c.row);
    }
    if (c.name) {
      EXPECT_EQ(row_name(c.row), c.name);
    }
    EXPECT_EQ(_dravik_column_editor_sensitive_buttons(editor_), c.sensitive);
    // Checks the real widget against the same string, so the summary cannot drift from what the
    // user sees. For row 4, "up,down,show" has no "hide" in it, and the button must be
    // insensitive.
    EXPECT_EQ(gtk_widget_get_sensitive(button("Hi_de")), std::string(c.sensitive).find("hide") != std::string::npos);
  }
}

TEST_F(ColumnEditorTest, MovesShowsAndHidesThroughTheColumnModel) {
  open_editor();
  select_row(8);
  ASSERT_EQ(row_name(8), "Group");
  gtk_button_clicked(GTK_BUTTON(button("Move _Up")));
  // The first click swaps Group with MIME Type (8 to 7), the second with Permissions (7 to 6). The
  // second works on Group again just because the selection followed the row.
  gtk_button_clicked(GTK_BUTTON(button("Move _Up")));
  EXPECT_EQ(row_name(6), "Group");
  EXPECT_EQ(row_name(7), "Permissions");
  EXPECT_EQ(row_name(8), "MIME Type");
  EXPECT_EQ(selected_row(), 6) << "the selection moves with the row";
  // The new order must also reach the preferences, written as enum names. DRAVIK_COLUMN_NONE at
  // the end is the row displayed as "Natural Order".
  EXPECT_EQ(preference("last-details-view-column-order"),
            "DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE,DRAVIK_COLUMN_DATE_MODIFIED,"
            "DRAVIK_COLUMN_DATE_ACCESSED,DRAVIK_COLUMN_OWNER,DRAVIK_COLUMN_GROUP,DRAVIK_COLUMN_PERMISSIONS,"
            "DRAVIK_COLUMN_MIME_TYPE,DRAVIK_COLUMN_NONE");
  gtk_button_clicked(GTK_BUTTON(button("_Show")));
  EXPECT_TRUE(dravik_column_model_get_column_visible(model_.get(), DRAVIK_COLUMN_GROUP));
  EXPECT_EQ(_dravik_column_editor_sensitive_buttons(editor_), "up,down,hide");
  gtk_button_clicked(GTK_BUTTON(button("Hi_de")));
  EXPECT_FALSE(dravik_column_model_get_column_visible(model_.get(), DRAVIK_COLUMN_GROUP));

  // The check boxes: Size's hides Size; Name's cannot be changed.
  auto toggles = find_widgets(GTK_WIDGET(editor_), GTK_TYPE_TREE_VIEW);
  ASSERT_EQ(toggles.size(), 1u);
  GtkTreeViewColumn* check_column = gtk_tree_view_get_column(GTK_TREE_VIEW(toggles[0]), 0);
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(check_column));
  GtkCellRenderer* toggle = GTK_CELL_RENDERER(cells->data);
  // Frees the list alone; the renderer still belongs to the column.
  g_list_free(cells);
  // The argument is a tree path in string form. Row 1 is still Size, since the moves above touched
  // rows 6 to 8 only.
  g_signal_emit_by_name(toggle, "toggled", "1");
  EXPECT_FALSE(dravik_column_model_get_column_visible(model_.get(), DRAVIK_COLUMN_SIZE));
  // Emitting the signal by hand bypasses the renderer's activatable check, so the handler itself
  // has to leave Name visible.
  g_signal_emit_by_name(toggle, "toggled", "0");
  EXPECT_TRUE(dravik_column_model_get_column_visible(model_.get(), DRAVIK_COLUMN_NAME));
  GtkTreeIter iter;
  gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model_.get()), &iter);
  // A renderer is shared by all rows and holds the values of the row it was last set up for.
  // Loading the first row's values makes the activatable flag read below that of Name.
  gtk_tree_view_column_cell_set_cell_data(check_column, GTK_TREE_MODEL(model_.get()), &iter, FALSE, FALSE);
  gboolean activatable = TRUE;
  g_object_get(toggle, "activatable", &activatable, nullptr);
  EXPECT_FALSE(activatable) << "Name's check box";
}

TEST_F(ColumnEditorTest, UseDefaultResetsOrderAndVisibilityButNotWidths) {
  // Starts far from the default: Group leads the order and is the one visible column, and the ten
  // widths all differ, so that a reset or reordered width would show.
  g_object_set(preferences_.get(), "last-details-view-column-order", "DRAVIK_COLUMN_GROUP", "last-details-view-visible-columns",
               "DRAVIK_COLUMN_GROUP", "last-details-view-column-widths", "1,2,3,4,5,6,7,8,9,10", nullptr);
  open_editor();
  ASSERT_EQ(row_name(0), "Group");
  gtk_button_clicked(GTK_BUTTON(button("Use De_fault")));
  EXPECT_EQ(row_name(0), "Name");
  EXPECT_EQ(row_name(3), "Date Modified");
  // The whole string is compared, so its order counts too: the stored list begins with the
  // modification date although Name is row 0.
  EXPECT_EQ(preference("last-details-view-visible-columns"),
            "DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE");
  EXPECT_EQ(preference("last-details-view-column-widths"), "1,2,3,4,5,6,7,8,9,10");
  // The reset leaves no row selected, hence no usable button.
  EXPECT_EQ(selected_row(), -1);
  EXPECT_EQ(_dravik_column_editor_sensitive_buttons(editor_), "-");
}

TEST_F(ColumnEditorTest, TheExpandBoxSwitchesOpenViewsToFixedColumns) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = DRAVIK_DETAILS_VIEW(g_object_new(DRAVIK_TYPE_DETAILS_VIEW, nullptr));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
  gtk_widget_show_all(window_);
  open_editor();
  auto checks = find_widgets(GTK_WIDGET(editor_), GTK_TYPE_CHECK_BUTTON);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(checks[0])), "Automatically _expand columns as needed");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(checks[0])));
  // GTK logs a critical when fixed height mode is turned on while a column is not of fixed sizing.
  // Capturing from before the first switch until after the switch back covers both directions.
  kal::test::LogCapture log;
  // The box is the inverse of the preference: unticking it sets fixed columns to TRUE, which must
  // reach the open view and the tree view inside it.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checks[0]), FALSE);
  EXPECT_TRUE(dravik_preferences_get_boolean("last-details-view-fixed-columns"));
  EXPECT_TRUE(dravik_details_view_get_fixed_columns(view));
  EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(view)))));
  // Now the other way round: changing the preference must tick the box again and release the view.
  g_object_set(preferences_.get(), "last-details-view-fixed-columns", FALSE, nullptr);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(checks[0])));
  EXPECT_FALSE(dravik_details_view_get_fixed_columns(view));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0);
}

TEST_F(ColumnEditorTest, ShownOverItsParentAndRunToItsEnd) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* inner = gtk_label_new("x");
  gtk_container_add(GTK_CONTAINER(window_), inner);
  gtk_widget_show_all(window_);
  struct Seen {
    // The defaults of modal and resizable are the opposite of what is expected below, so those
    // checks fail if the inspector never saw the dialog.
    bool modal = false, destroy_with_parent = false, resizable = true;
    GtkWindow* transient = nullptr;
    std::string title;
    std::vector<kal::test::ButtonSeen> buttons;
    bool help_secondary = false;
  };
  // A widget, a screen and no parent at all; only the widget gives the dialog a window to be
  // transient for.
  for (gpointer parent : {gpointer(inner), gpointer(gdk_screen_get_default()), gpointer(nullptr)}) {
    Seen seen;
    kal::test::DialogInspector inspector([&](GtkDialog* dialog) {
      if (!DRAVIK_IS_COLUMN_EDITOR(dialog)) return;
      seen.modal = gtk_window_get_modal(GTK_WINDOW(dialog));
      seen.transient = gtk_window_get_transient_for(GTK_WINDOW(dialog));
      seen.destroy_with_parent = gtk_window_get_destroy_with_parent(GTK_WINDOW(dialog));
      seen.resizable = gtk_window_get_resizable(GTK_WINDOW(dialog));
      seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
      seen.buttons = kal::test::dialog_buttons(dialog);
      for (GtkWidget* b : find_widgets(gtk_dialog_get_action_area(dialog), GTK_TYPE_BUTTON))
        if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), "gtk-help") == 0)
          seen.help_secondary = gtk_button_box_get_child_secondary(GTK_BUTTON_BOX(gtk_dialog_get_action_area(dialog)), b);
      // The response is sent from an idle callback, so it arrives through the main loop after the
      // inspector has returned. Returning FALSE makes it run once.
      g_idle_add([](gpointer d) -> gboolean {
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CLOSE);
        return FALSE;
      }, dialog);
    });
    dravik_show_column_editor(parent);
    EXPECT_EQ(seen.title, "Configure Columns in the Detailed List View");
    EXPECT_FALSE(seen.resizable);
    bool on_widget = parent == inner;
    // Running a dialog makes it modal in any case.
    EXPECT_TRUE(seen.modal);
    // The dialog must be attached to the toplevel window holding the label, not to the label
    // passed in.
    EXPECT_EQ(seen.transient, on_widget ? GTK_WINDOW(window_) : nullptr);
    if (on_widget) {
      EXPECT_TRUE(seen.destroy_with_parent);
    }
    ASSERT_EQ(seen.buttons.size(), 2u);
    EXPECT_EQ(seen.buttons[0].label, "gtk-close");
    EXPECT_TRUE(seen.buttons[0].is_default);
    EXPECT_EQ(seen.buttons[1].label, "gtk-help");
    EXPECT_TRUE(seen.help_secondary) << "on the far side";
  }
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* lp = toplevels; lp; lp = lp->next) EXPECT_FALSE(DRAVIK_IS_COLUMN_EDITOR(lp->data)) << "destroyed at the end";
  g_list_free(toplevels);
}

// The manual's pages are found below the installation prefix, which the
// process settles on once: set before the file-system layer comes up.
class ColumnEditorHelpTest : public ColumnEditorTest {
 protected:
  // Calls HomeTest::SetUp rather than that of the direct base class, which would start the
  // file-system layer before the prefix is set.
  void SetUp() override {
    HomeTest::SetUp();
    page_ = write_file("prefix/share/doc/Kalmora/html/C/the-file-manager-window.html", "<html></html>");
    g_setenv("KALMORA_PREFIX", path("prefix").c_str(), TRUE);
    reloc_init("kalmora", RELOC_BINDIR);
    bring_up();
  }
  void TearDown() override {
    // The environment belongs to the whole process, so the variable is removed before later tests
    // run.
    g_unsetenv("KALMORA_PREFIX");
    ColumnEditorTest::TearDown();
  }
  std::string page_;
};

TEST_F(ColumnEditorHelpTest, HelpOpensTheColumnsSectionOfTheWindowPage) {
  std::string log = record_web_browser();
  open_editor();
  gtk_button_clicked(GTK_BUTTON(button("gtk-help")));
  // Relies on the weak pointer set in open_editor: had the click destroyed the dialog, editor_
  // would be null here.
  EXPECT_NE(editor_, nullptr) << "Help keeps the dialog";
  EXPECT_TRUE(kal::test::wait_until([&] { return g_file_test(log.c_str(), G_FILE_TEST_EXISTS); }));
  // The log exists as soon as it is opened for writing, perhaps before its text is in it, so a
  // little more time is allowed before it is read.
  kal::test::run_until_idle(200);
  std::string seen = read_file(log);
  EXPECT_NE(seen.find(page_ + "#visible-columns-in-the-detailed-list-view"), std::string::npos) << seen;
}

}  // namespace
