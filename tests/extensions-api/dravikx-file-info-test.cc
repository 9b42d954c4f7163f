/*
 * Checks the file interface through its C functions, with small test objects as implementers: the
 * getters' answers, the two signals, the refusal of bad arguments, and how references move through
 * the VFS info and the lists. Returned strings go through take(), which frees them, and the
 * objects made here are held by kal::adopt() or owned by a list, so reference counts can be
 * compared exactly. Only the VFS test needs the library started before it and shut down after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/kal-holders.h"
#include "extensions-api/dravikx-file-info.h"
#include "tests/extensions-api/test-file-info.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

using kal::test::LogCapture;
using kal::test::ref_count;

// The text is copied before it is freed, so the caller has nothing to release. Null becomes
// "(null)", because a std::string cannot be built from a null pointer and a missing value can then
// be compared like any other.
std::string take(gchar* s) {
  std::string r = s != nullptr ? s : "(null)";
  g_free(s);
  return r;
}

TEST(FileInfo, GettersForwardToTheImplementation) {
  auto file = kal::adopt(kal::test::file_info_new("notes.txt", false, "text/plain"));
  auto folder = kal::adopt(kal::test::file_info_new("docs", true, nullptr));

  EXPECT_EQ(take(dravikx_file_info_get_name(file.get())), "notes.txt");
  EXPECT_EQ(take(dravikx_file_info_get_uri(file.get())), "file:///tmp/kal-test/notes.txt");
  EXPECT_EQ(take(dravikx_file_info_get_parent_uri(file.get())), "file:///tmp/kal-test");
  EXPECT_EQ(take(dravikx_file_info_get_uri_scheme(file.get())), "file");
  EXPECT_EQ(take(dravikx_file_info_get_mime_type(file.get())), "text/plain");
  EXPECT_EQ(take(dravikx_file_info_get_mime_type(folder.get())), "(null)");
  EXPECT_TRUE(dravikx_file_info_has_mime_type(file.get(), "text/plain"));
  EXPECT_FALSE(dravikx_file_info_has_mime_type(file.get(), "image/png"));
  EXPECT_FALSE(dravikx_file_info_is_directory(file.get()));
  EXPECT_TRUE(dravikx_file_info_is_directory(folder.get()));

  EXPECT_TRUE(g_type_is_a(DRAVIKX_TYPE_FILE_INFO, G_TYPE_INTERFACE));
  EXPECT_STREQ(g_type_name(DRAVIKX_TYPE_FILE_INFO), "DravikxFileInfo");
  EXPECT_TRUE(g_type_is_a(g_type_interface_prerequisites(DRAVIKX_TYPE_FILE_INFO, nullptr)[0], G_TYPE_OBJECT));
}

TEST(FileInfo, SignalsAreEmittedByTheirFunctions) {
  auto file = kal::adopt(kal::test::file_info_new("a"));
  int changed = 0, renamed = 0;
  // Swapped, the handler receives the counter as its first argument instead of the file. The unary
  // plus turns the lambda without captures into a plain function pointer, which G_CALLBACK can
  // cast.
  g_signal_connect_swapped(file.get(), "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changed);
  g_signal_connect_swapped(file.get(), "renamed", G_CALLBACK(+[](int* n) { ++*n; }), &renamed);
  dravikx_file_info_changed(file.get());
  dravikx_file_info_changed(file.get());
  dravikx_file_info_renamed(file.get());
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(renamed, 1);

  guint id = g_signal_lookup("changed", DRAVIKX_TYPE_FILE_INFO);
  // g_signal_lookup answers 0 for an unknown signal, so the query must not go on with it.
  ASSERT_NE(id, 0u);
  GSignalQuery query;
  g_signal_query(id, &query);
  EXPECT_TRUE(query.signal_flags & G_SIGNAL_RUN_FIRST);
  EXPECT_EQ(query.n_params, 0u);
  EXPECT_EQ(query.return_type, G_TYPE_NONE);
}

// Every function refuses an object that is not a file and names itself.
TEST(FileInfo, NonImplementerIsRefusedByEveryFunction) {
  auto object = kal::adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
  // A plain cast keeps the log quiet: a GObject cast macro could print a warning of its own, and
  // the loop below expects exactly one message for each call.
  auto* other = reinterpret_cast<DravikxFileInfo*>(object.get());
  struct Case {
    const char* function;
    std::function<bool()> call;  // true when the answer is the refusal
  };
  const Case cases[] = {
      {"dravikx_file_info_get_name", [&] { return dravikx_file_info_get_name(other) == nullptr; }},
      {"dravikx_file_info_get_uri", [&] { return dravikx_file_info_get_uri(other) == nullptr; }},
      {"dravikx_file_info_get_parent_uri", [&] { return dravikx_file_info_get_parent_uri(other) == nullptr; }},
      {"dravikx_file_info_get_uri_scheme", [&] { return dravikx_file_info_get_uri_scheme(other) == nullptr; }},
      {"dravikx_file_info_get_mime_type", [&] { return dravikx_file_info_get_mime_type(other) == nullptr; }},
      {"dravikx_file_info_has_mime_type", [&] { return !dravikx_file_info_has_mime_type(other, "text/plain"); }},
      {"dravikx_file_info_is_directory", [&] { return !dravikx_file_info_is_directory(other); }},
      {"dravikx_file_info_get_vfs_info", [&] { return dravikx_file_info_get_vfs_info(other) == nullptr; }},
      {"dravikx_file_info_changed", [&] { dravikx_file_info_changed(other); return true; }},
      {"dravikx_file_info_renamed", [&] { dravikx_file_info_renamed(other); return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    LogCapture log;
    // The two signal functions return nothing, so their rows answer true and only the log shows
    // the refusal.
    EXPECT_TRUE(c.call());
    std::string expected = std::string(c.function) + ": assertion 'DRAVIKX_IS_FILE_INFO (file_info)' failed";
    ASSERT_EQ(log.messages().size(), 1u) << log.dump();
    EXPECT_EQ(log.messages()[0].text, expected);
    EXPECT_EQ(log.messages()[0].domain, "dravikx");
    EXPECT_EQ(log.messages()[0].level, G_LOG_LEVEL_CRITICAL);
  }
}

TEST(FileInfo, NullMimeTypeIsRefusedWithoutAskingTheFile) {
  auto file = kal::adopt(kal::test::file_info_new("a"));
  LogCapture log;
  EXPECT_FALSE(dravikx_file_info_has_mime_type(file.get(), nullptr));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravikx_file_info_has_mime_type: assertion 'mime_type != NULL' failed"))
      << log.dump();
  // The test object counts the calls that reach it; 0 shows that the null was refused before the
  // interface method was called.
  EXPECT_EQ(KAL_TEST_FILE_INFO(file.get())->calls, 0);
}

class FileInfoVfs : public kal::test::HomeTest {};

TEST_F(FileInfoVfs, VfsInfoComesWithANewReference) {
  dravik_vfs_init();
  {
    // The inner block ends before dravik_vfs_shutdown(), so the holders let go of the path, the
    // info and the file while the VFS library is still running.
    auto home = kal::adopt(dravik_vfs_path_get_for_home());
    kal::Error error;
    auto info = kal::adopt(dravik_vfs_info_new_for_path(home.get(), error.out()));
    ASSERT_TRUE(info) << error.message();
    auto file = kal::adopt(kal::test::file_info_new("home", true, "inode/directory", info.get()));
    // Read after the file was made, so whatever reference the file holds is already counted and
    // the one added is the caller's.
    gint before = info->ref_count;
    auto got = kal::adopt(dravikx_file_info_get_vfs_info(file.get()));
    EXPECT_EQ(got.get(), info.get());
    EXPECT_EQ(info->ref_count, before + 1);
  }
  dravik_vfs_shutdown();
}

TEST(FileInfoList, CopyKeepsOrderAndAddsOneReferenceEach) {
  // The empty list is a null pointer, so both functions must accept it.
  EXPECT_EQ(dravikx_file_info_list_copy(nullptr), nullptr);
  dravikx_file_info_list_free(nullptr);

  DravikxFileInfo* files[3] = {kal::test::file_info_new("a"), kal::test::file_info_new("b"),
                               kal::test::file_info_new("c")};
  GList* list = nullptr;
  // The list takes over the reference each file was created with, so each count is 1 before the
  // copy, 2 while the copy exists, and 1 again after it is freed.
  for (auto* f : files) list = g_list_append(list, f);

  GList* copy = dravikx_file_info_list_copy(list);
  ASSERT_EQ(g_list_length(copy), 3u);
  EXPECT_NE(copy, list);
  int i = 0;
  for (GList* l = copy; l != nullptr; l = l->next, ++i) {
    EXPECT_EQ(l->data, files[i]);
    EXPECT_EQ(ref_count(files[i]), 2u);
  }
  dravikx_file_info_list_free(copy);
  for (auto* f : files) EXPECT_EQ(ref_count(f), 1u);

  // The boxed type does the same.
  EXPECT_STREQ(g_type_name(DRAVIKX_TYPE_FILE_INFO_LIST), "DravikxFileInfoList");
  EXPECT_TRUE(G_TYPE_IS_BOXED(DRAVIKX_TYPE_FILE_INFO_LIST));
  auto* boxed = static_cast<GList*>(g_boxed_copy(DRAVIKX_TYPE_FILE_INFO_LIST, list));
  EXPECT_EQ(ref_count(files[1]), 2u);
  g_boxed_free(DRAVIKX_TYPE_FILE_INFO_LIST, boxed);
  EXPECT_EQ(ref_count(files[1]), 1u);

  kal::test::Watch watch(files[0]);
  dravikx_file_info_list_free(list);  // drops the last references
  EXPECT_FALSE(watch.alive());
}

}  // namespace
