// The location entry in a real window (typed folders and files, Escape,
// the places menu) and the "Open Location" dialog.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-file-hooks.h"
#include "app/window/dravik-location-dialog.h"
#include "app/window/dravik-location-entry.h"
#include "app/window/dravik-path-entry.h"
#include "tests/app/window/shots.h"
#include "tests/app/window/window-fixture.h"
#include "widgets/ruk-gtk-extensions.h"

namespace kal::test {
namespace {

// Holds a location entry on ~/Documents in a focused window and notes in asked_ the display name
// of each folder the entry asks to change to. The handler merely records the request and nobody
// sets current-directory afterwards, so the entry stays on Documents and text it restores is the
// Documents path. Tests drive the entry with real keys and clicks, let the main loop go idle, then
// read text() and asked_. asked_ grows through a test, so later checks count earlier requests too.
class LocationEntryTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so the flag has to be looked at
    // here before any widget is created.
    if (IsSkipped()) return;
    for (const char* dir : {"Documents", "Music"}) make_dir(dir);
    make_file("notes.txt", "notes\n");
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 520, -1);
    // The new widget's floating reference is taken over by the window it is added to.
    // location_entry_ and entry_ are therefore borrowed pointers, good until TearDown destroys the
    // window.
    location_entry_ = DRAVIK_LOCATION_ENTRY(g_object_new(DRAVIK_TYPE_LOCATION_ENTRY, nullptr));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(location_entry_));
    entry_ = _dravik_location_entry_get_path_entry(location_entry_);
    documents_ = file_for(home() + "/Documents");
    g_object_set(location_entry_, "current-directory", documents_.get(), nullptr);
    // The plus sign turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // can cast; the vector travels as user data. The handler is connected after current-directory
    // is set, so the initial folder cannot show up in asked_.
    g_signal_connect(location_entry_, "change-directory",
                     G_CALLBACK(+[](DravikNavigator*, DravikFile* folder, std::vector<std::string>* asked) {
                       asked->push_back(folder->info->display_name);
                     }),
                     &asked_);
    gtk_widget_show_all(window_);
    show_and_focus(window_);
    run_until_idle();
  }
  void TearDown() override {
    // gtest runs TearDown after a skipped SetUp as well, and window_ is still null then.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    // Idle work left by the destroyed window runs here, while documents_ is still held and the
    // base fixture still stands.
    run_until_idle();
    documents_.reset();
    WindowPartTest::TearDown();
  }

  std::string text() { return gtk_entry_get_text(GTK_ENTRY(entry_)); }
  // GTK counts selection bounds in characters, so the end is compared with the UTF-8 length and
  // not with the byte size. An empty text gives false, since it has no selection.
  bool all_selected() {
    gint start, end;
    return gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end) && start == 0 &&
           end == gint(g_utf8_strlen(text().c_str(), -1));
  }
  // Hands the text to the bar as a user's starting text, then presses Return. An ASSERT leaves
  // this helper alone: the failure is recorded, but the calling test goes on.
  void enter(const std::string& text) {
    ASSERT_TRUE(dravik_location_bar_accept_focus(DRAVIK_LOCATION_BAR(location_entry_), text.c_str()));
    run_until_idle();
    ASSERT_TRUE(press_key(entry_, GDK_Return));
    run_until_idle();
  }

  GtkWidget* window_ = nullptr;
  DravikLocationEntry* location_entry_ = nullptr;
  GtkWidget* entry_ = nullptr;
  Ref<DravikFile> documents_;
  std::vector<std::string> asked_;
};

TEST_F(LocationEntryTest, FollowsTheFolderAndEscapeRestoresIt) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  EXPECT_EQ(text(), home() + "/Documents/");
  EXPECT_EQ(dravik_component_get_selected_files(DRAVIK_COMPONENT(location_entry_)), nullptr);

  // Without a text the bar selects what it shows.
  ASSERT_TRUE(dravik_location_bar_accept_focus(DRAVIK_LOCATION_BAR(location_entry_), nullptr));
  EXPECT_TRUE(gtk_widget_has_focus(entry_));
  EXPECT_TRUE(all_selected());

  // End drops the selection first; otherwise the first z would replace the whole selected path
  // instead of being added to it.
  ASSERT_TRUE(press_key(entry_, GDK_End));
  ASSERT_TRUE(press_key(entry_, GDK_z));
  ASSERT_TRUE(press_key(entry_, GDK_z));
  ASSERT_EQ(text(), home() + "/Documents/zz");
  ASSERT_TRUE(press_key(entry_, GDK_Escape));
  EXPECT_EQ(text(), home() + "/Documents/");
  EXPECT_TRUE(all_selected());
}

