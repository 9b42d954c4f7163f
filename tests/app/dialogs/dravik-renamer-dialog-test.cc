// The bulk renamer dialog: the renamers by name, the mode and renamer the
// user last chose and their settings kept in renamerrc (other renamers'
// groups untouched), red rows and the rename button, a run standalone and
// from a view, files dropped between rows and rows dragged within the list,
// the start in a new process, and "kalmora -B" on a missing file.
#include "app/dialogs/dravik-renamer-dialog.h"

#include <glib/gstdio.h>
#include <sys/wait.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-value-transforms.h"
#include "extensions/dravik-builtin-extensions.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/dialogs/renamer-fixture.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::Row;
using kal::test::rows_of;
using kal::test::settle;

// The order in which the renamer combo is to list them, so a place here is also the index the
// tests compare with: 0 is "Insert / Overwrite", 2 "Numbering", 5 "Uppercase / Lowercase". A
// renamer added or renamed shifts those numbers in the tests below too.
const std::vector<std::string> kSortedNames = {"Insert / Overwrite", "Insert Date / Time", "Numbering",
                                               "Remove Characters", "Search & Replace", "Uppercase / Lowercase"};

// Opens real dialogs on files below dir_ and finds them again by looking through the toplevel
// windows. Tests drive a dialog through its widgets and responses, wait for its model with
// settle(), then compare rows, files on disk and renamerrc.
class RenamerDialogTest : public kal::test::RenamerTest {
 protected:
  void SetUp() override {
    RenamerTest::SetUp();
    // A skip in the base SetUp() only returns from that function, so this one has to stop by
    // itself before it registers anything.
    if (IsSkipped()) return;
    dravik_register_value_transforms();
    dravik_builtin_extensions_register();
    dir_ = home() + "/pics";
    make_dir("pics");
    // The application holds the dialogs it is handed while it lives.
    application_ = kal::adopt(dravik_application_get());
  }
  void TearDown() override {
    // dialogs() hands out a vector of its own, so destroying windows does not disturb the walk.
    // The dialogs go first and the idle work they leave runs next, while the application and the
    // test's home still exist.
    for (GtkWidget* dialog : dialogs()) gtk_widget_destroy(dialog);
    kal::test::run_until_idle();
    application_.reset();
    RenamerTest::TearDown();
  }

