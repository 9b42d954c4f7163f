// The main window in this process: which view it makes for a folder and
// what it takes from the metadata store and the preferences, refused
// folders, zoom bounds, the view-flag toggles, the parts the user switches,
// the desktop window, and where it goes when its folder is deleted.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-metafile.h"
#include "app/core/dravik-options.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-view.h"
#include "app/window/dravik-location-buttons.h"
#include "app/window/dravik-location-entry.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "tests/app/window/window-fixture.h"

namespace kal::test {
namespace {

// Fixture for the tests below. It holds one reference each to the preferences and the metadata
// store for the whole test, and keeps a list of the windows to destroy afterwards. The helpers
// return borrowed or plain values, so a test body frees only what it fetches itself.
class MainWindowTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    // The base may skip the test. TearDown still runs then, with windows_ empty and both
    // references null.
    if (IsSkipped()) return;
    preferences_ = adopt(dravik_preferences_get_default());
    metafile_ = adopt(dravik_metafile_get_default());
  }
  void TearDown() override {
    // The order matters: windows go first, then the pending main loop work runs while the
    // preferences and the store are still held, and only then are the references dropped.
    for (GtkWidget* window : windows_) gtk_widget_destroy(window);
    run_until_idle();
    preferences_.reset();
    metafile_.reset();
    WindowPartTest::TearDown();
  }

  // Makes a window that has no folder yet and registers it for TearDown. Settings a window reads
  // while it is constructed, such as opt_desktop, have to be in place before this call.
  DravikWindow* new_window() {
    auto* window = DRAVIK_WINDOW(g_object_new(DRAVIK_TYPE_WINDOW, nullptr));
    windows_.push_back(GTK_WIDGET(window));
    return window;
  }
  // The usual way to a window: construct it, then give it the folder, which is the step that picks
  // the view and applies the stored settings. Anything stored for the folder must therefore be
  // written before this call.
  DravikWindow* window_on(const std::string& folder) {
    DravikWindow* window = new_window();
    dravik_window_set_current_directory(window, file_for(folder).get());
    return window;
  }
  // Writes one setting for this folder alone, with 1 as the last argument. The tests that want the
  // folders below to inherit a value pass 7 instead.
  void store(const std::string& folder, DravikMetafileKey key, const char* value) {
    dravik_metafile_store(metafile_.get(), path_for(folder).get(), key, value, "", 1);
  }
  // Finds a toggle by its action name. An ASSERT cannot be used in a function that returns a
  // value, so an unknown name is recorded as a failure and the null pointer still goes back to the
  // caller.
  GtkToggleAction* toggle(DravikWindow* window, const char* name) {
    GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(window), name);
    EXPECT_NE(action, nullptr) << name;
    return GTK_TOGGLE_ACTION(action);
  }
  static GType icon_view() { return _dravik_window_view_type(DRAVIK_WINDOW_VIEW_ICONS); }
  // Exact type of the view the window holds, or G_TYPE_INVALID without a view. A view type missing
  // from the program is G_TYPE_INVALID too, so two absent things would compare equal; tests that
  // name a view assert first that its type exists.
  static GType view_type(DravikWindow* window) {
    GtkWidget* view = _dravik_window_get_view(window);
    return view != nullptr ? G_OBJECT_TYPE(view) : G_TYPE_INVALID;
  }
  // g_object_get hands out a copy of the string, which hold frees after the result has been built.
  // A null value and an empty one both come back as "".
  std::string string_preference(const char* name) {
    gchar* value = nullptr;
    g_object_get(preferences_.get(), name, &value, nullptr);
    GChars hold(value);
    return value != nullptr ? value : "";
  }
  // Toplevel windows and dialogs of exactly those types (menus are popups).
  static guint plain_toplevels() {
    // Compares the exact type, not "is a", so a DravikWindow, which derives from another type, is
    // not counted. That lets a test open a main window and still expect the same number before and
    // after.
    guint count = 0;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* lp = toplevels; lp != nullptr; lp = lp->next) {
      // Starts as a popup, so an object whose type could not be read is not counted.
      GtkWindowType type = GTK_WINDOW_POPUP;
      g_object_get(lp->data, "type", &type, nullptr);
      GType exact = G_OBJECT_TYPE(lp->data);
      if (type == GTK_WINDOW_TOPLEVEL && (exact == GTK_TYPE_WINDOW || exact == GTK_TYPE_DIALOG)) ++count;
    }
    // The list belongs to the caller, the windows in it do not, so only the list is freed.
    g_list_free(toplevels);
    return count;
  }
  // Reads the flags from the view, not from the window, so a match shows that the value arrived
  // there. The tests use the bits 1 for the icon, 2 for the name, 4 for the metadata and 8 for the
  // thumbnail; -1 stays if the property could not be read.
  int view_flags(DravikWindow* window) {
    gint flags = -1;
    g_object_get(_dravik_window_get_view(window), "view-flags", &flags, nullptr);
    return flags;
  }

  Ref<DravikPreferences> preferences_;
  Ref<DravikMetafile> metafile_;
  // Plain pointers without a reference. A test must not destroy a window listed here itself, or
  // TearDown would destroy it a second time.
  std::vector<GtkWidget*> windows_;
};