TEST_F(LocationEntryTest, EnterOpensWhatTheTextNames) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  add_application("recorder.desktop", "recorder", "text/plain;");

  // A folder is asked for; the focus stays, the cursor at the end.
  enter("~/Music");
  EXPECT_EQ(asked_, std::vector<std::string>{"Music"});
  EXPECT_TRUE(gtk_widget_has_focus(entry_));
  // Seven is the length of "~/Music" in characters, so the cursor is behind the last one.
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(entry_)), 7);

  // A text naming nothing says so and stays for the user to mend.
  {
    // The answerer has to exist before enter(), because the message dialog comes up while Return
    // is being handled. The block limits it to this one dialog.
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
    enter("~/nothing-here");
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, "The location \"~/nothing-here\" does not exist.");
  }
  // The one request is still the earlier "Music"; the name that does not exist added none.
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(text(), "~/nothing-here");

  // A file opens with its application; the folder's text comes back.
  enter(home() + "/notes.txt");
  ASSERT_TRUE(wait_opened(1));
  EXPECT_EQ(opened(), std::vector<std::string>{"recorder notes.txt"});
  EXPECT_EQ(text(), home() + "/Documents/");
  EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(LocationEntryTest, AFailedLaunchIsShown) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  // A default application whose program cannot be started (a type
  // without one opens the chooser instead).
  std::string program = write_file("bin/not-executable", "#!/bin/sh\n", 0644);
  // The desktop entry is well formed, but its Exec names the script written with mode 0644, which
  // cannot be executed for lack of the execute bit.
  write_file("home/.local/share/applications/broken.desktop",
             "[Desktop Entry]\nType=Application\nName=Broken\nExec=" + program + " %f\n"
             "MimeType=application/x-kaltest-doc;\n");
  // Makes the broken entry the default for the type, so that the launch is tried and fails.
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\napplication/x-kaltest-doc=broken.desktop\n");
  make_file("data.kdoc", "x");
  DialogAnswerer answerer({GTK_RESPONSE_OK});
  enter(home() + "/data.kdoc");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to launch \"data.kdoc\".");
  EXPECT_FALSE(answerer.seen()[0].secondary_text.empty());
  // The folder's text comes back although the launch failed, unlike a text that names nothing,
  // which stays as typed.
  EXPECT_EQ(text(), home() + "/Documents/");
}

TEST_F(LocationEntryTest, PlacesMenu) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  write_file("home/.gtk-bookmarks", "file://" + home() + "/Music My tunes\n");
  GtkWidget* button = _dravik_location_entry_get_button(location_entry_);

  // Carries the widgets into the timeout and the findings out of it. The findings are checked
  // after the menu has closed, when the menu itself can no longer be asked.
  struct Seen {
    std::vector<std::string> items;
    int width = 0;
    bool button_active = false;
    GtkWidget* window = nullptr;
    GtkWidget* button = nullptr;
  } seen;
  seen.window = window_;
  seen.button = button;
  // The menu runs in a loop of its own: look at it from a timeout, then
  // choose the bookmark.
  g_timeout_add(300, [](gpointer data) -> gboolean {
    auto* s = static_cast<Seen*>(data);
    GtkWidget* menu = nullptr;
    // A GtkMenu sits in a popup toplevel of its own, so the open menu is the child of some visible
    // toplevel. The list is ours to free, the widgets in it are not.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* lp = toplevels; lp != nullptr; lp = lp->next)
      if (gtk_widget_get_visible(GTK_WIDGET(lp->data)) && GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(lp->data))))
        menu = gtk_bin_get_child(GTK_BIN(lp->data));
    g_list_free(toplevels);
    // TRUE keeps the timer going, so the look is repeated every 300 ms until the menu is up; the
    // FALSE at the end stops it after one successful look.
    if (menu == nullptr) return TRUE;
    s->button_active = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s->button));
    GtkAllocation allocation;
    gtk_widget_get_allocation(menu, &allocation);
    s->width = allocation.width;
    save_shot(s->window, "location-entry-places-menu");
    GtkWidget* bookmark = nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* lp = items; lp != nullptr; lp = lp->next) {
      // A separator has no label child to read, so it is noted as "---" to keep its place in the
      // order.
      if (GTK_IS_SEPARATOR_MENU_ITEM(lp->data)) {
        s->items.push_back("---");
        continue;
      }
      std::string label = gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(lp->data))));
      s->items.push_back(label);
      if (label == "Music") bookmark = GTK_WIDGET(lp->data);
    }
    g_list_free(items);
    // Both branches close the menu. If the bookmark was not found and the menu stayed open, its
    // loop would not end and the test would hang.
    if (bookmark != nullptr) gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), bookmark, TRUE);
    else gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    return FALSE;
  }, &seen);
  GtkAllocation allocation;
  gtk_widget_get_allocation(button, &allocation);
  // The timeout must be in place before this click, since the menu's own loop keeps control until
  // something closes the menu.
  ASSERT_TRUE(click(button, allocation.width / 2, allocation.height / 2));
  run_until_idle(100);

  ASSERT_FALSE(seen.items.empty());
  // The first item is the home folder under its base name: a home of /x/home would show as "home".
  EXPECT_EQ(seen.items.front(), GChars(g_path_get_basename(home().c_str())).get());
  EXPECT_EQ(seen.items.back(), "Music");  // its own name, not "My tunes"
  EXPECT_EQ(seen.items[seen.items.size() - 2], "---");
  EXPECT_TRUE(seen.button_active);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)));
  gtk_widget_get_allocation(GTK_WIDGET(location_entry_), &allocation);
  // The menu may be up to 8 pixels narrower than the location entry: for an entry 520 wide, 512
  // passes and 511 fails.
  EXPECT_GE(seen.width, allocation.width - 2 * 4);
  EXPECT_EQ(asked_, std::vector<std::string>{"Music"});
}

