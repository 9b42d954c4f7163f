// The "Open With" dialog: the header as text, loading, choosing a listed
// application (as the default, which other programs then read, and in open
// mode running it), typed commands and where their launchers go, the
// launcher menu, and the file going away.
#include "app/dialogs/dravik-chooser-dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "tests/app/dialogs/chooser-fixture.h"
#include "vfs/apps/dravik-vfs-exec.h"

namespace {

using kal::test::find_widgets;

// Holds one dialog and its file at a time. The helpers below search dialog_ afresh on each call,
// so they may be used only while it is set, and a test that wants a second dialog has to destroy
// the first before calling open_for() again.
class ChooserDialogTest : public kal::test::ChooserTest {
 protected:
  // The dialog goes first, then the reference to its file, then the base fixture. dialog_ is null
  // here if the test, or the dialog itself, has already destroyed it.
  void TearDown() override {
    if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
    file_.reset();
    ChooserTest::TearDown();
  }

  // A dialog for a new file NAME in the home folder, shown, its model loaded.
  GtkWidget* open_for(const std::string& name, gboolean open = FALSE) {
    std::string file_name = write_file("home/" + name, "text");
    file_ = file_for(file_name);
    dialog_ = GTK_WIDGET(g_object_new(DRAVIK_TYPE_CHOOSER_DIALOG, "file", file_.get(), "open", open, nullptr));
    // gtk_widget_destroyed() sets dialog_ to null when the dialog goes away, whoever destroyed it.
    // That keeps TearDown() from destroying it twice and lets a test wait for the dialog to close
    // by itself.
    g_signal_connect(dialog_, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog_);
    kal::test::show_and_focus(dialog_);
    loaded();
    return dialog_;
  }
  // Takes a plain path as write_file() returns it. A failure is only recorded, not fatal, so the
  // caller then carries on with an empty reference.
  static kal::Ref<DravikFile> file_for(const std::string& file_name) {
    kal::Error error;
    auto file = kal::adopt(dravik_file_get_for_uri(file_name.c_str(), error.out()));
    EXPECT_TRUE(file) << error.message();
    return file;
  }
  // Waits for both steps of loading: the tree view may have no model yet, and a model that is
  // there may still be filling. The idle run afterwards lets work that follows the end of loading
  // finish before a test reads the rows.
  void loaded() {
    EXPECT_TRUE(kal::test::wait_until([&] {
      GtkTreeModel* model = gtk_tree_view_get_model(tree());
      return model != nullptr && !dravik_chooser_model_get_loading(DRAVIK_CHOOSER_MODEL(model));
    }));
    kal::test::run_until_idle(50);
  }

