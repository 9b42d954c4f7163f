// The standard view through its icon-based subclasses: zoom and its
// preference, view flags, selection commands and their one report, the
// status text, the row that inherits the selection after a deletion,
// scrolling to a file while loading, the delete key binding and the
// sensitivity of the actions.
#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "app/core/dravik-folder.h"
#include "app/core/dravik-metafile.h"
#include "app/views/dravik-details-view.h"
#include "tests/app/core/dialog-fixture.h"
#include "app/window/dravik-shortcuts-model.h"
#include "tests/app/views/view-fixture.h"
#include "widgets/ruk-gtk-extensions.h"

namespace kal::test {
namespace {

using ViewCore = ViewTest;

gint zoom_preference(DravikPreferences* preferences, const char* name) {
  gint level = -1;
  g_object_get(preferences, name, &level, nullptr);
  return level;
}

// Control plus wheel zooms by one level within 0 to 10; the direction
// follows "sane-wheel-zoom"; the level is stored for the view type only.
TEST_F(ViewCore, ControlWheelZoomsWithinLimitsAndStoresThePreferenceOfItsType) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  struct Case {
    const char* name;
    gboolean sane;
    int start;
    int button;  // 4 up, 5 down
    int expected;
  } const cases[] = {
      {"up zooms out by default", FALSE, 3, 4, 2},
      {"down zooms in by default", FALSE, 3, 5, 4},
      {"sane: up zooms in", TRUE, 3, 4, 4},
      {"zooming out at 0 stays", FALSE, 0, 4, 0},
      {"zooming in at 10 stays", FALSE, 10, 5, 10},
  };
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"a", "b"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_object_set(preferences_.get(), "sane-wheel-zoom", c.sane, nullptr);
    dravik_view_set_zoom_level(DRAVIK_VIEW(view_), DravikZoomLevel(c.start));
    ASSERT_TRUE(move_pointer(child(), 300, 300));
    key_down(GDK_Control_L);
    click(child(), 300, 300, c.button);
    key_up(GDK_Control_L);
    run_until_idle(20);
    EXPECT_EQ(dravik_view_get_zoom_level(DRAVIK_VIEW(view_)), c.expected);
    EXPECT_EQ(zoom_preference(preferences_.get(), "last-icon-view-zoom-level"), c.expected);
  }
  // Without Control the wheel scrolls and leaves the zoom alone.
  click(child(), 300, 300, 5);
  run_until_idle(20);
  EXPECT_EQ(dravik_view_get_zoom_level(DRAVIK_VIEW(view_)), 10);
  EXPECT_EQ(zoom_preference(preferences_.get(), "last-compact-view-zoom-level"), 0) << "other types keep theirs";
  EXPECT_EQ(zoom_preference(preferences_.get(), "last-thumbnails-view-zoom-level"), 8);
}

// Each view type opens at its own stored level and resets to the default
// of its own preference.
TEST_F(ViewCore, EachViewTypeOpensAtItsStoredZoomLevel) {
  struct Case {
    GType type;
    const char* preference;
    int stored;
    int reset;
  } const cases[] = {
      {DRAVIK_TYPE_ICON_VIEW, "last-icon-view-zoom-level", 5, 3},
      {DRAVIK_TYPE_COMPACT_VIEW, "last-compact-view-zoom-level", 2, 0},
      {DRAVIK_TYPE_THUMBNAILS_VIEW, "last-thumbnails-view-zoom-level", 9, 8},
  };
  for (const Case& c : cases) g_object_set(preferences_.get(), c.preference, c.stored, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(g_type_name(c.type));
    auto view = sink(GTK_WIDGET(g_object_new(c.type, nullptr)));
    EXPECT_EQ(dravik_view_get_zoom_level(DRAVIK_VIEW(view.get())), c.stored);
    dravik_view_reset_zoom_level(DRAVIK_VIEW(view.get()));
    EXPECT_EQ(dravik_view_get_zoom_level(DRAVIK_VIEW(view.get())), c.reset);
    gtk_widget_destroy(view.get());
  }
}