  // Finds dialogs whether they are shown or not, but no longer those already destroyed. That makes
  // the count a test of whether a response closed the dialog.
  static std::vector<GtkWidget*> dialogs() {
    std::vector<GtkWidget*> found;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* lp = toplevels; lp != nullptr; lp = lp->next)
      if (DRAVIK_IS_RENAMER_DIALOG(lp->data)) found.push_back(GTK_WIDGET(lp->data));
    // GTK hands over the list but no references to the windows in it, so only the list itself is
    // freed.
    g_list_free(toplevels);
    return found;
  }

  // Shows the dialog on the named files, in the order given, and returns it with its new names
  // computed. It expects to find just one dialog, so a test must close the last one before it
  // opens another. The result is null if none appeared, which callers assert on.
  DravikRenamerDialog* open(const std::vector<std::string>& names, gboolean standalone) {
    GList* files = nullptr;
    for (const auto& name : names) {
      std::string path = dir_ + "/" + name;
      // A new file holds its own name as its text, so that a test can tell after a run which file
      // ended up under a name. One that exists is left alone, as when "a.JPG" is opened again
      // after an earlier run made it from "a.jpg".
      if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) write_file("home/pics/" + name, name);
      // release() passes the reference on to the list, and freeing the list after the call gives
      // it back.
      files = g_list_append(files, file_for(path).release());
    }
    dravik_show_renamer_dialog(nullptr, file_for(dir_).get(), files, standalone, FALSE);
    dravik_file_list_free(files);
    auto found = dialogs();
    EXPECT_EQ(found.size(), 1u);
    if (found.empty()) return nullptr;
    auto* dialog = DRAVIK_RENAMER_DIALOG(found.back());
    // Shown as it is: showing all would show the progress bar, which
    // freezes the list.
    EXPECT_TRUE(kal::test::wait_until([dialog] { return gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));
    gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(dialog)), GDK_CURRENT_TIME);
    kal::test::run_until_idle(50);
    // New names are computed from the main loop after the files are added. Rows read before this
    // wait could still lack them.
    EXPECT_TRUE(settle(_dravik_renamer_dialog_get_model(dialog)));
    return dialog;
  }

  // Reads column 0 from the first row to the last, so that an index into the result is also the
  // number gtk_combo_box_get_active() gives for that row.
  static std::vector<std::string> combo_texts(GtkComboBox* combo) {
    std::vector<std::string> texts;
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
      gchar* text = nullptr;
      // gtk_tree_model_get() returns a copy of the string, which has to be freed once it is in the
      // vector.
      gtk_tree_model_get(model, &iter, 0, &text, -1);
      texts.push_back(text);
      g_free(text);
    }
    return texts;
  }

  // Chooses the renamer by its name, as the user does in the combo.
  static DravikxRenamer* choose(DravikRenamerDialog* dialog, const std::string& name) {
    GtkComboBox* combo = _dravik_renamer_dialog_get_renamer_combo(dialog);
    auto texts = combo_texts(combo);
    auto at = std::find(texts.begin(), texts.end(), name);
    EXPECT_NE(at, texts.end()) << name;
    gtk_combo_box_set_active(combo, gint(at - texts.begin()));
    // Setting the active row emits "changed" before it returns, so the model already has the
    // chosen renamer here. Its new names still take a settle().
    return dravik_renamer_model_get_renamer(_dravik_renamer_dialog_get_model(dialog));
  }

  // The buttons are told apart by response: ACCEPT runs the rename, DELETE_EVENT is Close and
  // CANCEL is Cancel.
  static GtkWidget* button_for(DravikRenamerDialog* dialog, gint response) {
    return gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  }

  std::string renamerrc() const { return home() + "/.config/Dravik/renamerrc"; }

  std::string dir_;
  kal::Ref<DravikApplication> application_;
};

