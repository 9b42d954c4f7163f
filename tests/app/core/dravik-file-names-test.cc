// Names, emblems, presentation texts, trash facts and permission tests of
// file objects.
#include <gtest/gtest.h>
#include <locale.h>
#include <utime.h>

#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-util.h"
#include "tests/app/core/file-fixture.h"

namespace {

using kal::test::FileTest;
using kal::test::SignalCount;
using Names = std::vector<std::string>;

// Copies the names out and frees only the list cells, because the strings still belong to others.
// The order is kept, since the tests check it too.
Names emblems(DravikFile* file) {
  GList* list = dravik_file_get_emblem_names(file);
  Names names;
  for (GList* l = list; l != nullptr; l = l->next) names.emplace_back(static_cast<const char*>(l->data));
  g_list_free(list);
  return names;
}

// A comparison promises only the sign of its result, so -7 and -1 both have to become -1 before
// they are compared with an expected value.
int sign(int v) { return (v > 0) - (v < 0); }

// The helpers are public because check_orders() is a free function and calls them from outside the
// class.
class FileNamesTest : public FileTest {
 public:
  // The order of two names as file objects see it; the files are made on
  // first use.
  int compare(const std::string& a, const std::string& b, bool case_sensitive) {
    auto fa = file_for(existing(a));
    auto fb = file_for(existing(b));
    return sign(dravik_file_compare_by_name(fa.get(), fb.get(), case_sensitive));
  }
  // Many names turn up in several cases, and each case is compared twice, so a file that is
  // already there is used again.
  std::string existing(const std::string& name) {
    std::string full = home() + "/names/" + name;
    if (!g_file_test(full.c_str(), G_FILE_TEST_EXISTS)) make_file("names/" + name);
    return full;
  }
};

// One pair of names with the expected sign: -1 if a comes first, 0 if the two are equal in order.
struct OrderCase {
  const char* a;
  const char* b;
  bool case_sensitive;
  int expected;  // sign
};

// Checks each pair both ways, since sorting needs an order that is antisymmetric. An expected 0
// has to stay 0 in reverse.
void check_orders(FileNamesTest* test, const std::vector<OrderCase>& cases) {
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b + (c.case_sensitive ? " (case)" : " (no case)"));
    EXPECT_EQ(test->compare(c.a, c.b, c.case_sensitive), c.expected);
    EXPECT_EQ(test->compare(c.b, c.a, c.case_sensitive), -c.expected) << "the reverse";
  }
}

TEST_F(FileNamesTest, NaturalOrder) {
  // Runs of digits count as numbers: by character "Music10" would come before "Music2", but as
  // numbers 2 is below 10. The long runs would show a value that wraps. 4294967297 is 2^32 + 1 and
  // would shrink to 1 in 32 bits, below the 5 it is compared with, and 18446744073709551617 would
  // do the same in 64 bits against 2.
  check_orders(this, {
                         {"Music2", "Music10", true, -1},
                         {"file2", "file10", false, -1},
                         {"file10", "file10a", true, -1},
                         {"a", "b", true, -1},
                         {"abc", "abcd", true, -1},
                         {"a10b2", "a10b10", true, -1},
                         {"v1.9", "v1.10", true, -1},
                         // Leading zeros: equal values order by the first digit.
                         {"x1", "x01", true, -1},
                         {"img7", "img007", true, -1},
                         {"x001", "x01", true, 0},
                         {"n0", "n00", true, 0},
                         // Case.
                         {"A", "a", false, 0},
                         {"A", "a", true, -1},
                         {"a", "B", false, -1},
                         {"B", "a", true, -1},
                         {"README", "readme", false, 0},
                         {"Photo2", "photo10", false, -1},
                         // Runs longer than 32 and 64 bits order by value.
                         {"n4294967295", "n4294967296", true, -1},
                         {"n5", "n4294967297", true, -1},
                         {"n18446744073709551615", "n18446744073709551616", true, -1},
                         {"n2", "n18446744073709551617", true, -1},
                         {"n99999999999999999999999", "n100000000000000000000000", true, -1},
                         {"n4294967296", "n0004294967296", true, -1},
                     });
}

