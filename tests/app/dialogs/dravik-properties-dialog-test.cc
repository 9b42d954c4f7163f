// The properties dialog: the rows and pages of real files through the
// probe (links, folders, programs, special and trashed files), the name
// selection, renaming in place (with xdotool as the user does it, and its
// failures), a refresh that keeps what the user types, the dialog closed
// with its file, the date style and the reload keys, the extensions' pages
// and a launcher's icon button.
#include "app/dialogs/dravik-properties-dialog.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-size-label-private.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-provider-plugin.h"
#include "extensions/dravik-builtin-extensions.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/file-fixture.h"
#include "tests/app/dialogs/emblem-theme-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::find_widgets;

// A page provider of the test: one page per file, its tab naming the file.
struct PageExtension {
  // Stays G_TYPE_INVALID until page_extension_initialize registers the type. The list function
  // hands out the address of this field, so the id has to live in static storage.
  GType provider = G_TYPE_INVALID;
  // Goes up by one per get_pages call, over the whole process: neither SetUp nor TearDown sets it
  // back.
  int pages_made = 0;
} page_extension;

// The type adds no data and no class members to GObject, so GObject's own two sizes are enough and
// the rest of the info stays zero. Registration comes first because adding the interface needs the
// type id.
void page_extension_initialize(DravikxProviderPlugin* plugin) {
  GTypeInfo info = {};
  info.class_size = sizeof(GObjectClass);
  info.instance_size = sizeof(GObject);
  page_extension.provider =
      dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "KalTestPropertyPages", &info, GTypeFlags(0));
  // The first member is the interface's init function. The outer lambda captures nothing, so it
  // converts to a plain function pointer; its one job is to put get_pages into the interface
  // table.
  GInterfaceInfo iface = {[](gpointer g_iface, gpointer) {
                            static_cast<DravikxPropertyPageProviderIface*>(g_iface)->get_pages =
                                [](DravikxPropertyPageProvider*, GList* files) -> GList* {
                              // The dialog shows one file at a time, so a list of any other length
                              // means it asked the provider wrongly.
                              EXPECT_EQ(g_list_length(files), 1u);
                              kal::GChars name(dravikx_file_info_get_name(DRAVIKX_FILE_INFO(files->data)));
                              ++page_extension.pages_made;
                              std::string tab = std::string("Extra ") + name.get();
                              // A new list with one page: for a file named "first" the tab reads
                              // "Extra first", which is what tabs() finds after the built-in
                              // pages.
                              return g_list_append(nullptr, dravikx_property_page_new(tab.c_str()));
                            };
                          },
                          nullptr, nullptr};
  dravikx_provider_plugin_add_interface(plugin, page_extension.provider, DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER, &iface);
}
void page_extension_shutdown(void) {}
// Passes the one static field as an array of length 1, without a copy. The pointer stays good for
// the whole run, and a reader sees the id once initialize has stored it.
void page_extension_list_types(const GType** types, gint* n_types) {
  *types = &page_extension.provider;
  *n_types = 1;
}

