// The path entry in a real window: what a text names, the text of a file,
// completion as the user types, the path-wise deletions, Control+click and
// the icon.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-preferences.h"
#include "app/window/dravik-path-entry.h"
#include "tests/app/core/file-fixture.h"
#include "tests/app/window/shots.h"
#include "tests/support/kal-gui.h"
#include "widgets/ruk-gtk-extensions.h"

namespace kal::test {
namespace {

// Builds a small tree in the home folder and puts a focused path entry in a window; tests give it
// a text and read back the file, the folder, the cursor and the selection. Text arrives in two
// ways: set_text() replaces it at once and places the cursor, while type() sends real key presses
// and leaves an inline completion selected. Both let the main loop go idle before the test looks
// at the result. Keys go to the focused widget, so the focus has to stay on the entry.
class PathEntryTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    // The names are chosen for completion: "Doc" fits Documents alone, Documents will hold a
    // single file, and lib and local in usr share no more than their "l". Adding entries here can
    // change what the completion tests expect.
    for (const char* dir : {"Documents", "Downloads", "Music", "usr/lib", "usr/local", "a/b/c"}) make_dir(dir);
    make_file("Music/x", "x");
    make_file("notes.txt", "notes\n");
    make_file("Documents/report.txt", "report\n");
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 500, -1);
    box_ = gtk_vbox_new(FALSE, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box_), 6);
    gtk_container_add(GTK_CONTAINER(window_), box_);
    // The box owns the entry once it is packed; entry_ is a borrowed pointer that ends with the
    // window.
    entry_ = DRAVIK_PATH_ENTRY(dravik_path_entry_new());
    gtk_box_pack_start(GTK_BOX(box_), GTK_WIDGET(entry_), FALSE, FALSE, 0);
    gtk_widget_show_all(window_);
    show_and_focus(window_);
    gtk_widget_grab_focus(GTK_WIDGET(entry_));
    run_until_idle();
  }
  void TearDown() override {
    // window_ is null when SetUp skipped for want of a display.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    run_until_idle();
    FileTest::TearDown();
  }

  std::string text() { return gtk_entry_get_text(GTK_ENTRY(entry_)); }
  int cursor() { return gtk_editable_get_position(GTK_EDITABLE(entry_)); }
  // Gives "" when nothing is selected. gtk_editable_get_chars returns a new string, which GChars
  // frees.
  std::string selection() {
    gint start, end;
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end)) return "";
    GChars chars(gtk_editable_get_chars(GTK_EDITABLE(entry_), start, end));
    return chars.get();
  }
  static std::string name_of(DravikFile* file) {
    // A null file gets a printable name, because a std::string cannot be made from a null pointer
    // and the tables need a value to compare.
    if (file == nullptr) return "(none)";
    GChars name(dravik_vfs_path_dup_string(file->info->path));
    return name.get();
  }
  std::string current_file() { return name_of(dravik_path_entry_get_current_file(entry_)); }
  std::string current_folder() { return name_of(_dravik_path_entry_get_current_folder(entry_)); }
  // With a null parent the model counts its top-level rows. These are the rows of the completion
  // model itself, not the matches that popup_rows() reads.
  int completion_rows() { return gtk_tree_model_iter_n_children(_dravik_path_entry_get_completion_model(entry_), nullptr); }

  // The idle run comes first so that completion can react to the new text; placing the cursor then
  // also drops any selection it left. A position of -1 means the end.
  void set_text(const std::string& text, int position = -1) {
    gtk_entry_set_text(GTK_ENTRY(entry_), text.c_str());
    run_until_idle();
    gtk_editable_set_position(GTK_EDITABLE(entry_), position);
  }
  // Types the text key by key, as a user would.
  void type(const std::string& text) {
    // Steps by character, not by byte, since one key press stands for one whole character.
    for (const gchar* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p))
      ASSERT_TRUE(press_key(GTK_WIDGET(entry_), gdk_unicode_to_keyval(g_utf8_get_char(p))));
    run_until_idle();
  }
  // The rows the completion popup shows, when it is up.
  std::vector<std::string> popup_rows() {
    std::vector<std::string> rows;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* lp = toplevels; lp != nullptr; lp = lp->next) {
      GtkWidget* popup = GTK_WIDGET(lp->data);
      // Menus and tooltips are popups too; what marks the completion popup is the tree view inside
      // it.
      if (gtk_window_get_window_type(GTK_WINDOW(popup)) != GTK_WINDOW_POPUP || !gtk_widget_get_visible(popup)) continue;
      GtkWidget* view = find_tree_view(popup);
      if (view == nullptr) continue;
      // The view shows a filtered model with the matching rows, and the filter keeps the column
      // numbers of the model below it.
      GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
      GtkTreeIter iter;
      for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
           valid = gtk_tree_model_iter_next(model, &iter)) {
        gchar* name = nullptr;
        // For a string column this returns a copy, which has to be freed for each row.
        gtk_tree_model_get(model, &iter, DRAVIK_COLUMN_FILE_NAME, &name, -1);
        rows.push_back(name != nullptr ? name : "");
        g_free(name);
      }
    }
    g_list_free(toplevels);
    return rows;
  }
  // Searches depth first and stops at the first tree view; gives null when the widget holds none.
  static GtkWidget* find_tree_view(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* lp = children; lp != nullptr && found == nullptr; lp = lp->next)
      found = find_tree_view(GTK_WIDGET(lp->data));
    g_list_free(children);
    return found;
  }

  // The icon area: the entry window's child that is not the text area.
  GdkWindow* icon_area() {
    GdkWindow* text_area = ruk_entry_get_text_area(GTK_ENTRY(entry_));
    // The peeked list belongs to GDK and must not be freed, unlike the lists from
    // gtk_container_get_children.
    GList* children = gdk_window_peek_children(gtk_widget_get_window(GTK_WIDGET(entry_)));
    for (GList* lp = children; lp != nullptr; lp = lp->next)
      if (lp->data != text_area) return GDK_WINDOW(lp->data);
    return nullptr;
  }
  // Clicks with Control held on the character at INDEX.
  void control_click_at(int index) {
    PangoLayout* layout = gtk_entry_get_layout(GTK_ENTRY(entry_));
    // The offsets count from where GtkEntry would put its text area; the
    // path entry moved it right of the icon.
    gint x, y;
    gtk_entry_get_layout_offsets(GTK_ENTRY(entry_), &x, &y);
    // Without the frame thickness the offset counts from the left edge of the text area, as
    // click() on that window needs.
    x -= ruk_widget_get_style(GTK_WIDGET(entry_))->xthickness;
    const gchar* text_chars = pango_layout_get_text(layout);
    PangoRectangle rect;
    // Pango wants a byte index while INDEX counts characters. In "äb" the character at 1 starts at
    // byte 2.
    pango_layout_index_to_pos(layout, gint(g_utf8_offset_to_pointer(text_chars, index) - text_chars), &rect);
    GdkWindow* text_area = ruk_entry_get_text_area(GTK_ENTRY(entry_));
    gint height;
    ruk_drawable_get_size(text_area, nullptr, &height);
    key_down(GDK_Control_L);
    // PANGO_PIXELS turns Pango units into pixels. The 2 pixels more put the pointer inside the
    // character instead of on the border with the one before.
    click(text_area, x + PANGO_PIXELS(rect.x) + 2, height / 2);
    // Control must be let go again, or later keys and clicks would carry it as a modifier.
    key_up(GDK_Control_L);
    run_until_idle();
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  DravikPathEntry* entry_ = nullptr;
};