  // These lookups take the first widget of the type in the dialog, so they depend on the order in
  // which find_widgets() meets them. at() throws when there is none, which fails the test instead
  // of reading past the end.
  GtkTreeView* tree() { return GTK_TREE_VIEW(find_widgets(dialog_, GTK_TYPE_TREE_VIEW).at(0)); }
  GtkExpander* expander() { return GTK_EXPANDER(find_widgets(dialog_, GTK_TYPE_EXPANDER).at(0)); }
  GtkEntry* entry() { return GTK_ENTRY(find_widgets(dialog_, GTK_TYPE_ENTRY).at(0)); }
  GtkWidget* accept_button() { return gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT); }
  // Found by its label, because other check buttons may turn up in the search. The underscore
  // belongs to the string: gtk_button_get_label() returns the label as it was set, mnemonic mark
  // included.
  GtkToggleButton* default_button() {
    for (GtkWidget* b : find_widgets(dialog_, GTK_TYPE_CHECK_BUTTON))
      if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), "Use as _default for this kind of file") == 0)
        return GTK_TOGGLE_BUTTON(b);
    ADD_FAILURE() << "no default button";
    return nullptr;
  }
  // Reads the displayed text, not the label's markup source, so a file name taken for markup would
  // come back without its tags. The blank after "Open" keeps a button labelled just "Open" from
  // matching. Gives "" when no label fits.
  std::string header() {
    for (GtkWidget* l : find_widgets(dialog_, GTK_TYPE_LABEL))
      if (g_str_has_prefix(gtk_label_get_text(GTK_LABEL(l)), "Open ")) return gtk_label_get_text(GTK_LABEL(l));
    return "";
  }
  // Selects the application row of DESKTOP_ID.
  bool select(const std::string& desktop_id) {
    // The model has two levels: groups at the top, applications beneath them. An empty group gives
    // no first child and is skipped, and if an application is listed in both groups its first row
    // wins.
    GtkTreeModel* model = gtk_tree_view_get_model(tree());
    GtkTreeIter group, row;
    for (gboolean g = gtk_tree_model_get_iter_first(model, &group); g; g = gtk_tree_model_iter_next(model, &group))
      for (gboolean r = gtk_tree_model_iter_children(model, &row, &group); r; r = gtk_tree_model_iter_next(model, &row)) {
        DravikVfsMimeApplication* application = nullptr;
        gtk_tree_model_get(model, &row, DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, -1);
        // gtk_tree_model_get() hands out a new reference, which this drops at the end of each
        // pass. Placeholder rows yield null, hence the check before the id is compared.
        auto hold = kal::adopt(application);
        if (application != nullptr && desktop_id == dravik_vfs_mime_application_get_desktop_id(application)) {
          GtkTreePath* path = gtk_tree_model_get_path(model, &row);
          // GTK ignores a request to select a row inside a collapsed parent, so the group must be
          // expanded first.
          gtk_tree_view_expand_to_path(tree(), path);
          gtk_tree_selection_select_path(gtk_tree_view_get_selection(tree()), path);
          gtk_tree_path_free(path);
          return true;
        }
      }
    // Also a result in its own right: the launcher test expects false here once its application
    // has been removed.
    return false;
  }
  // Where the user's choices go: today's shared "mimeapps.list".
  std::string defaults_list() { return read_file(path("home/.config/mimeapps.list")); }
  // The names of the launchers in FOLDER, for comparing before and after. Links are listed by name
  // without being followed, so a dangling one counts too. A folder that cannot be opened gives the
  // empty set, since the loop then starts with null.
  std::set<std::string> entries_in(const std::string& folder) {
    std::set<std::string> names;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    for (const gchar* n = dir ? g_dir_read_name(dir) : nullptr; n != nullptr; n = g_dir_read_name(dir))
      if (g_str_has_suffix(n, ".desktop")) names.insert(n);
    if (dir != nullptr) g_dir_close(dir);
    return names;
  }

  kal::Ref<DravikFile> file_;
  GtkWidget* dialog_ = nullptr;
};

// A name and a type description that look like markup show as they are.
TEST_F(ChooserDialogTest, HeaderShowsNamesLiterally) {
  // The entities stand for real angle brackets, as the third case's header shows: there the tags
  // come from the type description and not from the file name.
  mime_comment("application/x-kaltest-pic", "Kal &lt;b&gt;picture&lt;/b&gt;");
  struct Case {
    const char* name;
    const char* header;
  } cases[] = {
      {"a<b&c.txt", "Open a<b&c.txt and other files of type \"plain text document\" with:"},
      {"<span size='40000'>big.txt", "Open <span size='40000'>big.txt and other files of type \"plain text document\" with:"},
      {"pic.kpic", "Open pic.kpic and other files of type \"Kal <b>picture</b>\" with:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_for(c.name);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Open With");
    EXPECT_EQ(header(), c.header);
    if (std::string(c.name) == "a<b&c.txt") kal::test::screenshot_if_asked(dialog_, "chooser-dialog");
    // Clears dialog_ through its destroy handler before the next round. Without this, open_for()
    // would overwrite the pointer and the old dialog would stay around.
    gtk_widget_destroy(dialog_);
  }
}