// Empty parts in the middle are kept, but a separator at the very end adds none: "a\nb\n" gives
// two parts, and "row\tKind:\t" gives "row" and "Kind:" without a third, empty field. Empty text
// gives an empty vector.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// Holds at most one open dialog, in dialog_; entry(), tabs() and row() all search that widget
// tree, so open() has to come before them. probe() is independent of it and looks at the dialog of
// another process.
class PropertiesDialogTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    // A skip here leaves SetUp at once and the test body does not run, but TearDown still does, so
    // TearDown must cope with a dialog that was never made.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_register_value_transforms();
    dravik_builtin_extensions_register();
    dravikx_provider_factory_add_builtin(page_extension_initialize, page_extension_shutdown,
                                         page_extension_list_types);
  }
  void TearDown() override {
    // Null when the test never opened a dialog or it is already destroyed. The idle run after it
    // lets work still queued by the dialog finish before the provider factory and the files of the
    // test go away.
    if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
    kal::test::run_until_idle();
    dravikx_provider_factory_release_default();
    FileTest::TearDown();
  }

  // Opens the dialog on FILE and waits until it shows (no window manager:
  // it gets the focus explicitly).
  DravikPropertiesDialog* open(DravikFile* file) {
    dialog_ = dravik_properties_dialog_new();
    // GObject sets dialog_ to null when the dialog goes, whoever destroys it. TearDown, the loops
    // that reopen the dialog and the test that waits for it to close all rely on this.
    g_object_add_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
    dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(dialog_), file);
    gtk_widget_show(dialog_);
    // A dialog that closes itself while opening also ends the wait, instead of letting it run to
    // its limit; that is why dialog_ is tested again before the focus call, which needs a mapped
    // window.
    kal::test::wait_until([this] { return dialog_ == nullptr || gtk_widget_get_mapped(dialog_); });
    if (dialog_ != nullptr) gdk_window_focus(gtk_widget_get_window(dialog_), GDK_CURRENT_TIME);
    kal::test::run_until_idle(50);
    return DRAVIK_PROPERTIES_DIALOG(dialog_);
  }
  // Takes the first entry in the dialog to be the name entry; at(0) throws if there is none.
  GtkEntry* entry() const { return GTK_ENTRY(find_widgets(dialog_, GTK_TYPE_ENTRY).at(0)); }
  // Tab labels in notebook order, hidden pages left out, so a page that exists but is not shown
  // counts as absent.
  std::vector<std::string> tabs() const {
    std::vector<std::string> names;
    GtkNotebook* notebook = GTK_NOTEBOOK(find_widgets(dialog_, GTK_TYPE_NOTEBOOK).at(0));
    for (gint n = 0; n < gtk_notebook_get_n_pages(notebook); ++n) {
      GtkWidget* page = gtk_notebook_get_nth_page(notebook, n);
      if (gtk_widget_get_visible(page))
        names.push_back(kal::test::label_texts(gtk_notebook_get_tab_label(notebook, page)).at(0));
    }
    return names;
  }
  // The value label shown after CAPTION, or "-" when the row is hidden.
  std::string row(const std::string& caption) const {
    // Works in two passes over the table's children: the first finds the row in which the caption
    // sits, the second the child of that row in column 1. With a caption at top-attach 3, the
    // value is the child at top 3, left 1.
    GtkWidget* table = find_widgets(dialog_, GTK_TYPE_TABLE).at(0);
    // No child is attached at G_MAXUINT, so an unknown caption and a hidden one both match nothing
    // in the second pass and leave "-".
    guint wanted = G_MAXUINT;
    GList* children = gtk_container_get_children(GTK_CONTAINER(table));
    for (GList* l = children; l != nullptr; l = l->next)
      if (GTK_IS_LABEL(l->data) && caption == gtk_label_get_text(GTK_LABEL(l->data))) {
        // Leaves before the row is stored, which makes a hidden row look like a missing one.
        if (!gtk_widget_get_visible(GTK_WIDGET(l->data))) break;
        gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &wanted, nullptr);
      }
    std::string value = "-";
    for (GList* l = children; l != nullptr; l = l->next) {
      guint top = 0, left = 0;
      gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &top, "left-attach", &left,
                              nullptr);
      // The value may be a label or a container with one inside; the first label text found
      // counts.
      if (top == wanted && left == 1) value = kal::test::label_texts(GTK_WIDGET(l->data)).at(0);
    }
    // Frees the list only; the children belong to the table.
    g_list_free(children);
    return value;
  }

  // Runs "kalmora-probe properties --once PATH": the captions of the shown
  // rows, the tabs, and the value of each caption.
  struct Shown {
    std::string title;
    std::vector<std::string> captions, tabs;
    // Caption and value pairs in the order of the rows; value() returns the first match, or "-" as
    // row() does for a row that is not shown.
    std::vector<std::pair<std::string, std::string>> values;
    std::string value(const std::string& caption) const {
      for (const auto& v : values)
        if (v.first == caption) return v.second;
      return "-";
    }
  };
  // Reads tab-separated lines whose first field names their kind: "title", "row" with caption and
  // value, or "tab". Lines of other kinds are passed over.
  Shown probe(const std::string& target) {
    auto r = kal::test::run_command({kal::test::probe_program(), "properties", "--once", target});
    EXPECT_EQ(r.status, 0) << r.err;
    Shown shown;
    for (const std::string& line : split(r.out, '\n')) {
      std::vector<std::string> f = split(line, '\t');
      if (f[0] == "title") shown.title = f.at(1);
      if (f[0] == "row") {
        shown.captions.push_back(f.at(1));
        // A row with an empty value has only two fields after split(), so the missing third one is
        // stored as "".
        shown.values.push_back({f.at(1), f.size() > 2 ? f[2] : ""});
      }
      if (f[0] == "tab") shown.tabs.push_back(f.at(1));
    }
    // The closing "end" line shows that the output is complete and was not cut short by an early
    // exit.
    EXPECT_EQ(split(r.out, '\n').back(), "end") << r.out;
    return shown;
  }

  std::string trash_item(const std::string& name) {
    write_file("home/.local/share/Trash/files/" + name, "old");
    write_file("home/.local/share/Trash/info/" + name + ".trashinfo",
               "[Trash Info]\nPath=" + home() + "/" + name + "\nDeletionDate=2026-01-02T03:04:05\n");
    return "trash:///0-" + name;
  }

  // Not owned through a reference: GTK keeps a toplevel window alive until gtk_widget_destroy, and
  // the weak pointer set in open() clears this.
  GtkWidget* dialog_ = nullptr;
};