TEST_F(FileNamesTest, NaturalOrderOfNonAsciiNames) {
  // Without a UTF-8 locale the code points decide.
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  // The literals are split after the last hex escape, because such an escape goes on for as long
  // as hex digits follow. Without the split the "2" or the "b" of "bung" would be read as part of
  // the byte.
  check_orders(this, {
                         {"f", "\xc3\xa9", true, -1},                       // f < é by code point
                         {"caf\xc3\xa9" "2", "caf\xc3\xa9" "10", true, -1},  // numbers after UTF-8
                         {"\xc3\x9c" "bung", "\xc3\xbc" "bung", false, 0},   // Übung, übung
                     });
  // The locale needs to be installed, and without it the second table would prove nothing, so the
  // test stops here. A failed call leaves the "C" locale in force.
  ASSERT_NE(setlocale(LC_ALL, "en_US.UTF-8"), nullptr) << "run scripts/install-deps";
  check_orders(this, {
                         {"\xc3\xa9", "f", true, -1},         // é < f by collation
                         {"\xc3\xa9", "f", false, -1},
                         {"\xc3\x84rger", "Zorn", true, -1},  // Ärger < Zorn
                         {"caf\xc3\xa9" "2", "caf\xc3\xa9" "10", true, -1},
                         {"\xc3\x9c" "bung", "\xc3\xbc" "bung", false, 0},
                     });
  // The locale holds for the whole process, so later tests need it put back.
  setlocale(LC_ALL, "C");
}

// Follows a user's emblems from the call through the store into a new object. Automatic emblems
// are worked out from the file and must neither be stored nor shown twice.
TEST_F(FileNamesTest, AutomaticEmblemsComeBeforeTheUsersOwn) {
  std::string target = make_file("target.txt");
  make_link(target, "link");
  auto link = file_for(home() + "/link");
  dravik_file_refresh_if_stale(link.get());
  EXPECT_EQ(emblems(link.get()), Names{"emblem-symbolic-link"});

  GList* chosen = nullptr;
  // Three of these five are names that files get automatically. They have to be dropped from the
  // choice, which leaves "important" and "urgent" in the order given.
  for (const char* name : {"emblem-noread", "important", "emblem-desktop", "emblem-symbolic-link", "urgent"})
    chosen = g_list_append(chosen, const_cast<char*>(name));
  SignalCount changed(link.get(), "changed");
  dravik_file_set_emblem_names(link.get(), chosen);
  g_list_free(chosen);
  // One call means one signal, however many names were set or dropped.
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(emblems(link.get()), (Names{"emblem-symbolic-link", "important", "urgent"}));
  auto store = kal::adopt(dravik_metafile_get_default());
  EXPECT_STREQ(dravik_metafile_fetch(store.get(), link->info->path, DRAVIK_METAFILE_KEY_EMBLEMS, ""), "important;urgent")
      << "only the user's own are stored";

  // A new object for the path reads them back from the store.
  auto path = kal::ref(link->info->path);
  link.reset();
  // The old object has to be gone from the cache. Otherwise file_for() could return it with its
  // emblems still in memory, and the store would not be tested.
  ASSERT_EQ(dravik_file_cache_lookup(path.get()), nullptr);
  auto again = file_for(home() + "/link");
  dravik_file_refresh_if_stale(again.get());
  EXPECT_EQ(emblems(again.get()), (Names{"emblem-symbolic-link", "important", "urgent"}));

  // Emptied: the record's entry goes.
  dravik_file_set_emblem_names(again.get(), nullptr);
  EXPECT_EQ(emblems(again.get()), Names{"emblem-symbolic-link"});
  // Getting the fallback "none" back shows that the entry is absent. An entry that was only
  // emptied would give an empty text.
  EXPECT_STREQ(dravik_metafile_fetch(store.get(), path.get(), DRAVIK_METAFILE_KEY_EMBLEMS, "none"), "none");

  // Emblems of a folder are never inherited by what is inside.
  auto folder = file_for(make_dir("tagged"));
  // A single list node on the stack is enough, as the call only reads the list. Nothing here may
  // free it.
  GList one = {const_cast<char*>("important"), nullptr, nullptr};
  dravik_file_set_emblem_names(folder.get(), &one);
  auto inside = file_for(make_file("tagged/inside.txt"));
  dravik_file_refresh_if_stale(inside.get());
  EXPECT_EQ(emblems(inside.get()), Names{});
}