TEST_F(ChooserDialogTest, LoadingThenTheRecommendedGroupOpen) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-doc;");
  update_caches();
  file_ = file_for(write_file("home/doc.kdoc", "x"));
  // Built by hand because open_for() returns only after loading, while the insensitive button and
  // the watch cursor can be seen only before that. The dialog must be shown first, as the cursor
  // is read from its GDK window.
  dialog_ = GTK_WIDGET(g_object_new(DRAVIK_TYPE_CHOOSER_DIALOG, "file", file_.get(), nullptr));
  g_signal_connect(dialog_, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog_);
  gtk_widget_show(dialog_);
  EXPECT_FALSE(gtk_widget_get_sensitive(accept_button()));
  GdkCursor* cursor = gdk_window_get_cursor(gtk_widget_get_window(dialog_));
  ASSERT_NE(cursor, nullptr) << "the watch cursor while loading";
  EXPECT_EQ(gdk_cursor_get_cursor_type(cursor), GDK_WATCH);
  loaded();
  // Null means that the window has no cursor of its own and shows its parent's again, so the watch
  // cursor was taken off and not merely replaced.
  EXPECT_EQ(gdk_window_get_cursor(gtk_widget_get_window(dialog_)), nullptr);
  GtkTreePath* first = gtk_tree_path_new_first();
  // The test has expanded nothing so far: the first group must have been opened by the dialog
  // itself.
  EXPECT_TRUE(gtk_tree_view_row_expanded(tree(), first));
  // A group row cannot be selected, and activating it toggles it.
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(tree()), first);
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(tree())), 0);
  gtk_tree_view_row_activated(tree(), first, gtk_tree_view_get_column(tree(), 0));
  EXPECT_FALSE(gtk_tree_view_row_expanded(tree(), first));
  gtk_tree_view_row_activated(tree(), first, gtk_tree_view_get_column(tree(), 0));
  EXPECT_TRUE(gtk_tree_view_row_expanded(tree(), first));
  gtk_tree_path_free(first);

  // Selecting an application shows its command and allows accepting.
  ASSERT_TRUE(select("viewer.desktop"));
  EXPECT_TRUE(gtk_widget_get_sensitive(accept_button()));
  // The entry mirrors the launcher's command line as written, field code included, and not just
  // the program's path.
  EXPECT_EQ(std::string(gtk_entry_get_text(entry())), path("bin/run-viewer") + " %f");
  // The custom command: the list is off and the entry decides.
  gtk_expander_set_expanded(expander(), TRUE);
  // Opening the expander drops the selection made above, so the list and the entry can never both
  // name a program. From here on the accept button follows the entry: off when it is empty, on
  // again with text.
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(tree())), 0);
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(tree())));
  gtk_entry_set_text(entry(), "");
  EXPECT_FALSE(gtk_widget_get_sensitive(accept_button()));
  gtk_entry_set_text(entry(), "kal-record");
  EXPECT_TRUE(gtk_widget_get_sensitive(accept_button()));
}

