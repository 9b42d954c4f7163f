// The launcher: its menu entries as the selection changes, and what
// activating them opens, with recording programs as the applications.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/window/dravik-launcher.h"
#include "app/window/dravik-window.h"
#include "config/reloc.h"
#include "tests/app/window/window-fixture.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace kal::test {
namespace {

// A test runs in one pattern: select() hands files to the launcher, action(), label(), shown() and
// items() read what the menus became, gtk_action_activate() triggers an entry, and wait_opened()
// with opened() tells which programs ran. The launcher is given a toplevel that is not shown and
// an action group that plays the window's part. Requests for a folder are noted in asked_ but not
// carried out.
class LauncherTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    // A skip in the base SetUp() returns from that function alone, so it has to be asked about
    // here. Leaving early keeps window_ null, which TearDown() checks for.
    if (IsSkipped()) return;
    preferences_ = adopt(dravik_preferences_get_default());
    // Tests pick folders by position and expect their names, so the order matters: folders_[0] is
    // "one" and folders_[1] is "two".
    for (const char* dir : {"one", "two", "three"}) folders_.push_back(file_for(make_dir(dir)));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    ui_manager_ = adopt(gtk_ui_manager_new());
    // The menus the window owns.
    window_group_ = adopt(gtk_action_group_new("DravikWindow"));
    // The UI manager needs an action for each menu it builds, so these stand ready before the
    // launcher is attached. Name and label are the same string, which is why the expected lists
    // below contain a literal "sendto-menu".
    for (const char* name : {"file-menu", "sendto-menu", "file-context-menu"}) {
      auto action = adopt(gtk_action_new(name, name, nullptr, nullptr));
      // The group takes its own reference, so the action outlives the local one dropped at the end
      // of the pass.
      gtk_action_group_add_action(window_group_.get(), action.get());
    }
    gtk_ui_manager_insert_action_group(ui_manager_.get(), window_group_.get(), 0);
    make_launcher(FALSE);
  }
  void TearDown() override {
    // The launcher is released while the window and the UI manager it was given still exist; the
    // idle run then lets pending callbacks finish before the manager and the group go.
    launcher_.reset();
    if (window_ != nullptr) gtk_widget_destroy(window_);
    run_until_idle();
    ui_manager_.reset();
    window_group_.reset();
    folders_.clear();
    preferences_.reset();
    WindowPartTest::TearDown();
  }

  // Replaces the launcher, so a test can start over with another new_window_only or a changed
  // preference. The window, the UI manager and its action group are reused.
  void make_launcher(gboolean new_window_only) {
    launcher_ = adopt(dravik_launcher_new(new_window_only, nullptr));
    dravik_launcher_set_widget(launcher_.get(), window_);
    // (Setting the folder does not update the menus; the manager does.)
    dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(launcher_.get()), file_for(home()).get());
    dravik_component_set_ui_manager(DRAVIK_COMPONENT(launcher_.get()), ui_manager_.get());
    // Requests made to an earlier launcher are forgotten, so counts start from zero with the new
    // one.
    asked_.clear();
    g_signal_connect(launcher_.get(), "change-directory",
                     G_CALLBACK(+[](DravikNavigator*, DravikFile* folder, std::vector<std::string>* asked) {
                       asked->push_back(folder->info->display_name);
                     }),
                     &asked_);
  }
  // Returns with the menus settled: after the idle run the UI manager is made to apply pending
  // changes at once instead of in its own idle. The list borrows the files, so g_list_free() drops
  // just the nodes. An empty vector gives a null list, which clears the selection.
  void select(const std::vector<Ref<DravikFile>>& files) {
    GList* list = nullptr;
    for (const auto& file : files) list = g_list_append(list, file.get());
    dravik_component_set_selected_files(DRAVIK_COMPONENT(launcher_.get()), list);
    g_list_free(list);
    run_until_idle();  // the send-to menu follows in an idle
    gtk_ui_manager_ensure_update(ui_manager_.get());
  }
  // Looks in the launcher's own group, where an unknown name yields null. The helpers below pass
  // the result straight on, so they expect a name that exists.
  GtkAction* action(const std::string& name) {
    return gtk_action_group_get_action(_dravik_launcher_get_action_group(launcher_.get()), name.c_str());
  }
  // g_object_get() hands out a copy of the string, which GChars holds. An unset label reads as an
  // empty string, and the mnemonic underscore stays in, as in "_Open".
  std::string label(const char* name) {
    GChars text;
    g_object_get(action(name), "label", &text, nullptr);
    return text ? text.get() : "";
  }
  std::string property(const char* name, const char* property) {
    GChars text;
    g_object_get(action(name), property, &text, nullptr);
    return text ? text.get() : "";
  }
  // This reads the flag of the action itself, whatever the state of its group or of the menu items
  // made from it.
  bool shown(const char* name) { return gtk_action_get_visible(action(name)); }
  bool sensitive(const char* name) { return gtk_action_get_sensitive(action(name)); }
  // The name carries the launcher's address and so fits the current launcher_ only; build it again
  // after make_launcher(). The index starts at 0: kind "sendto" with i 0 gives
  // "dravik-launcher-sendto0-" followed by the pointer.
  std::string addon(const char* kind, int i) {
    GChars name(g_strdup_printf("dravik-launcher-%s%d-%p", kind, i, static_cast<void*>(launcher_.get())));
    return name.get();
  }
  // The labels of the menu items under a UI path, in order ("---" for a
  // separator), visible ones only.
  std::vector<std::string> items(const char* path) {
    std::vector<std::string> out;
    // A path may lead to a menu item, whose submenu is then read, or to a popup such as
    // "/file-context-menu", which is the menu itself. A path without a widget gives an empty
    // result.
    GtkWidget* widget = gtk_ui_manager_get_widget(ui_manager_.get(), path);
    if (widget == nullptr) return out;
    GtkWidget* menu = GTK_IS_MENU_ITEM(widget) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)) : widget;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* lp = children; lp != nullptr; lp = lp->next) {
      if (!gtk_widget_get_visible(GTK_WIDGET(lp->data))) continue;
      // A separator has no label child and so falls through to the dashes. gtk_label_get_text()
      // leaves out mnemonics, so an entry whose label() is "_Open" would appear here as "Open".
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(lp->data));
      out.push_back(GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "---");
    }
    g_list_free(children);
    return out;
  }

  Ref<DravikPreferences> preferences_;
  std::vector<Ref<DravikFile>> folders_;
  GtkWidget* window_ = nullptr;
  Ref<GtkUIManager> ui_manager_;
  Ref<GtkActionGroup> window_group_;
  Ref<DravikLauncher> launcher_;
  std::vector<std::string> asked_;
};