using Captions = std::vector<std::string>;

// Each target goes through the probe in a process of its own, so the cases share no dialog state.
TEST_F(PropertiesDialogTest, RowsAndPagesOfRealFiles) {
  make_file("archive.tar.gz", "hello");
  make_link("archive.tar.gz", "link");
  make_link("nothing", "broken");
  make_dir("folder");
  make_file("run.sh", "#!/bin/sh\n", 0755);
  ASSERT_EQ(mkfifo((home() + "/pipe").c_str(), 0644), 0);
  std::string trashed = trash_item("old.txt");

  const Captions dates = {"Modified:", "Accessed:", "Size:"};
  // Takes the head by value and extends that copy: {"Name:", "Kind:"} with dates becomes Name,
  // Kind, Modified, Accessed, Size. The folder case nests two calls to put "Free Space:" after the
  // size.
  auto with = [](Captions head, const Captions& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    std::string target;
    // Compared as a whole, so a missing row, an extra one or a changed order fails the case.
    Captions captions;
    // Only the rows listed here have their value checked; an empty list checks none.
    std::vector<std::pair<std::string, std::string>> values;
    // Empty stands for the usual three tabs: General, Emblems and Permissions.
    Captions tabs;
  } cases[] = {
      {home() + "/archive.tar.gz", with({"Name:", "Kind:", "Open With:"}, dates), {}, {}},
      {home() + "/link", with({"Name:", "Kind:", "Open With:", "Link Target:"}, dates),
       {{"Kind:", "link to plain text document"}, {"Link Target:", "archive.tar.gz"}}, {}},
      {home() + "/broken", with({"Name:", "Kind:", "Link Target:"}, dates),
       {{"Kind:", "broken link"}, {"Link Target:", "nothing"}}, {}},
      {home() + "/folder", with(with({"Name:", "Kind:"}, dates), {"Free Space:"}),
       {{"Kind:", "folder"}, {"Size:", "0 items, totalling 0 B"}}, {}},
      {home() + "/run.sh", with({"Name:", "Kind:"}, dates), {}, {}},
      {home() + "/pipe", with({"Name:", "Kind:"}, dates), {{"Size:", "0 Bytes"}}, {}},
      // No volume and no permissions for what is in the trash.
      {trashed, with({"Name:", "Kind:", "Open With:", "Original Path:", "Deleted:"}, dates),
       {{"Original Path:", home() + "/old.txt"}, {"Name:", "old.txt"}},
       {"General", "Emblems"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Shown shown = probe(c.target);
    EXPECT_EQ(shown.captions, c.captions);
    for (const auto& v : c.values) EXPECT_EQ(shown.value(v.first), v.second) << v.first;
    std::string name = c.target.substr(c.target.find_last_of("/-") + 1);
    EXPECT_EQ(shown.title, name + " - Properties");
    // (The probe runs without the test's page provider.)
    EXPECT_EQ(shown.tabs, c.tabs.empty() ? Captions({"General", "Emblems", "Permissions"}) : c.tabs);
  }
}

TEST_F(PropertiesDialogTest, NameComesUpWithoutItsExtensionSelected) {
  struct Case {
    const char* name;
    int start, end;  // characters; both -1: nothing selected
  } cases[] = {
      {"archive.tar.gz", 0, 11},
      {".profile", -1, -1},
      {"README", -1, -1},
      {"\xc3\xa9t\xc3\xa9.txt", 0, 3},
      {"..two", 0, 1},
  };
  // Only the last dot starts the extension: "archive.tar.gz" selects the 11 characters of
  // "archive.tar". The last dot of ".profile" is its first character and "README" has none, so
  // nothing is selected; in "..two" it is at 1, which selects the first dot. The accented name has
  // 3 characters before its dot but 5 bytes, so byte offsets would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = file_for(make_file(c.name, "x"));
    open(file.get());
    EXPECT_STREQ(gtk_entry_get_text(entry()), c.name);
    EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(entry())));
    EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(entry())));
    gint start = -1, end = -1;
    // Without a selection GTK returns FALSE but may still write the cursor position into both
    // variables, so they are put back to -1.
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry()), &start, &end)) start = end = -1;
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    // Also clears dialog_ through the weak pointer, so the next open() starts from nothing and
    // TearDown does not destroy the last one twice.
    gtk_widget_destroy(dialog_);
  }
}