// Application rows are drawn as the tree's normal text (the group rows
// semi-bold, the placeholder italic); only the whole tree goes grey, while
// the custom command is open. Read off the text cell as the tree sets it
// up to draw each row.
TEST_F(ChooserDialogTest, ApplicationRowsAreDrawnInTheNormalFace) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-doc;");
  desktop_file(system_apps(), "editor.desktop", "Editor", "application/x-kaltest-doc;");
  update_caches();
  open_for("doc.kdoc");
  GtkTreeViewColumn* column = gtk_tree_view_get_column(tree(), 0);
  GtkCellRendererText* text = nullptr;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  for (GList* l = cells; l != nullptr; l = l->next)
    if (GTK_IS_CELL_RENDERER_TEXT(l->data)) text = GTK_CELL_RENDERER_TEXT(l->data);
  g_list_free(cells);
  ASSERT_NE(text, nullptr);
  GtkTreeModel* model = gtk_tree_view_get_model(tree());
  int applications = 0, groups = 0;
  // A std::function because the lambda calls itself. The first call passes null, which makes
  // gtk_tree_model_iter_children() walk the top level; each group found there is then passed back
  // in as the parent of its rows.
  std::function<void(GtkTreeIter*)> check = [&](GtkTreeIter* parent) {
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_iter_children(model, &iter, parent); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
      // One renderer draws all the rows and keeps the last row's properties. This call applies the
      // column's settings for the current row, so it has to come before the properties are read;
      // otherwise a group's semi-bold could show up on an application.
      gtk_tree_view_column_cell_set_cell_data(column, model, &iter, gtk_tree_model_iter_has_child(model, &iter), TRUE);
      gchar* name = nullptr;
      int weight = 0;
      gboolean weight_set = FALSE;
      PangoStyle style = PANGO_STYLE_NORMAL;
      gboolean sensitive = FALSE;
      g_object_get(text, "text", &name, "weight", &weight, "weight-set", &weight_set, "style", &style, "sensitive",
                   &sensitive, nullptr);
      // The trace keeps its own copy of the text, so the name can be freed on the next line.
      SCOPED_TRACE(name);
      g_free(name);
      DravikVfsMimeApplication* application = nullptr;
      gtk_tree_model_get(model, &iter, DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, -1);
      auto hold = kal::adopt(application);
      EXPECT_TRUE(sensitive);
      if (parent == nullptr) {
        ++groups;
        EXPECT_EQ(weight, PANGO_WEIGHT_SEMIBOLD);
        check(&iter);
      } else {
        if (application != nullptr) ++applications;
        // With "weight-set" off the weight is ignored when drawing, so any value is accepted then.
        // A row in a group without an application is the placeholder, which must be italic.
        EXPECT_TRUE(!weight_set || weight == PANGO_WEIGHT_NORMAL) << "weight " << weight;
        EXPECT_EQ(style, application != nullptr ? PANGO_STYLE_NORMAL : PANGO_STYLE_ITALIC);
      }
    }
  };
  check(nullptr);
  // The number of groups is fixed, but the applications have only a lower bound, since the
  // machine's own may be listed besides the two written here.
  EXPECT_EQ(groups, 2);
  EXPECT_GE(applications, 2);
  EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(tree())));
  gtk_expander_set_expanded(expander(), TRUE);
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(tree())));
  gtk_expander_set_expanded(expander(), FALSE);
  EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(tree())));
}