TEST_F(MainWindowTest, StoredViewTypeNamesGiveOnlyConcreteFolderViews) {
  // Without an icon view type the rows below would expect G_TYPE_INVALID, and a lookup that finds
  // nothing would pass them all.
  ASSERT_NE(icon_view(), G_TYPE_INVALID);
  // Types that exist in the process but are no folder view of the window.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
  g_type_class_unref(g_type_class_ref(DRAVIK_TYPE_WINDOW));
  g_type_class_unref(g_type_class_ref(GTK_TYPE_SCROLLED_WINDOW));
  const struct {
    const char* name;
    GType expected;
  } cases[] = {
      {nullptr, icon_view()},
      {"", icon_view()},
      {"void", icon_view()},
      {"GtkWindow", icon_view()},
      {"DravikWindow", icon_view()},
      {"GtkScrolledWindow", icon_view()},
      {"DravikView", icon_view()},
      {"DravikStandardView", icon_view()},
      {"DravikAbstractIconView", icon_view()},
      {"NoSuchTypeAnywhere", icon_view()},
      {"DravikIconView", icon_view()},
      // Not in the program yet: the icon view stands in.
      {"DravikDetailsView", icon_view()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(_dravik_window_view_type_for_name(c.name), c.expected);
  }
  // The concrete views answer for themselves.
  for (gint index = 0; index < DRAVIK_WINDOW_N_VIEWS; ++index) {
    GType type = _dravik_window_view_type(index);
    if (type != G_TYPE_INVALID) {
      EXPECT_EQ(_dravik_window_view_type_for_name(_dravik_window_view_type_name(index)), type);
    }
  }
}

// The same names as above, now taken through the whole path: written to the store, read when the
// window is given the folder, and judged by the view that comes out.
TEST_F(MainWindowTest, HostileStoredViewTypeOpensTheIconView) {
  const char* hostile[] = {"GtkWindow", "DravikWindow", "DravikStandardView", "GtkDialog", "nonsense"};
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    // The folder carries the name under test, so the title checked at the end also shows that the
    // window really opened this folder.
    std::string folder = make_dir(std::string("hostile-") + name);
    store(folder, DRAVIK_METAFILE_KEY_VIEW_TYPE, name);
    // Counted right before the window is made. Windows from earlier rounds stay open, but they are
    // main windows and do not enter the count.
    guint before = plain_toplevels();
    DravikWindow* window = window_on(folder);
    // Nothing was made of the stored name: no new plain window or dialog.
    EXPECT_EQ(plain_toplevels(), before);
    EXPECT_EQ(view_type(window), icon_view());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), (std::string("hostile-") + name + " - File Manager").c_str());
  }
}

TEST_F(MainWindowTest, ChoosingTheDetailedListWithoutItFallsBackToTheIconView) {
  if (_dravik_window_view_type(DRAVIK_WINDOW_VIEW_DETAILS) != G_TYPE_INVALID) GTEST_SKIP() << "details view built";
  DravikWindow* window = window_on(home());
  GtkAction* details =
      dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(window), "view-as-detailed-list");
  // Activates the action as the menu would. The main loop runs before the view is read, so that
  // deferred work is done by then.
  gtk_action_activate(details);
  run_until_idle();
  EXPECT_EQ(view_type(window), icon_view());
  // The radio group must go back to the icons as well, or the menu would name a view that is not
  // shown.
  GtkAction* icons = dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(window), "view-as-icons");
  EXPECT_TRUE(gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(icons)));
  // A stored details view opens as well.
  std::string folder = make_dir("detailed");
  store(folder, DRAVIK_METAFILE_KEY_VIEW_TYPE, "DravikDetailsView");
  dravik_window_set_current_directory(window, file_for(folder).get());
  EXPECT_EQ(view_type(window), icon_view());
}

TEST_F(MainWindowTest, AFileThatIsNoFolderIsRefusedAndTheFolderKept) {
  std::string text = make_file("plain.txt", "text\n");
  DravikWindow* window = window_on(home());
  // Has to exist before the folder is set, because the refusal brings up a dialog that needs its
  // answer, here "close".
  DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  dravik_window_set_current_directory(window, file_for(text).get());
  run_until_idle();
  // An ASSERT, since the next check reads the first entry and there would be none without a
  // dialog.
  ASSERT_EQ(answerer.seen().size(), 1u);
  Ref<DravikFile> file = file_for(text);
  // The message names the file by its URI, not by its path or display name, so the expected text
  // is built from the same path object.
  GChars uri(dravik_vfs_path_dup_uri(file->info->path));
  EXPECT_EQ(answerer.seen()[0].text, std::string("Failed to open folder \"") + uri.get() + "\".");
  // Folders are compared by pointer here and below: the same location has to give the same
  // DravikFile as the one the window holds.
  EXPECT_EQ(dravik_window_get_current_directory(window), file_for(home()).get());
}

TEST_F(MainWindowTest, ShowingTheSameFolderAgainDoesNothing) {
  DravikWindow* window = window_on(home());
  // Connected after the window got its first folder, so that change is not counted and any count
  // above zero comes from the second call.
  SignalCount notified(window, "notify::current-directory");
  // A title the window would never set itself. If the second call went through the folder change
  // again, the title would be written anew and the marker lost.
  gtk_window_set_title(GTK_WINDOW(window), "marker");
  dravik_window_set_current_directory(window, file_for(home()).get());
  EXPECT_EQ(notified.count, 0);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "marker");
}