TEST_F(RenamerDialogTest, ChoicesAndSettingsComeBackFromRenamerrc) {
  // Another renamer's group stays as it was written, the trailing blank of
  // its text too.
  const std::string numbering = "[DravikSbrNumberRenamer]\nText=.\\ \nMode=DRAVIK_SBR_NUMBER_MODE_010203\n";
  // Written before the dialog opens, since that is when the choices are read. The file names modes
  // by their enum value and renamers by their type, not by the labels in the combos. The blank
  // that ends the numbering text is kept behind a backslash.
  write_file("home/.config/Dravik/renamerrc", "[Configuration]\nLastActiveMode=DRAVIK_RENAMER_MODE_SUFFIX\n"
                                              "LastActiveRenamer=DravikSbrCaseRenamer\n\n"
                                              "[DravikSbrCaseRenamer]\nMode=DRAVIK_SBR_CASE_RENAMER_MODE_UPPER\n\n" +
                                                  numbering);
  auto* dialog = open({"a.jpg", "b.jpg", "c.jpg"}, TRUE);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(combo_texts(_dravik_renamer_dialog_get_renamer_combo(dialog)), kSortedNames);
  EXPECT_EQ(gtk_combo_box_get_active(_dravik_renamer_dialog_get_renamer_combo(dialog)), 5);
  EXPECT_EQ(combo_texts(_dravik_renamer_dialog_get_mode_combo(dialog)),
            (std::vector<std::string>{"Name only", "Suffix only", "Name and Suffix"}));
  EXPECT_EQ(gtk_combo_box_get_active(_dravik_renamer_dialog_get_mode_combo(dialog)), 1);
  auto* model = _dravik_renamer_dialog_get_model(dialog);
  // Suffix mode hands the renamer just what follows the dot: "a.jpg" gives it "jpg", it returns
  // "JPG", and the row shows "a.JPG".
  EXPECT_EQ(rows_of(model),
            (std::vector<Row>{{"a.jpg", "a.JPG", false}, {"b.jpg", "b.JPG", false}, {"c.jpg", "c.JPG", false}}));
  EXPECT_TRUE(gtk_widget_is_sensitive(button_for(dialog, GTK_RESPONSE_ACCEPT)));
  kal::test::screenshot_if_asked(GTK_WIDGET(dialog), "renamer-suffix-upper");

  // Standalone, the dialog stays for further renames, with Close.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_EQ(dialogs().size(), 1u);
  EXPECT_TRUE(gtk_widget_get_visible(button_for(dialog, GTK_RESPONSE_DELETE_EVENT)));
  EXPECT_FALSE(gtk_widget_get_visible(button_for(dialog, GTK_RESPONSE_CANCEL)));
  for (const char* name : {"a.JPG", "b.JPG", "c.JPG"})
    EXPECT_TRUE(g_file_test((dir_ + "/" + name).c_str(), G_FILE_TEST_EXISTS)) << name;

  std::string rc = read_file(renamerrc());
  EXPECT_NE(rc.find("LastActiveMode=DRAVIK_RENAMER_MODE_SUFFIX\n"), std::string::npos) << rc;
  EXPECT_NE(rc.find("LastActiveRenamer=DravikSbrCaseRenamer\n"), std::string::npos) << rc;
  // The key is looked for together with its group header, as "Mode=" alone would also match the
  // one in the numbering group.
  EXPECT_NE(rc.find("[DravikSbrCaseRenamer]\nMode=DRAVIK_SBR_CASE_RENAMER_MODE_UPPER\n"), std::string::npos) << rc;
  EXPECT_NE(rc.find(numbering), std::string::npos) << rc;
  // These renamers were neither in the file nor chosen, so the run must not leave groups with
  // their defaults behind.
  for (const char* group : {"[DravikSbrDateRenamer]", "[DravikSbrInsertRenamer]", "[DravikSbrRemoveRenamer]",
                            "[DravikSbrReplaceRenamer]"})
    EXPECT_EQ(rc.find(group), std::string::npos) << group << " in\n" << rc;

  // A new choice is saved with the next run and comes back on reopening.
  DravikxRenamer* numbering_renamer = choose(dialog, "Numbering");
  gchar* text = nullptr;
  g_object_get(numbering_renamer, "text", &text, nullptr);
  // The two characters backslash and blank in the file are read as one blank, so the property is a
  // dot and a blank.
  EXPECT_STREQ(text, ". ");
  g_free(text);
  gtk_combo_box_set_active(_dravik_renamer_dialog_get_mode_combo(dialog), 2);
  ASSERT_TRUE(settle(model));
  // Number "01" of the first row, then the text ". ", then the old name, which is "a.JPG" since
  // the run above. Mode 2, "Name and Suffix", lets the renamer see all of it.
  EXPECT_EQ(rows_of(model)[0].new_name, "01. a.JPG");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  kal::test::run_until_idle();
  ASSERT_EQ(dialogs().size(), 0u) << "closing without a run saves nothing";
  dialog = open({"a.JPG"}, TRUE);
  ASSERT_NE(dialog, nullptr);
  // Still the case renamer: the choice of "Numbering" was dropped with the dialog that was closed
  // without a run.
  EXPECT_EQ(gtk_combo_box_get_active(_dravik_renamer_dialog_get_renamer_combo(dialog)), 5);
  choose(dialog, "Numbering");
  gtk_combo_box_set_active(_dravik_renamer_dialog_get_mode_combo(dialog), 2);
  ASSERT_TRUE(settle(_dravik_renamer_dialog_get_model(dialog)));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // A standalone dialog outlives its run, so it is destroyed by hand. Otherwise open() would find
  // two.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  dialog = open({"b.JPG"}, TRUE);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_combo_box_get_active(_dravik_renamer_dialog_get_renamer_combo(dialog)), 2);
  EXPECT_EQ(gtk_combo_box_get_active(_dravik_renamer_dialog_get_mode_combo(dialog)), 2);
  rc = read_file(renamerrc());
  // The last run was made with another renamer, and yet the case renamer's group is still there.
  // The numbering text was written with its blank escaped again, so it can be read back once more.
  EXPECT_NE(rc.find("[DravikSbrCaseRenamer]\nMode=DRAVIK_SBR_CASE_RENAMER_MODE_UPPER\n"), std::string::npos) << rc;
  EXPECT_NE(rc.find("Text=.\\ \n"), std::string::npos) << rc;
}