// The choice with "Use as default" heads the user's mimeapps.list, which
// the peers read too; in open mode the file opens with it; unchecked,
// nothing is written.
TEST_F(ChooserDialogTest, ChoosingTheDefaultAndOpening) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-doc;");
  desktop_file(system_apps(), "editor.desktop", "Editor", "application/x-kaltest-doc;");
  update_caches();
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\napplication/x-kaltest-doc=viewer.desktop\n");

  // Without opening the default button is hidden, but active.
  open_for("doc.kdoc");
  // Hidden yet active means that accepting in this mode sets the default without asking.
  // TypedCommands relies on it when it finds each new launcher at the head of the list.
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(default_button())));
  EXPECT_TRUE(gtk_toggle_button_get_active(default_button()));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(accept_button())), GTK_STOCK_OK);
  gtk_widget_destroy(dialog_);

  open_for("doc.kdoc", TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(default_button())));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(accept_button())), GTK_STOCK_OPEN);
  gtk_toggle_button_set_active(default_button(), FALSE);
  std::string before = defaults_list();
  ASSERT_TRUE(select("editor.desktop"));
  gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
  // The program runs as a separate process and records its call in its own time, so the result has
  // to be waited for. The record holds the script's name and the full path of the file.
  EXPECT_TRUE(kal::test::wait_until([&] { return !opened().empty(); }));
  EXPECT_EQ(opened(), (std::vector<std::string>{"run-editor " + home() + "/doc.kdoc"}));
  EXPECT_EQ(defaults_list(), before) << "unchecked: byte for byte as it was";
  gtk_widget_destroy(dialog_);

  open_for("other.kdoc", TRUE);
  ASSERT_TRUE(select("editor.desktop"));
  int changed = 0;
  // Connected swapped, so the handler gets the counter as its first argument; the plus turns the
  // lambda into the function pointer that G_CALLBACK can cast. The count is checked right after
  // the response, so the default must be set and announced before that call returns.
  g_signal_connect_swapped(file_.get(), "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changed);
  gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(g_str_has_prefix(defaults_list().c_str(),
                               "[Default Applications]\napplication/x-kaltest-doc=editor.desktop;\n"))
      << defaults_list();
  auto xdg = kal::test::run_command({"xdg-mime", "query", "default", "application/x-kaltest-doc"});
  EXPECT_EQ(xdg.out, "editor.desktop\n") << xdg.err;
  auto gio = kal::test::run_command({"gio", "mime", "application/x-kaltest-doc"});
  // Only the first line of gio's output names the default. The lines after it list registered
  // applications, where editor.desktop could appear without being the default.
  std::string first_line = gio.out.substr(0, gio.out.find('\n'));
  EXPECT_NE(first_line.find("Default application for"), std::string::npos) << gio.out << gio.err;
  EXPECT_TRUE(g_str_has_suffix(first_line.c_str(), ": editor.desktop")) << gio.out;
}

// Typed commands: each gives a valid launcher in the user's applications
// folder, or the error dialog and nothing at all; never a file elsewhere.
TEST_F(ChooserDialogTest, TypedCommands) {
  // Copied into a string because g_setenv() may invalidate what g_getenv() returned. The test's
  // bin folder goes in front so that bare names such as "kal-record" are found there; the old
  // value is put back at the end.
  std::string old_path = g_getenv("PATH");
  g_setenv("PATH", (path("bin") + ":" + old_path).c_str(), TRUE);
  std::string spaced = write_file("my tools/run me", "#!/bin/sh\nexit 0\n", 0755);
  std::string outside = path("outside/target.desktop");
  g_mkdir_with_parents(user_apps().c_str(), 0755);
  // The link's target does not exist, so a check that follows links would take the name for free,
  // and writing through it would create outside/target.desktop. The last case expects the next
  // name, with "-1", instead.
  ASSERT_EQ(symlink(outside.c_str(), (user_apps() + "/dangling-usercreated.desktop").c_str()), 0);
  write_file("bin/dangling", "#!/bin/sh\nexit 0\n", 0755);

  struct Case {
    std::string command;
    std::string entry;  // the new launcher, or "" for the error dialog
    std::string error;
  } cases[] = {
      {"kal-record", "kal-record-usercreated.desktop", ""},
      {"   kal-record %f", "kal-record-usercreated-1.desktop", ""},
      {"\"" + spaced + "\" %f", "run_me-usercreated.desktop", ""},
      {"\"kal-record %f", "", "Failed to add new application \"\"kal-record %f\"."},
      {"/", "", "Failed to add new application \"/\"."},
      {"..", "", "Failed to add new application \"..\"."},
      {"  ", "", "Failed to add new application \"  \"."},
      // A program that is not there leaves no launcher behind, in the
      // folder or outside it.
      {"../../kal-x %f", "", "Failed to add new application \"kal-x\"."},
      // A link where the launcher would go is not followed.
      {"dangling %f", "dangling-usercreated-1.desktop", ""},
  };
  // The cases build on each other, as they share one applications folder: the second "kal-record"
  // gets "-1" only because the first has left its launcher there. Reordering them changes the
  // expected names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::set<std::string> before = entries_in(user_apps());
    open_for("doc.kdoc");
    gtk_expander_set_expanded(expander(), TRUE);
    gtk_entry_set_text(entry(), c.command.c_str());
    // Must exist before the response is sent, because an error dialog would come up during that
    // call and wait for an answer.
    kal::test::DialogAnswerer answerer({GTK_RESPONSE_CLOSE, GTK_RESPONSE_CLOSE});
    gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
    std::set<std::string> added;
    for (const auto& name : entries_in(user_apps()))
      if (before.count(name) == 0) added.insert(name);
    // Compares the whole set of new names, so a stray extra launcher fails the case as much as a
    // wrong or absent one.
    EXPECT_EQ(added, c.entry.empty() ? std::set<std::string>{} : std::set<std::string>{c.entry});
    if (c.error.empty()) {
      EXPECT_TRUE(answerer.seen().empty()) << answerer.seen()[0].text << answerer.seen()[0].secondary_text;
      EXPECT_TRUE(g_str_has_prefix(defaults_list().c_str(),
                                   ("[Default Applications]\napplication/x-kaltest-doc=" + c.entry).c_str()))
          << "accepted: the new launcher is the default";
    } else {
      ASSERT_FALSE(answerer.seen().empty());
      EXPECT_EQ(answerer.seen()[0].text, c.error);
    }
    gtk_widget_destroy(dialog_);
  }
  EXPECT_FALSE(g_file_test(outside.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test(path("outside").c_str(), G_FILE_TEST_EXISTS));
  // Where "../../kal-x" would land if the typed path were used for the launcher's name: two levels
  // up from .local/share/applications is .local.
  EXPECT_FALSE(g_file_test((home() + "/.local/kal-x-usercreated.desktop").c_str(), G_FILE_TEST_EXISTS));
  // The launchers read as the commands were typed.
  std::string launcher = read_file(user_apps() + "/run_me-usercreated.desktop");
  // The blank survives in the displayed name, while the file name has an underscore in its place:
  // "run me" is stored in run_me-usercreated.desktop.
  EXPECT_NE(launcher.find("Name=run me\n"), std::string::npos) << launcher;
  EXPECT_NE(launcher.find("MimeType=application/x-kaltest-doc\n"), std::string::npos) << launcher;
  g_setenv("PATH", old_path.c_str(), TRUE);
}