TEST_F(FileNamesTest, UnreadableAndReadOnlyFiles) {
  // No read bit: unreadable even for root. No write bit: read-only even
  // for root, and the user's own (both made by the user running the test).
  auto locked = file_for(make_file("locked", "", 0000));
  // Mode 0444 leaves the file readable, so the missing write bit is the one thing that can earn it
  // an emblem.
  auto readonly = file_for(make_file("readonly", "", 0444));
  dravik_file_refresh_if_stale(locked.get());
  dravik_file_refresh_if_stale(readonly.get());
  GList one = {const_cast<char*>("important"), nullptr, nullptr};
  dravik_file_set_emblem_names(locked.get(), &one);
  // The file has neither a read nor a write bit, yet only the unreadable emblem is expected. The
  // user's own follows it.
  EXPECT_EQ(emblems(locked.get()), (Names{"emblem-noread", "important"}));
  EXPECT_EQ(emblems(readonly.get()), Names{"emblem-nowrite"});

  // Somebody else's read-only file is none of the user's business.
  auto foreign = file_with(make_file("foreign", "", 0444), [](DravikVfsInfo* info) { info->uid = geteuid() + 1; });
  EXPECT_EQ(emblems(foreign.get()), Names{});
}

// A fresh object of a bare path holds a stub until an accessor needs more;
// the emblems are such an accessor. The child runs as a user who may not
// read the locked file, so the case holds under root too.
TEST_F(FileNamesTest, EmblemsOfObjectsNotYetReadInFull) {
  std::string target = make_file("stub-target.txt");
  make_link(target, "stub-link");
  // No file called gone.txt is made, so the link points to nothing.
  make_link(home() + "/gone.txt", "stub-dangling");
  make_file("stub-locked", "", 0000);
  // The files were made by the user running the test. The tree changes hands before the child
  // starts, so that the child can work in it.
  kal::test::give_to_unprivileged(root());
  // Expectations that fail in a child process are not counted in this one. The child therefore
  // prints what is wrong and hands back a number that is zero only if all cases passed.
  int failures = kal::test::run_unprivileged([&]() {
    const struct {
      const char* name;
      Names expected;
    } cases[] = {
        {"stub-link", {"emblem-symbolic-link"}},
        {"stub-dangling", {"emblem-broken-link", "emblem-symbolic-link"}},  // its target is gone
        {"stub-locked", {"emblem-noread"}},
    };
    int failed = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      auto file = file_for(home() + "/" + cases[i].name);
      // A missing object becomes a name that no case expects, so it is reported like any other
      // mismatch instead of crashing the child.
      Names got = file ? emblems(file.get()) : Names{"(no object)"};
      if (got != cases[i].expected) {
        std::string list;
        for (const std::string& n : got) list += " " + n;
        std::fprintf(stderr, "%s: emblems [%s ]\n", cases[i].name, list.c_str());
        // Each case has a bit of its own: the second one failing alone gives 2, the first and
        // third together give 1 + 4 = 5.
        failed |= 1 << i;
      }
    }
    return failed;
  });
  EXPECT_EQ(failures, 0);
}

// Whether a folder may be entered is decided for a user who is not root, so
// the file objects are made in a child running as such a user (the class
// takes the effective user when it is first used).
TEST_F(FileNamesTest, FoldersTheUserMayNotEnter) {
  // The mode and the writable flag are given separately because both feed the decision. The two
  // booleans choose which class of mode bits applies to the user: owner, group or others.
  struct Case {
    const char* name;
    bool owner_is_me;
    bool group_is_mine;
    int mode;
    bool writable;
    Names expected;
  } cases[] = {
      {"mine-closed", true, false, 0600, true, {"emblem-noread"}},
      {"mine-open", true, false, 0700, true, {}},
      {"mine-open-readonly", true, false, 0500, false, {"emblem-nowrite"}},
      {"mine-closed-readonly", true, false, 0400, false, {"emblem-noread"}},  // never both
      {"group-open", false, true, 0710, true, {}},
      {"group-closed", false, true, 0701, true, {"emblem-noread"}},
      {"others-open", false, false, 0701, true, {}},
      {"others-closed", false, false, 0770, true, {"emblem-noread"}},
      {"others-readonly", false, false, 0555, false, {}},
  };
  // The infos are read from real folders before the child starts, and entry i belongs to case i.
  // The assertion stops the test at a failed read, so the two lists cannot get out of step.
  std::vector<kal::Ref<DravikVfsInfo>> infos;
  for (const Case& c : cases) {
    auto path = path_for(make_dir(c.name));
    infos.push_back(kal::adopt(dravik_vfs_info_new_for_path(path.get(), nullptr)));
    ASSERT_TRUE(infos.back());
  }
  const uid_t uid = kal::test::unprivileged_uid();
  const gid_t gid = kal::test::unprivileged_gid();
  int failures = kal::test::run_unprivileged([&]() {
    int failed = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      // The changes go into a copy, so the folder on disk keeps its own owner and mode. Only the
      // object made from the copy sees the values of the case.
      auto info = kal::adopt(dravik_vfs_info_copy(infos[i].get()));
      // The other owner is root, unless the user has id 0, in which case 1 is taken so that the
      // two still differ.
      info->uid = c.owner_is_me ? uid : (uid == 0 ? 1 : 0);
      // A group the unprivileged user is not in: root's, or the user's
      // own primary group plus one.
      info->gid = c.group_is_mine ? gid : gid + 1;
      // Only the first class that fits the user counts. With 0701 a group member gets the middle
      // digit 0 and may not enter, although others could, while a user outside the group gets the
      // 1 and may.
      info->mode = c.mode;
      // Readable is set in every case, so an unreadable emblem here can only come from the missing
      // execute bit.
      info->flags |= DRAVIK_VFS_FILE_FLAGS_READABLE;
      if (c.writable)
        info->flags |= DRAVIK_VFS_FILE_FLAGS_WRITABLE;
      else
        info->flags &= ~DRAVIK_VFS_FILE_FLAGS_WRITABLE;
      // The object is made inside the child, after the user has changed, because the effective
      // user is taken when the class is first used.
      auto file = kal::adopt(dravik_file_get_for_info(info.get()));
      if (emblems(file.get()) != c.expected) {
        std::fprintf(stderr, "%s: unexpected emblems\n", c.name);
        failed |= 1 << i;
      }
    }
    return failed;
  });
  EXPECT_EQ(failures, 0);
}

