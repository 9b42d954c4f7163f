/*
 * Checks that starting and stopping the library is counted, and that its small helpers give exact
 * results: size text, tilde expansion, URI unescaping, errors made from errno, edits of desktop
 * files, type registration and the enum types. Several tests walk a table of cases and name the
 * failing case in the output. The desktop file tests write an entry, change a key through the
 * library, then read the file back to check the changed line and what had to stay. Tests that
 * build path objects do so between dravik_vfs_init() and dravik_vfs_shutdown(), and release them
 * before the shutdown.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "vfs/paths/dravik-vfs-enum-types.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path-private.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

using kal::test::LogCapture;

class InitTest : public kal::test::HomeTest {};

// Two starts need two shutdowns: the count goes 1, 2, 1, 0, and the shared trash root has to exist
// while it is above zero. The pointer belongs to the whole process, so the first check also fails
// if an earlier test left a start without its shutdown.
TEST_F(InitTest, StartsCountAndTheLastShutdownTearsDown) {
  EXPECT_EQ(_dravik_vfs_path_trash_root, nullptr);
  dravik_vfs_init();
  dravik_vfs_init();
  dravik_vfs_shutdown();
  // Still up: the shared nodes are there.
  ASSERT_NE(_dravik_vfs_path_trash_root, nullptr);
  auto home = kal::adopt(dravik_vfs_path_get_for_home());
  EXPECT_TRUE(dravik_vfs_path_is_home(home.get()));
  // Dropped by hand, because the holder would otherwise keep its path until the end of the test,
  // past the shutdown that takes the shared nodes down.
  home.reset();
  dravik_vfs_shutdown();
  EXPECT_EQ(_dravik_vfs_path_trash_root, nullptr);
  // And it can start again.
  dravik_vfs_init();
  EXPECT_NE(_dravik_vfs_path_trash_root, nullptr);
  dravik_vfs_shutdown();
}

TEST_F(InitTest, HumanizesSizes) {
  struct Case {
    guint64 size;
    const char* text;
  };
  // A size moves to the next unit only when it is above the limit, not at it: 1048576 is still
  // 1024.0 kB, and 1048577 is the first to read 1.0 MB. GB is the last unit, so larger sizes just
  // grow: 5 * 2^40 / 2^30 = 5120, and the largest guint64 gives about 2^64 / 2^30 = 2^34 =
  // 17179869184.
  const Case cases[] = {
      {0, "0 B"},
      {1024, "1024 B"},
      {1025, "1.0 kB"},
      {1536, "1.5 kB"},
      {1048576, "1024.0 kB"},
      {1048577, "1.0 MB"},
      {1073741824ull, "1024.0 MB"},
      {1073741825ull, "1.0 GB"},
      {5ull << 40, "5120.0 GB"},
      {G_MAXUINT64, "17179869184.0 GB"},
  };
  for (const Case& c : cases) {
    // The longest text in the table, "17179869184.0 GB", takes 16 characters and a NUL, so nothing
    // is cut short here.
    gchar buffer[32];
    EXPECT_STREQ(dravik_vfs_humanize_size(c.size, buffer, sizeof buffer), c.text) << c.size;
  }
  // Without a buffer the result is a new string that the caller has to free, which the holder
  // does.
  kal::GChars allocated(dravik_vfs_humanize_size(1536, nullptr, 0));
  EXPECT_STREQ(allocated.get(), "1.5 kB");
  // Four bytes leave room for three characters and the NUL, so "1.5 kB" is cut to "1.5" and still
  // terminated.
  gchar small[4];
  EXPECT_STREQ(dravik_vfs_humanize_size(1536, small, sizeof small), "1.5");
}

TEST_F(InitTest, ExpandsTildes) {
  struct passwd* root = getpwnam("root");
  ASSERT_NE(root, nullptr);
  // Copied at once, since getpwnam() returns static storage that a later account lookup in the
  // process may overwrite. The value is read from the system because root's home is not the same
  // everywhere.
  const std::string root_home = root->pw_dir;
  struct Case {
    const char* in;
    std::string out;
  };
  // Only a tilde at the very start counts; the one inside "/plain/~name" stays. A bare "~/" gives
  // the home folder without a slash at its end, while "~/a/b/" keeps the slash it came with.
  const Case cases[] = {
      {"~", home()},
      {"~/", home()},
      {"~/x", home() + "/x"},
      {"~/a/b/", home() + "/a/b/"},
      {"~root", root_home},
      {"~root/x", root_home + "/x"},
      {"/plain/~name", "/plain/~name"},
      {"relative", "relative"},
  };
  for (const Case& c : cases) {
    kal::Error error;
    kal::GChars out(dravik_vfs_expand_filename(c.in, error.out()));
    ASSERT_TRUE(out) << c.in << ": " << error.message();
    EXPECT_EQ(std::string(out.get()), c.out) << c.in;
  }

  kal::Error error;
  // The message names the account alone, so the part after the slash must be split off before the
  // lookup.
  EXPECT_EQ(dravik_vfs_expand_filename("~no-such-account-here/x", error.out()), nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
  EXPECT_STREQ(error.message(), "Unknown user \"no-such-account-here\"");
  // The same holder is handed over again, so the next check passes only if this error has taken
  // the place of the one about the account.
  EXPECT_EQ(dravik_vfs_expand_filename("", error.out()), nullptr);
  EXPECT_STREQ(error.message(), "Invalid path");

  LogCapture log;
  // NULL is a caller's mistake, not a bad path: it is answered with a logged critical and NULL,
  // and no error needs to be passed. The capture has to exist before the call to see the message.
  EXPECT_EQ(dravik_vfs_expand_filename(nullptr, nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_expand_filename: assertion 'filename != NULL'"));
}

TEST_F(InitTest, UnescapesUriStrings) {
  struct Case {
    const char* in;
    const char* illegal;
    gboolean refuse_ascii;
    const char* out;  // NULL: fails
  };
  // The illegal set is matched against decoded bytes: "%2F" fails when "/" is listed and becomes a
  // slash when it is not. With refuse_ascii set, escapes for 0x20 and 0x7F fail, while 0x1F and
  // the bytes from 0x80 up pass. "%00" fails even with no set given, as a NUL would end the result
  // early. Hex digits may be of either case, and a cut-off or non-hex pair fails the whole string.
  const Case cases[] = {
      {"a%20b", nullptr, FALSE, "a b"},
      {"%41%62%c3%A4", nullptr, FALSE, "Ab\xC3\xA4"},
      {"plain", "/", FALSE, "plain"},
      {"", nullptr, FALSE, ""},
      {"a%2Fb", "/", FALSE, nullptr},
      {"a%2fb", nullptr, FALSE, "a/b"},
      {"a%2", nullptr, FALSE, nullptr},
      {"a%", nullptr, FALSE, nullptr},
      {"a%zz", nullptr, FALSE, nullptr},
      {"a%g1", nullptr, FALSE, nullptr},
      {"a%00b", nullptr, FALSE, nullptr},
      {"a%20b", nullptr, TRUE, nullptr},
      {"a%7F", nullptr, TRUE, nullptr},
      {"a%C3%A4", nullptr, TRUE, "a\xC3\xA4"},
      {"a%1F", nullptr, TRUE, "a\x1F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    kal::Error error;
    kal::GChars out(_dravik_vfs_unescape_uri_string(c.in, -1, c.illegal, c.refuse_ascii, error.out()));
    // The different causes share one error code and one text, so a caller cannot tell from the
    // error which rule the string broke.
    if (c.out == nullptr) {
      EXPECT_FALSE(out);
      EXPECT_TRUE(g_error_matches(error.get(), G_CONVERT_ERROR, G_CONVERT_ERROR_BAD_URI));
      EXPECT_STREQ(error.message(), "Invalidly escaped characters");
    } else {
      ASSERT_TRUE(out) << error.message();
      EXPECT_STREQ(out.get(), c.out);
    }
  }
  // A given length sizes the buffer; the text runs to its NUL.
  kal::GChars sized(_dravik_vfs_unescape_uri_string("a%20b", 5, nullptr, FALSE, nullptr));
  EXPECT_STREQ(sized.get(), "a b");
  kal::GChars short_length(_dravik_vfs_unescape_uri_string("abcdef", 2, nullptr, FALSE, nullptr));
  EXPECT_STREQ(short_length.get(), "abcdef");
}

TEST_F(InitTest, ErrorsFromErrnoAndLocalOnlyChecks) {
  kal::Error error;
  _dravik_vfs_set_g_error_from_errno(error.out(), ENOENT);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
  // The expected text comes from g_strerror() and not from a literal, because the wording depends
  // on the system and the locale.
  EXPECT_STREQ(error.message(), g_strerror(ENOENT));
  // The format covers only the first part; the helper adds a colon, a blank and the errno text
  // itself, so callers must not put them in.
  _dravik_vfs_set_g_error_from_errno_format(error.out(), EACCES, "Failed to open \"%s\"", "x");
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_ACCES));
  EXPECT_EQ(std::string(error.message()), std::string("Failed to open \"x\": ") + g_strerror(EACCES));
  // Set directly before the call that reads it, since other library calls in between may change
  // errno.
  errno = ENOTDIR;
  _dravik_vfs_set_g_error_from_current_errno(error.out());
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOTDIR));
  _dravik_vfs_set_g_error_not_supported(error.out());
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOSYS));
  EXPECT_STREQ(error.message(), "Operation not supported");

  dravik_vfs_init();
  {
    // This inner block ends before the shutdown below, so the holders give their paths back while
    // the library is still up.
    kal::Error e;
    auto local = kal::adopt(dravik_vfs_path_new("/a", nullptr));
    auto trash = kal::adopt(dravik_vfs_path_new("trash:///0-a", nullptr));
    // Appending to a null list starts a new one. The returned pointer has to be kept each time, as
    // the head may change.
    DravikVfsPathList* list = dravik_vfs_path_list_append(nullptr, local.get());
    EXPECT_TRUE(_dravik_vfs_check_only_local(list, e.out()));
    EXPECT_FALSE(e);
    list = dravik_vfs_path_list_append(list, trash.get());
    // One path that is not local is enough to refuse the whole list, even with a local one in
    // front of it.
    EXPECT_FALSE(_dravik_vfs_check_only_local(list, e.out()));
    EXPECT_TRUE(g_error_matches(e.get(), G_FILE_ERROR, G_FILE_ERROR_NOSYS));
    EXPECT_STREQ(e.message(), "Operation not supported");
    dravik_vfs_path_list_free(list);
  }
  dravik_vfs_shutdown();
}

TEST_F(InitTest, WritesDesktopFileValuesInTheUsersLanguage) {
  // The setter picks the line to change by the user's language. With "de" in effect and an
  // Icon[de] line present, the new value goes there, and the plain and the French lines keep
  // theirs.
  g_setenv("LANGUAGE", "de", TRUE);
  const std::string text =
      "# keep this comment\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Thing\n"
      "Icon=plain\n"
      "Icon[de]=deutsch\n"
      "Icon[fr]=francais\n";
  std::string file = write_file("a.desktop", text);
  kal::Error error;
  ASSERT_TRUE(_dravik_vfs_desktop_file_set_value(file.c_str(), "Icon", "neu", error.out()))
      << error.message();
  std::string out = read_file(file);
  EXPECT_NE(out.find("Icon[de]=neu"), std::string::npos) << out;
  EXPECT_NE(out.find("Icon=plain"), std::string::npos) << out;
  EXPECT_NE(out.find("Icon[fr]=francais"), std::string::npos) << out;
  EXPECT_NE(out.find("# keep this comment"), std::string::npos) << out;

  // No localized variant: the key itself.
  ASSERT_TRUE(_dravik_vfs_desktop_file_set_value(file.c_str(), "Comment", "hello", error.out()));
  EXPECT_NE(read_file(file).find("\nComment=hello"), std::string::npos);

  // A key that is never translated is set as it is, even where a variant
  // for the user's language exists.
  ASSERT_TRUE(dravik_vfs_desktop_file_set_string(file.c_str(), "Icon", "plain2", FALSE, error.out()));
  out = read_file(file);
  // The newlines on both sides pin a whole line, so a longer key or a longer value cannot match by
  // chance.
  EXPECT_NE(out.find("\nIcon=plain2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Icon[de]=neu"), std::string::npos) << out;

  // A file without a [Desktop Entry] group is refused and not given one: its text must be the
  // same, byte for byte, after the failed call.
  std::string other = write_file("b.desktop", "[Something Else]\nIcon=x\n");
  EXPECT_FALSE(_dravik_vfs_desktop_file_set_value(other.c_str(), "Icon", "y", error.out()));
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
  EXPECT_STREQ(error.message(), "Invalid desktop file");
  EXPECT_EQ(read_file(other), "[Something Else]\nIcon=x\n");

  EXPECT_FALSE(_dravik_vfs_desktop_file_set_value(path("missing.desktop").c_str(), "Icon", "y",
                                                  error.out()));
  EXPECT_TRUE(error);
}

// A launcher's name or icon name is one string value, whatever it holds:
// it never adds a key or a group (a second Exec would change what the
// launcher runs), and every reader gets it back whole.
TEST_F(InitTest, DesktopFileValuesCannotAddKeysOrGroups) {
  const std::string launcher =
      "# a comment that stays\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Thing\n"
      "Name[fr]=Chose\n"
      "Comment=Does things\n"
      "Exec=thing %f\n"
      "Icon=thing\n";
  // The value is what the caller passes in, and written is the exact text expected after "key=" in
  // the file. Both are C++ literals, so "\\n" in the last column stands for two characters, a
  // backslash and an n.
  struct Case {
    const char* label;
    const char* value;
    const char* written;
  };
  // Line breaks, tabs and backslashes are escaped, and so is a blank at the start, which a reader
  // would otherwise strip. In the fourth case the value is tab, a, backslash, n, b; doubling the
  // backslash keeps it from being read back as a newline. Semicolons, brackets, "=", "#" and UTF-8
  // bytes need no escape and stay as they are.
  const Case cases[] = {
      {"a key", "x\nExec=touch PWNED", "x\\nExec=touch PWNED"},
      {"a group", "x\n[Desktop Action x]\nExec=touch PWNED", "x\\n[Desktop Action x]\\nExec=touch PWNED"},
      {"return and newline", "x\r\nExec=touch PWNED", "x\\r\\nExec=touch PWNED"},
      {"tab and backslash", "\ta\\nb", "\\ta\\\\nb"},
      {"leading blank", " x y", "\\sx y"},
      {"plain bytes", "Plain ;name \xc3\xa9=[x] #", "Plain ;name \xc3\xa9=[x] #"},
  };
  KAL_REQUIRE_PROGRAM("desktop-file-validate");
  kal::GChars validator(g_find_program_in_path("desktop-file-validate"));
  dravik_vfs_init();
  for (const char* key : {"Name", "Icon"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + ": " + c.label);
      // Each case begins with a fresh launcher, so that one edit cannot hide or cause what the
      // next one shows.
      std::string file = write_file("launcher.desktop", launcher);
      kal::test::CommandResult before;
      // The verdict on the untouched launcher is the yardstick for the one after the edit.
      // Anything the validator already says about the sample is allowed, and the file name is the
      // same both times, so messages that hold it compare equal.
      if (validator) before = kal::test::run_command({validator.get(), file});

      kal::Ref<DravikVfsPath> where = kal::adopt(dravik_vfs_path_new(file.c_str(), nullptr));
      DravikVfsInfo* info = dravik_vfs_info_new_for_path(where.get(), nullptr);
      ASSERT_NE(info, nullptr);
      kal::Error error;
      // The two keys take different public routes, a rename for Name and a custom icon for Icon,
      // and both have to end in the same escaping.
      gboolean ok = strcmp(key, "Name") == 0 ? dravik_vfs_info_rename(info, c.value, error.out())
                                             : dravik_vfs_info_set_custom_icon(info, c.value, error.out());
      // Released before the result is checked, because a failing ASSERT leaves the test at once
      // and would skip it.
      dravik_vfs_info_unref(info);
      ASSERT_TRUE(ok) << error.message();

      std::string text = read_file(file);
      EXPECT_NE(text.find("\n" + std::string(key) + "=" + c.written + "\n"), std::string::npos) << text;
      // Counts lines that really begin with Exec=. The escaped text holds a backslash and an n in
      // front of Exec, not a newline, so it does not match, and only the launcher's own line is
      // left.
      size_t execs = 0;
      for (size_t at = text.find("\nExec="); at != std::string::npos; at = text.find("\nExec=", at + 1)) ++execs;
      EXPECT_EQ(execs, 1u) << text;
      // Searching backwards from position 0 can match only at the start of the text, which makes
      // this a test that the comment is still the first line.
      EXPECT_EQ(text.rfind("# a comment that stays\n", 0), 0u) << text;
      EXPECT_NE(text.find("\nName[fr]=Chose\n"), std::string::npos) << text;

      GKeyFile* key_file = g_key_file_new();
      // GLib's parser serves as a second, independent reader. It undoes the escapes, so the string
      // it returns must equal the value passed in, not the form written to the file.
      ASSERT_TRUE(g_key_file_load_from_file(key_file, file.c_str(), G_KEY_FILE_NONE, nullptr));
      gsize n_groups = 0;
      kal::GStrv groups(g_key_file_get_groups(key_file, &n_groups));
      // A single group shows that the "[Desktop Action x]" inside a value was not taken for a
      // header.
      EXPECT_EQ(n_groups, 1u);
      kal::GChars value(g_key_file_get_string(key_file, "Desktop Entry", key, nullptr));
      EXPECT_STREQ(value.get(), c.value);
      kal::GChars exec(g_key_file_get_string(key_file, "Desktop Entry", "Exec", nullptr));
      EXPECT_STREQ(exec.get(), "thing %f");
      g_key_file_free(key_file);

      // Our own reader agrees.
      DravikVfsInfo* again = dravik_vfs_info_new_for_path(where.get(), nullptr);
      ASSERT_NE(again, nullptr);
      // The info object is built again from the file, so this checks what was stored and not what
      // the first object may have remembered.
      EXPECT_STREQ(strcmp(key, "Name") == 0 ? again->display_name : again->custom_icon, c.value);
      dravik_vfs_info_unref(again);

      if (validator) {
        kal::test::CommandResult after = kal::test::run_command({validator.get(), file});
        EXPECT_EQ(after.status, before.status);
        EXPECT_EQ(after.out + after.err, before.out + before.err);
      }
    }
  }
  dravik_vfs_shutdown();
}

// Lists names starting with a dot too, so a hidden temporary file left behind would show. The
// order is whatever readdir() gives, which is enough while callers expect a single name; sort the
// result before comparing longer lists. A folder that cannot be opened gives an empty list.
std::vector<std::string> entries_of(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// A write that fails half-way (here: a file size limit, as on a full disk)
// must leave the entry as it was, not cut short, and leave nothing behind.
TEST_F(InitTest, DesktopFileValueThatCannotBeWrittenLeavesTheEntryWhole) {
  const std::string text = "[Desktop Entry]\nType=Application\nName=Thing\nExec=thing\nIcon=plain\n";
  std::string file = write_file("full/thing.desktop", text, 0755);
  // The size limit holds for a whole process, and a lowered hard limit cannot be raised again
  // without privilege, so it is set in a child that ends right after.
  pid_t pid = fork();
  if (pid == 0) {
    // By default this signal kills a process that writes past its limit. Ignored, it lets the
    // write fail with an error instead, which is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    // The small entry itself would fit into 4096 bytes; the 100000 byte icon value does not, so
    // the write breaks off partway.
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    GError* error = nullptr;
    gboolean ok = _dravik_vfs_desktop_file_set_value(file.c_str(), "Icon", std::string(100000, 'i').c_str(),
                                                     &error);
    // The exit code tells what went wrong: 10 if the call claimed success, 20 if the error is
    // missing or of another domain, 30 for both, and 0 if it failed as it should.
    int status = ok ? 10 : 0;
    if (error == nullptr || error->domain != G_FILE_ERROR) status += 20;
    // Ends the child without running the exit handlers or flushing the output buffers it copied
    // from the test program.
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(file), text);
  EXPECT_EQ(entries_of(path("full")), std::vector<std::string>{"thing.desktop"});
}

TEST_F(InitTest, DesktopFileValueKeepsModeAndLinks) {
  // The mode 0750 is an unusual one, so a file created anew with default permissions in place of
  // the old one would be noticed.
  std::string real = write_file("real/launcher.desktop", "[Desktop Entry]\nName=L\nExec=l\n", 0750);
  std::string link = path("links/launcher.desktop");
  ASSERT_EQ(g_mkdir_with_parents(path("links").c_str(), 0755), 0);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  kal::Error error;
  ASSERT_TRUE(_dravik_vfs_desktop_file_set_value(link.c_str(), "Icon", "new", error.out())) << error.message();
  struct stat st;
  // lstat() looks at the link itself. Had a new file been moved over the link's path, it would now
  // be a regular file and the real launcher would still hold the old text.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_NE(read_file(real).find("Icon=new"), std::string::npos);
  // Both folders are listed, since a temporary file could have been made beside the link or beside
  // its target.
  EXPECT_EQ(entries_of(path("real")), std::vector<std::string>{"launcher.desktop"});
  EXPECT_EQ(entries_of(path("links")), std::vector<std::string>{"launcher.desktop"});
}

// A writable entry in a folder that takes no new files is still written.
TEST_F(InitTest, DesktopFileValueInAFolderThatTakesNoNewFiles) {
  std::string file = write_file("locked/thing.desktop", "[Desktop Entry]\nName=Thing\n", 0644);
  kal::test::give_to_unprivileged(path("locked"));
  // Without write permission on the folder no file can be created in it or renamed into it, which
  // leaves writing into the existing file as the way to succeed.
  ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
  // Root is not held back by permission bits, so the call has to run as an ordinary user to meet
  // the locked folder at all.
  int status = kal::test::run_unprivileged([&] {
    GError* error = nullptr;
    if (!_dravik_vfs_desktop_file_set_value(file.c_str(), "Name", "Other", &error)) return 1;
    return 0;
  });
  // Write permission comes back before the checks, so the folder can be emptied later even when
  // one of them fails.
  chmod(path("locked").c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_NE(read_file(file).find("Name=Other"), std::string::npos);
  EXPECT_EQ(entries_of(path("locked")), std::vector<std::string>{"thing.desktop"});
}

TEST_F(InitTest, RegistersSimpleTypesAndFreesValueArrays) {
  // GObject treats a class or an instance as its parent's struct with more fields after it, so the
  // parent must be the first member of both.
  struct Class {
    GObjectClass parent;
  };
  struct Instance {
    GObject parent;
    int x;
  };
  // Static, because a lambda passed as a C function pointer cannot capture a local variable.
  static int class_inits = 0;
  // The unary plus turns each lambda into a plain function pointer, which can then be cast to the
  // gpointer the function takes.
  GType type = dravik_vfs_type_register_simple(
      G_TYPE_OBJECT, "KalTestSimpleType", sizeof(Class),
      reinterpret_cast<gpointer>(+[](gpointer) { ++class_inits; }), sizeof(Instance),
      reinterpret_cast<gpointer>(+[](GTypeInstance* instance, gpointer) {
        reinterpret_cast<Instance*>(instance)->x = 42;
      }));
  EXPECT_STREQ(g_type_name(type), "KalTestSimpleType");
  EXPECT_EQ(g_type_parent(type), G_TYPE_OBJECT);
  GObject* object = static_cast<GObject*>(g_object_new(type, nullptr));
  EXPECT_EQ(reinterpret_cast<Instance*>(object)->x, 42);
  // GLib runs the class initializer when the class is first needed, not at registration, so the
  // counter is read after an object has been made.
  EXPECT_EQ(class_inits, 1);
  g_object_unref(object);

  // Zeroed memory is required, as g_value_init() refuses a value that already seems to have a
  // type. The test releases neither the contents nor the array, which leaves both to the helper.
  GValue* values = g_new0(GValue, 2);
  g_value_init(&values[0], G_TYPE_STRING);
  g_value_set_string(&values[0], "x");
  g_value_init(&values[1], G_TYPE_OBJECT);
  // Hands the only reference over to the value, so clearing the value is what must destroy the
  // object.
  g_value_take_object(&values[1], g_object_new(type, nullptr));
  _dravik_vfs_g_values_free(values, 2);  // leak checkers see the rest
}

TEST(EnumTypes, RegisterOnceWithNamesAndNicksInOrder) {
  struct Case {
    GType (*get_type)(void);
    const char* name;
    bool flags;
    guint n_values;
  };
  const Case cases[] = {
      {dravik_vfs_job_response_get_type, "DravikVfsJobResponse", true, 7},
      {dravik_vfs_mime_handler_flags_get_type, "DravikVfsMimeHandlerFlags", true, 5},
      {dravik_vfs_monitor_event_get_type, "DravikVfsMonitorEvent", false, 3},
      {dravik_vfs_thumb_size_get_type, "DravikVfsThumbSize", false, 3},
      {dravik_vfs_deep_count_flags_get_type, "DravikVfsDeepCountFlags", true, 2},
      {dravik_vfs_file_type_get_type, "DravikVfsFileType", false, 10},
      {dravik_vfs_file_mode_get_type, "DravikVfsFileMode", true, 15},
      {dravik_vfs_file_flags_get_type, "DravikVfsFileFlags", true, 6},
      {dravik_vfs_volume_kind_get_type, "DravikVfsVolumeKind", false, 17},
      {dravik_vfs_volume_status_get_type, "DravikVfsVolumeStatus", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GType type = c.get_type();
    // The second call must return the type made by the first, because GLib does not accept the
    // same type name twice.
    EXPECT_EQ(c.get_type(), type);
    EXPECT_STREQ(g_type_name(type), c.name);
    EXPECT_EQ(G_TYPE_IS_FLAGS(type), c.flags);
    EXPECT_EQ(G_TYPE_IS_ENUM(type), !c.flags);
    // The value table belongs to the class, so a reference is held while it is read and given back
    // afterwards.
    gpointer klass = g_type_class_ref(type);
    guint n = c.flags ? G_FLAGS_CLASS(klass)->n_values : G_ENUM_CLASS(klass)->n_values;
    EXPECT_EQ(n, c.n_values);
    g_type_class_unref(klass);
  }

  auto* mode = static_cast<GFlagsClass*>(g_type_class_ref(DRAVIK_VFS_TYPE_FILE_MODE));
  // GLib returns the first entry whose bits all lie within the given value. 0x1C0 is octal 0700;
  // if a single owner bit such as 0400 came earlier in the table, it would be returned instead, so
  // this pins the order.
  GFlagsValue* first = g_flags_get_first_value(mode, DRAVIK_VFS_FILE_MODE_USR_ALL);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->value, 0x1C0u);
  EXPECT_STREQ(first->value_nick, "usr-all");
  EXPECT_STREQ(first->value_name, "DRAVIK_VFS_FILE_MODE_USR_ALL");
  EXPECT_STREQ(g_flags_get_value_by_nick(mode, "oth-exec")->value_name, "DRAVIK_VFS_FILE_MODE_OTH_EXEC");
  g_type_class_unref(mode);

  auto* response = static_cast<GFlagsClass*>(g_type_class_ref(DRAVIK_VFS_TYPE_JOB_RESPONSE));
  EXPECT_EQ(g_flags_get_first_value(response, 0), nullptr);  // no zero answer
  EXPECT_EQ(g_flags_get_value_by_nick(response, "retry")->value, 32u);
  EXPECT_EQ(g_flags_get_value_by_nick(response, "no-all")->value, 16u);
  g_type_class_unref(response);

  auto* file_type = static_cast<GEnumClass*>(g_type_class_ref(DRAVIK_VFS_TYPE_FILE_TYPE));
  // The position in the table is not the value: entry 0 carries 14. Look values up with
  // g_enum_get_value(), as done below, and not by index.
  EXPECT_EQ(file_type->values[0].value, 14);
  EXPECT_STREQ(file_type->values[0].value_nick, "port");
  EXPECT_STREQ(g_enum_get_value(file_type, 4)->value_nick, "directory");
  g_type_class_unref(file_type);

  auto* kind = static_cast<GEnumClass*>(g_type_class_ref(DRAVIK_VFS_TYPE_VOLUME_KIND));
  EXPECT_STREQ(g_enum_get_value(kind, 16)->value_nick, "removable-disk");
  EXPECT_STREQ(g_enum_get_value(kind, 13)->value_name, "DRAVIK_VFS_VOLUME_KIND_AUDIO_PLAYER");
  g_type_class_unref(kind);
}

}  // namespace