TEST_F(MainWindowTest, TitleNamesTheFolderAndFollowsTheParts) {
  std::string folder = make_dir("Projects");
  DravikWindow* window = window_on(folder);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Projects - File Manager");
  // The view follows the window.
  DravikFile* shown = nullptr;
  g_object_get(_dravik_window_get_view(window), "current-directory", &shown, nullptr);
  // g_object_get returned a reference of its own, which hold releases at the end of the test.
  Ref<DravikFile> hold = adopt(shown);
  EXPECT_EQ(shown, file_for(folder).get());
  // A part asking for another folder moves the window.
  dravik_navigator_change_directory(DRAVIK_NAVIGATOR(_dravik_window_get_view(window)), file_for(home()).get());
  EXPECT_EQ(dravik_window_get_current_directory(window), file_for(home()).get());
}

// Each row sets a level, emits the key binding signal and checks the answer, the window, the view
// and both actions. From WAV3, "zoom-in" is handled and ends at WAV4, where "zoom-in" must be
// greyed out while "zoom-out" stays usable; a further "zoom-in" is not handled and leaves WAV4.
TEST_F(MainWindowTest, ZoomStopsAtTheEndsAndTheActionsFollow) {
  DravikWindow* window = window_on(home());
  const struct {
    DravikZoomLevel start;
    const char* signal;
    gboolean handled;
    DravikZoomLevel after;
  } cases[] = {
      {DRAVIK_ZOOM_LEVEL_WAV4, "zoom-in", FALSE, DRAVIK_ZOOM_LEVEL_WAV4},
      {DRAVIK_ZOOM_LEVEL_WAV3, "zoom-in", TRUE, DRAVIK_ZOOM_LEVEL_WAV4},
      {DRAVIK_ZOOM_LEVEL_SMALLEST, "zoom-out", FALSE, DRAVIK_ZOOM_LEVEL_SMALLEST},
      {DRAVIK_ZOOM_LEVEL_SMALLER, "zoom-out", TRUE, DRAVIK_ZOOM_LEVEL_SMALLEST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " from " + std::to_string(c.start));
    dravik_window_set_zoom_level(window, c.start);
    // Begins as the opposite of the expected answer, so an emission that leaves it untouched fails
    // the check.
    gboolean handled = !c.handled;
    g_signal_emit_by_name(window, c.signal, &handled);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(dravik_window_get_zoom_level(window), c.after);
    // The view follows the window's level.
    EXPECT_EQ(dravik_view_get_zoom_level(DRAVIK_VIEW(_dravik_window_get_view(window))), c.after);
    GtkUIManager* ui = dravik_window_get_ui_manager(window);
    EXPECT_EQ(gtk_action_get_sensitive(dravik_gtk_ui_manager_get_action_by_name(ui, "zoom-in")),
              c.after < DRAVIK_ZOOM_LEVEL_WAV4);
    EXPECT_EQ(gtk_action_get_sensitive(dravik_gtk_ui_manager_get_action_by_name(ui, "zoom-out")),
              c.after > DRAVIK_ZOOM_LEVEL_SMALLEST);
  }
}

