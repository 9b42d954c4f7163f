// The chooser model over real desktop files: the two groups and their
// order, desktop ids of subfolders, the first data folder winning, entries
// that do not count, a link loop, removal, and the loader thread's ends
// (done, destroyed while loading, never started).
#include "app/dialogs/dravik-chooser-model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/dialogs/chooser-fixture.h"

namespace {

using Rows = std::vector<std::string>;

class ChooserModelTest : public kal::test::ChooserTest {};

TEST_F(ChooserModelTest, RecommendedFirstThenTheOthersByName) {
  const std::string doc = "application/x-kaltest-doc;";
  desktop_file(user_apps(), "editor.desktop", "Editor", doc);
  desktop_file(system_apps(), "kde/editor.desktop", "KDE Editor", "application/x-kaltest-pic;");
  desktop_file(system_apps(), "viewer.desktop", "viewer", doc);
  desktop_file(system_apps(), "Zed.desktop", "Zed", "text/plain;");
  desktop_file(system_apps(), "apps/deep/tool.desktop", "Tool", "text/plain;");
  // The same id in both folders: the user's, read first, wins.
  desktop_file(user_apps(), "shared.desktop", "Shared (user)", "text/plain;");
  desktop_file(system_apps(), "shared.desktop", "Shared (system)", "text/plain;");
  // Entries that count for nothing.
  desktop_file(system_apps(), "no-types.desktop", "No Types", "");
  desktop_file(system_apps(), "hidden.desktop", "Hidden", "text/plain;", "NoDisplay=true\n");
  write_file("usr/share/applications/broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\n");
  write_file("usr/share/applications/notes.txt", "not an entry");
  update_caches();

  auto model = loaded_model("application/x-kaltest-doc");
  EXPECT_EQ(rows(model.get()), (Rows{
                                   "Recommended Applications*",
                                   "  Editor [editor.desktop]",
                                   "  viewer [viewer.desktop]",
                                   "Other Applications*",
                                   "  KDE Editor [kde-editor.desktop]",
                                   "  Shared (user) [shared.desktop]",
                                   "  Tool [apps-deep-tool.desktop]",
                                   "  Zed [Zed.desktop]",
                               }));

  // The recommended ones are those "apps TYPE" prints, in its order.
  auto apps = kal::test::run_command({kal::test::probe_program(), "apps", "application/x-kaltest-doc"});
  ASSERT_EQ(apps.status, 0) << apps.err;
  std::vector<std::string> ids;
  kal::GStrv lines(g_strsplit(apps.out.c_str(), "\n", -1));
  for (gchar** line = lines.get(); *line != nullptr; ++line)
    if (**line != '\0') ids.push_back(std::string(*line).substr(0, std::string(*line).find('\t')));
  EXPECT_EQ(ids, (std::vector<std::string>{"editor.desktop", "viewer.desktop"})) << apps.out;

  // Group icons, and the icon of an application the theme does not know.
  GtkTreeIter group;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model.get()), &group));
  gchar* icon = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(model.get()), &group, DRAVIK_CHOOSER_MODEL_COLUMN_ICON, &icon, -1);
  EXPECT_STREQ(icon, "preferences-desktop-default-applications");
  g_free(icon);
  ASSERT_TRUE(gtk_tree_model_iter_next(GTK_TREE_MODEL(model.get()), &group));
  gtk_tree_model_get(GTK_TREE_MODEL(model.get()), &group, DRAVIK_CHOOSER_MODEL_COLUMN_ICON, &icon, -1);
  EXPECT_STREQ(icon, "gnome-applications");
  g_free(icon);
}

TEST_F(ChooserModelTest, ATypeWithoutApplicationsShowsNoneAvailable) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-pic;");
  update_caches();
  auto model = loaded_model("application/x-kaltest-doc");
  EXPECT_EQ(rows(model.get()), (Rows{"Recommended Applications*", "  (None available)", "Other Applications*",
                                     "  Viewer [viewer.desktop]"}));

}

TEST_F(ChooserModelTest, LinkLoopsEnd) {
  desktop_file(system_apps(), "sub/viewer.desktop", "Viewer", "text/plain;");
  // Before the links: update-desktop-database itself goes round a loop.
  update_caches();
  ASSERT_EQ(symlink("..", (system_apps() + "/sub/up").c_str()), 0);
  ASSERT_EQ(symlink(".", (system_apps() + "/here").c_str()), 0);
  // A folder reached twice without a loop is read each time.
  ASSERT_EQ(symlink("sub", (system_apps() + "/again").c_str()), 0);
  ours_.insert("again-viewer.desktop");
  auto model = loaded_model("application/x-kaltest-doc");
  Rows found = rows(model.get());
  // Equal names keep the folder's order, which is no fixed one.
  std::sort(found.begin() + 3, found.end());
  EXPECT_EQ(found, (Rows{"Recommended Applications*", "  (None available)", "Other Applications*",
                         "  Viewer [again-viewer.desktop]", "  Viewer [sub-viewer.desktop]"}));
  // Also under ids the test did not expect (as a loop would make them).
  int viewers = 0;
  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  GtkTreeIter group, row;
  for (gboolean g = gtk_tree_model_get_iter_first(tree, &group); g; g = gtk_tree_model_iter_next(tree, &group)) {
    for (gboolean r = gtk_tree_model_iter_children(tree, &row, &group); r; r = gtk_tree_model_iter_next(tree, &row)) {
      gchar* name = nullptr;
      gtk_tree_model_get(tree, &row, DRAVIK_CHOOSER_MODEL_COLUMN_NAME, &name, -1);
      viewers += g_strcmp0(name, "Viewer") == 0;
      g_free(name);
    }
  }
  EXPECT_EQ(viewers, 2);
}

