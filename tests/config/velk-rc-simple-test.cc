// The simple rc back end: the file syntax, localized keys, and the atomic
// rewrite that must never lose or corrupt a user's file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <locale.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/velk-rc.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;

class RcSimple : public kal::test::HomeTest {
 protected:
  // The names in a folder, to see that no temporary file was left.
  std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  std::string read(VelkRc* rc, const char* group, const char* key) {
    velk_rc_set_group(rc, group);
    const char* v = velk_rc_read_entry(rc, key, nullptr);
    return v ? v : "<absent>";
  }
};

TEST_F(RcSimple, ReadsTheSyntaxAsWritten) {
  struct Case {
    const char* name;
    const char* file;
    const char* group;
    const char* key;
    const char* expected;  // "<absent>" for a missing key
  };
  const Case cases[] = {
      {"trailing blanks trimmed", "Key = value  \n", nullptr, "Key", "value"},
      {"leading blanks of line and value", "   Key=   v\n", nullptr, "Key", "v"},
      {"comment", "# Key=v\n", nullptr, "Key", "<absent>"},
      {"comment after blanks", "  \t# Key=v\n", nullptr, "Key", "<absent>"},
      {"no separator", "Key\n", nullptr, "Key", "<absent>"},
      {"one-character key", "a=1\n", nullptr, "a", "1"},
      {"later line wins", "k=1\nk=2\n", nullptr, "k", "2"},
      {"escaped trailing space kept", "k=v\\ \n", nullptr, "k", "v "},
      {"carriage return always removed", "k=v\\\r\n", nullptr, "k", "v\\"},
      {"escapes", "k=a\\tb\\nc\\rd\\\\e\\ f\n", nullptr, "k", "a\tb\nc\rd\\e f"},
      {"unknown escape kept", "k=a\\qb\n", nullptr, "k", "a\\qb"},
      {"leading blank as \\s", "k=\\sa\\s\n", nullptr, "k", " a "},
      {"backslash at end kept", "k=ab\\\n", nullptr, "k", "ab\\"},
      {"value with =", "k=a=b\n", nullptr, "k", "a=b"},
      {"group", "[G]\nk=g\n", "G", "k", "g"},
      {"group name not trimmed", "[ G ] tail\nk=g\n", " G ", "k", "g"},
      {"empty group name", "[]\nk=e\n", "", "k", "e"},
      {"heading without ]", "[G\nk=x\n", nullptr, "k", "x"},
      {"unnamed group before heading", "k=u\n[G]\nk=g\n", nullptr, "k", "u"},
      {"merged headings", "[G]\na1=1\n[H]\nb=2\n[G]\nc=3\n", "G", "c", "3"},
      {"localized before plain key dropped", "Name[de]=D\nName=F\n", nullptr, "Name", "F"},
      {"empty locale ignored", "Name=F\nName[]=x\n", nullptr, "Name", "F"},
      {"no newline at end", "k=v", nullptr, "k", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = write_file("case.rc", c.file);
    VelkRc* rc = velk_rc_simple_open(file.c_str(), TRUE);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(read(rc, c.group, c.key), c.expected);
    velk_rc_close(rc);
  }
}

TEST_F(RcSimple, KeyWithBlankBeforeLocaleIsItsOwnKey) {
  std::string file = write_file("a.rc", "Name =plain\nName [de]=x\n");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
  // "Name =plain" is the key "Name"; "Name [de]" is a translation of "Name ".
  EXPECT_STREQ(velk_rc_read_entry(rc, "Name", nullptr), "plain");
  velk_rc_write_entry(rc, "k", "v");
  velk_rc_close(rc);
  EXPECT_EQ(read_file(file), "Name=plain\nk=v\n\n");
}

TEST_F(RcSimple, LocalizedKeysPerLocale) {
  std::string file = write_file("files.desktop",
                                "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_DE]=Akten\nName[fr]=Fichiers\n");
  struct Case {
    const char* locale;
    const char* expected;
  };
  // fr_FR.UTF-8 matches "fr" at level 1; the Part's "fr" case is the
  // plain value under a locale without a translation, checked with sr.
  const Case cases[] = {
      {"de_DE.UTF-8", "Akten"},
      {"de_AT.UTF-8", "Dateien"},
      {"sr_RS.UTF-8@latin", "Files"},
      {"C", "Files"},
  };
  for (bool readonly : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.locale) + (readonly ? " read-only" : " writable"));
      ASSERT_NE(setlocale(LC_ALL, c.locale), nullptr)
          << "locale " << c.locale << " is not generated; run scripts/install-deps";
      VelkRc* rc = velk_rc_simple_open(file.c_str(), readonly);
      ASSERT_NE(rc, nullptr);
      velk_rc_set_group(rc, "Desktop Entry");
      EXPECT_STREQ(velk_rc_read_entry(rc, "Name", nullptr), c.expected);
      EXPECT_STREQ(velk_rc_read_entry_untranslated(rc, "Name", nullptr), "Files");
      if (std::string(c.locale) == "C") {
        EXPECT_STREQ(velk_rc_get_locale(rc), "C");
        EXPECT_EQ(rc->locale, nullptr);
      }
      velk_rc_close(rc);
    }
  }
  setlocale(LC_ALL, "C");
}