// Enter and then Tab, as the user types them: one rename, the same file.
TEST_F(PropertiesDialogTest, TypedNameRenamesOnce) {
  KAL_REQUIRE_PROGRAM("xdotool");
  std::string old_name = make_file("notes.txt", "keep me");
  // Kept for its inode number, which tells a rename from a copy under the new name.
  struct stat before;
  ASSERT_EQ(stat(old_name.c_str(), &before), 0);
  std::string program = kal::test::probe_program();
  // The entries point into program and old_name, so both strings have to outlive the spawn call;
  // the null ends the list.
  std::vector<gchar*> argv = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>("properties"),
                              const_cast<gchar*>(old_name.c_str()), nullptr};
  GPid pid = 0;
  gint out_fd = -1;
  kal::Error error;
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the exit status to the waitpid calls below, which could not
  // collect the child otherwise. Only standard output is piped.
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                       &pid, nullptr, &out_fd, nullptr, error.out()))
      << error.message();
  // With --sync the search waits for the window to appear; timeout ends it after 20 seconds with a
  // non-zero status if it never does.
  auto found =
      kal::test::run_command({"timeout", "20", "xdotool", "search", "--sync", "--name", "^notes.txt - Properties$"});
  ASSERT_EQ(found.status, 0) << found.err;
  // One window id per line; the first is used.
  std::string window = found.out.substr(0, found.out.find('\n'));
  kal::test::run_command({"xdotool", "windowfocus", "--sync", window});
  // The dialog selects only "notes" at the start. Without selecting everything, the typed text
  // would replace just that part and give "journal.md.txt".
  kal::test::run_command({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
  kal::test::run_command({"xdotool", "type", "--delay", "20", "journal.md"});
  kal::test::run_command({"xdotool", "key", "Return"});
  // Return activates the entry and Tab then takes the focus out of it. Either could trigger a
  // rename, so the count of "renamed" lines below must still be one.
  kal::test::run_command({"xdotool", "key", "Tab"});
  std::string new_name = home() + "/journal.md";
  EXPECT_TRUE(kal::test::wait_until([&] { return g_file_test(new_name.c_str(), G_FILE_TEST_EXISTS); }));
  // The new file exists after the first rename already; the extra time lets a second one happen
  // and be printed before the dialog is closed.
  kal::test::run_until_idle(300);
  kal::test::run_command({"xdotool", "key", "ctrl+w"});
  int status = 0;
  // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended and been
  // collected.
  bool ended = kal::test::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  // A dialog that stays open is killed and collected, so no process is left behind and the read
  // loop below reaches the end of the pipe.
  if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
  EXPECT_TRUE(ended) << "the dialog did not close on Control+W";
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(out_fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(out_fd);

  struct stat after;
  ASSERT_EQ(stat(new_name.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(g_file_test(old_name.c_str(), G_FILE_TEST_EXISTS));
  size_t renames = 0;
  // The comparison adds 1 for a matching line and 0 for any other.
  for (const std::string& line : split(out, '\n')) renames += line == "renamed\tjournal.md";
  EXPECT_EQ(renames, 1u) << out;
  EXPECT_NE(out.find("title\tjournal.md - Properties"), std::string::npos) << out;
}

TEST_F(PropertiesDialogTest, FailedRenameBringsTheOldNameBack) {
  make_file("taken", "other");
  auto file = file_for(make_file("mine", "x"));
  open(file.get());
  // "taken" is the name of an existing file, and a slash cannot be part of a file name. In all
  // three cases the file keeps its name and no "renamed" signal comes.
  struct Case {
    const char* typed;
    bool fails;
  } cases[] = {
      {"taken", true},
      {"a/b", true},
      {"mine", false},  // the same name: nothing to do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    kal::test::SignalCount renamed(file.get(), "renamed");
    // Has to exist before the entry is activated, as that is what brings up the error message.
    // Made anew for each case, like the signal counter, so the counts start from zero.
    kal::test::DialogAnswerer answerer({GTK_RESPONSE_OK});
    gtk_entry_set_text(entry(), c.typed);
    gtk_widget_activate(GTK_WIDGET(entry()));
    kal::test::run_until_idle(50);
    EXPECT_EQ(renamed.count, 0);
    EXPECT_STREQ(gtk_entry_get_text(entry()), "mine");
    // Stops the test on a mismatch, because the next lines read element 0.
    ASSERT_EQ(answerer.seen().size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(answerer.seen()[0].text, "Failed to rename \"mine\".");
      EXPECT_FALSE(answerer.seen()[0].secondary_text.empty());
    }
    EXPECT_TRUE(g_file_test((home() + "/mine").c_str(), G_FILE_TEST_EXISTS));
    // The rename onto an existing name must not have replaced that file.
    EXPECT_EQ(read_file("home/taken"), "other");
  }
}

// A change of the file while the user types keeps the text; a new name
// from elsewhere replaces it.
TEST_F(PropertiesDialogTest, RefreshKeepsWhatTheUserTypes) {
  auto file = file_for(make_file("draft.txt", "x"));
  open(file.get());
  // Sets the text without activating the entry, so nothing is renamed yet.
  gtk_entry_set_text(entry(), "half typ");
  // Reports a change by hand while the file's name is still the same, which is the case where the
  // typed text has to survive.
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file.get()));
  EXPECT_STREQ(gtk_entry_get_text(entry()), "half typ");
  kal::Error error;
  ASSERT_TRUE(dravik_file_rename(file.get(), "final.txt", error.out())) << error.message();
  // No main loop runs between the rename and this check, so the dialog has to follow the new name
  // within the rename call itself.
  EXPECT_STREQ(gtk_entry_get_text(entry()), "final.txt");
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(dialog_))), "final.txt - Properties");
}