// Another program writes the settings file while the dialog saves its own:
// neither loses what the other wrote, 40 times over.
TEST_F(RenamerDialogTest, SettingsSavedWhileAnotherProcessWritesTheFileLoseNothing) {
  auto* dialog = open({"a"}, TRUE);
  ASSERT_NE(dialog, nullptr);
  DravikxRenamer* renamer = choose(dialog, "Uppercase / Lowercase");
  const std::string probe = kal::test::probe_program();
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // The mode changes from round to round, so a value left over from the round before fails the
    // check. It also gives each run something to do: "a" becomes "A" in even rounds and "a" again
    // in odd ones.
    const bool upper = round % 2 == 0;
    g_object_set(renamer, "mode", upper ? 1 : 0, nullptr);
    ASSERT_TRUE(settle(_dravik_renamer_dialog_get_model(dialog)));
    const std::string pattern = "P" + std::to_string(round);
    // Has the probe set one key in a group the dialog does not own. The pointers lead into probe
    // and pattern, which both outlive the call, and GLib needs the null at the end.
    std::vector<gchar*> argv = {const_cast<gchar*>(probe.c_str()),
                                const_cast<gchar*>("config"),
                                const_cast<gchar*>("set"),
                                const_cast<gchar*>("Dravik/renamerrc"),
                                const_cast<gchar*>("DravikSbrReplaceRenamer"),
                                const_cast<gchar*>("Pattern"),
                                const_cast<gchar*>(pattern.c_str()),
                                nullptr};
    GPid pid = 0;
    kal::Error error;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would put a process in between, the pid would not be
    // a child of this one, and waitpid() below would fail.
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                              error.out()))
        << error.message();
    // Sent while the other process may still be at work, so that the two writes can overlap. The
    // file is read only after that process has exited.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    g_spawn_close_pid(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string rc = read_file(renamerrc());
    // Round 3 looks for "Pattern=P3" right below its header. A dialog that wrote back the file as
    // it had read it earlier would bring back "P2".
    EXPECT_NE(rc.find("[DravikSbrReplaceRenamer]\nPattern=" + pattern + "\n"), std::string::npos) << rc;
    const std::string mode = upper ? "UPPER" : "LOWER";
    EXPECT_NE(rc.find("[DravikSbrCaseRenamer]\nMode=DRAVIK_SBR_CASE_RENAMER_MODE_" + mode + "\n"),
              std::string::npos)
        << rc;
    EXPECT_NE(rc.find("LastActiveRenamer=DravikSbrCaseRenamer\n"), std::string::npos) << rc;
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

TEST_F(RenamerDialogTest, UnknownChoicesFallBackToTheFirst) {
  write_file("home/.config/Dravik/renamerrc",
             "[Configuration]\nLastActiveMode=NO_SUCH_MODE\nLastActiveRenamer=NoSuchRenamer\n");
  auto* dialog = open({"a"}, FALSE);
  ASSERT_NE(dialog, nullptr);
  // Index 0 is "Insert / Overwrite" in one combo and "Name only" in the other.
  EXPECT_EQ(gtk_combo_box_get_active(_dravik_renamer_dialog_get_renamer_combo(dialog)), 0);
  EXPECT_EQ(gtk_combo_box_get_active(_dravik_renamer_dialog_get_mode_combo(dialog)), 0);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Rename Multiple Files");
  // Opened as from a view, the dialog has no Close button before a run. A standalone one shows it
  // after its run.
  EXPECT_FALSE(gtk_widget_get_visible(button_for(dialog, GTK_RESPONSE_DELETE_EVENT)));
}

