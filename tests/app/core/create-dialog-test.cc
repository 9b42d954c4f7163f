// The create dialog and its base: the name rules of the OK button, the
// selection of the initial name, the icon of the type, Control+W, and what
// dravik_show_create_dialog answers.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-create-dialog.h"
#include "config/kal-holders.h"
#include "tests/app/core/dialog-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/app/core/file-fixture.h"

namespace {

using kal::test::DialogInspector;

// Drives real create dialogs and reads the state of their own entry, image and OK button. Most
// tests build a dialog directly with g_object_new, act on it and destroy it. The last one calls
// dravik_show_create_dialog instead, and there a DialogInspector reads, fills and answers the
// dialog from inside the call. All of it needs a display, so SetUp skips the test without one.
class CreateDialog : public kal::test::VfsHomeTest {
 protected:
  void SetUp() override {
    VfsHomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
  // This runs after a skipped SetUp too. Sources still queued by the test are dispatched before
  // the base fixture is torn down.
  void TearDown() override {
    kal::test::run_until_idle();
    VfsHomeTest::TearDown();
  }
  static DravikCreateDialog* make(const char* filename = "") {
    return DRAVIK_CREATE_DIALOG(g_object_new(DRAVIK_TYPE_CREATE_DIALOG, "filename", filename, nullptr));
  }
  static bool ok_sensitive(DravikCreateDialog* dialog) {
    return gtk_widget_get_sensitive(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
  }
};

// One dialog takes all rows in turn, so the button has to follow every change of the text. A slash
// is refused wherever it stands, while a leading dot and markup characters are accepted.
TEST_F(CreateDialog, OkNeedsANameWithoutSlash) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"", false}, {"a/b", false}, {"folder/", false}, {"/", false},
      {"New Folder", true}, {".hidden", true}, {"<b>&amp;", true},
  };
  DravikCreateDialog* dialog = make();
  EXPECT_FALSE(ok_sensitive(dialog)) << "insensitive at first";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    gtk_entry_set_text(GTK_ENTRY(dialog->entry), c.text);
    EXPECT_EQ(ok_sensitive(dialog), c.ok);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

TEST_F(CreateDialog, InitialNameSelectsThePartBeforeTheLastDot) {
  struct Case {
    const char* name;
    // Offsets count characters, not bytes: the name with two accented letters ends its selection
    // at 3, although those letters take five bytes. For "archive.tar.gz" the last dot is at 11, so
    // ".tar" stays selected; without a dot the whole name is selected.
    int start, end;
  } cases[] = {
      {"New Document.txt", 0, 12},
      {"archive.tar.gz", 0, 11},
      {"New Folder", 0, 10},
      {"\xc3\xa9t\xc3\xa9.odt", 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DravikCreateDialog* dialog = make();
    // Connected before the name is set, and on a new dialog for each row, so the count covers
    // exactly that one call.
    kal::test::SignalCount notified(dialog, "notify::filename");
    dravik_create_dialog_set_filename(dialog, c.name);
    EXPECT_EQ(notified.count, 1);
    EXPECT_STREQ(dravik_create_dialog_get_filename(dialog), c.name);
    gint start = -1, end = -1;
    gtk_editable_get_selection_bounds(GTK_EDITABLE(dialog->entry), &start, &end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }
}

TEST_F(CreateDialog, TheTypesIconShowsOnlyWithAType) {
  struct Case {
    const char* mime_type;  // nullptr: none
    bool shown;
  } cases[] = {
      {"text/plain", true},  // the fixture theme's text-x-generic
      {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mime_type ? c.mime_type : "(none)");
    DravikVfsMimeInfo* info = c.mime_type ? dravik_vfs_mime_info_new(c.mime_type, -1) : nullptr;
    GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_CREATE_DIALOG, "mime-info", info, nullptr));
    EXPECT_EQ(dravik_create_dialog_get_mime_info(DRAVIK_CREATE_DIALOG(dialog)), info);
    // Realizing is enough here, without showing the dialog: gtk_widget_get_visible reports the
    // image's own flag, not whether it is on the screen.
    gtk_widget_realize(dialog);
    EXPECT_EQ(bool(gtk_widget_get_visible(DRAVIK_CREATE_DIALOG(dialog)->image)), c.shown);
    // Changing the type of a realized dialog updates the image at once.
    dravik_create_dialog_set_mime_info(DRAVIK_CREATE_DIALOG(dialog), nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(DRAVIK_CREATE_DIALOG(dialog)->image));
    gtk_widget_destroy(dialog);
    // The test keeps its own reference until the dialog is destroyed, then gives it up; the row
    // without a type has none to give.
    if (info) dravik_vfs_mime_info_unref(info);
  }
}

TEST_F(CreateDialog, ControlWClosesLikeTheWindowManager) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  // Control with w, and with the W that Shift makes: one delete response
  // each time, as when the window manager closes the window.
  struct Case {
    const char* name;
    guint keyval;
    GdkModifierType modifiers;
  } cases[] = {
      {"Control+w", GDK_w, GDK_CONTROL_MASK},
      {"Control+Shift+W", GDK_w, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget* dialog = GTK_WIDGET(make("x"));
    // The extra reference keeps the pointer valid through the key press and the destroy below,
    // whatever the response leads to.
    g_object_ref(dialog);
    std::vector<gint> responses;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint id, std::vector<gint>* out) {
      out->push_back(id);
    }), &responses);
    kal::test::show_and_focus(dialog);
    kal::test::run_until_idle(100);
    ASSERT_TRUE(kal::test::press_key(dialog, c.keyval, c.modifiers));
    kal::test::run_until_idle(50);
    // Comparing the whole list catches a second response as well as a missing one.
    EXPECT_EQ(responses, std::vector<gint>{GTK_RESPONSE_DELETE_EVENT});
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
  }
  // Unrealized, the request is ignored.
  GtkWidget* dialog = GTK_WIDGET(make("x"));
  // GTK_RESPONSE_NONE stands for "no response came", as the handler overwrites it with any id it
  // gets.
  gint response = GTK_RESPONSE_NONE;
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint id, gint* out) { *out = id; }), &response);
  g_signal_emit_by_name(dialog, "close");
  EXPECT_EQ(response, GTK_RESPONSE_NONE);
  gtk_widget_destroy(dialog);
}