// Uses the window fixture as it is; the test creates and destroys its own dialog.
class LocationDialogTest : public WindowPartTest {};

TEST_F(LocationDialogTest, OpenOnlyForWhatExists) {
  make_dir("Documents");
  GtkWidget* dialog = dravik_location_dialog_new();
  auto* location_dialog = DRAVIK_LOCATION_DIALOG(dialog);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Open Location");
  GtkWidget* entry = _dravik_location_dialog_get_path_entry(location_dialog);
  GtkWidget* open = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_NE(open, nullptr);
  EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL), nullptr);

  auto documents = file_for(home() + "/Documents");
  dravik_location_dialog_set_selected_file(location_dialog, documents.get());
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(entry))), home() + "/Documents/");
  // Pointers are compared, so the dialog has to give back the same DravikFile object, not another
  // one for the same path.
  EXPECT_EQ(dravik_location_dialog_get_selected_file(location_dialog), documents.get());
  EXPECT_TRUE(gtk_widget_get_sensitive(open));

  gtk_widget_show(dialog);
  show_and_focus(dialog);
  gtk_entry_set_text(GTK_ENTRY(entry), (home() + "/Docu").c_str());
  run_until_idle();
  save_shot(dialog, "location-dialog-completing");
  // "Docu" names nothing by itself. Moving the cursor to the end drops the selection of the
  // completed rest, which makes the text count as Documents and enables Open.
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  run_until_idle();
  EXPECT_TRUE(gtk_widget_get_sensitive(open));

  gtk_entry_set_text(GTK_ENTRY(entry), (home() + "/nothing-here").c_str());
  run_until_idle();
  EXPECT_EQ(dravik_location_dialog_get_selected_file(location_dialog), nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(open));
  save_shot(dialog, "location-dialog-nothing");

  // Enter answers with Open; Ctrl+W closes (in the entry it deletes a
  // component of the path instead).
  if (have_xtest()) {
    struct Answer {
      int response = GTK_RESPONSE_NONE;
    } answer;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, int response, Answer* a) {
                       a->response = response;
                     }),
                     &answer);
    gtk_entry_set_text(GTK_ENTRY(entry), (home() + "/Documents/").c_str());
    run_until_idle();
    gtk_widget_grab_focus(entry);
    ASSERT_TRUE(press_key(entry, GDK_Return));
    EXPECT_EQ(answer.response, GTK_RESPONSE_ACCEPT);
    GtkWidget* cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    gtk_widget_grab_focus(cancel);
    // Outside a dialog run the delete event also destroys the dialog.
    g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
    ASSERT_TRUE(press_key(cancel, GDK_w, GDK_CONTROL_MASK));
    EXPECT_EQ(answer.response, GTK_RESPONSE_DELETE_EVENT);
    if (dialog != nullptr) g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
  }
  if (dialog != nullptr) gtk_widget_destroy(dialog);
}

}  // namespace
}  // namespace kal::test
