/*
 * Compares the users and groups handed out by the user manager with what the C library reports for
 * the same ids. Most tests take the default manager, look up objects by id and check names, group
 * lists or object identity. The manager is shared while anyone holds a reference to it, so a
 * reference left over from one test would carry its cache into the next and spoil the check that
 * it dies with its last holder. Parsing of real names is tested without a manager, and the
 * accessors with NULL objects.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <set>
#include <string>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "vfs/users/dravik-vfs-user-manager-private.h"
#include "vfs/users/dravik-vfs-user-manager.h"
#include "vfs/users/dravik-vfs-user-private.h"

namespace {

using kal::test::LogCapture;

// An id that no account database on a test machine uses.
constexpr guint kUnusedId = 3999999999u;

TEST(UserManager, IdsWithoutEntriesAreNamedInDecimal) {
  auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
  auto user = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), kUnusedId));
  // The id is above 2147483647, so a name formatted as a signed number would come out as
  // -294967297.
  EXPECT_STREQ(dravik_vfs_user_get_name(user.get()), "3999999999");
  EXPECT_EQ(dravik_vfs_user_get_real_name(user.get()), nullptr);
  EXPECT_EQ(dravik_vfs_user_get_primary_group(user.get()), nullptr);
  EXPECT_EQ(dravik_vfs_user_get_groups(user.get()), nullptr);
  EXPECT_EQ(dravik_vfs_user_get_id(user.get()), kUnusedId);
  auto group = kal::adopt(dravik_vfs_user_manager_get_group_by_id(manager.get(), kUnusedId));
  EXPECT_STREQ(dravik_vfs_group_get_name(group.get()), "3999999999");
  EXPECT_EQ(dravik_vfs_group_get_id(group.get()), kUnusedId);
}

TEST(UserManager, TheRunningUserHasItsPrimaryGroupFirstAndOnce) {
  auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
  auto me = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), geteuid()));
  ASSERT_TRUE(dravik_vfs_user_is_me(me.get()));
  struct passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  // getpwuid returns storage that later account lookups may overwrite, so the name and group id
  // are copied before the manager is asked for more.
  std::string login = entry->pw_name;
  gid_t primary_gid = entry->pw_gid;
  EXPECT_EQ(dravik_vfs_user_get_name(me.get()), login);
  DravikVfsGroup* primary = dravik_vfs_user_get_primary_group(me.get());
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(dravik_vfs_group_get_id(primary), primary_gid);

  GList* groups = dravik_vfs_user_get_groups(me.get());
  ASSERT_NE(groups, nullptr);
  // Compares pointers: the head of the list is the very object returned as the primary group, not
  // another with the same id.
  EXPECT_EQ(groups->data, primary);
  std::set<gid_t> seen;
  // insert() reports false for an id already in the set, so a primary group repeated among the
  // supplementary ones fails here.
  for (GList* l = groups; l; l = l->next)
    EXPECT_TRUE(seen.insert(dravik_vfs_group_get_id(static_cast<DravikVfsGroup*>(l->data))).second);
  // With size 0 getgroups only returns the count; an error, -1, is treated as no groups.
  int n = getgroups(0, nullptr);
  std::vector<gid_t> ids(n > 0 ? n : 0);
  if (n > 0) getgroups(n, ids.data());
  // Checked in one direction only: the list must contain each group of the process but may hold
  // others.
  for (gid_t id : ids) EXPECT_TRUE(seen.count(id)) << id;
  EXPECT_EQ(dravik_vfs_user_get_groups(me.get()), groups);  // built once

  // Anybody else: only the primary group.
  struct passwd* nobody = getpwnam("nobody");
  // Skipped where there is no such account, or where the tests run as that account and it would
  // count as "me".
  if (nobody != nullptr && nobody->pw_uid != geteuid()) {
    auto other = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), nobody->pw_uid));
    EXPECT_FALSE(dravik_vfs_user_is_me(other.get()));
    GList* other_groups = dravik_vfs_user_get_groups(other.get());
    ASSERT_EQ(g_list_length(other_groups), 1u);
    EXPECT_EQ(dravik_vfs_group_get_id(static_cast<DravikVfsGroup*>(other_groups->data)), nobody->pw_gid);
  }
}

TEST(UserManager, CachesUntilTheFlushAndLivesWhileReferenced) {
  auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
  auto again = kal::adopt(dravik_vfs_user_manager_get_default());
  EXPECT_EQ(manager.get(), again.get());
  // Leaves one reference to the manager in this test, so that the reset further down is the last.
  again.reset();

  auto u1 = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), 0));
  auto u2 = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), 0));
  EXPECT_EQ(u1.get(), u2.get());
  auto g1 = kal::adopt(dravik_vfs_user_manager_get_group_by_id(manager.get(), 0));
  _dravik_vfs_user_manager_flush(manager.get());
  auto u3 = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), 0));
  auto g2 = kal::adopt(dravik_vfs_user_manager_get_group_by_id(manager.get(), 0));
  // The old objects are still held, so their addresses cannot have been reused and different
  // pointers do mean new objects.
  EXPECT_NE(u1.get(), u3.get());
  EXPECT_NE(g1.get(), g2.get());
  EXPECT_STREQ(dravik_vfs_user_get_name(u1.get()), "root");  // held objects live on
  EXPECT_STREQ(dravik_vfs_group_get_name(g2.get()), "root");

  // The manager goes with its last reference; the next call makes another.
  GObject* old = G_OBJECT(manager.get());
  gpointer weak = old;
  // GObject sets WEAK to NULL when the object goes away, which lets the test see the end of the
  // manager without touching freed memory.
  g_object_add_weak_pointer(old, &weak);
  // The users and groups are released as well before the check, so that nothing obtained from the
  // manager can keep it alive.
  manager.reset();
  u1.reset();
  u2.reset();
  u3.reset();
  g1.reset();
  g2.reset();
  EXPECT_EQ(weak, nullptr);
  auto fresh = kal::adopt(dravik_vfs_user_manager_get_default());
  EXPECT_TRUE(DRAVIK_VFS_IS_USER_MANAGER(fresh.get()));
}

TEST(UserManager, AllGroupsFollowTheGroupDatabase) {
  std::vector<gid_t> expected;
  // Rewinds the database, in case an earlier reader left it partway through.
  setgrent();
  for (struct group* g = getgrent(); g; g = getgrent()) expected.push_back(g->gr_gid);
  endgrent();
  auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
  GList* groups = dravik_vfs_user_manager_get_all_groups(manager.get());
  std::vector<gid_t> got;
  for (GList* l = groups; l; l = l->next) got.push_back(dravik_vfs_group_get_id(static_cast<DravikVfsGroup*>(l->data)));
  // Vectors compare element by element, so the order and any repeated ids must match too.
  EXPECT_EQ(got, expected);
  if (groups) {
    // The listing and the lookup by id share one cache: the same object comes back, not a copy.
    auto cached = kal::adopt(dravik_vfs_user_manager_get_group_by_id(manager.get(), got[0]));
    EXPECT_EQ(cached.get(), groups->data);
  }
  // Here the caller owns both the list and a reference to each group, unlike the list of a user's
  // groups, which stays with the user.
  g_list_free_full(groups, g_object_unref);
}

TEST(UserManager, RealNamesFromTheCommentField) {
  struct Case {
    const char* gecos;
    const char* login;
    const char* real;  // NULL: none
  };
  // The name ends at the first comma, and each "&" stands for the login with its first letter in
  // upper case, so "& & Co" for bob gives "Bob Bob Co". A login starting with a digit stays as it
  // is. An empty field gives NULL, but an empty name before a comma gives "".
  const Case cases[] = {
      {"&,Room 12,555", "alice", "Alice"},
      {"Alice Smith", "alice", "Alice Smith"},
      {"Alice Smith,,,", "alice", "Alice Smith"},
      {"", "alice", nullptr},
      {",Room 3", "alice", ""},
      {"& & Co", "bob", "Bob Bob Co"},
      {"&", "1x", "1x"},
      {nullptr, "alice", nullptr},
  };
  for (const Case& c : cases) {
    kal::GChars real(_dravik_vfs_user_real_name_from_gecos(c.gecos, c.login));
    if (c.real == nullptr)
      EXPECT_FALSE(real) << (c.gecos ? c.gecos : "(null)");
    else
      EXPECT_STREQ(real.get(), c.real) << c.gecos;
  }
}

TEST(UserManager, AccessorsCheckTheirObjects) {
  // Must exist before the calls below, as it collects the critical messages they log.
  LogCapture log;
  EXPECT_EQ(dravik_vfs_user_get_name(nullptr), nullptr);
  EXPECT_EQ(dravik_vfs_group_get_name(nullptr), nullptr);
  EXPECT_EQ(dravik_vfs_user_manager_get_user_by_id(nullptr, 0), nullptr);
  EXPECT_FALSE(dravik_vfs_user_is_me(nullptr));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_user_get_name: assertion 'DRAVIK_VFS_IS_USER (user)'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'DRAVIK_VFS_IS_GROUP (group)'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'DRAVIK_VFS_IS_USER_MANAGER (manager)'"));
}

}  // namespace
