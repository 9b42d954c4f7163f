// The rc interface (typed reads and writes, defaults, checks) and the
// layered configuration back end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "config/velk-rc.h"
#include "config/velk-resource.h"
#include "tests/config/config-test-util.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;
using kal::test::strv;

// Checks how a VelkRc handle reads, writes and saves, first on single files and then on layered
// ones where the user's file lies over the system's. The usual path is to write a file below the
// test root, open a handle, change it, close it and compare the file's whole text, since closing
// saves pending changes. Where a change must not reach the disk, rollback comes before the close.
// Later tests let two handles, then two processes, save to one file, and a LogCapture placed
// before the calls collects the messages they log.
class RcInterface : public kal::test::HomeTest {};

TEST_F(RcInterface, TypedReads) {
  std::string file = write_file("t.rc",
                                "y1=Yes\ny2=ON\ny3=True\nn1=1\nn2=y\nn3=off\n"
                                "i1=42abc\ni2=abc\ni3=99999999999\ni4= -7\ni5=-2147483648\n"
                                "l1=a,,b\nl2=x;y\n");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), TRUE);
  ASSERT_NE(rc, nullptr);
  // For the keys present in the file, the fallback is the opposite of the expected value, so a
  // pass cannot come from the fallback. n2=y shows that a lone "y" counts as false, while Yes, ON
  // and True are accepted in mixed case. The absent key is read with both fallbacks.
  struct BoolCase {
    const char* key;
    gboolean fallback;
    gboolean expected;
  };
  for (const auto& c : std::vector<BoolCase>{{"y1", FALSE, TRUE}, {"y2", FALSE, TRUE}, {"y3", FALSE, TRUE},
                                             {"n1", TRUE, FALSE}, {"n2", TRUE, FALSE}, {"n3", TRUE, FALSE},
                                             {"absent", TRUE, TRUE}, {"absent", FALSE, FALSE}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(velk_rc_read_bool_entry(rc, c.key, c.fallback), c.expected);
  }
  struct IntCase {
    const char* key;
    gint expected;
  };
  // Parsing stops at the first character that is no digit, so 42abc gives 42, and abc gives 0
  // instead of the fallback. 99999999999 does not fit a gint and gives the fallback 17, while
  // -2147483648 just fits. The space before -7 is skipped.
  for (const auto& c : std::vector<IntCase>{
           {"i1", 42}, {"i2", 0}, {"i3", 17}, {"i4", -7}, {"i5", G_MININT32}, {"absent", 17}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(velk_rc_read_int_entry(rc, c.key, 17), c.expected);
  }
  // A null delimiter means a comma. Empty fields are kept, so "a,,b" gives three elements.
  EXPECT_EQ(strv(velk_rc_read_list_entry(rc, "l1", nullptr)), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(strv(velk_rc_read_list_entry(rc, "l2", ";")), (std::vector<std::string>{"x", "y"}));
  // A missing key gives null, which a caller can tell apart from an empty list.
  EXPECT_EQ(velk_rc_read_list_entry(rc, "absent", nullptr), nullptr);
  velk_rc_close(rc);
}

TEST_F(RcInterface, TypedWritesAndReadOnlyHandles) {
  std::string file = path("w.rc");
  // A writable open accepts a file that does not exist yet; the read-only open at the end of this
  // test returns null for one.
  VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
  EXPECT_FALSE(velk_rc_is_readonly(rc));
  velk_rc_write_bool_entry(rc, "b", TRUE);
  velk_rc_write_int_entry(rc, "i", -12);
  // The null at the end marks the length of the list. The writer takes a gchar**, hence the
  // const_cast on the string literals.
  const gchar* list[] = {"a", "b", nullptr};
  velk_rc_write_list_entry(rc, "l", const_cast<gchar**>(list), nullptr);
  velk_rc_write_list_entry(rc, "m", const_cast<gchar**>(list), ":");
  velk_rc_close(rc);
  // Entries written without a group come first and carry no header; a blank line closes the block.
  // The two lists differ just in the delimiter passed, null giving "a,b" and ":" giving "a:b".
  EXPECT_EQ(read_file(file), "b=true\ni=-12\nl=a,b\nm=a:b\n\n");

  LogCapture log;
  VelkRc* ro = velk_rc_simple_open(file.c_str(), TRUE);
  EXPECT_TRUE(velk_rc_is_readonly(ro));
  EXPECT_FALSE(velk_rc_is_dirty(ro));
  // Writing through a read-only handle is dropped without a message: the old value is still read
  // back, and the close leaves the file as it was.
  velk_rc_write_entry(ro, "b", "changed");
  EXPECT_STREQ(velk_rc_read_entry(ro, "b", nullptr), "true");
  velk_rc_close(ro);
  EXPECT_TRUE(log.messages().empty()) << log.dump();
  EXPECT_EQ(read_file(file), "b=true\ni=-12\nl=a,b\nm=a:b\n\n");
  EXPECT_EQ(velk_rc_simple_open(path("missing.rc").c_str(), TRUE), nullptr);
}

TEST_F(RcInterface, RollbackKeepsValuesButWritesNothing) {
  std::string file = write_file("r.rc", "k=old\n");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
  velk_rc_write_entry(rc, "k", "new");
  // Keeps the pointer across the next write to the same key, which would leave it dangling if the
  // handle freed a replaced string at once.
  const char* before = velk_rc_read_entry(rc, "k", nullptr);
  velk_rc_write_entry(rc, "k", "newer");
  // Values handed out stay valid until the handle is closed.
  EXPECT_STREQ(before, "new");
  // Rollback clears the dirty mark but not the values in memory, so the handle still reads "newer"
  // while the close finds nothing to save.
  velk_rc_rollback(rc);
  EXPECT_FALSE(velk_rc_is_dirty(rc));
  EXPECT_STREQ(velk_rc_read_entry(rc, "k", nullptr), "newer");
  velk_rc_close(rc);
  EXPECT_EQ(read_file(file), "k=old\n");
}

TEST_F(RcInterface, ArgumentChecksLogTheCondition) {
  // Each call makes one bad request and, where a value comes back, checks it too; message is text
  // that must occur in the log.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  std::string file = write_file("c.rc", "k=v\n");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
  const Case cases[] = {
      {"close NULL", [] { velk_rc_close(nullptr); }, "velk_rc_close: assertion 'rc != NULL' failed"},
      {"read NULL key", [&] { EXPECT_STREQ(velk_rc_read_entry(rc, nullptr, "fb"), "fb"); },
       "velk_rc_read_entry: assertion 'key != NULL' failed"},
      {"write NULL value", [&] { velk_rc_write_entry(rc, "k", nullptr); },
       "velk_rc_write_entry: assertion 'value != NULL' failed"},
      {"list NULL", [&] { velk_rc_write_list_entry(rc, "k", nullptr, nullptr); },
       "velk_rc_write_list_entry: assertion 'value != NULL' failed"},
      {"has_entry NULL key", [&] { EXPECT_FALSE(velk_rc_has_entry(rc, nullptr)); },
       "velk_rc_has_entry: assertion 'key != NULL' failed"},
      {"config NULL", [] { EXPECT_EQ(velk_rc_config_open(VELK_RESOURCE_CONFIG, nullptr, TRUE), nullptr); },
       "_velk_rc_config_new: assertion 'resource != NULL' failed"},
      {"config empty", [] { EXPECT_EQ(velk_rc_config_open(VELK_RESOURCE_CONFIG, "", TRUE), nullptr); },
       "assertion 'strlen (resource) > 0' failed"},
      {"config dir", [] { EXPECT_EQ(velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/", TRUE), nullptr); },
       "assertion 'resource[strlen (resource) - 1] != '/'' failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case keeps the count to that call's messages. Exactly one is
    // expected, so a rejected argument must not set off further failures deeper down.
    LogCapture log;
    c.call();
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, c.message), 1) << log.dump();
  }
  // Two of the rejected calls were writes, and neither may mark the handle as changed, or the
  // close would save.
  EXPECT_FALSE(velk_rc_is_dirty(rc));
  velk_rc_close(rc);
  EXPECT_EQ(read_file(file), "k=v\n");
}

// Names the two layers below the test root: the user's file in home/.config and the system's in
// etc/xdg. The tests compare both after a save to see which layer was touched.
class RcLayered : public kal::test::HomeTest {
 protected:
  std::string user_file(const std::string& name) { return path("home/.config/" + name); }
  std::string system_file(const std::string& name) { return path("etc/xdg/" + name); }
};

TEST_F(RcLayered, UserOverSystem) {
  // The keys cover each way the layers can meet: "both" and "b" are in both files, "a" is in the
  // user's alone and "c" in the system's alone.
  write_file("home/.config/Dravik/dravikrc", "[Configuration]\nboth=user\na=ua\nb=ub\n");
  write_file("etc/xdg/Dravik/dravikrc", "[Configuration]\nboth=system\nb=sb\nc=sc\n[System]\nx=1\n");
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/dravikrc", FALSE);
  ASSERT_NE(rc, nullptr);
  velk_rc_set_group(rc, "Configuration");
  EXPECT_STREQ(velk_rc_read_entry(rc, "both", nullptr), "user");
  EXPECT_STREQ(velk_rc_read_entry(rc, "c", nullptr), "sc");
  EXPECT_TRUE(velk_rc_has_entry(rc, "c"));
  // The user's keys come first in file order, followed by system keys not yet listed. "both" and
  // "b" exist twice but appear once.
  EXPECT_EQ(strv(velk_rc_get_entries(rc, "Configuration")), (std::vector<std::string>{"both", "a", "b", "c"}));
  // "[NULL]" heads the list although neither file has entries outside a group, so callers walking
  // the groups must expect it.
  EXPECT_EQ(strv(velk_rc_get_groups(rc)), (std::vector<std::string>{"[NULL]", "Configuration", "System"}));
  EXPECT_EQ(velk_rc_get_entries(rc, "Nowhere"), nullptr);
  // Deleting reaches the user's layer alone, so the system's value shows through again and the key
  // reads "system" instead of becoming absent.
  velk_rc_delete_entry(rc, "both", FALSE);
  EXPECT_STREQ(velk_rc_read_entry(rc, "both", nullptr), "system");
  velk_rc_write_entry(rc, "new", "n");
  EXPECT_TRUE(velk_rc_is_dirty(rc));
  velk_rc_close(rc);
  // The save holds the user's layer only: "c" and the System group, readable through the handle,
  // are not copied into it.
  EXPECT_EQ(read_file(user_file("Dravik/dravikrc")), "[Configuration]\na=ua\nb=ub\nnew=n\n\n");
  EXPECT_EQ(read_file(system_file("Dravik/dravikrc")),
            "[Configuration]\nboth=system\nb=sb\nc=sc\n[System]\nx=1\n");
}

TEST_F(RcLayered, UserFileAloneListsItsGroups) {
  write_file("home/.config/Dravik/renamerrc", "[B]\nk=1\n[A]\nk=2\n");
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/renamerrc", TRUE);
  // Groups keep the order of the file, B before A, and are not sorted.
  EXPECT_EQ(strv(velk_rc_get_groups(rc)), (std::vector<std::string>{"[NULL]", "B", "A"}));
  velk_rc_close(rc);
}

TEST_F(RcLayered, NameThatExistsNowhere) {
  // A layered open gives a usable handle even when no layer has the file, unlike
  // velk_rc_simple_open. Reads then return the fallback, and a read-only handle creates nothing on
  // disk.
  VelkRc* ro = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Nowhere/rc", TRUE);
  ASSERT_NE(ro, nullptr);
  EXPECT_TRUE(velk_rc_is_readonly(ro));
  EXPECT_STREQ(velk_rc_read_entry(ro, "k", "fallback"), "fallback");
  velk_rc_close(ro);
  EXPECT_FALSE(g_file_test(user_file("Nowhere").c_str(), G_FILE_TEST_EXISTS));

  // A writable open and a close without writes make the folder, no file.
  VelkRc* rw = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Nowhere/rc", FALSE);
  EXPECT_FALSE(velk_rc_is_readonly(rw));
  velk_rc_close(rw);
  EXPECT_TRUE(g_file_test(user_file("Nowhere").c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_FALSE(g_file_test(user_file("Nowhere/rc").c_str(), G_FILE_TEST_EXISTS));
}

// With the variable written with repeated and trailing '/', the user's file
// is still recognised as the user's, so a save keeps its other keys.
TEST_F(RcLayered, UserFileRecognisedThroughUnnormalisedVariable) {
  // Makes the variable end in ".config//", so a path built from it can differ in spelling from the
  // one below while naming the same file.
  g_setenv("XDG_CONFIG_HOME", (path("home/.config") + "//").c_str(), TRUE);
  std::string file = write_file("home/.config/Dravik/dravikrc", "[Configuration]\nkeep=1\n");
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/dravikrc", FALSE);
  velk_rc_set_group(rc, "Configuration");
  velk_rc_write_entry(rc, "added", "2");
  velk_rc_close(rc);
  EXPECT_EQ(read_file(file), "[Configuration]\nkeep=1\nadded=2\n\n");
}

// Permission failures only show for an unprivileged user.
TEST_F(RcLayered, UnreadableFilesAsUnprivilegedUser) {
  std::string sys_locked = write_file("etc/xdg/Dravik/dravikrc", "[Configuration]\ns=locked\n", 0000);
  // etc/xdg comes before etc/other, so "locked" would win if it could be read. Reading "other"
  // later proves that the first file was skipped and the search went on.
  g_setenv("XDG_CONFIG_DIRS", (path("etc/xdg") + ":" + path("etc/other")).c_str(), TRUE);
  write_file("etc/other/Dravik/dravikrc", "[Configuration]\ns=other\n");
  std::string user = write_file("home/.config/Dravik/dravikrc", "[Configuration]\nmine=1\n", 0000);
  // Comes after the files are written, so that they are handed over too. Mode 0000 still keeps an
  // unprivileged owner from reading them.
  kal::test::give_to_unprivileged(root());
  // Every failed check returns its own number, so the result compared at the end names the step
  // that went wrong; 0 means that all passed.
  int result = kal::test::run_unprivileged([&] {
    LogCapture log;
    VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/dravikrc", FALSE);
    if (rc == nullptr) return 1;
    // The locked system file is left out, the other still read.
    if (log.count(G_LOG_LEVEL_CRITICAL, "Failed to parse file " + sys_locked + ", ignoring.") != 1) return 2;
    if (log.count(G_LOG_LEVEL_CRITICAL, "Failed to parse file " + user + ", ignoring.") != 1) return 3;
    velk_rc_set_group(rc, "Configuration");
    if (g_strcmp0(velk_rc_read_entry(rc, "s", nullptr), "other") != 0) return 4;
    // The unreadable user file is never replaced by only the new keys.
    velk_rc_write_entry(rc, "new", "1");
    // An explicit flush lets the test look at the handle after the refused save: the change must
    // still count as unsaved.
    velk_rc_flush(rc);
    if (!velk_rc_is_dirty(rc)) return 5;
    if (!log.has(G_LOG_LEVEL_CRITICAL, "Not replacing " + user)) return 6;
    // Drops the pending change, so the close does not try the refused save again.
    velk_rc_rollback(rc);
    velk_rc_close(rc);
    return 0;
  });
  EXPECT_EQ(result, 0);
  // Makes the file readable again for the comparison of its text.
  chmod(user.c_str(), 0644);
  EXPECT_EQ(read_file(user), "[Configuration]\nmine=1\n");
}

TEST_F(RcLayered, UncreatableFolderIsReported) {
  // The configuration folder is a file, so its sub-folder cannot be made.
  write_file("home/.config/Blocked", "not a folder");
  LogCapture log;
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Blocked/rc", FALSE);
  velk_rc_write_entry(rc, "k", "v");
  velk_rc_flush(rc);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "Unable to create base directory " + path("home/.config/Blocked")))
      << log.dump();
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "Unable to open file")) << log.dump();
  // A failed save leaves the handle dirty, so the change is not lost and a later flush could try
  // again.
  EXPECT_TRUE(velk_rc_is_dirty(rc));
  velk_rc_rollback(rc);
  velk_rc_close(rc);
  EXPECT_EQ(read_file("home/.config/Blocked"), "not a folder");
}

// Two handles of one file, as two programs hold them: each writes only what
// it changed, on the file as the other left it.
TEST_F(RcLayered, AFlushKeepsWhatAnotherHandleWroteMeanwhile) {
  write_file("home/.config/Shared/rc", "[Configuration]\nOld=1\nGone=1\n\n[RenamerA]\nA=1\n\n[RenamerB]\nB=1\n");
  // Both handles are opened before either writes, so the second holds the old state, with Old=1
  // and Gone=1, when its turn to save comes.
  VelkRc* first = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Shared/rc", FALSE);
  VelkRc* second = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Shared/rc", FALSE);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  // The first changes a key, deletes one and rewrites its own group, as
  // the renamer dialog does.
  velk_rc_set_group(first, "Configuration");
  velk_rc_write_entry(first, "Old", "2");
  velk_rc_delete_entry(first, "Gone", FALSE);
  // Deleting the group and then writing to it replaces its content: A goes and A2 is all that
  // remains.
  velk_rc_delete_group(first, "RenamerA", FALSE);
  velk_rc_set_group(first, "RenamerA");
  velk_rc_write_entry(first, "A2", "x");
  // The second, opened before the first wrote, adds keys of its own.
  velk_rc_set_group(second, "Configuration");
  velk_rc_write_entry(second, "New", "n");
  velk_rc_set_group(second, "RenamerB");
  velk_rc_write_entry(second, "B", "2");

  // The order of the closes is the order of the saves, so the second save meets the first one's
  // result.
  velk_rc_close(first);
  velk_rc_close(second);
  // The second handle writes back neither its stale Old=1 nor the deleted Gone; it adds New and
  // changes B. RenamerA was deleted and made anew, so it now follows RenamerB.
  EXPECT_EQ(read_file("home/.config/Shared/rc"),
            "[Configuration]\nOld=2\nNew=n\n\n[RenamerB]\nB=2\n\n[RenamerA]\nA2=x\n\n");

  // A handle used on after its flush reads back its own values, and its
  // next flush still keeps what the other wrote in between.
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Shared/rc", FALSE);
  velk_rc_set_group(rc, "Configuration");
  velk_rc_write_entry(rc, "Old", "3");
  velk_rc_flush(rc);
  EXPECT_STREQ(velk_rc_read_entry(rc, "Old", nullptr), "3");
  EXPECT_STREQ(velk_rc_read_entry(rc, "New", nullptr), "n");
  // Stands for another program saving between the flush and the close: it drops New and both
  // renamer groups and adds Other. The close must add Last to this text without bringing back what
  // was dropped.
  write_file("home/.config/Shared/rc", "[Configuration]\nOld=3\nOther=o\n");
  velk_rc_write_entry(rc, "Last", "l");
  velk_rc_close(rc);
  EXPECT_EQ(read_file("home/.config/Shared/rc"), "[Configuration]\nOld=3\nOther=o\nLast=l\n\n");
}

// Two programs writing different keys of one file at the same moment,
// over and over: no key is lost.
TEST_F(RcLayered, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kRounds = 40;
  // The pipe is a starting gate. A read returns 0 once every write end is closed, so no byte is
  // ever sent.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (const char* who : {"a", "b"}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child inherits a copy of the write end; left open, it would keep the child's own read
      // waiting forever.
      close(go[1]);
      char byte;
      // Both start when the pipe closes.
      if (read(go[0], &byte, 1) != 0) _exit(3);
      for (int round = 0; round < kRounds; ++round) {
        // Opening anew in each round makes every key a full cycle of open, merge and save, giving
        // the processes 40 chances each to collide.
        VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/dravikrc", FALSE);
        if (rc == nullptr) _exit(2);
        velk_rc_set_group(rc, "Configuration");
        velk_rc_write_entry(rc, (std::string(who) + std::to_string(round)).c_str(), "set");
        velk_rc_close(rc);
      }
      // _exit leaves at once, so the child does not go on into the rest of the test or run the
      // parent's exit handlers.
      _exit(0);
    }
    children.push_back(child);
  }
  close(go[0]);
  // Closing the parent's write end, the last one open, releases both children together.
  close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // Read after both children have ended. Keys a0 to a39 and b0 to b39 must all be there, 80 in
  // total.
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/dravikrc", TRUE);
  ASSERT_NE(rc, nullptr);
  velk_rc_set_group(rc, "Configuration");
  int lost = 0;
  for (const char* who : {"a", "b"})
    for (int round = 0; round < kRounds; ++round)
      if (!velk_rc_has_entry(rc, (std::string(who) + std::to_string(round)).c_str())) ++lost;
  velk_rc_close(rc);
  EXPECT_EQ(lost, 0) << read_file("home/.config/Dravik/dravikrc");
}

}  // namespace