TEST_F(CreateDialog, ShowReturnsTheEnteredName) {
  struct Case {
    const char* typed;  // nullptr: the initial name kept
    int response;
    const char* result;  // nullptr: NULL
  } cases[] = {
      {nullptr, GTK_RESPONSE_OK, "New Document.txt"},
      {"notes.md", GTK_RESPONSE_OK, "notes.md"},
      {"notes.md", GTK_RESPONSE_CANCEL, nullptr},
      {"notes.md", GTK_RESPONSE_DELETE_EVENT, nullptr},
  };
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* button = gtk_button_new();
  // The call below is given the button rather than the window, so the transient check shows that
  // the toplevel is looked up from a child widget.
  gtk_container_add(GTK_CONTAINER(window), button);
  DravikVfsMimeInfo* info = dravik_vfs_mime_info_new("text/plain", -1);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.response) + " " + (c.typed ? c.typed : ""));
    std::string title;
    GtkWindow* transient = nullptr;
    // Runs as the dialog maps, while dravik_show_create_dialog has not returned yet. Title and
    // parent are copied out here for the checks after the call. The text goes in before the
    // answer, because shoot_then_answer merely schedules the response on the main loop.
    DialogInspector inspector([&](GtkDialog* dialog) {
      title = gtk_window_get_title(GTK_WINDOW(dialog));
      transient = gtk_window_get_transient_for(GTK_WINDOW(dialog));
      EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
      if (c.typed) gtk_entry_set_text(GTK_ENTRY(DRAVIK_CREATE_DIALOG(dialog)->entry), c.typed);
      kal::test::shoot_then_answer(dialog, "create-dialog", c.response);
    });
    // The returned string belongs to the caller and is freed by the holder. Cancelling and closing
    // give NULL even though a name was typed.
    kal::GChars name(dravik_show_create_dialog(button, info, "New Document.txt", "New Empty File"));
    EXPECT_STREQ(name.get(), c.result);
    EXPECT_EQ(title, "New Empty File");
    EXPECT_EQ(transient, GTK_WINDOW(window));
  }
  dravik_vfs_mime_info_unref(info);
  gtk_widget_destroy(window);
}

}  // namespace
