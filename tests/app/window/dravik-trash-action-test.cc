// The "open-trash" action and its icon, which follows the trash.
#include "app/window/dravik-trash-action.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/dravik-file.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

class TrashActionTest : public kal::test::VfsJobTest {
 protected:
  void SetUp() override {
    VfsJobTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }

  static std::string stock_id(GtkAction* action) {
    gchar* id = nullptr;
    g_object_get(action, "stock-id", &id, nullptr);
    std::string result = id ? id : "";
    g_free(id);
    return result;
  }

  // Moves the file into the trash with a move job, as the application does.
  void trash(const std::string& file) {
    auto root = kal::adopt(dravik_vfs_path_get_for_trash());
    GList* sources = kal::test::vlist({file});
    auto* source = static_cast<DravikVfsPath*>(sources->data);
    GList* targets = g_list_append(nullptr, dravik_vfs_path_relative(root.get(), dravik_vfs_path_get_name(source)));
    kal::test::JobRecorder recorder;
    recorder.run(dravik_vfs_move_files(sources, targets, nullptr));
    dravik_vfs_path_list_free(sources);
    dravik_vfs_path_list_free(targets);
  }

  // Deletes everything in the trash, as emptying it does.
  void empty_trash() {
    GList* items = nullptr;
    std::string files = home() + "/.local/share/Trash/files";
    GDir* dir = g_dir_open(files.c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    while (const gchar* name = g_dir_read_name(dir)) {
      gchar* uri = g_strconcat("trash:///0-", name, nullptr);
      items = g_list_append(items, kal::test::vpath(uri));
      g_free(uri);
    }
    g_dir_close(dir);
    ASSERT_NE(items, nullptr);
    kal::test::JobRecorder recorder;
    recorder.run(dravik_vfs_unlink_files(items));
    dravik_vfs_path_list_free(items);
  }
};

TEST_F(TrashActionTest, IconFollowsTheTrash) {
  kal::test::put(w("notes.txt"), "some notes");
  auto action = kal::adopt(dravik_trash_action_new());
  EXPECT_STREQ(gtk_action_get_name(action.get()), "open-trash");
  gchar* label = nullptr;
  gchar* tooltip = nullptr;
  g_object_get(action.get(), "label", &label, "tooltip", &tooltip, nullptr);
  EXPECT_STREQ(label, "T_rash");
  EXPECT_STREQ(tooltip, "Display the contents of the trash can");
  g_free(label);
  g_free(tooltip);

  // Nothing in the trash yet: right from the start.
  EXPECT_EQ(stock_id(action.get()), "dravik-trash-empty");

  // The trash tells about its state within 5 seconds.
  trash(w("notes.txt"));
  EXPECT_TRUE(kal::test::wait_until([&] { return stock_id(action.get()) == "dravik-trash-full"; }))
      << stock_id(action.get());

  // Emptied while the action lives: no window has to open again.
  empty_trash();
  EXPECT_TRUE(kal::test::wait_until([&] { return stock_id(action.get()) == "dravik-trash-empty"; }))
      << stock_id(action.get());
}

// The action holds and watches the trash's file object only while it lives.
TEST_F(TrashActionTest, LetsGoOfTheTrashWithItself) {
  auto root = kal::adopt(dravik_vfs_path_get_for_trash());
  GtkAction* action = dravik_trash_action_new();
  DravikFile* trash_bin = dravik_file_cache_lookup(root.get());
  ASSERT_NE(trash_bin, nullptr);
  g_object_add_weak_pointer(G_OBJECT(trash_bin), reinterpret_cast<gpointer*>(&trash_bin));
  g_object_unref(action);
  EXPECT_EQ(trash_bin, nullptr);
  EXPECT_EQ(dravik_file_cache_lookup(root.get()), nullptr);
}

}  // namespace