// The name is the last path component of the command's first word, after quotes are resolved:
// '/opt/it''s/x' joins to /opt/its/x and gives "x". Unbalanced quotes, an empty first word, and
// words that name only a folder ("/", "." and "..") are refused.
TEST_F(ChooserDialogTest, CommandNames) {
  struct Case {
    const char* command;
    const char* name;  // NULL: refused
  } cases[] = {
      {"gimp %f", "gimp"},
      {"  gimp %f", "gimp"},
      {"/usr/bin/gimp-2.10 --new %U", "gimp-2.10"},
      {"\"/opt/My Tools/run\" %f", "run"},
      {"'/opt/it''s/x'", "x"},
      {"../../x %f", "x"},
      {"/opt/dir/", "dir"},
      {"\"gimp", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"/", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"\"\" %f", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    kal::Error error;
    kal::GChars name(_dravik_chooser_dialog_command_name(c.command, error.out()));
    EXPECT_STREQ(name.get(), c.name);
    // Exactly one of the two comes back: a name without an error, or an error without a name.
    EXPECT_EQ(error.get() != nullptr, c.name == nullptr);
  }
}

// A browsed program's file name becomes command-line text that runs that
// very file; bare, a name with a blank would run only its first part.
TEST_F(ChooserDialogTest, BrowsedProgramsAreQuoted) {
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"/usr/bin/gimp", "/usr/bin/gimp"},
      {"/opt/100%/run", "/opt/100%%/run"},
      {"/opt/My Tools/run", "\"/opt/My Tools/run\""},
      {"/opt/it's", "\"/opt/it's\""},
      {"/opt/a\"b", nullptr},
      {"/opt/$HOME/x", nullptr},
      {"/opt/back\\slash", nullptr},
      {"/opt/`id`;&|<>~*?#()", nullptr},
      {"/opt/tab\there 50%", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    kal::GChars text(_dravik_chooser_dialog_quote_program(c.file));
    // A null text leaves the exact quoting open; such a case is judged only by the round trip
    // below. The percent sign is doubled because a single one would start a field code.
    if (c.text != nullptr) {
      EXPECT_STREQ(text.get(), c.text);
    }
    gint argc = 0;
    gchar** argv = nullptr;
    // Parses the text the way a launcher's command is parsed. It must give one word, equal to the
    // original file name with all its special characters.
    ASSERT_TRUE(dravik_vfs_exec_parse(text.get(), TRUE, nullptr, nullptr, nullptr, nullptr, FALSE, &argc, &argv,
                                      nullptr))
        << text.get();
    kal::GStrv words(argv);
    ASSERT_EQ(argc, 1) << text.get();
    EXPECT_STREQ(words.get()[0], c.file) << text.get();
  }
  // What the quotes prevent.
  gint argc = 0;
  gchar** argv = nullptr;
  ASSERT_TRUE(dravik_vfs_exec_parse("/opt/My Tools/run", TRUE, nullptr, nullptr, nullptr, nullptr, FALSE, &argc,
                                    &argv, nullptr));
  kal::GStrv words(argv);
  EXPECT_STREQ(words.get()[0], "/opt/My");
}