TEST_F(MainWindowTest, FolderSettingsFromTheMetadataStore) {
  // Sizes 50 and 64 both give LARGE, so a stored size need not match a level exactly. A text with
  // anything after the number is refused as a whole: read up to the letters, "64px" would give
  // LARGE and "7z" would give 7.
  const struct {
    const char* name;
    const char* icon_size;
    const char* flags;
    DravikZoomLevel zoom;
    int view_flags;
  } cases[] = {
      {"sized64", "64", nullptr, DRAVIK_ZOOM_LEVEL_LARGE, 3},
      {"sized50", "50", "5", DRAVIK_ZOOM_LEVEL_LARGE, 5},
      {"sized16", "16", "6", DRAVIK_ZOOM_LEVEL_SMALLEST, 6},
      // Malformed texts: the level stays, the flags become 3.
      {"badsize", "big", "x1", DRAVIK_ZOOM_LEVEL_NORMAL, 3},
      {"trailing", "64px", "7z", DRAVIK_ZOOM_LEVEL_NORMAL, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = make_dir(c.name);
    store(folder, DRAVIK_METAFILE_KEY_ICON_SIZE, c.icon_size);
    if (c.flags != nullptr) store(folder, DRAVIK_METAFILE_KEY_VIEW_FLAGS, c.flags);
    DravikWindow* window = window_on(folder);
    EXPECT_EQ(dravik_window_get_zoom_level(window), c.zoom);
    EXPECT_EQ(view_flags(window), c.view_flags);
    // The toggles must agree with the bits. For flags 5, which is 1 + 4, the icon and the metadata
    // are on and the name is off; for 6, which is 2 + 4, the icon is off.
    EXPECT_EQ(gtk_toggle_action_get_active(toggle(window, "show-icon")), (c.view_flags & 1) != 0);
    EXPECT_EQ(gtk_toggle_action_get_active(toggle(window, "show-name")), (c.view_flags & 2) != 0);
    EXPECT_EQ(gtk_toggle_action_get_active(toggle(window, "show-metadata")), (c.view_flags & 4) != 0);
  }
}

TEST_F(MainWindowTest, EachFolderOpensInItsStoredViewAndTheOthersInTheDefault) {
  GType compact = _dravik_window_view_type(DRAVIK_WINDOW_VIEW_COMPACT);
  GType thumbnails = _dravik_window_view_type(DRAVIK_WINDOW_VIEW_THUMBNAILS);
  ASSERT_NE(compact, G_TYPE_INVALID);
  ASSERT_NE(thumbnails, G_TYPE_INVALID);
  std::string listed = make_dir("listed");
  store(listed, DRAVIK_METAFILE_KEY_VIEW_TYPE, "DravikCompactView");
  std::string pictures = make_dir("pictures");
  // Stored for the folder and everything below it.
  dravik_metafile_store(metafile_.get(), path_for(pictures).get(), DRAVIK_METAFILE_KEY_VIEW_TYPE,
                        "DravikThumbnailsView", "", 7);
  // Has no entry of its own, so the view type it gets can only come from the folder above.
  std::string holiday = make_dir("pictures/holiday");
  std::string plain = make_dir("plain");
  // The two preferences name different views, so the compact view in a folder without a stored
  // type shows that "default-view" was used and not "last-view".
  g_object_set(preferences_.get(), "default-view", "DravikCompactView", "last-view", "DravikIconView", nullptr);

  // One window walks through them: the view is swapped as the folder asks.
  DravikWindow* window = new_window();
  // The order makes the window change its view both ways. Flags 15 are 1 + 2 + 4 + 8; going on
  // from there to "listed" must give 3 again, so the thumbnail flags do not leak into the next
  // folder.
  const struct {
    std::string folder;
    GType type;
    int view_flags;
  } steps[] = {
      {plain, compact, 3},           // "default-view" names a view
      {pictures, thumbnails, 15},    // its own view type, with thumbnails shown
      {holiday, thumbnails, 15},     // inherited from the folder above
      {listed, compact, 3},
      {home(), compact, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.folder);
    dravik_window_set_current_directory(window, file_for(step.folder).get());
    run_until_idle();
    EXPECT_EQ(view_type(window), step.type);
    EXPECT_EQ(view_flags(window), step.view_flags);
    // The view shows the window's folder and the radio group names it.
    DravikFile* shown = nullptr;
    g_object_get(_dravik_window_get_view(window), "current-directory", &shown, nullptr);
    Ref<DravikFile> hold = adopt(shown);
    EXPECT_EQ(shown, file_for(step.folder).get());
    auto* priv = dravik_window_priv(window);
    // The value of the radio group is an index into the window's views, so it is turned back into
    // a type for the comparison.
    EXPECT_EQ(_dravik_window_view_type(gtk_radio_action_get_current_value(priv->view_radio)), step.type);
  }

  // "void" (its default) leaves the choice to "last-view".
  g_object_set(preferences_.get(), "default-view", "void", "last-view", "DravikThumbnailsView", nullptr);
  EXPECT_EQ(view_type(window_on(plain)), thumbnails);
}

TEST_F(MainWindowTest, EveryViewMovesOnWithASelectionWithoutComplaint) {
  make_file("first/picked.txt", "a");
  make_file("first/other.txt", "b");
  make_file("second/there.txt", "c");
  // One window serves all three rounds, so each round after the first starts with the view and the
  // history the previous one left.
  DravikWindow* window = window_on(home() + "/first");
  GtkUIManager* ui = dravik_window_get_ui_manager(window);
  for (const char* action : {"view-as-icons", "view-as-compact-list", "view-as-thumbnails"}) {
    SCOPED_TRACE(action);
    // Made anew in each round, so a message is reported under the action that caused it.
    LogCapture log;
    gtk_action_activate(dravik_gtk_ui_manager_get_action_by_name(ui, action));
    dravik_window_set_current_directory(window, file_for(home() + "/first").get());
    run_until_idle();
    // One file selected, then the folder changes under it, the view is
    // reloaded, zoomed and swapped with a selection, and history goes back.
    Ref<DravikFile> picked = file_for(home() + "/first/picked.txt");
    // A list of one on the stack, which borrows the file. picked has to stay alive as long as the
    // list is in use, so it is declared first.
    GList one = {picked.get(), nullptr, nullptr};
    dravik_component_set_selected_files(DRAVIK_COMPONENT(_dravik_window_get_view(window)), &one);
    run_until_idle();
    dravik_window_set_current_directory(window, file_for(home() + "/second").get());
    run_until_idle();
    gboolean handled = FALSE;
    for (const char* signal : {"reload", "zoom-in", "zoom-out"}) g_signal_emit_by_name(window, signal, &handled);
    run_until_idle();
    // The history runs from "first" to "second", so one step back has to end in "first" again.
    gtk_action_activate(dravik_gtk_ui_manager_get_action_by_name(ui, "back"));
    run_until_idle();
    EXPECT_EQ(dravik_window_get_current_directory(window), file_for(home() + "/first").get());
    // Criticals are counted without naming a log domain, warnings only for Gtk and GLib, so a
    // warning from another domain does not fail the test.
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "Gtk"), 0) << log.dump();
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "GLib"), 0) << log.dump();
  }
}