TEST_F(PathEntryTest, TextNamesFolderAndFile) {
  const std::string h = home();
  struct Case {
    std::string text;
    std::string folder;
    std::string file;
  } cases[] = {
      {h + "/Documents/", h + "/Documents", h + "/Documents"},
      // An existing folder named without its slash is the folder itself.
      {h + "/Documents", h + "/Documents", h + "/Documents"},
      {h + "/Documents/report.txt", h + "/Documents", h + "/Documents/report.txt"},
      {h + "/Documents/missing", h + "/Documents", "(none)"},
      {"~/Documents/zz", h + "/Documents", "(none)"},
      {"~/notes.txt", h, h + "/notes.txt"},
      // Relative names are taken from the home folder.
      {"Music/x", h + "/Music", h + "/Music/x"},
      {"notes.txt", h, h + "/notes.txt"},
      {"/", "/", "/"},
      {"", "(none)", "(none)"},
      {"~no-such-user-kal/x", "(none)", "(none)"},
      // A URI names its file and has no folder to complete.
      {"file://" + h + "/Music", "(none)", h + "/Music"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The cursor goes to the end without a selection, so the whole text counts and no completion
    // is left pending.
    set_text(c.text);
    EXPECT_EQ(current_folder(), c.folder);
    EXPECT_EQ(current_file(), c.file);
  }
  set_text(h + "/Documents/");
  EXPECT_EQ(completion_rows(), 1);
  set_text("file://" + h + "/Documents");
  // The row for report.txt from the text before must be gone: a URI has no folder, so the model is
  // emptied.
  EXPECT_EQ(completion_rows(), 0);
}

TEST_F(PathEntryTest, TextOfAFile) {
  const std::string h = home();
  // A folder's text gets a closing slash, while the root is not given a second one and a trash URI
  // stays as it is.
  struct Case {
    std::string name;
    std::string text;
  } cases[] = {
      {h + "/Documents", h + "/Documents/"},
      {h + "/notes.txt", h + "/notes.txt"},
      {"/", "/"},
      {"trash:///", "trash:///"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = file_for(c.name);
    g_object_set(entry_, "current-file", file.get(), nullptr);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(cursor(), int(g_utf8_strlen(c.text.c_str(), -1)));
  }
  dravik_path_entry_set_current_file(entry_, nullptr);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(current_file(), "(none)");
}

TEST_F(PathEntryTest, TypingCompletesTheCommonPrefix) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  type("~/Doc");
  EXPECT_EQ(text(), "~/Documents/");
  // The five typed characters stay unselected; the added rest is selected, so the next key can
  // replace it.
  EXPECT_EQ(selection(), "uments/");
  save_shot(window_, "path-entry-inline-completion");
  // The completed text is not taken until the selection goes.
  EXPECT_EQ(current_file(), "(none)");

  // Typing on replaces the selection.
  type("x");
  EXPECT_EQ(text(), "~/Docx");

  // Tab takes the completion as it is shown and moves to the end.
  set_text("");
  type("~/Doc");
  ASSERT_EQ(selection(), "uments/");
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_Tab));
  EXPECT_EQ(text(), "~/Documents/");
  EXPECT_EQ(selection(), "");
  // Two characters for "~/", nine for "Documents" and one for the slash make 12.
  EXPECT_EQ(cursor(), 12);
  EXPECT_EQ(current_file(), home() + "/Documents");
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(entry_)));

  // Tab at a text of one matching file completes it without a slash.
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_r));
  EXPECT_EQ(text(), "~/Documents/report.txt");
  // A deletion completes nothing by itself; Tab does, without a selection.
  set_text("~/Documents/rex");
  // "rex" fits no file, so setting it completed nothing. Taking off the x leaves "re", which fits
  // report.txt alone, and yet the text must stay as it is until Tab.
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_BackSpace));
  ASSERT_EQ(text(), "~/Documents/re");
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_Tab));
  EXPECT_EQ(selection(), "");
  EXPECT_EQ(text(), "~/Documents/report.txt");
  EXPECT_EQ(current_file(), home() + "/Documents/report.txt");
}