TEST_F(LauncherTest, FolderSelections) {
  // The last two columns are the visibility of the extra entries. For one folder in a window the
  // preference decides which is offered: the new window while it is off, the same window while it
  // is on. A launcher made with new_window_only, or three folders, offers neither. With nothing
  // selected the new-window entry stays visible but insensitive, which is why its sensitivity is
  // checked separately, against exactly one folder.
  struct Case {
    const char* name;
    gboolean new_window_only;
    gboolean always_new_window;
    int folders;
    const char* open_label;
    bool open_sensitive, new_window, same_window;
  } cases[] = {
      {"one folder", FALSE, FALSE, 1, "_Open", true, true, false},
      {"one folder, always a new window", FALSE, TRUE, 1, "_Open", true, false, true},
      {"one folder on the desktop", TRUE, FALSE, 1, "_Open", true, false, false},
      {"three folders", FALSE, FALSE, 3, "Open in 3 New Windows", true, false, false},
      {"nothing", FALSE, FALSE, 0, "_Open", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the launcher is built, so that it starts out with the value of the case.
    g_object_set(preferences_.get(), "always-new-window", c.always_new_window, nullptr);
    make_launcher(c.new_window_only);
    // Takes the first c.folders entries; the count may run from 0, an empty selection, to the
    // three folders SetUp() made.
    select(std::vector<Ref<DravikFile>>(folders_.begin(), folders_.begin() + c.folders));
    EXPECT_EQ(label("open"), c.open_label);
    EXPECT_EQ(sensitive("open"), c.open_sensitive);
    EXPECT_EQ(shown("open-in-new-window"), c.new_window);
    EXPECT_EQ(shown("open-in-same-window"), c.same_window);
    EXPECT_EQ(sensitive("open-in-new-window"), c.folders == 1);
    EXPECT_FALSE(shown("open-with-other"));
  }
  // Without a folder of its own the launcher opens one in a new window.
  make_launcher(FALSE);
  // The last case left the preference off, so the different label here comes from the cleared
  // folder alone.
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(launcher_.get()), nullptr);
  select({folders_[0]});
  EXPECT_EQ(label("open"), "_Open in New Window");
}