TEST_F(MainWindowTest, ViewFlagTogglesKeepTheIconOrTheName) {
  DravikWindow* window = window_on(home());
  // The flags go from the default 3 to 3 + 4 = 7, and without the icon to 7 - 1 = 6. Taking the
  // name away too would leave neither, so that step is undone and 6 stays.
  gtk_toggle_action_set_active(toggle(window, "show-metadata"), TRUE);
  EXPECT_EQ(view_flags(window), 7);
  gtk_toggle_action_set_active(toggle(window, "show-icon"), FALSE);
  EXPECT_EQ(view_flags(window), 6);
  // The last of icon and name stays on.
  gtk_toggle_action_set_active(toggle(window, "show-name"), FALSE);
  EXPECT_TRUE(gtk_toggle_action_get_active(toggle(window, "show-name")));
  EXPECT_EQ(view_flags(window), 6);
  // A change on the view side sets the toggles.
  g_object_set(_dravik_window_get_view(window), "view-flags", 9, nullptr);
  EXPECT_TRUE(gtk_toggle_action_get_active(toggle(window, "show-icon")));
  EXPECT_FALSE(gtk_toggle_action_get_active(toggle(window, "show-name")));
  EXPECT_TRUE(gtk_toggle_action_get_active(toggle(window, "show-thumbnail")));
  EXPECT_EQ(view_flags(window), 9);
}

TEST_F(MainWindowTest, SavedFolderSettingsComeBackAndDefaultsAreNotWritten) {
  std::string folder = make_dir("saved");
  DravikWindow* window = window_on(folder);
  dravik_window_set_zoom_level(window, DRAVIK_ZOOM_LEVEL_LARGER);
  gtk_window_resize(GTK_WINDOW(window), 500, 400);
  // With 1 the settings are saved for this folder alone. The 7 further down also reaches the
  // folders below it.
  dravik_window_save_folder_settings(window, 1);
  auto path = path_for(folder);
  // "none" is returned when nothing is stored, which tells a missing entry apart from one that
  // holds a default.
  EXPECT_STREQ(dravik_metafile_fetch(metafile_.get(), path.get(), DRAVIK_METAFILE_KEY_ICON_SIZE, "none"), "96");
  EXPECT_STREQ(dravik_metafile_fetch(metafile_.get(), path.get(), DRAVIK_METAFILE_KEY_VIEW_TYPE, "none"),
               "DravikIconView");
  // Flags 3 are the default and stay out of the store.
  EXPECT_STREQ(dravik_metafile_fetch(metafile_.get(), path.get(), DRAVIK_METAFILE_KEY_VIEW_FLAGS, "none"), "none");
  std::string geometry = dravik_metafile_fetch(metafile_.get(), path.get(), DRAVIK_METAFILE_KEY_GEOMETRY, "none");
  // Only the size part is checked, since the position in front of the comma is up to the window
  // manager. The comma keeps a longer number that ends in 500 from matching.
  EXPECT_NE(geometry.find(",500x400"), std::string::npos) << geometry;

  // Recursively: the children inherit it, without a geometry.
  std::string child = make_dir("saved/child");
  dravik_window_save_folder_settings(window, 7);
  EXPECT_STREQ(dravik_metafile_fetch(metafile_.get(), path_for(child).get(), DRAVIK_METAFILE_KEY_ICON_SIZE, "none"),
               "96");
  // The child was never saved itself, so the level has to come from the recursive save of its
  // parent.
  DravikWindow* again = window_on(child);
  EXPECT_EQ(dravik_window_get_zoom_level(again), DRAVIK_ZOOM_LEVEL_LARGER);
}