TEST_F(FileNamesTest, ModeStrings) {
  // One row for each file type, with more for the special bits. 04644 has no execute bit for the
  // owner, yet the third place of that group shows s, and 07000 gives an s, an s and a t with
  // nothing else set.
  struct Case {
    DravikVfsFileType type;
    guint mode;
    const char* expected;
  } cases[] = {
      {DRAVIK_VFS_FILE_TYPE_REGULAR, 0644, "-rw-r--r--"},
      {DRAVIK_VFS_FILE_TYPE_REGULAR, 04644, "-rwsr--r--"},  // s without the execute bit, never S
      {DRAVIK_VFS_FILE_TYPE_REGULAR, 02755, "-rwxr-sr-x"},
      {DRAVIK_VFS_FILE_TYPE_DIRECTORY, 01777, "drwxrwxrwt"},
      {DRAVIK_VFS_FILE_TYPE_DIRECTORY, 07000, "d--s--s--t"},
      {DRAVIK_VFS_FILE_TYPE_SYMLINK, 0777, "lrwxrwxrwx"},
      {DRAVIK_VFS_FILE_TYPE_FIFO, 0600, "frw-------"},
      {DRAVIK_VFS_FILE_TYPE_CHARDEV, 0620, "crw--w----"},
      {DRAVIK_VFS_FILE_TYPE_BLOCKDEV, 0660, "brw-rw----"},
      {DRAVIK_VFS_FILE_TYPE_SOCKET, 0755, "srwxr-xr-x"},
      {DRAVIK_VFS_FILE_TYPE_DOOR, 0444, "Dr--r--r--"},
      {DRAVIK_VFS_FILE_TYPE_PORT, 0111, "P--x--x--x"},
      {DRAVIK_VFS_FILE_TYPE_UNKNOWN, 0, " ---------"},
  };
  // The number gives each case a file name of its own, so no case can meet the object that an
  // earlier one left for the same path.
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Type and mode are set in the info alone, so devices and sockets can be checked without
    // making any.
    auto file = file_with(make_file("mode" + std::to_string(i++)), [&](DravikVfsInfo* info) {
      info->type = c.type;
      info->mode = c.mode;
    });
    kal::GChars text(dravik_file_get_mode_string(file.get()));
    EXPECT_STREQ(text.get(), c.expected);
  }
}