TEST_F(PropertiesDialogTest, DeletingTheFileClosesTheDialog) {
  std::string name = make_file("doomed", "x");
  auto file = file_for(name);
  open(file.get());
  // Removed directly on disk, not through the file object, so the dialog can only learn of it from
  // the file monitoring. Its end shows as dialog_ turning null.
  ASSERT_EQ(unlink(name.c_str()), 0);
  EXPECT_TRUE(kal::test::wait_until([this] { return dialog_ == nullptr; }));
}

TEST_F(PropertiesDialogTest, DateStyleAndReloadKeysRefreshTheRows) {
  auto file = file_for(make_file("dated", "x"));
  auto preferences = kal::adopt(dravik_preferences_get_default());
  // Set before the dialog opens, so the first check does not depend on the default style. The file
  // was made a moment ago, hence "Today".
  g_object_set(preferences.get(), "misc-date-style", DRAVIK_DATE_STYLE_SIMPLE, nullptr);
  open(file.get());
  EXPECT_EQ(row("Modified:"), "Today");
  g_object_set(preferences.get(), "misc-date-style", DRAVIK_DATE_STYLE_ISO, nullptr);
  // The modification time differs from run to run, so the expected text comes from the file
  // itself; the row must change with no reopening of the dialog.
  kal::GChars iso(dravik_file_get_date_string(file.get(), DRAVIK_FILE_DATE_MODIFIED, DRAVIK_DATE_STYLE_ISO));
  EXPECT_EQ(row("Modified:"), iso.get());

  // F5 and Control+R read the file again: its new size shows.
  struct Key {
    guint keyval;
    GdkModifierType modifiers;
    const char* contents;
    const char* size;
  } keys[] = {
      {GDK_F5, GdkModifierType(0), "1234567", "7 Bytes"},
      {GDK_r, GDK_CONTROL_MASK, "123", "3 Bytes"},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.size);
    kal::test::SignalCount changed(file.get(), "changed");
    // Written behind the monitor's back: only the reload can tell.
    dravik_file_unwatch(file.get());
    write_file("home/dated", k.contents);
    // Pairs with the unwatch above, so the file is watched again before the key is pressed.
    dravik_file_watch(file.get());
    ASSERT_TRUE(kal::test::press_key(dialog_, k.keyval, k.modifiers));
    EXPECT_TRUE(kal::test::wait_until([&] { return changed.count > 0; }));
    EXPECT_EQ(row("Size:"), k.size);
  }
}