TEST_F(RcSimple, ReadOnlyKeepsOnlyUsableTranslationsWritableKeepsAll) {
  ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/install-deps";
  std::string file = write_file("x.rc", "Name=F\nName[fr]=fr\nName[de_DE]=dd\nName[de]=d\n");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
  velk_rc_write_entry(rc, "Other", "o");
  velk_rc_close(rc);
  // Every translation survives the rewrite, in ascending locale order.
  EXPECT_EQ(read_file(file), "Name=F\nName[de]=d\nName[de_DE]=dd\nName[fr]=fr\nOther=o\n\n");
  setlocale(LC_ALL, "C");
}

TEST_F(RcSimple, RewriteLayout) {
  struct Case {
    const char* name;
    const char* before;
    const char* group;  // where the unchanged key is written again
    const char* key;
    const char* after;
  };
  const Case cases[] = {
      {"unnamed only: no heading, one empty line", "# c\na1=1\nb=2\n", nullptr, "a1", "a1=1\nb=2\n\n"},
      {"merged headings at first position", "[G]\nk1=1\n[H]\nh=1\n[G]\nk2=2\n", "G", "k1",
       "[G]\nk1=1\nk2=2\n\n[H]\nh=1\n\n"},
      {"empty group dropped", "[E]\n[G]\nk=1\n", "G", "k", "[G]\nk=1\n\n"},
      {"backslash-q doubled", "k=a\\qb\n", nullptr, "k", "k=a\\\\qb\n\n"},
      {"one-character key", "a=1\n", nullptr, "a", "a=1\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = write_file("layout.rc", c.before);
    VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
    ASSERT_NE(rc, nullptr);
    velk_rc_set_group(rc, c.group);
    // Writing the value a key already has still rewrites the file.
    std::string same = velk_rc_read_entry(rc, c.key, "<absent>");
    velk_rc_write_entry(rc, c.key, same.c_str());
    EXPECT_TRUE(velk_rc_is_dirty(rc));
    velk_rc_close(rc);
    EXPECT_EQ(read_file(file), c.after);
  }
}

// Values that must come back byte for byte after set, flush and a fresh read.
TEST_F(RcSimple, HostileValuesSurviveByteForByte) {
  struct Case {
    const char* name;
    std::string value;
  };
  std::string big(100000, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = " \t\\\n"[i % 4];
  std::string spaced(1 << 20, ' ');
  for (size_t i = 0; i < spaced.size(); i += 2) spaced[i] = 'a';
  const Case cases[] = {
      {"empty", ""},
      {"leading and trailing spaces", "   a b   "},
      {"only spaces", "    "},
      {"tabs", "\tx\t"},
      {"space then tab at end", "x \t"},
      {"tab then space at end", "x\t "},
      {"backslashes", "\\ \\\\ \\q \\n \\"},
      {"backslash then trailing space", "x\\ "},
      {"newlines", "\nline1\nline2\n"},
      {"carriage returns", "\r\nx\r"},
      {"non-UTF-8 bytes", "\xff\xfe\x80 caf\xe9"},
      {"other control bytes", "a\x01\x1b[0mb"},
      {"vertical tab and form feed at the ends", "\v\fmid\f\v"},
      {"space before a trailing form feed", "x \f"},
      {"hash and brackets", "#not a comment [G] k=v"},
      {"100 000 bytes", big},
      {"100 000 bytes of blanks", std::string(100000, ' ')},
      // Long runs of blanks inside and at the end of a value (the writer
      // escapes every space that only blanks follow).
      {"1 MiB of spaces, then a letter", std::string(1 << 20, ' ') + "x"},
      {"a letter, then 1 MiB of spaces and tabs", "x" + std::string(1 << 19, ' ') + std::string(1 << 19, '\t')},
      {"1 MiB of alternating spaces and letters, then spaces", spaced + std::string(1000, ' ')},
  };
  std::string file = path("hostile.rc");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
  ASSERT_NE(rc, nullptr);
  velk_rc_set_group(rc, "Hostile");
  int i = 0;
  for (const auto& c : cases) velk_rc_write_entry(rc, ("k" + std::to_string(i++)).c_str(), c.value.c_str());
  velk_rc_close(rc);

  rc = velk_rc_simple_open(file.c_str(), TRUE);
  ASSERT_NE(rc, nullptr);
  velk_rc_set_group(rc, "Hostile");
  i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* got = velk_rc_read_entry(rc, ("k" + std::to_string(i++)).c_str(), nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), c.value);
  }
  velk_rc_close(rc);
}