// A folder with an icon size of its own (or one inherited from a folder
// above) zooms without touching the global preference.
TEST_F(ViewCore, FolderSettingsKeepTheGlobalZoomPreference) {
  std::string parent = make_folder({"inner/"}, "settings");
  auto parent_file = file_for(parent);
  dravik_file_set_metafile_value(parent_file.get(), DRAVIK_METAFILE_KEY_ICON_SIZE, "64", "", 1 | 2 | 4);
  struct Case {
    const char* name;
    std::string folder;
  } const cases[] = {{"own settings", parent}, {"inherited settings", parent + "/inner"}};
  g_object_set(preferences_.get(), "last-icon-view-zoom-level", 3, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = sink(GTK_WIDGET(g_object_new(DRAVIK_TYPE_ICON_VIEW, nullptr)));
    auto directory = file_for(c.folder);
    dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(view.get()), directory.get());
    dravik_view_set_zoom_level(DRAVIK_VIEW(view.get()), DRAVIK_ZOOM_LEVEL_LARGEST);
    EXPECT_EQ(dravik_view_get_zoom_level(DRAVIK_VIEW(view.get())), DRAVIK_ZOOM_LEVEL_LARGEST);
    EXPECT_EQ(zoom_preference(preferences_.get(), "last-icon-view-zoom-level"), 3);
    gtk_widget_destroy(view.get());
  }
  // A folder without settings stores the level.
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"a"}));
  dravik_view_set_zoom_level(DRAVIK_VIEW(view_), DRAVIK_ZOOM_LEVEL_LARGE);
  EXPECT_EQ(zoom_preference(preferences_.get(), "last-icon-view-zoom-level"), DRAVIK_ZOOM_LEVEL_LARGE);
}

TEST_F(ViewCore, ViewFlagsWithoutIconOrNameAreIgnored) {
  struct Case {
    int flags;
    int expected;
    bool icon, name, meta;
  } const cases[] = {
      {4, 3, true, true, false},
      {8, 3, true, true, false},
      {5, 5, true, false, true},
      {2, 2, false, true, false},
      {0, 2, false, true, false},
  };
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"a"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    g_object_set(view_, "view-flags", c.flags, nullptr);
    gint flags = -1;
    g_object_get(view_, "view-flags", &flags, nullptr);
    EXPECT_EQ(flags, c.expected);
    EXPECT_EQ(!!ruk_cell_renderer_get_visible(view_->icon_renderer), c.icon);
    EXPECT_EQ(!!ruk_cell_renderer_get_visible(view_->name_renderer), c.name);
    EXPECT_EQ(!!ruk_cell_renderer_get_visible(view_->meta_renderer), c.meta);
  }
}

// Selection commands work row by row but report once; the status text
// follows the new selection.
TEST_F(ViewCore, SelectionCommandsReportOnceAndUpdateTheStatusText) {
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"alpha.txt", "beta.txt", "gamma.png", "delta.png", "sub/"}));
  SignalCount notified(view_, "notify::selected-files");
  struct Step {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> expected;
    std::string status;
  } const steps[] = {
      {"select all", [&] { dravik_standard_view_select_all_files(view_); },
       {"sub", "alpha.txt", "beta.txt", "delta.png", "gamma.png"}, "5 items selected"},
      {"pattern", [&] { dravik_standard_view_select_by_pattern(view_, "*.png"); }, {"delta.png", "gamma.png"},
       "2 items selected"},
      {"invert", [&] { dravik_standard_view_invert_selection(view_); }, {"sub", "alpha.txt", "beta.txt"},
       "3 items selected"},
      {"pattern that matches nothing", [&] { dravik_standard_view_select_by_pattern(view_, "*.none"); }, {}, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    notified.count = 0;
    step.run();
    EXPECT_EQ(notified.count, 1);
    EXPECT_EQ(selected(), step.expected);
    std::string status = dravik_view_get_statusbar_text(DRAVIK_VIEW(view_));
    if (!step.status.empty()) EXPECT_EQ(status.substr(0, step.status.size()), step.status) << status;
    else EXPECT_EQ(status.find("selected"), std::string::npos) << status;
  }
}