TEST_F(PropertiesDialogTest, ExtensionPagesFollowTheShownFile) {
  auto first = file_for(make_file("first", "x"));
  auto second = file_for(make_file("second", "x"));
  open(first.get());
  EXPECT_EQ(tabs(), (Captions{"General", "Emblems", "Permissions", "Extra first"}));
  GtkNotebook* notebook = GTK_NOTEBOOK(find_widgets(dialog_, GTK_TYPE_NOTEBOOK).at(0));
  // Index 3 is the extension's page, after the three built-in ones.
  GtkWidget* old_page = gtk_notebook_get_nth_page(notebook, 3);
  // Turns null when the page is destroyed. This tells a page that is really gone from one merely
  // taken out of the notebook and kept alive by a leftover reference.
  g_object_add_weak_pointer(G_OBJECT(old_page), reinterpret_cast<gpointer*>(&old_page));

  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(dialog_), second.get());
  EXPECT_EQ(tabs(), (Captions{"General", "Emblems", "Permissions", "Extra second"}));
  EXPECT_EQ(old_page, nullptr);
  EXPECT_EQ(page_extension.pages_made, 2);
  // Setting the same file asks nobody again; no file keeps the pages.
  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(dialog_), second.get());
  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(dialog_), nullptr);
  EXPECT_EQ(page_extension.pages_made, 2);
  EXPECT_EQ(tabs(), (Captions{"General", "Emblems", "Permissions", "Extra second"}));
  GValue value = G_VALUE_INIT;
  g_value_init(&value, DRAVIK_TYPE_FILE);
  g_object_get_property(G_OBJECT(dialog_), "file", &value);
  EXPECT_EQ(g_value_get_object(&value), nullptr);
  g_value_unset(&value);
}