TEST_F(ChooserModelTest, LoadingIsNotifiedOnceAndTheThreadEnds) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "text/plain;");
  auto model = kal::adopt(dravik_chooser_model_new(mime_info("text/plain").get()));
  EXPECT_TRUE(dravik_chooser_model_get_loading(model.get()));
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model.get()), nullptr), 0) << "empty while loading";
  EXPECT_EQ(dravik_chooser_model_get_mime_info(model.get()), mime_info("text/plain").get());
  int notified = 0;
  g_signal_connect_swapped(model.get(), "notify::loading", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
  ASSERT_TRUE(kal::test::wait_until([&] { return !dravik_chooser_model_get_loading(model.get()); }));
  kal::test::run_until_idle(500);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model.get()), nullptr), 2);
}

// Destroyed while its thread reads: the thread stops at the next entry and
// is waited for; nothing leaks or runs later (the sanitizer build checks).
TEST_F(ChooserModelTest, DestroyedWhileLoading) {
  for (int n = 0; n < 400; ++n)
    write_file("usr/share/applications/many/app" + std::to_string(n) + ".desktop",
               "[Desktop Entry]\nType=Application\nName=App " + std::to_string(n) + "\nExec=" + recorder_ +
                   " %f\nMimeType=text/plain;\n");
  for (int round = 0; round < 5; ++round) {
    auto model = kal::adopt(dravik_chooser_model_new(mime_info("text/plain").get()));
    EXPECT_TRUE(dravik_chooser_model_get_loading(model.get()));
  }
  kal::test::run_until_idle(300);
}

TEST_F(ChooserModelTest, AThreadThatCannotStartLeavesAnEmptyModel) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "text/plain;");
  _dravik_chooser_model_fail_thread_start(TRUE);
  auto model = kal::adopt(dravik_chooser_model_new(mime_info("text/plain").get()));
  _dravik_chooser_model_fail_thread_start(FALSE);
  EXPECT_FALSE(dravik_chooser_model_get_loading(model.get()));
  // No poll waits for a thread that is not there.
  EXPECT_EQ(g_main_context_find_source_by_user_data(nullptr, model.get()), nullptr);
  kal::test::run_until_idle(300);
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model.get()), nullptr), 0);
}

TEST_F(ChooserModelTest, RemovingRows) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-doc;");
  update_caches();
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  kal::Error error;
  auto added = kal::adopt(dravik_vfs_mime_database_add_application(
      database.get(), mime_info("application/x-kaltest-doc").get(), "mine", recorder_.c_str(), error.out()));
  ASSERT_TRUE(added) << error.message();
  ours_.insert("mine-usercreated.desktop");
  auto model = loaded_model("application/x-kaltest-doc");
  ASSERT_EQ(rows(model.get()), (Rows{"Recommended Applications*", "  mine [mine-usercreated.desktop]",
                                     "  Viewer [viewer.desktop]", "Other Applications*"}));

  auto iter_at = [&](const char* path) {
    GtkTreeIter iter;
    EXPECT_TRUE(gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(model.get()), &iter, path)) << path;
    return iter;
  };
  struct Case {
    const char* path;
    bool removed;
    Rows after;
  } cases[] = {
      // A system application: the database's error, the row stays.
      {"0:1", false,
       {"Recommended Applications*", "  mine [mine-usercreated.desktop]", "  Viewer [viewer.desktop]",
        "Other Applications*"}},
      // A row without application: success, and it stays.
      {"0", true,
       {"Recommended Applications*", "  mine [mine-usercreated.desktop]", "  Viewer [viewer.desktop]",
        "Other Applications*"}},
      // The user's own launcher goes, from disk and from the tree.
      {"0:0", true, {"Recommended Applications*", "  Viewer [viewer.desktop]", "Other Applications*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GtkTreeIter iter = iter_at(c.path);
    kal::Error remove_error;
    EXPECT_EQ(dravik_chooser_model_remove(model.get(), &iter, remove_error.out()), c.removed);
    EXPECT_EQ(remove_error.get() != nullptr, !c.removed);
    EXPECT_EQ(rows(model.get()), c.after);
  }
  EXPECT_FALSE(g_file_test((user_apps() + "/mine-usercreated.desktop").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(g_file_test((system_apps() + "/viewer.desktop").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