// Files selected through the component interface: the rows of those files
// are selected, in one report.
TEST_F(ViewCore, SetSelectedFilesSelectsTheirRows) {
  std::string folder = make_folder({"one", "two", "three"});
  show_view(DRAVIK_TYPE_COMPACT_VIEW, folder);
  auto one = file_for(folder + "/one");
  auto three = file_for(folder + "/three");
  GList* files = g_list_append(g_list_append(nullptr, three.get()), one.get());
  SignalCount notified(view_, "notify::selected-files");
  dravik_component_set_selected_files(DRAVIK_COMPONENT(view_), files);
  g_list_free(files);
  EXPECT_EQ(notified.count, 1);
  EXPECT_EQ(selected(), (std::vector<std::string>{"one", "three"}));
}

// A folder reports many removed or changed files at once: the selection is
// rebuilt once for the batch, not once per row (which cost the whole
// selection per row), in every view type.
TEST_F(ViewCore, ABatchOfRowChangesReportsTheSelectionOnce) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) names.push_back("file" + std::to_string(1000 + i));
  std::string folder = make_folder(names);
  for (GType type : {DRAVIK_TYPE_ICON_VIEW, DRAVIK_TYPE_COMPACT_VIEW, DRAVIK_TYPE_DETAILS_VIEW}) {
    SCOPED_TRACE(g_type_name(type));
    show_view(type, folder);
    ASSERT_TRUE(wait_for([&] { return rows().size() == 300; }));
    dravik_standard_view_select_all_files(view_);
    ASSERT_EQ(selected().size(), 300u);
    SignalCount notified(view_, "notify::selected-files");

    // Every selected row changes in one go.
    GtkTreeModel* model = GTK_TREE_MODEL(view_->model);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
      gtk_tree_model_row_changed(model, path, &iter);
      gtk_tree_path_free(path);
    }
    EXPECT_LE(notified.count, 1);
    run_until_idle();
    EXPECT_LE(notified.count, 1);
    EXPECT_EQ(selected().size(), 300u);

    // Two thirds of the files go in one report of the folder.
    notified.count = 0;
    DravikFolder* shown = dravik_list_model_get_folder(view_->model);
    GList* gone = nullptr;
    int n = 0;
    for (GList* lp = dravik_folder_get_files(shown); lp && n < 200; lp = lp->next, n++)
      gone = g_list_prepend(gone, lp->data);
    g_signal_emit_by_name(shown, "files-removed", gone);
    g_list_free(gone);
    EXPECT_EQ(notified.count, 0);
    run_until_idle();
    EXPECT_EQ(notified.count, 1);
    EXPECT_EQ(rows().size(), 100u);
    EXPECT_EQ(selected().size(), 100u);
    std::string status = dravik_view_get_statusbar_text(DRAVIK_VIEW(view_));
    EXPECT_EQ(status.rfind("100 items selected", 0), 0u) << status;
    gtk_widget_destroy(window_);
    window_ = nullptr;
    run_until_idle();
  }
}