// Only a launcher the user may write offers its icon as a button.
TEST_F(PropertiesDialogTest, LauncherIconIsAButtonWhereWritable) {
  std::string launcher = make_file("app.desktop", "[Desktop Entry]\nType=Application\nName=App\nExec=true\n"
                                                  "Icon=folder\n");
  struct Case {
    const char* name;
    bool writable;
  } cases[] = {{"writable", true}, {"read-only", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the writable flag in the file's info only; the mode on disk stays as it is. The
    // result thus does not depend on who runs the test, as root may write whatever the mode says.
    auto file = c.writable ? file_for(launcher) : file_with(launcher, [](DravikVfsInfo* info) {
      info->flags &= ~DRAVIK_VFS_FILE_FLAGS_WRITABLE;
    });
    open(file.get());
    std::vector<GtkWidget*> buttons;
    // An image as the child tells the icon button from other buttons in the table. Visibility
    // counts as well, so a hidden button is as good as none.
    for (GtkWidget* b : find_widgets(find_widgets(dialog_, GTK_TYPE_TABLE).at(0), GTK_TYPE_BUTTON))
      if (GTK_IS_IMAGE(gtk_bin_get_child(GTK_BIN(b))) && gtk_widget_get_visible(b)) buttons.push_back(b);
    EXPECT_EQ(buttons.size(), c.writable ? 1u : 0u);
    gtk_widget_destroy(dialog_);
    kal::test::run_until_idle();
  }
}

// The icon button opens the icon chooser on the launcher's icon; the
// chosen one is written into the launcher.
TEST_F(PropertiesDialogTest, IconButtonChangesTheLaunchersIcon) {
  std::string launcher = make_file("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n"
                                                   "Icon=folder\n");
  auto file = file_for(launcher);
  open(file.get());
  GtkWidget* icon_button = nullptr;
  for (GtkWidget* b : find_widgets(find_widgets(dialog_, GTK_TYPE_TABLE).at(0), GTK_TYPE_BUTTON))
    if (GTK_IS_IMAGE(gtk_bin_get_child(GTK_BIN(b)))) icon_button = b;
  ASSERT_NE(icon_button, nullptr);

  struct Seen {
    std::string title;
    std::vector<int> responses;
    int default_response = GTK_RESPONSE_NONE;
  } seen;
  // Accepts the chooser without picking anything, so the icon it was opened with, "folder", comes
  // back as the choice.
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_ACCEPT});
  // GObject creates a class's signals when the class is initialised; this makes sure GtkWidget's
  // exist before "map" is looked up by name.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_id = g_signal_lookup("map", GTK_TYPE_WIDGET);
  // An emission hook sees "map" for every widget in the process, which lets the test inspect a
  // dialog it has no pointer to. The callback therefore picks out dialogs other than the
  // properties dialog.
  gulong hook = g_signal_add_emission_hook(
      map_id, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
        // TRUE keeps the hook installed; FALSE would remove it at the first widget that is not the
        // chooser.
        if (!GTK_IS_DIALOG(object) || DRAVIK_IS_PROPERTIES_DIALOG(object)) return TRUE;
        auto* s = static_cast<Seen*>(data);
        s->title = gtk_window_get_title(GTK_WINDOW(object));
        GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(object));
        for (GtkWidget* b : find_widgets(area, GTK_TYPE_BUTTON))
          s->responses.push_back(gtk_dialog_get_response_for_widget(GTK_DIALOG(object), b));
        // Without a default button default_response stays GTK_RESPONSE_NONE and the check below
        // fails.
        if (GtkWidget* d = gtk_window_get_default_widget(GTK_WINDOW(object)))
          s->default_response = gtk_dialog_get_response_for_widget(GTK_DIALOG(object), d);
        return TRUE;
      },
      &seen, nullptr);
  kal::test::SignalCount changed(file.get(), "changed");
  // The hook is removed and its results read straight after this call, so the chooser has to open
  // and be answered within the click.
  gtk_button_clicked(GTK_BUTTON(icon_button));
  g_signal_remove_emission_hook(map_id, hook);

  EXPECT_EQ(seen.title, "Select an Icon for \"Tool\"");  // the launcher's name
  EXPECT_EQ(seen.default_response, GTK_RESPONSE_ACCEPT);
  // Makes the check independent of the order of the buttons: CANCEL is -6 and ACCEPT is -3, so
  // CANCEL comes first.
  std::sort(seen.responses.begin(), seen.responses.end());
  EXPECT_EQ(seen.responses, (std::vector<int>{GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT}));
  // The preselected icon came back and was written again.
  EXPECT_GE(changed.count, 1);
  EXPECT_NE(read_file(launcher).find("Icon=folder\n"), std::string::npos) << read_file(launcher);
  EXPECT_EQ(answerer.seen().size(), 1u);
}