TEST_F(FileNamesTest, SizeDateAndMetaTexts) {
  std::string name = make_file("photo.png", "12345");
  // The first value is the access time and the second the modification time. They differ so that a
  // mix-up would show.
  struct utimbuf times = {1000000000, 1100000000};
  ASSERT_EQ(utime(name.c_str(), &times), 0);
  auto file = file_for(name);
  // The expected text comes from the same formatting function, so the test does not depend on how
  // sizes are worded.
  kal::GChars size(dravik_vfs_humanize_size(5, nullptr, 0));

  kal::GChars meta(dravik_file_get_metainfo_string(file.get()));
  EXPECT_STREQ(meta.get(), "") << "a stub knows no size";
  dravik_file_refresh_if_stale(file.get());
  meta.reset(dravik_file_get_metainfo_string(file.get()));
  EXPECT_STREQ(meta.get(), size.get());
  kal::GChars size_text(dravik_file_get_size_string(file.get()));
  EXPECT_STREQ(size_text.get(), size.get());

  // The first two numbers are width and height, which appear as "640x480" before the size. The
  // last one says whether the file is an image at all.
  gint32 record[5] = {640, 480, 3, 8, 1};
  g_object_set_data_full(G_OBJECT(file.get()), "dravik-vfs-image-meta-data", g_memdup2(record, sizeof record), g_free);
  meta.reset(dravik_file_get_metainfo_string(file.get()));
  EXPECT_EQ(std::string(meta.get()), "640x480 " + std::string(size.get()));
  record[4] = 0;  // probed, but no image
  // The object holds a copy of the record, so changing the local array has no effect until it is
  // attached again. The new copy replaces the old one, which g_free then releases.
  g_object_set_data_full(G_OBJECT(file.get()), "dravik-vfs-image-meta-data", g_memdup2(record, sizeof record), g_free);
  meta.reset(dravik_file_get_metainfo_string(file.get()));
  EXPECT_STREQ(meta.get(), size.get());

  EXPECT_EQ(dravik_file_get_date(file.get(), DRAVIK_FILE_DATE_ACCESSED), 1000000000);
  EXPECT_EQ(dravik_file_get_date(file.get(), DRAVIK_FILE_DATE_MODIFIED), 1100000000);
  // The change time cannot be set from outside. It is the moment of the utime() call, which is
  // later than the modification time chosen above.
  EXPECT_GT(dravik_file_get_date(file.get(), DRAVIK_FILE_DATE_CHANGED), 1100000000);
  // A value outside the enumeration must give -1 and not one of the three times.
  EXPECT_EQ(dravik_file_get_date(file.get(), DravikFileDateType(7)), -1);
  for (DravikDateStyle style : {DRAVIK_DATE_STYLE_SIMPLE, DRAVIK_DATE_STYLE_SHORT, DRAVIK_DATE_STYLE_LONG,
                                DRAVIK_DATE_STYLE_ISO}) {
    kal::GChars text(dravik_file_get_date_string(file.get(), DRAVIK_FILE_DATE_MODIFIED, style));
    kal::GChars expected(dravik_util_humanize_file_time(1100000000, style));
    EXPECT_STREQ(text.get(), expected.get());
  }
}

TEST_F(FileNamesTest, TrashFactsOfATrashedFile) {
  // A trashed file is a pair: the content below files and a record of the same name with
  // .trashinfo added below info. Both must exist before the object is made.
  write_file("home/.local/share/Trash/files/old.txt", "x");
  write_file("home/.local/share/Trash/info/old.txt.trashinfo",
             "[Trash Info]\nPath=/somewhere/old.txt\nDeletionDate=2004-08-31T22:32:08\n");
  write_file("home/.local/share/Trash/files/odd.txt", "x");
  write_file("home/.local/share/Trash/info/odd.txt.trashinfo",
             "[Trash Info]\nPath=/somewhere/odd.txt\nDeletionDate=last tuesday\n");
  auto trashed = file_for("trash:///0-old.txt");
  kal::GChars original(dravik_file_get_original_path(trashed.get()));
  EXPECT_STREQ(original.get(), "/somewhere/old.txt");
  kal::GChars date(dravik_file_get_deletion_date(trashed.get(), DRAVIK_DATE_STYLE_ISO));
  // The record writes the date with a T in the middle, and the ISO style shows a space there.
  EXPECT_STREQ(date.get(), "2004-08-31 22:32:08");
  auto odd = file_for("trash:///0-odd.txt");
  date.reset(dravik_file_get_deletion_date(odd.get(), DRAVIK_DATE_STYLE_ISO));
  // An unreadable date is still a date of a trashed file, so it gives a text. Null is kept for
  // files outside the trash, as the last lines show.
  EXPECT_STREQ(date.get(), "Unknown");
  EXPECT_FALSE(dravik_file_is_chmodable(trashed.get()));
  EXPECT_FALSE(dravik_file_is_renameable(trashed.get()));

  auto local = file_for(make_file("here.txt"));
  original.reset(dravik_file_get_original_path(local.get()));
  // Starting from null would prove nothing, but original still holds the trash path here, so the
  // null has to come from the call.
  EXPECT_EQ(original.get(), nullptr);
  date.reset(dravik_file_get_deletion_date(local.get(), DRAVIK_DATE_STYLE_ISO));
  EXPECT_EQ(date.get(), nullptr);
}