TEST_F(RenamerDialogTest, CollisionsShowRedAndBlockTheRunWhichClosesAViewsDialog) {
  // The two names that differ only in case must be two files, so this needs a file system that
  // tells case apart.
  auto* dialog = open({"a.jpg", "A.JPG", "KEEP", "b.jpg"}, FALSE);
  ASSERT_NE(dialog, nullptr);
  DravikxRenamer* renamer = choose(dialog, "Uppercase / Lowercase");
  g_object_set(renamer, "mode", 1 /* upper */, nullptr);
  gtk_combo_box_set_active(_dravik_renamer_dialog_get_mode_combo(dialog), 2);
  auto* model = _dravik_renamer_dialog_get_model(dialog);
  ASSERT_TRUE(settle(model));
  // "a.jpg" wants the name "A.JPG" already has, so both rows are marked, the one that stays too.
  // "KEEP" is upper case already and gets no new name. "b.jpg" is fine by itself, but one
  // collision is enough to turn the button off.
  EXPECT_EQ(rows_of(model),
            (std::vector<Row>{
                {"a.jpg", "A.JPG", true}, {"A.JPG", "A.JPG", true}, {"KEEP", "", false}, {"b.jpg", "B.JPG", false}}));
  EXPECT_FALSE(gtk_widget_is_sensitive(button_for(dialog, GTK_RESPONSE_ACCEPT)));
  kal::test::screenshot_if_asked(GTK_WIDGET(dialog), "renamer-conflict");

  // Without the colliding row the run renames what has a new name, and a
  // dialog opened from a view goes away.
  GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
  dravik_renamer_model_remove(model, first);
  gtk_tree_path_free(first);
  ASSERT_TRUE(settle(model));
  EXPECT_TRUE(gtk_widget_is_sensitive(button_for(dialog, GTK_RESPONSE_ACCEPT)));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  kal::test::run_until_idle();
  EXPECT_EQ(dialogs().size(), 0u);
  // The text is the name the file was created with, so this shows that "b.jpg" was moved here and
  // not made anew.
  EXPECT_EQ(read_file(dir_ + "/B.JPG"), "b.jpg");
  EXPECT_EQ(read_file(dir_ + "/A.JPG"), "A.JPG");
  EXPECT_EQ(read_file(dir_ + "/a.jpg"), "a.jpg") << "the file taken off the list is untouched";
  EXPECT_EQ(read_file(dir_ + "/KEEP"), "KEEP");
}

// Real drags through the test server's pointer.
class RenamerDialogDragTest : public RenamerDialogTest {
 protected:
  // Performs a whole drag with button 1. The main loop runs between the steps because GTK handles
  // the press, the motion and the drop as separate events.
  static void drag(GtkWidget* from, int fx, int fy, GtkWidget* to, int tx, int ty) {
    kal::test::move_pointer(from, fx, fy);
    kal::test::run_until_idle(50);
    kal::test::press_button(1);
    kal::test::run_until_idle(50);
    // GTK starts a drag only once the pointer has left the drag threshold, 8 pixels by default.
    // Steps of 3 pass it at the third, with 9 pixels, and go on to 30.
    for (int step = 1; step <= 10; ++step) {
      kal::test::move_pointer(from, fx + step * 3, fy + step * 3);
      kal::test::run_until_idle(20);
    }
    // The pointer goes back and forth by one pixel so that each move is a real motion over the
    // target. Steps 0 to 4 end on ty itself, where the button is released.
    for (int step = 0; step < 5; ++step) {
      kal::test::move_pointer(to, tx, ty + (step % 2));
      kal::test::run_until_idle(50);
    }
    kal::test::release_button(1);
    kal::test::run_until_idle(300);
  }
  // The point in the widget's allocation at the lower quarter of a row.
  static void row_point(GtkTreeView* tree_view, gint row, int* x, int* y, bool lower) {
    GdkRectangle cell;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    // The background area takes in the full height of the row, without the gaps a cell area
    // leaves. In a row 24 pixels high the point lies 18 below its top, or 6 if lower is false.
    gtk_tree_view_get_background_area(tree_view, path, nullptr, &cell);
    gtk_tree_path_free(path);
    gint wx = 0, wy = 0;
    // The area is given in coordinates of the window that holds the rows, which starts below the
    // column headers. The pointer is placed relative to the widget, so the headers' height has to
    // be added.
    gtk_tree_view_convert_bin_window_to_widget_coords(tree_view, cell.x, cell.y, &wx, &wy);
    *x = 40;
    *y = wy + (lower ? cell.height * 3 / 4 : cell.height / 4);
  }
  static std::vector<std::string> order(DravikRenamerModel* model) {
    std::vector<std::string> names;
    for (const auto& row : rows_of(model)) names.push_back(row.old_name);
    return names;
  }
};