TEST_F(LauncherTest, OpeningFolders) {
  // One folder: shown in this window.
  select({folders_[0]});
  gtk_action_activate(action("open"));
  EXPECT_EQ(asked_, std::vector<std::string>{"one"});

  // Three: a question first; Cancel opens nothing.
  select(folders_);
  {
    // The answerer has to exist before the activation that brings up the dialog; the block ends it
    // before the next selection.
    DialogAnswerer answerer({GTK_RESPONSE_CANCEL});
    gtk_action_activate(action("open"));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, "Are you sure you want to open all folders?");
    EXPECT_EQ(answerer.seen()[0].secondary_text, "This will open 3 separate file manager windows.");
  }
  EXPECT_EQ(asked_.size(), 1u);

  // A folder and two files: the folder goes to a new window without a
  // question, then the files open.
  add_application("editor.desktop", "editor", "application/x-kaltest-doc;");
  auto a = file_for(make_file("a.kdoc", "a"));
  auto b = file_for(make_file("b.kdoc", "b"));
  // The folder stands between the files, yet they still have to reach the editor together and in
  // selection order, as "editor a.kdoc b.kdoc" in a single run.
  select({a, folders_[1], b});
  auto application = adopt(dravik_application_get());
  {
    // No dialog is expected. Should one appear, it has an answer waiting, and the check of seen()
    // fails.
    DialogAnswerer answerer({GTK_RESPONSE_OK});
    gtk_action_activate(action("open"));
    EXPECT_TRUE(answerer.seen().empty());
  }
  GList* windows = dravik_application_get_windows(application.get());
  ASSERT_EQ(g_list_length(windows), 1u);
  auto* opened_window = DRAVIK_WINDOW(windows->data);
  // Frees the list alone; the window lives on until it is destroyed at the end of the test. Its
  // folder is compared by object identity, not by path.
  g_list_free(windows);
  EXPECT_EQ(dravik_window_get_current_directory(opened_window), folders_[1].get());
  EXPECT_EQ(asked_.size(), 1u);
  ASSERT_TRUE(wait_opened(1));
  EXPECT_EQ(opened(), std::vector<std::string>{"editor a.kdoc b.kdoc"});
  gtk_widget_destroy(GTK_WIDGET(opened_window));
}

TEST_F(LauncherTest, NewProcessesRunTheProgramItself) {
  const gchar* program = _dravik_launcher_program_path();
  EXPECT_STREQ(program, reloc_get_program_path());
  EXPECT_TRUE(g_path_is_absolute(_dravik_launcher_program_path()));

  // A one-element list on the stack, with data, next and prev. Nothing has to be freed, and the
  // second call below reuses it.
  GList folders = {folders_[0].get(), nullptr, nullptr};
  // The recorder takes the place of the file manager's program, so the new process writes down its
  // own name and the folder it was given: "record one".
  _dravik_launcher_open_in_new_processes(launcher_.get(), recorder_.c_str(), &folders, gdk_screen_get_default());
  ASSERT_TRUE(wait_opened(1));
  EXPECT_EQ(opened(), std::vector<std::string>{"record one"});

  // A program that cannot start is reported.
  DialogAnswerer answerer({GTK_RESPONSE_OK});
  _dravik_launcher_open_in_new_processes(launcher_.get(), path("bin/missing-program").c_str(), &folders,
                                         gdk_screen_get_default());
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to open \"one\" in a new window.");
}