// A folder of 10 000 files is counted once; the open dialog does not start
// again by itself (the count reads the folder, which must not come back
// as a change of it).
TEST_F(PropertiesDialogTest, FolderIsCountedOnce) {
  std::string dir = make_dir("many");
  // Written before the dialog opens, so that creating the files does not count as a change of the
  // shown folder.
  for (int i = 0; i < 10000; ++i) write_file("home/many/f" + std::to_string(i), "");
  auto folder = file_for(dir);
  open(folder.get());
  auto* size_label = DRAVIK_SIZE_LABEL(find_widgets(dialog_, DRAVIK_TYPE_SIZE_LABEL).at(0));
  int counts = 0;
  // The swapped connection passes &counts as the first argument, so the lambda adds one for each
  // change of the label's text.
  kal::Connection text(_dravik_size_label_get_label(size_label),
                       g_signal_connect_swapped(_dravik_size_label_get_label(size_label), "notify::label",
                                                G_CALLBACK(+[](int* n, GParamSpec*) { ++*n; }), &counts));
  ASSERT_TRUE(kal::test::wait_until([&] { return !_dravik_size_label_is_counting(size_label); }));
  EXPECT_EQ(row("Size:"), "10000 items, totalling 0 B");
  // The label may change while the count runs; only changes after its end would mean a second
  // count.
  counts = 0;
  kal::test::run_until_idle(1500);
  EXPECT_FALSE(_dravik_size_label_is_counting(size_label));
  EXPECT_EQ(counts, 0);
}

// For a look by eye: KAL_TEST_SCREENSHOT_DIR=... keeps the General,
// Emblems and Permissions pages of a file with two emblems.
TEST_F(PropertiesDialogTest, Screenshots) {
  kal::test::write_emblem_theme(home(), "kalemblems", {"emblem-kal-important", "emblem-kal-urgent", "emblem-kal-cool"});
  kal::test::use_icon_theme(home(), "kalemblems");
  auto file = file_for(make_file("report.tar.gz", std::string(1200000, 'x')));
  GList* emblems = g_list_append(g_list_append(nullptr, const_cast<char*>("emblem-kal-important")),
                                 const_cast<char*>("emblem-kal-cool"));
  dravik_file_set_emblem_names(file.get(), emblems);
  // The names are string literals, so just the list is freed.
  g_list_free(emblems);
  open(file.get());
  kal::test::screenshot_if_asked(dialog_, "properties-general");
  GtkNotebook* notebook = GTK_NOTEBOOK(find_widgets(dialog_, GTK_TYPE_NOTEBOOK).at(0));
  gtk_notebook_set_current_page(notebook, 1);
  kal::test::run_until_idle(100);
  // The machine's fallback theme brings emblems of its own: scroll to the
  // test's, two of them checked.
  GtkWidget* chooser = gtk_notebook_get_nth_page(notebook, 1);
  for (GtkWidget* b : find_widgets(chooser, GTK_TYPE_CHECK_BUTTON)) {
    // g_strcmp0 accepts null, so a check button without the emblem data is passed over as well.
    if (g_strcmp0(static_cast<const char*>(g_object_get_data(G_OBJECT(b), "dravik-emblem")), "emblem-kal-cool") != 0)
      continue;
    GtkAllocation allocation;
    gtk_widget_get_allocation(b, &allocation);
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(chooser));
    // The last useful scroll value is the upper end less one page: with an upper end of 1000 and a
    // page of 300, a button at y 900 scrolls to 700.
    gtk_adjustment_set_value(v, MIN(allocation.y, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v)));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)));
  }
  kal::test::run_until_idle(100);
  kal::test::screenshot_if_asked(dialog_, "properties-emblems");
  gtk_notebook_set_current_page(notebook, 2);
  kal::test::run_until_idle(100);
  kal::test::screenshot_if_asked(dialog_, "properties-permissions");
  // Ties the page numbers used above to the tabs: page 1 has to be the Emblems page.
  EXPECT_EQ(tabs().at(1), "Emblems");
}

}  // namespace