// Sends the string behind the user data as plain bytes, hence format 8, without its terminating
// null. The string belongs to the test and must live until the source widget is gone.
void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uris) {
  const auto* text = static_cast<const std::string*>(uris);
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(text->data()), gint(text->size()));
}

TEST_F(RenamerDialogDragTest, DroppedFilesLandWhereDroppedAndRowsMoveAfterALowerHalf) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  auto* dialog = open({"r0", "r1", "r2", "r3"}, TRUE);
  ASSERT_NE(dialog, nullptr);
  auto* model = _dravik_renamer_dialog_get_model(dialog);
  GtkTreeView* tree_view = _dravik_renamer_dialog_get_tree_view(dialog);
  // The dialog goes to the corner and the drag source to 700, 100, to keep one from covering the
  // other where the pointer has to press or drop.
  gtk_window_move(GTK_WINDOW(dialog), 0, 0);

  write_file("home/pics/d0", "");
  write_file("home/pics/d1", "");
  std::string uris = "file://" + dir_ + "/d0\r\nfile://" + dir_ + "/d1\r\n";
  GtkWidget* source_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* source = gtk_button_new_with_label("drag me");
  gtk_container_add(GTK_CONTAINER(source_window), source);
  gtk_window_set_default_size(GTK_WINDOW(source_window), 120, 60);
  gtk_window_move(GTK_WINDOW(source_window), 700, 100);
  static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(source, "drag-data-get", G_CALLBACK(on_drag_data_get), &uris);
  kal::test::show_and_focus(source_window);

  // Between the second and third rows: the lower half of the second.
  int x = 0, y = 0;
  row_point(tree_view, 1, &x, &y, true);
  drag(source, 20, 20, GTK_WIDGET(tree_view), x, y);
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(order(model), (std::vector<std::string>{"r0", "r1", "d0", "d1", "r2", "r3"}));
  gtk_widget_destroy(source_window);

  // The first row dragged onto the lower half of the fourth moves after it.
  GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
  // Leaves the first row as the only selected one, whatever was selected before, so that no other
  // row can move with it.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(tree_view));
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(tree_view), first);
  gtk_tree_path_free(first);
  int fx = 0, fy = 0;
  row_point(tree_view, 0, &fx, &fy, false);
  // Row 3 is now "d1", as the list reads r0, r1, d0, d1, r2, r3. Its lower half means the place
  // behind it, so "r0" lands between "d1" and "r2".
  row_point(tree_view, 3, &x, &y, true);
  drag(GTK_WIDGET(tree_view), fx, fy, GTK_WIDGET(tree_view), x, y);
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(order(model), (std::vector<std::string>{"r1", "d0", "d1", "r0", "r2", "r3"}));
}

// Closes the context menu a right click opens, which holds the GTK grab while it is up. It returns
// TRUE to keep ticking, as the menu may open only after the first tick. That also keeps the source
// there for the test to remove.
gboolean close_menu(gpointer) {
  GtkWidget* grab = gtk_grab_get_current();
  if (grab != nullptr && GTK_IS_MENU_SHELL(grab)) gtk_menu_shell_deactivate(GTK_MENU_SHELL(grab));
  return TRUE;
}