TEST_F(LauncherTest, ApplicationsOfTheSelection) {
  // Entries added with a final false appear as further choices beside the default. In a desktop
  // entry "%f" stands for a single file and "%F" for a list of files.
  add_application("editor.desktop", "editor", "application/x-kaltest-doc;");
  add_application("viewer.desktop", "viewer", "application/x-kaltest-doc;", "%f", false);
  add_application("lister.desktop", "lister", "application/x-kaltest-doc;", "%F", false);
  add_application("painter.desktop", "painter", "application/x-kaltest-pic;");
  for (const char* other : {"p1", "p2", "p3"})
    add_application(std::string(other) + ".desktop", other, "application/x-kaltest-pic;", "%F", false);
  auto a = file_for(make_file("a.kdoc", "a"));
  auto b = file_for(make_file("b.kdoc", "b"));

  // The default names "open"; two others stand right under it.
  select({a});
  EXPECT_EQ(label("open"), "editor");
  EXPECT_EQ(property("open", "tooltip"), "Use \"editor\" to open the selected file");
  EXPECT_TRUE(shown("open-with-other"));
  EXPECT_FALSE(shown("open-with-other-in-menu"));
  // Compare with the last selection of this test: two other applications stand inline after a
  // separator, while three move into the submenu, and the chooser entry changes from
  // open-with-other to open-with-other-in-menu.
  EXPECT_EQ(items("/main-menu/file-menu"),
            (std::vector<std::string>{"editor", "---", "viewer", "lister", "Open With Other Application...",
                                      "sendto-menu"}));
  EXPECT_EQ(items("/file-context-menu").front(), "editor");

  // The index counts the other applications without the default, so 0 is the viewer.
  gtk_action_activate(action(addon("addon-application", 0)));
  ASSERT_TRUE(wait_opened(1));
  EXPECT_EQ(opened(), std::vector<std::string>{"viewer a.kdoc"});

  // Both files go to the default in one run.
  select({a, b});
  EXPECT_EQ(property("open", "tooltip"), "Use \"editor\" to open the selected files");
  gtk_action_activate(action("open"));
  // opened() collects over the whole test, so the number waited for is the total, and the new run
  // is at index 1.
  ASSERT_TRUE(wait_opened(2));
  EXPECT_EQ(opened()[1], "editor a.kdoc b.kdoc");

  // Three other applications all go into "Open With".
  auto c = file_for(make_file("c.kpic", "c"));
  select({c});
  EXPECT_EQ(label("open"), "painter");
  EXPECT_FALSE(shown("open-with-other"));
  EXPECT_TRUE(shown("open-with-other-in-menu"));
  EXPECT_EQ(items("/main-menu/file-menu/placeholder-launcher/open-with-menu"),
            (std::vector<std::string>{"p1", "p2", "p3", "---", "Open With Other Application..."}));
  EXPECT_EQ(items("/main-menu/file-menu"),
            (std::vector<std::string>{"painter", "Open With", "sendto-menu"}));
}