TEST_F(RcSimple, LongLinesAreReadWhole) {
  std::string value(50000, 'v');
  std::string file = write_file("long.rc", "[G]\nlong=" + value + "\nafter=1\n");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), TRUE);
  velk_rc_set_group(rc, "G");
  EXPECT_EQ(std::string(velk_rc_read_entry(rc, "long", "")), value);
  EXPECT_STREQ(velk_rc_read_entry(rc, "after", nullptr), "1");
  gchar** keys = velk_rc_get_entries(rc, "G");
  // The tail of the long line never becomes a line of its own.
  EXPECT_EQ(g_strv_length(keys), 2u);
  g_strfreev(keys);
  velk_rc_close(rc);
}

TEST_F(RcSimple, NamesThatWouldBreakTheSyntaxAreRefused) {
  std::string file = write_file("names.rc", "[G]\nk=v\n");
  const std::string before = read_file(file);
  const char* bad_keys[] = {"a=b", "Name[de]", "x]", "[x", "tab\tkey", "new\nline", "#comment",
                            " lead", "trail ", ""};
  for (const char* key : bad_keys) {
    SCOPED_TRACE(key);
    LogCapture log;
    VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
    velk_rc_set_group(rc, "G");
    velk_rc_write_entry(rc, key, "x");
    EXPECT_FALSE(velk_rc_is_dirty(rc));
    velk_rc_close(rc);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "Invalid key"), 1) << log.dump();
    EXPECT_EQ(read_file(file), before);
  }
  const char* bad_groups[] = {"a]b", "[a", "new\nline"};
  for (const char* group : bad_groups) {
    SCOPED_TRACE(group);
    LogCapture log;
    VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
    velk_rc_set_group(rc, group);
    velk_rc_write_entry(rc, "k", "x");
    velk_rc_close(rc);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "Invalid group"), 1) << log.dump();
    EXPECT_EQ(read_file(file), before);
  }
}