TEST_F(RenamerDialogDragTest, ARightClickSelectsTheRowUnderThePointerFirst) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  auto* dialog = open({"r0", "r1", "r2"}, TRUE);
  ASSERT_NE(dialog, nullptr);
  GtkTreeView* tree_view = _dravik_renamer_dialog_get_tree_view(dialog);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree_view);
  auto selected = [dialog] {
    std::vector<std::string> names;
    for (GList* lp = dravik_renamer_dialog_get_selected_files(dialog); lp != nullptr; lp = lp->next)
      names.push_back(DRAVIK_FILE(lp->data)->info->display_name);
    return names;
  };
  // Both cases start with r0 and r1 selected and click on r2. Alone, the click replaces the
  // selection; with Control it adds to it.
  struct Case {
    bool control;
    std::vector<std::string> selected;
  } cases[] = {{false, {"r2"}}, {true, {"r0", "r1", "r2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control ? "with Control" : "alone");
    gtk_tree_selection_unselect_all(selection);
    for (gint row : {0, 1}) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
      gtk_tree_selection_select_path(selection, path);
      gtk_tree_path_free(path);
    }
    int x = 0, y = 0;
    row_point(tree_view, 2, &x, &y, false);
    // Set up before the click, so that the menu is closed even if the test does not get control
    // back while it is open.
    guint closer = g_timeout_add(200, close_menu, nullptr);
    if (c.control) kal::test::key_down(GDK_Control_L);
    kal::test::click(GTK_WIDGET(tree_view), x, y, 3);
    if (c.control) kal::test::key_up(GDK_Control_L);
    kal::test::run_until_idle(400);
    g_source_remove(closer);
    EXPECT_EQ(selected(), c.selected);
  }
  auto* actions = _dravik_renamer_dialog_get_action_group(dialog);
  // The three rows of the last case are still selected, hence the plural label and no properties.
  EXPECT_STREQ(gtk_action_get_label(gtk_action_group_get_action(actions, "remove-files")), "Remove Files");
  EXPECT_FALSE(gtk_action_get_sensitive(gtk_action_group_get_action(actions, "properties")));
}

TEST_F(RenamerDialogTest, ANewProcessGetsTheFilesAfterMinusN) {
  std::string record = home() + "/args";
  // The script writes its arguments one to a line into a ".part" file and renames it when done.
  // The test waits for the final name to appear, so it can't read a half written record.
  std::string program = write_file("home/record-args", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " +
                                                           record + ".part && mv " + record + ".part " + record +
                                                           "\n",
                                   0755);
  GList* files = nullptr;
  files = g_list_append(files, file_for(make_file("one")).release());
  files = g_list_append(files, file_for(make_file("two words")).release());
  ASSERT_TRUE(_dravik_renamer_dialog_start_process(program.c_str(), gdk_screen_get_default(), files));
  ASSERT_TRUE(kal::test::wait_until([&] { return g_file_test(record.c_str(), G_FILE_TEST_EXISTS); }));
  // The files are passed as URIs behind "--", which is why the blank in "two words" arrives as
  // "%20" and does not split the argument.
  EXPECT_EQ(read_file(record), "-N\n--\nfile://" + home() + "/one\nfile://" + home() + "/two%20words\n");
  // A program that can't be started is reported by the return value. The list stays with the
  // caller through both calls and is freed once.
  EXPECT_FALSE(_dravik_renamer_dialog_start_process((home() + "/no-such-program").c_str(),
                                                    gdk_screen_get_default(), files));
  dravik_file_list_free(files);
}

TEST_F(RenamerDialogTest, StandaloneOnAMissingFileFails) {
  // Runs the built program as a process of its own, so the failure is seen as a user's shell
  // would: by exit status and error output.
  auto result = kal::test::run_command({kal::test::build_dir() + "/kalmora", "-B", "/no/such"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Kalmora: "), std::string::npos) << result.err;
}

}  // namespace