TEST_F(PathEntryTest, TwoMatchesCompleteNothingInlineAndShowInThePopup) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  set_text(home() + "/usr/");
  type("l");
  run_until_idle(500);  // the popup follows the text after a delay
  // The common prefix of lib and local is the "l" already typed, so there is nothing to add
  // inline.
  EXPECT_EQ(text(), home() + "/usr/l");
  EXPECT_EQ(selection(), "");
  EXPECT_EQ(popup_rows(), (std::vector<std::string>{"lib", "local"}));
  save_shot(window_, "path-entry-completion");

  // Choosing a row from the popup puts its name, with a slash for a folder.
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_Down));
  // The first Down marks lib, this one local; Return then takes the marked row.
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_Down));
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_Return));
  EXPECT_EQ(text(), home() + "/usr/local/");
  EXPECT_EQ(current_file(), home() + "/usr/local");
}

TEST_F(PathEntryTest, PathWiseDeletions) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  // One key press on a text, with both cursor positions in characters. Ctrl+W deletes back to the
  // slash before the cursor's component: with the cursor at 9 in "/q/usr/local" it removes "lo"
  // and leaves "/q/usr/cal" with the cursor at 7. Ctrl+U deletes all before the cursor: at 6 it
  // leaves "/local".
  struct Case {
    const char* text;
    int cursor;  // -1: the end
    guint key;
    GdkModifierType modifiers;
    // When on, BackSpace behind a slash removes the whole component, "/q/usr/" becoming "/q/";
    // behind another character it removes just that one, and at position 0 nothing.
    gboolean rox_backspace;
    const char* expected;
    int expected_cursor;
  } cases[] = {
      {"/q/usr/local/", -1, GDK_w, GDK_CONTROL_MASK, FALSE, "/q/usr/", 7},
      {"/q/usr/local", -1, GDK_w, GDK_CONTROL_MASK, FALSE, "/q/usr/", 7},
      {"/q/usr/local", 9, GDK_w, GDK_CONTROL_MASK, FALSE, "/q/usr/cal", 7},
      {"/", -1, GDK_w, GDK_CONTROL_MASK, FALSE, "", 0},
      {"/q/usr/", -1, GDK_BackSpace, GdkModifierType(0), FALSE, "/q/usr", 6},
      {"/q/usr/", -1, GDK_BackSpace, GdkModifierType(0), TRUE, "/q/", 3},
      {"/q/usr/ab", -1, GDK_BackSpace, GdkModifierType(0), TRUE, "/q/usr/a", 8},
      {"/q/usr", 0, GDK_BackSpace, GdkModifierType(0), TRUE, "/q/usr", 0},
      {"/q/usr/local", 6, GDK_u, GDK_CONTROL_MASK, FALSE, "/local", 0},
      // Characters, not bytes.
      {"/q/äö/üß", -1, GDK_w, GDK_CONTROL_MASK, FALSE, "/q/äö/", 6},
      {"/q/äö/üß", -1, GDK_BackSpace, GdkModifierType(0), TRUE, "/q/äö/ü", 7},
      {"/q/äö/üß", 5, GDK_u, GDK_CONTROL_MASK, FALSE, "/üß", 0},
  };
  // The entry follows this shared preferences object, so setting the property here changes what
  // its next BackSpace does. The last case leaves the option off, which is the state for the
  // selection check after the loop.
  auto preferences = adopt(dravik_preferences_get_default());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + gdk_keyval_name(c.key));
    g_object_set(preferences.get(), "rox-backspace", c.rox_backspace, nullptr);
    set_text(c.text, c.cursor);
    // Makes sure the text is still as given before the key, so that a difference afterwards comes
    // from the key.
    ASSERT_EQ(text(), c.text);
    ASSERT_TRUE(press_key(GTK_WIDGET(entry_), c.key, c.modifiers));
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(cursor(), c.expected_cursor);
  }
  // With a selection, BackSpace deletes the selection only.
  set_text("/q/usr/local");
  // Characters 2 to 5 of "/q/usr/local" are "/usr"; without them "/q/local" is left.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 2, 6);
  ASSERT_TRUE(press_key(GTK_WIDGET(entry_), GDK_BackSpace));
  EXPECT_EQ(text(), "/q/local");
}