// A default chosen while the file stays selected (in the Open With
// dialog, or by another program) names the menu's first entry at once;
// "open" never keeps starting the application that was the default.
TEST_F(LauncherTest, NewDefaultReachesTheMenuOfTheSameSelection) {
  add_application("editor.desktop", "editor", "application/x-kaltest-doc;");
  add_application("viewer.desktop", "viewer", "application/x-kaltest-doc;", "%f", false);
  auto a = file_for(make_file("a.kdoc", "a"));
  select({a});
  ASSERT_EQ(label("open"), "editor");

  auto database = adopt(dravik_vfs_mime_database_get_default());
  auto viewer = adopt(dravik_vfs_mime_application_new_from_desktop_id("viewer.desktop"));
  ASSERT_TRUE(viewer);
  Error error;
  // The selection is not touched from here on, so the new label must come from the changed default
  // reaching the launcher and not from another select().
  ASSERT_TRUE(dravik_vfs_mime_database_set_default_application(database.get(), dravik_file_get_mime_info(a.get()),
                                                               viewer.get(), error.out()))
      << error.message();
  run_until_idle();
  gtk_ui_manager_ensure_update(ui_manager_.get());
  EXPECT_EQ(label("open"), "viewer");
  EXPECT_EQ(items("/file-context-menu").front(), "viewer");
  // Activating shows that the entry starts the new default and does not merely carry its name.
  gtk_action_activate(action("open"));
  ASSERT_TRUE(wait_opened(1));
  EXPECT_EQ(opened(), std::vector<std::string>{"viewer a.kdoc"});

  // A default written by another program comes in through the monitor.
  write_file("home/.config/mimeapps.list", "[Default Applications]\napplication/x-kaltest-doc=editor.desktop;\n");
  // The change arrives in its own time, so the loop polls for up to 300 passes and ends as soon as
  // the label is right; otherwise the check after it fails.
  for (int i = 0; i < 300 && label("open") != "editor"; ++i) {
    run_until_idle(10);
    gtk_ui_manager_ensure_update(ui_manager_.get());
  }
  EXPECT_EQ(label("open"), "editor");
}

TEST_F(LauncherTest, FilesOfDifferentTypes) {
  add_application("editor.desktop", "editor", "application/x-kaltest-doc;");
  add_application("painter.desktop", "painter", "application/x-kaltest-pic;");
  auto doc = file_for(make_file("a.kdoc", "a"));
  auto pic = file_for(make_file("b.kpic", "b"));
  // The length is given because the content holds a zero byte, at which a plain literal would end.
  auto unknown = file_for(make_file("c.kal-unknown", std::string("\x01\x02\x00\x03", 4)));

  select({doc, pic});
  EXPECT_EQ(label("open"), "_Open With Default Applications");
  EXPECT_EQ(property("open", "tooltip"), "Open the selected files with the default applications");
  EXPECT_FALSE(shown("open-with-other"));
  gtk_action_activate(action("open"));
  ASSERT_TRUE(wait_opened(2));
  auto runs = opened();
  // Two programs run side by side and may log in either order; sorting makes the comparison
  // independent of that.
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{"editor a.kdoc", "painter b.kpic"}));

  // A file without an application stops the files after it.
  select({doc, unknown, pic});
  {
    DialogAnswerer answerer({GTK_RESPONSE_OK});
    gtk_action_activate(action("open"));
    ASSERT_EQ(answerer.seen().size(), 1u);  // the chooser, not built yet
  }
  // The total is the two earlier runs plus the editor's. The longer idle run after it gives an
  // unwanted painter run time to be logged before the count is checked.
  ASSERT_TRUE(wait_opened(3));
  run_until_idle(300);
  runs = opened();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2], "editor a.kdoc");

  // One file without any application: "open" is the chooser.
  select({unknown});
  EXPECT_EQ(label("open"), "_Open With Other Application...");
  EXPECT_FALSE(shown("open-with-other"));
}

TEST_F(LauncherTest, Executables) {
  // The scripts write the log themselves: their name, then a dot that closes the entry, which
  // opened() returns as "run1" and "run2". They carry mode 0755 because the launcher has to see
  // them as executable to offer "_Execute".
  auto run1 = file_for(write_file("home/run1", "#!/bin/sh\necho run1 >> '" + log_ + "'; echo . >> '" + log_ + "'\n", 0755));
  auto run2 = file_for(write_file("home/run2", "#!/bin/sh\necho run2 >> '" + log_ + "'; echo . >> '" + log_ + "'\n", 0755));
  select({run1, run2});
  EXPECT_EQ(label("open"), "_Execute");
  EXPECT_EQ(property("open", "tooltip"), "Execute the selected files");
  EXPECT_EQ(property("open", "stock-id"), GTK_STOCK_EXECUTE);
  EXPECT_FALSE(shown("open-with-other"));
  gtk_action_activate(action("open"));
  ASSERT_TRUE(wait_opened(2));
  auto runs = opened();
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{"run1", "run2"}));
}