TEST_F(RcSimple, GroupsEntriesAndDeletion) {
  std::string file = write_file("g.rc", "u=1\n[A]\na1=1\na2=2\n[B]\nb=1\n");
  VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
  gchar** groups = velk_rc_get_groups(rc);
  ASSERT_EQ(g_strv_length(groups), 3u);
  EXPECT_STREQ(groups[0], "[NULL]");
  EXPECT_STREQ(groups[1], "A");
  g_strfreev(groups);
  EXPECT_EQ(velk_rc_get_entries(rc, "missing"), nullptr);
  EXPECT_TRUE(velk_rc_has_group(rc, nullptr));
  EXPECT_FALSE(velk_rc_has_group(rc, "C"));
  velk_rc_set_group(rc, "C");  // made in memory, not dirty
  EXPECT_TRUE(velk_rc_has_group(rc, "C"));
  EXPECT_FALSE(velk_rc_is_dirty(rc));
  EXPECT_STREQ(velk_rc_get_group(rc), "C");
  velk_rc_set_group(rc, "A");
  EXPECT_TRUE(velk_rc_has_entry(rc, "a1"));
  velk_rc_delete_entry(rc, "a1", FALSE);
  EXPECT_FALSE(velk_rc_has_entry(rc, "a1"));
  velk_rc_delete_group(rc, "B", FALSE);
  velk_rc_delete_group(rc, "A", FALSE);  // current: emptied, kept
  EXPECT_TRUE(velk_rc_has_group(rc, "A"));
  EXPECT_FALSE(velk_rc_has_group(rc, "B"));
  velk_rc_set_group(rc, nullptr);
  EXPECT_EQ(velk_rc_get_group(rc), nullptr);
  velk_rc_close(rc);
  EXPECT_EQ(read_file(file), "u=1\n\n");

  VelkRc* fresh = velk_rc_simple_open(path("new.rc").c_str(), FALSE);
  gchar** one = velk_rc_get_groups(fresh);
  ASSERT_EQ(g_strv_length(one), 1u);
  EXPECT_STREQ(one[0], "[NULL]");
  g_strfreev(one);
  velk_rc_close(fresh);
  // Nothing to write: no file appears.
  EXPECT_FALSE(g_file_test(path("new.rc").c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(RcSimple, RewriteKeepsModeAndLinks) {
  std::string launcher = write_file("bin/run.desktop", "[Desktop Entry]\nExec=x\n", 0755);
  std::string secret = write_file("bin/secret.rc", "k=v\n", 0600);
  std::string target = write_file("real/target.rc", "k=v\n", 0644);
  std::string link = path("bin/link.rc");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  for (const std::string& f : {launcher, secret, link}) {
    VelkRc* rc = velk_rc_simple_open(f.c_str(), FALSE);
    velk_rc_write_entry(rc, "New", "1");
    velk_rc_close(rc);
  }
  struct stat st;
  ASSERT_EQ(stat(launcher.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(target), "k=v\nNew=1\n\n");
  if (kal::test::running_as_root()) {
    // Rewritten by root, a user's file stays the user's.
    std::string users = write_file("bin/users.rc", "k=v\n");
    ASSERT_EQ(chown(users.c_str(), kal::test::unprivileged_uid(), kal::test::unprivileged_gid()), 0);
    VelkRc* rc = velk_rc_simple_open(users.c_str(), FALSE);
    velk_rc_write_entry(rc, "New", "1");
    velk_rc_close(rc);
    ASSERT_EQ(stat(users.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kal::test::unprivileged_uid());
    EXPECT_EQ(st.st_gid, kal::test::unprivileged_gid());
    unlink(users.c_str());
  }
  EXPECT_EQ(list_dir(path("bin")).size(), 3u);
  EXPECT_EQ(list_dir(path("real")).size(), 1u);
}

// A full disk (the file-size limit) during a flush: the old file stays as
// it was, no temporary file is left, and the handle stays dirty.
TEST_F(RcSimple, FullDiskLeavesOldFileAndNoTemporary) {
  std::string dir = path("full");
  std::string file = write_file("full/prefs.rc", "[G]\nold=1\n");
  const std::string before = read_file(file);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture log;
    VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
    velk_rc_set_group(rc, "G");
    velk_rc_write_entry(rc, "big", std::string(100000, 'b').c_str());
    velk_rc_flush(rc);
    int status = velk_rc_is_dirty(rc) ? 0 : 10;
    if (!log.has(G_LOG_LEVEL_CRITICAL, "Unable to write to file")) status += 20;
    velk_rc_rollback(rc);
    velk_rc_close(rc);
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(list_dir(dir), std::vector<std::string>{"prefs.rc"});
}

// The same on a real full file system: a tiny tmpfs in a mount namespace
// of the test's own (skipped where mounting is not allowed).
TEST_F(RcSimple, FullTmpfsLeavesOldFileAndNoTemporary) {
  std::string dir = path("tiny");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0)
      _exit(77);
    std::string file = dir + "/prefs.rc";
    FILE* f = fopen(file.c_str(), "w");
    fputs("[G]\nold=1\n", f);
    fclose(f);
    LogCapture log;
    VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
    velk_rc_set_group(rc, "G");
    velk_rc_write_entry(rc, "big", std::string(100000, 'b').c_str());
    velk_rc_flush(rc);
    int status = velk_rc_is_dirty(rc) ? 0 : 1;
    if (!log.has(G_LOG_LEVEL_CRITICAL, "Unable to write to file")) status |= 2;
    velk_rc_rollback(rc);
    velk_rc_close(rc);
    if (read_file(file) != "[G]\nold=1\n") status |= 4;
    if (list_dir(dir) != std::vector<std::string>{"prefs.rc"}) status |= 8;
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Permission failures only show for an unprivileged user.
TEST_F(RcSimple, UnwritableFolderLeavesFileAndReportsFailure) {
  std::string dir = path("locked");
  std::string file = write_file("locked/prefs.rc", "k=old\n");
  kal::test::give_to_unprivileged(root());
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  int result = kal::test::run_unprivileged([&] {
    LogCapture log;
    VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
    if (rc == nullptr) return 1;
    velk_rc_write_entry(rc, "k", "new");
    velk_rc_flush(rc);
    if (!velk_rc_is_dirty(rc)) return 2;
    if (!log.has(G_LOG_LEVEL_CRITICAL, "Unable to open file")) return 3;
    velk_rc_rollback(rc);
    velk_rc_close(rc);
    // An unreadable file gives no handle at all, writable or not.
    chmod(dir.c_str(), 0755);
    chmod(file.c_str(), 0200);
    if (velk_rc_simple_open(file.c_str(), FALSE) != nullptr) return 4;
    if (velk_rc_simple_open(file.c_str(), TRUE) != nullptr) return 5;
    return 0;
  });
  EXPECT_EQ(result, 0);
  chmod(file.c_str(), 0644);
  EXPECT_EQ(read_file(file), "k=old\n");
  EXPECT_EQ(list_dir(dir), std::vector<std::string>{"prefs.rc"});
}

}  // namespace