TEST_F(PathEntryTest, ControlClickCutsAtTheComponent) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  const std::string h = home();
  // The home path's length is the index of the slash after it, and one more is the "a". From
  // there, 4 further is the "c" of "a/b/c".
  const int in_a = int(g_utf8_strlen(h.c_str(), -1)) + 1;  // the "a" after the home folder
  struct Case {
    std::string text;
    int index;  // -1: the icon
    std::string expected;
    int activations;
  } cases[] = {
      {h + "/a/b/c", in_a, h + "/a/", 1},
      {h + "/a/b/c", in_a + 4, h + "/a/b/c", 0},  // the last component
      {h + "/a/", in_a, h + "/a/", 0},            // only the slash follows
      {h + "/a/b", -1, "//", 1},                  // the icon: the root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    set_text(c.text);
    // Created after set_text() and anew for each case, so it counts the activations of this click
    // alone.
    SignalCount activated(entry_, "activate");
    if (c.index < 0) {
      key_down(GDK_Control_L);
      click(icon_area(), 4, 4);
      key_up(GDK_Control_L);
      run_until_idle();
    } else {
      control_click_at(c.index);
    }
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(activated.count, c.activations);
  }
}

TEST_F(PathEntryTest, IconMenuAndDrag) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  set_text(home() + "/notes.txt");
  GdkWindow* icon = icon_area();
  ASSERT_NE(icon, nullptr);
  // The icon sits at the leading edge, the text after it.
  gint icon_x, text_x;
  gdk_window_get_position(icon, &icon_x, nullptr);
  gdk_window_get_position(ruk_entry_get_text_area(GTK_ENTRY(entry_)), &text_x, nullptr);
  EXPECT_LT(icon_x, text_x);

  SignalCount menu(entry_, "popup-folder-menu");
  SignalCount drags(entry_, "drag-begin");
  click(icon, 4, 4, 3);
  EXPECT_EQ(menu.count, 1);
  // The right click leaves no pending drag.
  move_pointer(icon, 16, 16);
  move_pointer(icon, 4, 16);
  run_until_idle();
  EXPECT_EQ(drags.count, 0);

  // Dragging the icon onto a drop target hands over the file's URI.
  GtkWidget* target = gtk_event_box_new();
  gtk_widget_set_size_request(target, 200, 60);
  gtk_box_pack_start(GTK_BOX(box_), target, FALSE, FALSE, 0);
  gtk_widget_show(target);
  static const GtkTargetEntry uri_list[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  // GTK_DEST_DEFAULT_ALL lets GTK answer the motion, check the drop and ask for the data, so the
  // target needs no handler besides the one that receives the data.
  gtk_drag_dest_set(target, GTK_DEST_DEFAULT_ALL, uri_list, 1, GDK_ACTION_COPY);
  std::string received;
  // The data belongs to GTK and is copied inside the handler. Passing its length keeps a NUL byte
  // in the string, where the last check can find it.
  g_signal_connect(target, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                  std::string* out) {
                     *out = std::string(reinterpret_cast<const char*>(ruk_selection_data_get_data(data)),
                                        ruk_selection_data_get_length(data));
                   }),
                   &received);
  // The new target needs its place in the window before the pointer can be aimed at it.
  run_until_idle(100);
  move_pointer(icon, 4, 4);
  press_button(1);
  // The button is held while the pointer moves in small steps from 4,4 to 36,36. The idle runs
  // between let GTK see the motion and start the drag.
  for (int step = 1; step <= 8; ++step) {
    move_pointer(icon, 4 + step * 4, 4 + step * 4);
    run_until_idle(20);
  }
  // Several motions over the target give source and target time to agree on the drop before the
  // button is released.
  for (int step = 1; step <= 5; ++step) {
    move_pointer(target, 20 * step, 30);
    run_until_idle(50);
  }
  release_button(1);
  // The data is handed over through the main loop after the release, so received is filled during
  // this wait.
  run_until_idle(300);
  EXPECT_EQ(drags.count, 1);
  GChars uri(g_filename_to_uri((home() + "/notes.txt").c_str(), nullptr, nullptr));
  // Just the beginning is compared, because text/uri-list ends its lines with a line break after
  // the URI.
  EXPECT_EQ(received.substr(0, strlen(uri.get())), uri.get());
  EXPECT_EQ(received.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace kal::test