TEST_F(MainWindowTest, GeometryFromTheStoreOrThePreferences) {
  // Without a side pane, whose width would keep the window wider than the
  // smallest size asked for.
  g_object_set(preferences_.get(), "last-window-width", 610, "last-window-height", 420, "last-side-pane", "void",
               nullptr);
  // A geometry is taken whole or not at all: "10x20,300" has a width but no height, and the window
  // gets 610 by 420 from the preferences instead of a width of 300.
  const struct {
    const char* name;
    const char* geometry;
    int width, height;
  } cases[] = {
      {"placed", "10x20,300x200", 300, 200},
      {"broken", "10x20,300", 610, 420},
      {"words", "here and there", 610, 420},
      {"none", nullptr, 610, 420},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = make_dir(c.name);
    if (c.geometry != nullptr) store(folder, DRAVIK_METAFILE_KEY_GEOMETRY, c.geometry);
    DravikWindow* window = window_on(folder);
    // The size is only settled once the window is on screen, so it is shown and the main loop runs
    // before it is read.
    gtk_widget_show(GTK_WIDGET(window));
    run_until_idle(50);
    gint width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST_F(MainWindowTest, DeletedFolderGivesWayToTheNearestAncestor) {
  std::string top = make_dir("top");
  std::string deep = make_dir("top/gone/deeper");
  DravikWindow* window = window_on(deep);
  // Lets the window settle on the folder before it is removed.
  run_until_idle(300);
  Ref<DravikFile> top_file = file_for(top);
  // Removes the parent "gone" along with the folder, so the direct parent is no answer and the
  // window has to climb on to "top".
  run_command({"rm", "-rf", top + "/gone"});
  // The deletion is noticed from the main loop some time later, hence the wait. top_file is held
  // throughout, so the pointer compared stays valid.
  EXPECT_TRUE(wait_for([&] { return dravik_window_get_current_directory(window) == top_file.get(); }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "top - File Manager");
}

TEST_F(MainWindowTest, DestroyedFolderWithoutAnAncestorGivesTheHomeFolder) {
  // The root folder has no ancestor at all: the window lets go of it.
  DravikWindow* window = window_on("/");
  // A reference of the test's own keeps the object's memory valid after the destroy, so comparing
  // pointers with it below is meaningful.
  Ref<DravikFile> root = file_for("/");
  // The root folder cannot be removed from the disk as in the test above, so the object itself is
  // destroyed.
  dravik_file_destroy(root.get());
  run_until_idle();
  DravikFile* shown = dravik_window_get_current_directory(window);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, root.get());
  GChars name(dravik_vfs_path_dup_string(shown->info->path));
  EXPECT_EQ(std::string(name.get()), home());
}

TEST_F(MainWindowTest, LastViewIsWrittenByBrowserWindowsOnly) {
  ASSERT_NE(_dravik_window_view_type(DRAVIK_WINDOW_VIEW_COMPACT), G_TYPE_INVALID);
  ASSERT_NE(_dravik_window_view_type(DRAVIK_WINDOW_VIEW_THUMBNAILS), G_TYPE_INVALID);
  g_object_set(preferences_.get(), "last-view", "DravikThumbnailsView", nullptr);
  // A folder with its own saved view type leaves "last-view" alone, also
  // when the user switches the view in that window.
  std::string folder = make_dir("own");
  store(folder, DRAVIK_METAFILE_KEY_VIEW_TYPE, "DravikCompactView");
  DravikWindow* own = window_on(folder);
  EXPECT_EQ(view_type(own), _dravik_window_view_type(DRAVIK_WINDOW_VIEW_COMPACT));
  gtk_action_activate(dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(own), "view-as-icons"));
  run_until_idle();
  EXPECT_EQ(view_type(own), icon_view());
  EXPECT_EQ(string_preference("last-view"), "DravikThumbnailsView");

  // A process-wide switch that the next window takes and clears again. It must be set directly
  // before that window is made, or a different one would become the desktop.
  opt_desktop = TRUE;
  DravikWindow* desktop = window_on(home());
  EXPECT_FALSE(opt_desktop);
  gboolean is_desktop = FALSE;
  g_object_get(desktop, "desktop-window", &is_desktop, nullptr);
  EXPECT_TRUE(is_desktop);
  // The desktop shows icons although "last-view" names the thumbnails, so it neither reads nor
  // writes that preference.
  EXPECT_EQ(view_type(desktop), icon_view());
  EXPECT_EQ(string_preference("last-view"), "DravikThumbnailsView");

  // Only the first window after the option is the desktop; a browser
  // window opens the last view and writes each view it is switched to.
  DravikWindow* next = window_on(home());
  EXPECT_FALSE(dravik_window_is_desktop_window(next));
  EXPECT_EQ(view_type(next), _dravik_window_view_type(DRAVIK_WINDOW_VIEW_THUMBNAILS));
  // The window starts with thumbnails, so the first row names another view. Every row is then a
  // real change, and the last one leads back to the start.
  const struct {
    const char* action;
    gint index;
    const char* written;
  } switches[] = {
      {"view-as-compact-list", DRAVIK_WINDOW_VIEW_COMPACT, "DravikCompactView"},
      {"view-as-icons", DRAVIK_WINDOW_VIEW_ICONS, "DravikIconView"},
      {"view-as-thumbnails", DRAVIK_WINDOW_VIEW_THUMBNAILS, "DravikThumbnailsView"},
  };
  GtkUIManager* ui = dravik_window_get_ui_manager(next);
  for (const auto& step : switches) {
    SCOPED_TRACE(step.action);
    gtk_action_activate(dravik_gtk_ui_manager_get_action_by_name(ui, step.action));
    run_until_idle();
    EXPECT_EQ(view_type(next), _dravik_window_view_type(step.index));
    EXPECT_EQ(dravik_window_get_current_directory(next), file_for(home()).get());
    EXPECT_EQ(string_preference("last-view"), step.written);
  }
}

TEST_F(MainWindowTest, PathBarCommandsReachTheApplication) {
  std::string parent = make_dir("parent");
  DravikWindow* window = window_on(parent);
  gtk_toggle_action_set_active(toggle(window, "view-location-selector-pathbar"), TRUE);
  GtkWidget* bar = nullptr;
  // An empty slot is null, and the test does not rely on which slot holds the path bar.
  for (GtkWidget* candidate : dravik_window_priv(window)->location_bars)
    if (candidate != nullptr && DRAVIK_IS_LOCATION_BUTTONS(candidate)) bar = candidate;
  ASSERT_NE(bar, nullptr);
  Ref<DravikFile> folder = file_for(parent);
  // Gives the actions their folder as opening the context menu would, but without a popup on the
  // screen.
  _dravik_location_buttons_prepare_context_menu(DRAVIK_LOCATION_BUTTONS(bar), folder.get());
  GtkActionGroup* group = nullptr;
  // The manager keeps this list, so unlike the list of windows further down it must not be freed.
  for (GList* lp = gtk_ui_manager_get_action_groups(dravik_window_get_ui_manager(window)); lp; lp = lp->next)
    if (g_strcmp0(gtk_action_group_get_name(GTK_ACTION_GROUP(lp->data)), "DravikLocationButtons") == 0)
      group = GTK_ACTION_GROUP(lp->data);
  ASSERT_NE(group, nullptr);

  // A new folder: the create dialog asks for its name, a job makes it.
  {
    // Accepts the dialog with the name it proposes, which is why "New Folder" is expected on the
    // disk. The block ends the answerer before the next one is made.
    DialogAnswerer answerer({GTK_RESPONSE_OK});
    gtk_action_activate(gtk_action_group_get_action(group, "location-buttons-create-folder"));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Create New Folder");
  }
  // The folder is made by a job that runs on after the dialog, so it may not be there yet when the
  // action returns.
  EXPECT_TRUE(wait_for([&] { return g_file_test((parent + "/New Folder").c_str(), G_FILE_TEST_IS_DIR); }));

  // Another window on the folder, taken by the application.
  auto application = adopt(dravik_application_get());
  {
    // No answers are given, because opening a window must not ask anything.
    DialogAnswerer answerer;
    gtk_action_activate(gtk_action_group_get_action(group, "location-buttons-open-in-new-window"));
    EXPECT_TRUE(answerer.seen().empty());
  }
  GList* opened = dravik_application_get_windows(application.get());
  // Exactly one: the window of this test was made with g_object_new and is not in the
  // application's list.
  ASSERT_EQ(g_list_length(opened), 1u);
  EXPECT_NE(opened->data, static_cast<gpointer>(window));
  EXPECT_EQ(dravik_window_get_current_directory(DRAVIK_WINDOW(opened->data)), folder.get());
  // Made by the application and not by new_window, so it is added by hand for TearDown to destroy.
  windows_.push_back(GTK_WIDGET(opened->data));
  g_list_free(opened);
}

TEST_F(MainWindowTest, DesktopWindowHasNoBarsAndItsActionsDoNothing) {
  opt_desktop = TRUE;
  DravikWindow* desktop = window_on(home());
  GtkUIManager* ui = dravik_window_get_ui_manager(desktop);
  // The menu bar still exists in the UI manager but is packed nowhere, so it has no parent.
  EXPECT_EQ(gtk_widget_get_parent(gtk_ui_manager_get_widget(ui, "/main-menu")), nullptr);
  auto* priv = dravik_window_priv(desktop);
  EXPECT_EQ(priv->statusbar, nullptr);
  EXPECT_EQ(priv->location_bars[0], nullptr);
  EXPECT_EQ(priv->location_bars[1], nullptr);
  EXPECT_EQ(priv->throbber, nullptr);
  // Control+N has no accelerator and "open-new-window" no callback.
  GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(ui, "open-new-window");
  ASSERT_NE(action, nullptr);
  GtkAccelKey key = {};
  const gchar* accel_path = gtk_action_get_accel_path(action);
  // No path, no entry, or an entry with key 0 all mean that there is no accelerator.
  if (accel_path != nullptr && gtk_accel_map_lookup_entry(accel_path, &key)) {
    EXPECT_EQ(key.accel_key, 0u);
  }
  auto application = adopt(dravik_application_get());
  guint before = g_list_length(application->windows);
  gtk_action_activate(action);
  run_until_idle();
  EXPECT_EQ(g_list_length(application->windows), before);
}

TEST_F(MainWindowTest, LocationBarsToolbarAndStatusBarFollowTheToggles) {
  DravikWindow* window = window_on(home());
  // The private struct is read again after each toggle, since switching a part replaces its widget
  // or sets the field to null. A widget pointer kept from before would be stale.
  auto* priv = dravik_window_priv(window);
  // By default the entry sits above the view and there is no toolbar.
  ASSERT_NE(priv->location_bars[1], nullptr);
  EXPECT_EQ(gtk_widget_get_parent(priv->location_bars[1]), priv->view_box);
  EXPECT_EQ(priv->location_toolbar, nullptr);

  gtk_toggle_action_set_active(toggle(window, "view-toolbar"), TRUE);
  EXPECT_TRUE(dravik_preferences_get_boolean("show-toolbar"));
  ASSERT_NE(priv->location_toolbar, nullptr);
  ASSERT_NE(priv->location_bars[1], nullptr);
  // The bar sits in a tool item, so the toolbar is an ancestor and not necessarily the direct
  // parent.
  EXPECT_TRUE(gtk_widget_is_ancestor(priv->location_bars[1], priv->location_toolbar));

  // No bar enabled: the toolbar keeps only its buttons.
  gtk_toggle_action_set_active(toggle(window, "view-location-selector-toolbar"), FALSE);
  EXPECT_FALSE(dravik_preferences_get_boolean("show-entry-location-bar"));
  EXPECT_EQ(priv->location_bars[1], nullptr);
  ASSERT_NE(priv->location_toolbar, nullptr);
  EXPECT_EQ(gtk_widget_get_parent(priv->location_toolbar), priv->table);
  // Counts the buttons alone; an empty item left behind by the removed location bar would make it
  // more than 6.
  EXPECT_EQ(gtk_toolbar_get_n_items(GTK_TOOLBAR(priv->location_toolbar)), 6);

  gtk_toggle_action_set_active(toggle(window, "view-toolbar"), FALSE);
  // Hiding may drop the toolbar or merely unpack it; both are accepted.
  EXPECT_TRUE(priv->location_toolbar == nullptr || gtk_widget_get_parent(priv->location_toolbar) == nullptr);

  ASSERT_NE(priv->statusbar, nullptr);
  gtk_toggle_action_set_active(toggle(window, "view-statusbar"), FALSE);
  EXPECT_EQ(priv->statusbar, nullptr);
  EXPECT_FALSE(dravik_preferences_get_boolean("last-statusbar-visible"));
  // The next window opens without one.
  DravikWindow* next = window_on(home());
  EXPECT_EQ(dravik_window_priv(next)->statusbar, nullptr);
}

TEST_F(MainWindowTest, SidePaneChoiceIsStoredAndF9RemembersIt) {
  DravikWindow* window = window_on(home());
  gtk_toggle_action_set_active(toggle(window, "view-side-pane-tree"), TRUE);
  EXPECT_EQ(string_preference("last-side-pane"), "DravikTreePane");
  gboolean handled = FALSE;
  g_signal_emit_by_name(window, "toggle-sidepane", &handled);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(gtk_toggle_action_get_active(toggle(window, "view-side-pane-tree")));
  EXPECT_EQ(string_preference("last-side-pane"), "void");
  // The tree comes back, not the shortcuts.
  g_signal_emit_by_name(window, "toggle-sidepane", &handled);
  EXPECT_TRUE(gtk_toggle_action_get_active(toggle(window, "view-side-pane-tree")));
  EXPECT_FALSE(gtk_toggle_action_get_active(toggle(window, "view-side-pane-shortcuts")));
  // Choosing the shortcuts turns the tree off.
  gtk_toggle_action_set_active(toggle(window, "view-side-pane-shortcuts"), TRUE);
  EXPECT_FALSE(gtk_toggle_action_get_active(toggle(window, "view-side-pane-tree")));
  EXPECT_EQ(string_preference("last-side-pane"), "DravikShortcutsPane");

  // A new window whose last pane is "void" brings the shortcuts with F9.
  gtk_toggle_action_set_active(toggle(window, "view-side-pane-shortcuts"), FALSE);
  DravikWindow* next = window_on(home());
  g_signal_emit_by_name(next, "toggle-sidepane", &handled);
  EXPECT_TRUE(gtk_toggle_action_get_active(toggle(next, "view-side-pane-shortcuts")));
}

TEST_F(MainWindowTest, GoUpOpensTheParentAndFailsAtTheRoot) {
  std::string folder = make_dir("child");
  DravikWindow* window = window_on(folder);
  gboolean handled = FALSE;
  g_signal_emit_by_name(window, "go-up", &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(dravik_window_get_current_directory(window), file_for(home()).get());
  GtkAction* parent = dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(window), "open-parent");
  EXPECT_TRUE(gtk_action_get_sensitive(parent));

  dravik_window_set_current_directory(window, file_for("/").get());
  EXPECT_FALSE(gtk_action_get_sensitive(parent));
  DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  // The action is insensitive at the root, but the signal does not pass through it. The handler
  // therefore still has to cope with a folder without a parent, and it does so with a message.
  g_signal_emit_by_name(window, "go-up", &handled);
  run_until_idle();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to open parent folder.");
  EXPECT_EQ(dravik_window_get_current_directory(window), file_for("/").get());
}

TEST_F(MainWindowTest, SpecialFolderActionsShowWhatExistsAndRecreateWhatWent) {
  // Both folders have to exist before the window is made; "open-desktop" and "open-videos" have no
  // folder here and are expected to be hidden.
  std::string download = make_dir("Download");
  std::string music = make_dir("Music");
  DravikWindow* window = window_on(home());
  GtkUIManager* ui = dravik_window_get_ui_manager(window);
  const struct {
    const char* action;
    bool visible;
  } cases[] = {{"open-downloads", true}, {"open-music", true}, {"open-desktop", false}, {"open-videos", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(bool(gtk_action_get_visible(dravik_gtk_ui_manager_get_action_by_name(ui, c.action))), c.visible);
  }
  gtk_action_activate(dravik_gtk_ui_manager_get_action_by_name(ui, "open-downloads"));
  EXPECT_EQ(dravik_window_get_current_directory(window), file_for(download).get());

  // Gone since the window was made: made again, mode 0755, and shown.
  run_command({"rm", "-rf", music});
  run_until_idle(300);
  // A new folder gets the mode asked for minus the mask: 0755 with 022 stays 0755, but with a
  // caller's 077 it would become 0700 and the check below would fail. The old mask is put back
  // right after the action.
  mode_t umask_before = umask(022);  // the mode asked for, whatever the caller's mask
  gtk_action_activate(dravik_gtk_ui_manager_get_action_by_name(ui, "open-music"));
  umask(umask_before);
  struct stat info = {};
  ASSERT_EQ(stat(music.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask 07777 drops the file type bits and keeps the permissions, including setuid, setgid
  // and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  // The new folder may be shown only after further turns of the main loop, and the window may have
  // no folder in between, hence the null check.
  EXPECT_TRUE(wait_for([&] {
    DravikFile* shown = dravik_window_get_current_directory(window);
    return shown != nullptr && std::string(shown->info->display_name) == "Music";
  }));
}

}  // namespace
}  // namespace kal::test