TEST_F(ChooserDialogTest, RemoveLauncherOnlyForTheUsersOwn) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-doc;");
  update_caches();
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  kal::Error error;
  // Added before the dialog opens, so that its model lists the launcher. It becomes
  // mine-usercreated.desktop in the user's own folder, in contrast to viewer.desktop among the
  // system applications.
  auto mine = kal::adopt(dravik_vfs_mime_database_add_application(
      database.get(), mime_info("application/x-kaltest-doc").get(), "mine", recorder_.c_str(), error.out()));
  ASSERT_TRUE(mine) << error.message();
  open_for("doc.kdoc");

  // The menu as it shows: each item's label and sensitivity; closed again.
  struct MenuSeen {
    std::vector<std::pair<std::string, bool>> items;
    GtkWidget* activate = nullptr;  // an item to activate instead of closing
    bool choose = false;
  } seen;
  // Signals are registered when their class is initialised, so taking a class reference makes sure
  // that the lookup finds "map".
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_id = g_signal_lookup("map", GTK_TYPE_WIDGET);
  // The hook runs for every widget that is mapped, so it passes over those that are not menus.
  // Returning TRUE keeps it installed, so one hook serves all the popups of this test. It points
  // to the local record and is therefore removed at the end.
  gulong hook = g_signal_add_emission_hook(
      map_id, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* s = static_cast<MenuSeen*>(data);
        GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
        if (!GTK_IS_MENU(object)) return TRUE;
        GList* items = gtk_container_get_children(GTK_CONTAINER(object));
        for (GList* l = items; l != nullptr; l = l->next) {
          GtkWidget* label = gtk_bin_get_child(GTK_BIN(l->data));
          s->items.push_back({gtk_label_get_label(GTK_LABEL(label)), gtk_widget_get_sensitive(GTK_WIDGET(l->data)) != 0});
          s->activate = GTK_WIDGET(l->data);
        }
        g_list_free(items);
        // The menu is still being mapped while the hook runs, so closing it or activating its item
        // is left to an idle callback. The test reads its results right after emitting
        // "popup-menu", so all this has to happen within that emission.
        g_idle_add(
            [](gpointer d) -> gboolean {
              auto* s = static_cast<MenuSeen*>(d);
              if (s->choose)
                gtk_menu_shell_activate_item(GTK_MENU_SHELL(gtk_widget_get_parent(s->activate)), s->activate, TRUE);
              else
                gtk_menu_shell_deactivate(GTK_MENU_SHELL(gtk_widget_get_parent(s->activate)));
              return FALSE;
            },
            s);
        return TRUE;
      },
      &seen, nullptr);

  gboolean handled = FALSE;
  ASSERT_TRUE(select("viewer.desktop"));
  g_signal_emit_by_name(tree(), "popup-menu", &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(seen.items, (std::vector<std::pair<std::string, bool>>{{"_Remove Launcher", false}}))
      << "a system application";

  // The hook appends, so the first menu's items must be cleared or the comparison below would see
  // both. From now on the idle callback activates the item instead of closing the menu.
  seen.items.clear();
  seen.choose = true;
  ASSERT_TRUE(select("mine-usercreated.desktop"));
  int changed = 0;
  g_signal_connect_swapped(file_.get(), "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changed);
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_YES});
  g_signal_emit_by_name(tree(), "popup-menu", &handled);
  EXPECT_EQ(seen.items, (std::vector<std::pair<std::string, bool>>{{"_Remove Launcher", true}}));
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Are you sure that you want to remove \"mine\"?");
  // Removal has to show in three places: the launcher file is gone, the file object has announced
  // one change, and the open dialog's list no longer has the row.
  EXPECT_FALSE(g_file_test((user_apps() + "/mine-usercreated.desktop").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(select("mine-usercreated.desktop"));

  // A group row holds no application: no menu.
  seen.items.clear();
  // Group rows refuse selection, so the state tested is an empty selection. The signal must then
  // report itself unhandled, and the hook must record nothing.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(tree()));
  g_signal_emit_by_name(tree(), "popup-menu", &handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(seen.items.empty());
  g_signal_remove_emission_hook(map_id, hook);
}

TEST_F(ChooserDialogTest, DeletingTheFileClosesTheDialog) {
  open_for("doc.kdoc");
  // Deleted behind the dialog's back, so the dialog has to notice it while the main loop runs.
  // dialog_ turns null through the destroy handler from open_for().
  ASSERT_EQ(unlink((home() + "/doc.kdoc").c_str()), 0);
  EXPECT_TRUE(kal::test::wait_until([&] { return dialog_ == nullptr; }));
}

// Through the entry point the file object uses: on the parent's screen,
// modal and transient, gone after its answer, kept by the application
// meanwhile.
TEST_F(ChooserDialogTest, ShownForAParent) {
  file_ = file_for(write_file("home/doc.kdoc", "x"));
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* inner = gtk_label_new("");
  gtk_container_add(GTK_CONTAINER(parent), inner);
  auto application = kal::adopt(dravik_application_get());
  // Given the label inside the window and not the window itself, so the toplevel has to be looked
  // up from it. The dialog is not returned, which is why the test searches the list of toplevels.
  dravik_show_chooser_dialog(inner, file_.get(), TRUE);
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* shown = nullptr;
  for (GList* l = windows; l != nullptr; l = l->next)
    if (DRAVIK_IS_CHOOSER_DIALOG(l->data)) shown = GTK_WIDGET(l->data);
  g_list_free(windows);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(shown)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), GTK_WINDOW(parent));
  EXPECT_TRUE(dravik_chooser_dialog_get_open(DRAVIK_CHOOSER_DIALOG(shown)));
  EXPECT_EQ(dravik_chooser_dialog_get_file(DRAVIK_CHOOSER_DIALOG(shown)), file_.get());
  // The parent was never handed to the application here, so it is the dialog that must account for
  // this.
  EXPECT_TRUE(dravik_application_has_windows(application.get()));
  GtkWidget* gone = shown;
  // Watches for destruction through a pointer of its own. Unlike the dialogs the other tests
  // create directly and destroy themselves, this one must be gone by the time the response call
  // returns.
  g_signal_connect(shown, "destroy", G_CALLBACK(gtk_widget_destroyed), &gone);
  gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(gone, nullptr);
  gtk_widget_destroy(parent);
}

}  // namespace