TEST_F(FileNamesTest, PermissionTestsAndTheDesktopFolder) {
  auto mine = file_for(make_file("mine.txt"));
  dravik_file_refresh_if_stale(mine.get());
  EXPECT_TRUE(dravik_file_is_chmodable(mine.get()));
  EXPECT_TRUE(dravik_file_is_renameable(mine.get()));
  auto foreign = file_with(make_file("foreign.txt"), [](DravikVfsInfo* info) { info->uid = geteuid() + 1; });
  // With the owner id raised by one the file belongs to somebody else, so the expected answer
  // depends on whether the test itself runs as root.
  EXPECT_EQ(dravik_file_is_chmodable(foreign.get()), geteuid() == 0) << "root may change anybody's";

  make_dir("shut");
  // The file has to be made while the folder can still be written to. Renaming is a change to the
  // folder, so the folder's mode decides and not that of the file.
  auto inside = file_for(make_file("shut/inside.txt"));
  g_chmod((home() + "/shut").c_str(), 0555);
  EXPECT_FALSE(dravik_file_is_renameable(inside.get())) << "the folder has no write bit";
  // The write bit comes back so that the test tree can be removed afterwards by a user who is not
  // root.
  g_chmod((home() + "/shut").c_str(), 0755);
  EXPECT_FALSE(dravik_file_is_renameable(file_for("/").get()));

  auto desktop = file_for(make_dir("Desktop"));
  // Only the folder directly in the home counts. The same name one level down and the lower-case
  // spelling must both be turned down.
  auto deeper = file_for(make_dir("sub/Desktop"));
  auto lower = file_for(make_dir("desktop"));
  EXPECT_TRUE(dravik_file_is_desktop_folder(desktop.get()));
  EXPECT_FALSE(dravik_file_is_desktop_folder(deeper.get()));
  EXPECT_FALSE(dravik_file_is_desktop_folder(lower.get()));

  auto user = kal::adopt(dravik_file_get_user(mine.get()));
  auto group = kal::adopt(dravik_file_get_group(mine.get()));
  ASSERT_TRUE(user);
  ASSERT_TRUE(group);
  EXPECT_EQ(dravik_vfs_user_get_id(user.get()), geteuid());
  // The group is compared with that of the file and not with the process, because a folder with
  // the setgid bit passes its own group on to new files.
  EXPECT_EQ(dravik_vfs_group_get_id(group.get()), mine->info->gid);
}

TEST_F(FileNamesTest, DesktopEntriesAndTheirIcons) {
  // The entry already has an icon, so setting a new one has to replace a line and not just add
  // one.
  const std::string entry = "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\nIcon=old-icon\n";
  auto app = file_for(make_file("tool.desktop", entry));
  auto directory = file_for(make_file(".directory", "[Desktop Entry]\nIcon=folder-red\n"));
  EXPECT_TRUE(dravik_file_is_desktop_file(app.get()));
  EXPECT_FALSE(dravik_file_is_desktop_file(directory.get())) << "a folder's settings, no entry to run";
  EXPECT_FALSE(dravik_file_is_desktop_file(file_for(make_file("plain.txt")).get()));

  SignalCount changed(app.get(), "changed");
  kal::Error error;
  // A success has to show in three places: one signal, the icon in memory and the line in the
  // file.
  ASSERT_TRUE(dravik_file_set_custom_icon(app.get(), "new-icon", error.out())) << error.message();
  EXPECT_EQ(changed.count, 1);
  EXPECT_STREQ(app->info->custom_icon, "new-icon");
  EXPECT_NE(read_file(home() + "/tool.desktop").find("Icon=new-icon"), std::string::npos);

  g_unlink((home() + "/tool.desktop").c_str());
  // A folder in the file's place makes the write fail for root too, which taking away the write
  // bit would not do.
  g_mkdir((home() + "/tool.desktop").c_str(), 0755);  // no longer a file to write into
  EXPECT_FALSE(dravik_file_set_custom_icon(app.get(), "other-icon", error.out()));
  EXPECT_TRUE(error);
  EXPECT_EQ(changed.count, 1) << "nothing is announced for a failure";
  // The icon in memory must still match the last one written, so a failed call leaves it alone.
  EXPECT_STREQ(app->info->custom_icon, "new-icon");
}

}  // namespace