TEST_F(LauncherTest, SendTo) {
  // SetUp() has already built the launcher, so the refresh that follows select() has to bring this
  // entry in. Its command is the recorder itself, hence "record" as the logged name.
  write_file("home/.local/share/Dravik/sendto/archive.desktop",
             "[Desktop Entry]\nType=Application\nName=Archive\nExec=" + recorder_ + " %F\n");
  auto doc = file_for(make_file("a.kdoc", "a"));
  select({doc});
  EXPECT_TRUE(shown("sendto-desktop"));
  EXPECT_EQ(label("sendto-desktop"), "Desktop (Create Link)");
  EXPECT_EQ(items("/main-menu/file-menu/sendto-menu"),
            (std::vector<std::string>{"Desktop (Create Link)", "Archive", "Mail Recipient"}));
  EXPECT_EQ(items("/file-context-menu/sendto-menu"), items("/main-menu/file-menu/sendto-menu"));
  EXPECT_EQ(property(addon("sendto", 0).c_str(), "tooltip"), "Send the selected file to \"Archive\"");
  gtk_action_activate(action(addon("sendto", 0)));
  ASSERT_TRUE(wait_opened(1));
  EXPECT_EQ(opened(), std::vector<std::string>{"record a.kdoc"});

  // Nothing links to the desktop from the trash.
  select({file_for("trash:///")});
  EXPECT_FALSE(shown("sendto-desktop"));
  // One file gives the singular "Create Link"; an empty selection gives the plural, although the
  // entry is hidden.
  select({});
  EXPECT_FALSE(shown("sendto-desktop"));
  EXPECT_EQ(label("sendto-desktop"), "Desktop (Create Links)");
  EXPECT_FALSE(sensitive("open"));
  EXPECT_EQ(label("open"), "_Open");
}

TEST_F(LauncherTest, AHandlerThatCannotStartIsReported) {
  add_application("editor.desktop", "editor", "application/x-kaltest-doc;");
  auto doc = file_for(make_file("a.kdoc", "a"));
  select({doc});
  ASSERT_EQ(label("open"), "editor");
  // The desktop entry stays in place, so the menu still names the editor, but starting it now
  // fails.
  ASSERT_EQ(g_unlink(path("bin/editor").c_str()), 0);
  DialogAnswerer answerer({GTK_RESPONSE_OK});
  gtk_action_activate(action("open"));
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to open file \"a.kdoc\".");
}

TEST_F(LauncherTest, LetsGoOfItsWidgetAndMenus) {
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  dravik_launcher_set_widget(launcher_.get(), other);
  gtk_widget_destroy(other);
  GtkWidget* widget = nullptr;
  // For a live widget g_object_get() would add a reference; null is expected here, so there is
  // nothing to release.
  g_object_get(launcher_.get(), "widget", &widget, nullptr);
  EXPECT_EQ(widget, nullptr);

  // Detaching must take back both the merged menu entries and the action group. The window's own
  // group has no "open", so finding that name afterwards would mean the launcher's group had
  // stayed behind.
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(launcher_.get()), nullptr);
  gtk_ui_manager_ensure_update(ui_manager_.get());
  EXPECT_EQ(gtk_ui_manager_get_widget(ui_manager_.get(), "/main-menu/file-menu/placeholder-launcher/open"), nullptr);
  EXPECT_EQ(dravik_gtk_ui_manager_get_action_by_name(ui_manager_.get(), "open"), nullptr);
}

}  // namespace
}  // namespace kal::test