// Deleting the only selected file selects the row before it; deleting the
// last file of the folder leaves nothing to select and nothing to
// complain about.
TEST_F(ViewCore, DeletingTheOnlySelectedFileSelectsTheRowBefore) {
  std::string folder = make_folder({"a", "b", "c"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  struct Case {
    const char* remove;
    std::vector<std::string> left;
    std::vector<std::string> expected;
  } const cases[] = {
      {"b", {"a", "c"}, {"a"}},
      {"a", {"c"}, {"c"}},
      {"c", {}, {}},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    GtkTreePath* path = path_of(c.remove);
    dravik_standard_view_select_by_pattern(view_, c.remove);
    ASSERT_EQ(selected(), std::vector<std::string>{c.remove});
    gtk_tree_path_free(path);
    ASSERT_EQ(g_unlink((folder + "/" + c.remove).c_str()), 0);
    ASSERT_TRUE(wait_for([&] { return rows() == c.left; }));
    EXPECT_EQ(selected(), c.expected);
  }
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, ""), 0u);
}

// While the view loads, scroll_to_file remembers the file (the newest call
// wins) and applies it when loading ends.
TEST_F(ViewCore, ScrollToFileWhileLoadingWaitsForTheEnd) {
  std::string folder = make_folder({"a", "b", "c"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  auto b = file_for(folder + "/b");
  auto c = file_for(folder + "/c");
  g_object_set(view_, "loading", TRUE, nullptr);
  dravik_view_scroll_to_file(DRAVIK_VIEW(view_), b.get(), TRUE, FALSE, 0, 0);
  dravik_view_scroll_to_file(DRAVIK_VIEW(view_), c.get(), TRUE, FALSE, 0, 0);
  EXPECT_TRUE(selected().empty());
  EXPECT_STREQ(dravik_view_get_statusbar_text(DRAVIK_VIEW(view_)), "Loading folder contents...");
  SignalCount loading(view_, "notify::loading");
  g_object_set(view_, "loading", FALSE, nullptr);
  EXPECT_EQ(loading.count, 1);
  EXPECT_EQ(selected(), std::vector<std::string>{"c"});
  // Not loading: at once.
  dravik_view_scroll_to_file(DRAVIK_VIEW(view_), b.get(), TRUE, TRUE, 0.5, 0.5);
  EXPECT_EQ(selected(), std::vector<std::string>{"b"});
}

// The delete keys: a user's own accelerator with modifiers on "delete"
// takes the plain key away from the binding; Shift+Delete always deletes.
TEST_F(ViewCore, DeleteKeyBindingYieldsToAUserAccelerator) {
  std::string folder = make_folder({"keep"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  int activated = 0;
  Connection counted(action("delete"), g_signal_connect_swapped(action("delete"), "activate",
                                                               G_CALLBACK(+[](int* n) { ++*n; }), &activated));
  // The permanent deletion asks first: the question is declined.
  DialogAnswerer answerer({GTK_RESPONSE_CANCEL, GTK_RESPONSE_CANCEL});
  int made = 0;
  struct Case {
    const char* name;
    bool user_accelerator;
    guint keyval;
    GdkModifierType mods;
    int activations;
  } const cases[] = {
      {"plain Delete", false, GDK_Delete, GdkModifierType(0), 1},
      {"Control+BackSpace", false, GDK_BackSpace, GDK_CONTROL_MASK, 1},
      {"keypad Delete", false, GDK_KP_Delete, GdkModifierType(0), 1},
      {"Delete with a user accelerator", true, GDK_Delete, GdkModifierType(0), 0},
      {"Shift+Delete with a user accelerator", true, GDK_Delete, GDK_SHIFT_MASK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gchar* accel_path = "<Actions>/DravikStandardView/delete";
    gtk_action_set_accel_path(action("delete"), accel_path);
    if (c.user_accelerator) gtk_accel_map_change_entry(accel_path, GDK_d, GDK_MOD1_MASK, TRUE);
    else gtk_accel_map_change_entry(accel_path, 0, GdkModifierType(0), TRUE);
    // A file of its own for each case, since a deletion may take it away.
    std::string name = "victim" + std::to_string(made++);
    make_file("dir/" + name, "x");
    ASSERT_TRUE(wait_for([&] {
      auto list = rows();
      return std::find(list.begin(), list.end(), name) != list.end();
    }));
    dravik_standard_view_select_by_pattern(view_, name.c_str());
    ASSERT_EQ(selected(), std::vector<std::string>{name});
    activated = 0;
    gtk_widget_grab_focus(child());
    press_key(child(), c.keyval, c.mods);
    run_until_idle(20);
    EXPECT_EQ(activated, c.activations);
  }
}

// "/" and "~" ask the window for the location bar with that text.
TEST_F(ViewCore, SlashAndTildeStartTheLocationBar) {
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"a"}));
  std::vector<std::string> texts;
  Connection handler(view_, g_signal_connect(view_, "start-open-location",
                                             G_CALLBACK(+[](GtkWidget*, const gchar* text, gpointer data) {
                                               static_cast<std::vector<std::string>*>(data)->push_back(text);
                                             }),
                                             &texts));
  gtk_widget_grab_focus(child());
  press_key(child(), GDK_slash);
  press_key(child(), GDK_asciitilde, GDK_SHIFT_MASK);
  press_key(child(), GDK_slash, GDK_CONTROL_MASK);
  run_until_idle(20);
  EXPECT_EQ(texts, (std::vector<std::string>{"/", "~"}));
}

// Sensitivity by the number of selected files, and the folder menu's rule
// that the actions then act on the folder.
TEST_F(ViewCore, ActionSensitivityFollowsTheSelection) {
  std::string folder = make_folder({"f1", "f2", "sub/"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  struct Case {
    const char* pattern;
    bool properties, cut, copy, del, duplicate, rename, bookmark, restore;
    const char* make_link_label;
  } const cases[] = {
      {"none", true, false, false, false, false, false, false, false, "Ma_ke Link"},
      {"f1", true, true, true, true, true, true, false, false, "Ma_ke Link"},
      {"f*", false, true, true, true, true, true, false, false, "Ma_ke Links"},
      {"sub", true, true, true, true, true, true, true, false, "Ma_ke Link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    dravik_standard_view_select_by_pattern(view_, c.pattern);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("properties")), c.properties);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("cut")), c.cut);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("copy")), c.copy);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("delete")), c.del);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("duplicate")), c.duplicate);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("make-link")), c.duplicate);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("rename")), c.rename);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("add-folder-bookmark")), c.bookmark);
    EXPECT_EQ(!!gtk_action_is_sensitive(action("restore")), c.restore);
    EXPECT_TRUE(gtk_action_is_sensitive(action("select-all-files")));
    gchar* label = nullptr;
    g_object_get(action("make-link"), "label", &label, nullptr);
    EXPECT_STREQ(label, c.make_link_label);
    g_free(label);
  }
  // Outside the trash: restore hidden, the creating actions shown.
  EXPECT_FALSE(gtk_action_get_visible(action("restore")));
  EXPECT_TRUE(gtk_action_get_visible(action("create-folder")));
  EXPECT_TRUE(gtk_action_get_visible(action("rename")));
  EXPECT_TRUE(gtk_action_is_sensitive(action("create-folder")));
  // "paste-into-folder" shows only for one writable folder.
  dravik_standard_view_select_by_pattern(view_, "sub");
  EXPECT_TRUE(gtk_action_get_visible(action("paste-into-folder")));
  dravik_standard_view_select_by_pattern(view_, "f1");
  EXPECT_FALSE(gtk_action_get_visible(action("paste-into-folder")));
}

// Sorting through the arrange-items actions sorts the model and stores the
// choice; the actions follow a sort made elsewhere.
TEST_F(ViewCore, SortActionsAndModelAgree) {
  std::string folder = make_folder({"b-small", "a-large", "c-mid"});
  make_file("dir/a-large", std::string(3000, 'x'));
  make_file("dir/c-mid", std::string(200, 'x'));
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  EXPECT_EQ(rows(), (std::vector<std::string>{"a-large", "b-small", "c-mid"}));
  gtk_action_activate(action("sort-by-size"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"b-small", "c-mid", "a-large"}));
  gtk_action_activate(action("sort-descending"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"a-large", "c-mid", "b-small"}));
  gint column = -1, order = -1;
  g_object_get(preferences_.get(), "last-sort-column", &column, "last-sort-order", &order, nullptr);
  EXPECT_EQ(column, DRAVIK_COLUMN_SIZE);
  EXPECT_EQ(order, GTK_SORT_DESCENDING);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(view_->model), DRAVIK_COLUMN_NAME, GTK_SORT_ASCENDING);
  EXPECT_EQ(gtk_radio_action_get_current_value(GTK_RADIO_ACTION(action("sort-by-size"))), DRAVIK_COLUMN_NAME);
  EXPECT_EQ(gtk_radio_action_get_current_value(GTK_RADIO_ACTION(action("sort-ascending"))), GTK_SORT_ASCENDING);
  EXPECT_EQ(rows(), (std::vector<std::string>{"a-large", "b-small", "c-mid"}));
}

// A new view starts sorted as the last one was left.
TEST_F(ViewCore, NewViewsStartWithTheStoredSort) {
  g_object_set(preferences_.get(), "last-sort-column", DRAVIK_COLUMN_NAME, "last-sort-order", GTK_SORT_DESCENDING,
               nullptr);
  show_view(DRAVIK_TYPE_COMPACT_VIEW, make_folder({"a", "b", "c"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(gtk_radio_action_get_current_value(GTK_RADIO_ACTION(action("sort-ascending"))), GTK_SORT_DESCENDING);
}

}  // namespace
}  // namespace kal::test

namespace kal::test {
namespace {

// Bookmarking a folder needs no dialog: it lands after the last row of the
// shortcuts, below the separator.
TEST_F(ViewTest, FolderBookmarkLandsBelowTheSeparator) {
  std::string folder = make_folder({"a", "b", "sub/"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  DialogAnswerer answerer({GTK_RESPONSE_OK});
  dravik_standard_view_select_by_pattern(view_, "sub");
  gtk_action_activate(action("add-folder-bookmark"));
  run_until_idle(20);
  EXPECT_TRUE(answerer.seen().empty());
  GChars uri(g_filename_to_uri((folder + "/sub").c_str(), nullptr, nullptr));
  EXPECT_EQ(read_file(home() + "/.gtk-bookmarks"), std::string(uri.get()) + "\n");
  auto model = adopt(dravik_shortcuts_model_get_default());
  gint rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model.get()), nullptr);
  GtkTreeIter iter;
  gboolean separator = FALSE;
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model.get()), &iter, nullptr, rows - 2));
  gtk_tree_model_get(GTK_TREE_MODEL(model.get()), &iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR, &separator, -1);
  EXPECT_TRUE(separator);
}

// "Properties" shows the dialog of the one selected file, or of the folder
// when nothing is selected, over the view's window; with two files
// selected it does nothing at all.
TEST_F(ViewTest, PropertiesShowsTheDialogOfTheSelection) {
  show_view(DRAVIK_TYPE_ICON_VIEW, make_folder({"a", "b", "sub/"}));
  struct Case {
    const char* pattern;
    const char* title;  // nullptr: no dialog
  } const cases[] = {
      {"*", nullptr},
      {"a", "a - Properties"},
      {"none", "dir - Properties"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    DialogInspector inspector([&](GtkDialog* dialog) {
      EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window_));
    });
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
    dravik_standard_view_select_by_pattern(view_, c.pattern);
    gtk_action_activate(action("properties"));
    run_until_idle(20);
    ASSERT_EQ(answerer.seen().size(), c.title != nullptr ? 1u : 0u);
    if (c.title != nullptr) {
      EXPECT_EQ(answerer.seen()[0].title, c.title);
    }
  }
}

}  // namespace
}  // namespace kal::test
