// Applications and defaults of the MIME database: the order of the list
// files, the user's choice, user-created entries, and agreement with gio.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/mime/dravik-vfs-mime-database-private.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

using kal::test::CommandResult;
using kal::test::run_command;
using Ids = std::vector<std::string>;

// Runs the MIME database on list files, caches and desktop entries written into a private home and
// data folder, and compares order and defaults with fixed ids and with what gio and xdg-mime
// report. database() starts the VFS on first use, so the environment must be set before it;
// applications() and default_id() reduce queries to desktop ids. Tests that set a default read the
// user's file back. Tests where files change from outside turn the main loop until the file
// monitor's news has arrived.
class AppsDatabaseTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // Only the fixture's data directories: no installed application may
    // show up in the lists.
    g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
    // No desktop's own lists unless a test names one.
    g_unsetenv("XDG_CURRENT_DESKTOP");
    // These are paths so far: the folders are made below, but the user's list is not, and some
    // tests check that it is still missing at the end.
    user_apps_ = path("home/.local/share/applications");
    user_list_ = path("home/.config/mimeapps.list");
    system_apps_ = path("usr/share/applications");
    g_mkdir_with_parents(user_apps_.c_str(), 0755);
    g_mkdir_with_parents(system_apps_.c_str(), 0755);
  }
  void TearDown() override {
    // The database is released while the VFS is still running, and the VFS is shut down before the
    // home goes away. Both checks are needed because a test can end before its first query and
    // then has neither.
    if (database_ != nullptr) g_object_unref(database_);
    if (started_) dravik_vfs_shutdown();
    HomeTest::TearDown();
  }

  // The reference is kept in database_ until TearDown. A test that wants a fresh start must
  // release it, shut the VFS down and reset both members, after which the next call starts over.
  DravikVfsMimeDatabase* database() {
    if (database_ == nullptr) {
      dravik_vfs_init();
      started_ = true;
      database_ = dravik_vfs_mime_database_get_default();
    }
    return database_;
  }

  // The id doubles as the shown name. Applications with the same command are listed once, so
  // entries that should all appear need commands of their own, such as "true a" and "true b".
  void desktop(const std::string& folder, const std::string& id, const std::string& exec,
               const std::string& types = "text/plain;") {
    write_file(folder + "/" + id,
               "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\nMimeType=" + types + "\n");
  }

  // Returns the ids in the database's order, best first. The list and its references are released
  // here, so the ids are copied out before that.
  Ids applications(const char* type) {
    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), type);
    GList* list = dravik_vfs_mime_database_get_applications(database(), info);
    Ids ids;
    for (GList* l = list; l != nullptr; l = l->next)
      ids.push_back(dravik_vfs_mime_application_get_desktop_id(static_cast<DravikVfsMimeApplication*>(l->data)));
    g_list_free_full(list, g_object_unref);
    dravik_vfs_mime_info_unref(info);
    return ids;
  }

  // An empty string stands for "no default". The id is copied before the application is released,
  // since the pointer may belong to it.
  std::string default_id(const char* type) {
    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), type);
    DravikVfsMimeApplication* application = dravik_vfs_mime_database_get_default_application(database(), info);
    dravik_vfs_mime_info_unref(info);
    if (application == nullptr) return "";
    std::string id = dravik_vfs_mime_application_get_desktop_id(application);
    g_object_unref(application);
    return id;
  }

  std::string user_apps_;
  std::string user_list_;  // where the user's choices go
  std::string system_apps_;
  DravikVfsMimeDatabase* database_ = nullptr;
  bool started_ = false;
};

// The machine's own /usr/share is always searched too; the fixture's types
// are ones no installed application declares.
TEST_F(AppsDatabaseTest, DefaultsComeFirstThenTheCaches) {
  desktop("usr/share/applications", "a.desktop", "true a");
  desktop("usr/share/applications", "b.desktop", "true b");
  desktop("usr/share/applications", "c.desktop", "true c");
  desktop("usr/share/applications", "c2.desktop", "true c");  // same command as c
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\napplication/x-kaltest=a.desktop;b.desktop\ntext/plain=a.desktop\n");
  write_file("usr/share/applications/mimeinfo.cache",
             "[MIME Cache]\napplication/x-kaltest=b.desktop;c.desktop;c2.desktop;missing.desktop;\n");
  // The defaults give a and b. From the cache b is a repeat, c is new, c2 has the same command as
  // c, and missing.desktop has no entry behind it, which leaves a, b, c.
  EXPECT_EQ(applications("application/x-kaltest"), (Ids{"a.desktop", "b.desktop", "c.desktop"}));
  EXPECT_EQ(default_id("application/x-kaltest"), "a.desktop");
  // A text type without defaults of its own is served by text/plain's.
  EXPECT_EQ(default_id("text/x-kaltest"), "a.desktop");
}

// A default chosen for octet-stream is offered ahead of what only a cache
// lists for the type itself.
TEST_F(AppsDatabaseTest, FallbackDefaultsPrecedeCaches) {
  desktop("usr/share/applications", "b.desktop", "true b");
  desktop("usr/share/applications", "c.desktop", "true c");
  // Nothing here names a default for the queried type itself, only for the general one it falls
  // back to.
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\napplication/octet-stream=c.desktop\n");
  write_file("usr/share/applications/mimeinfo.cache", "[MIME Cache]\napplication/x-kaltest=b.desktop;\n");
  EXPECT_EQ(applications("application/x-kaltest"), (Ids{"c.desktop", "b.desktop"}));
  EXPECT_EQ(default_id("application/x-kaltest"), "c.desktop");
  // The first load starts the cleaner's timer.
  EXPECT_NE(database()->cleaner_timer_id, 0u);
}

TEST_F(AppsDatabaseTest, ListLinesThatAreNotEntriesAreIgnored) {
  desktop("usr/share/applications", "a.desktop", "true a");
  desktop("usr/share/applications", "b.desktop", "true b");
  write_file("usr/share/applications/mimeinfo.cache",
             "[MIME Cache]\n"
             "application/x-kaltest = a.desktop\n"  // blanks around "="
             "Application/x-up=a.desktop\n"         // upper-case start
             "notatype=b.desktop\n"                 // no "/": must not land on octet-stream
             "application/x-empty=;;\n"             // nothing left
             "application/x-kal2=b.desktop;;a.desktop x\n");
  // A key file parser would accept the blanks around "=", but here the line does not count as an
  // entry, so a.desktop must not appear.
  EXPECT_EQ(applications("application/x-kaltest"), Ids{});
  EXPECT_EQ(applications("application/x-up"), Ids{});
  EXPECT_EQ(applications("application/octet-stream"), Ids{});
  // The value "b.desktop;;a.desktop x" is split at the semicolons: the empty field is dropped, and
  // the last one ends at its blank, leaving b and a.
  EXPECT_EQ(applications("application/x-kal2"), (Ids{"b.desktop", "a.desktop"}));
}

TEST_F(AppsDatabaseTest, SetDefaultRewritesOnlyTheUsersFileAndGioAgrees) {
  desktop("usr/share/applications", "a.desktop", "true a");
  desktop("usr/share/applications", "b.desktop", "true b");
  const std::string old_list = "[Default Applications]\ntext/plain=a.desktop\nimage/png=a.desktop\n";
  write_file("home/.local/share/applications/defaults.list", old_list);
  write_file("usr/share/applications/defaults.list", "[Default Applications]\ntext/html=b.desktop\n");
  // Another program's file: its groups, comments and order stay.
  const std::string before =
      "# kept\n[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\nimage/png=a.desktop;\n"
      "text/plain=c.desktop;a.desktop;b.desktop;\n\n[Removed Associations]\nimage/gif=b.desktop;\n";
  // The mode differs from the usual one, so a replacement file created with default rights would
  // show up in the mode check below.
  write_file(user_list_, before, 0640);

  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), "text/plain");
  DravikVfsMimeApplication* b = dravik_vfs_mime_application_new_from_desktop_id("b.desktop");
  ASSERT_NE(b, nullptr);
  GError* error = nullptr;
  ASSERT_TRUE(dravik_vfs_mime_database_set_default_application(database(), info, b, &error));
  g_object_unref(b);
  dravik_vfs_mime_info_unref(info);

  std::string expected = before;
  // The 41 characters are "text/plain=" with 11 and three ids of 10 each, counting their
  // semicolons. The chosen b moves to the front and its old place is removed, so it is listed
  // once; c and a keep their order.
  expected.replace(expected.find("text/plain=c.desktop;a.desktop;b.desktop;"), 41,
                   "text/plain=b.desktop;c.desktop;a.desktop;");
  // Comparing the whole text shows that the comment, the other groups and the image/png line came
  // through byte for byte.
  EXPECT_EQ(read_file(user_list_), expected);
  struct stat st;
  ASSERT_EQ(stat(user_list_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file's mode is kept";
  EXPECT_EQ(read_file(user_apps_ + "/defaults.list"), old_list) << "the old file is only read";
  // Asked without turning the main loop, so the database has to know its own change without
  // waiting for the file monitor.
  EXPECT_EQ(default_id("text/plain"), "b.desktop");

  // No temporary file is left beside it.
  GDir* dir = g_dir_open(path("home/.config").c_str(), 0, nullptr);
  while (const char* name = g_dir_read_name(dir)) EXPECT_EQ(std::string(name).find(".list."), std::string::npos) << name;
  g_dir_close(dir);

  KAL_REQUIRE_PROGRAM("gio");
  CommandResult gio = run_command({"gio", "mime", "text/plain"});
  // "Default application for 'text/plain': b.desktop" (quotes by locale).
  size_t line = gio.out.find("Default application for");
  ASSERT_NE(line, std::string::npos) << gio.out << gio.err;
  // The 12 characters are ": ", the nine of "b.desktop" and the newline. Including the newline
  // makes sure that the id ends there.
  EXPECT_EQ(gio.out.substr(gio.out.find(": ", line), 12), ": b.desktop\n") << gio.out;
}

// The "mimeapps.list" files in their order (a desktop's own first, the
// configuration home, the configuration folders, the data directories'),
// each with its three groups, then "defaults.list", then the caches. Each
// row is a type of its own in the same set of files.
TEST_F(AppsDatabaseTest, MimeappsListsComeInTheirOrderBeforeDefaultsList) {
  // The value is a list separated by colons, and the name is used in lower case: "KalDesk" leads
  // to kaldesk-mimeapps.list. It has to be set before the database starts.
  g_setenv("XDG_CURRENT_DESKTOP", "KalDesk:Other", TRUE);
  std::string all;
  for (int n = 1; n <= 7; ++n) all += "application/x-kal" + std::to_string(n) + ";";
  // All five entries declare all seven types, yet the results below hold only those that a list or
  // a cache names: for x-kal4 that is b alone. The MimeType line of an entry is not enough by
  // itself.
  for (const char* name : {"a", "b", "c", "d", "e"})
    desktop("usr/share/applications", std::string(name) + ".desktop", std::string("true ") + name, all);
  write_file("home/.config/kaldesk-mimeapps.list", "[Default Applications]\napplication/x-kal2=d.desktop\n");
  write_file("home/.config/mimeapps.list",
             "[Default Applications]\napplication/x-kal1=a.desktop;\napplication/x-kal2=a.desktop\n"
             "application/x-kal4=missing.desktop;b.desktop;\n\n"
             "[Added Associations]\napplication/x-kal5=c.desktop;\n\n"
             "[Removed Associations]\napplication/x-kal6=b.desktop;\n");
  // This file and the next one name different defaults for x-kal3, so the row shows which of the
  // two folders is read first.
  write_file("etc/xdg/mimeapps.list", "[Default Applications]\napplication/x-kal3=e.desktop\n");
  write_file("home/.local/share/applications/mimeapps.list", "[Default Applications]\napplication/x-kal3=b.desktop\n");
  write_file("usr/share/applications/mimeapps.list",
             "[Default Applications]\napplication/x-kal1=b.desktop\napplication/x-kal7=b.desktop\n"
             "[Added Associations]\napplication/x-kal6=b.desktop;\n");
  // x-kal6 is named here, in the data folder's added associations and in the cache. The removal in
  // the user's list has to take b out of all three, which leaves c from the cache.
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\napplication/x-kal1=c.desktop\napplication/x-kal6=b.desktop\n"
             "application/x-kal7=c.desktop\n");
  write_file("usr/share/applications/mimeinfo.cache",
             "[MIME Cache]\napplication/x-kal5=b.desktop;\napplication/x-kal6=b.desktop;c.desktop;\n");
  struct Case {
    const char* type;
    const char* why;
    std::string default_id;
    Ids applications;
  };
  const Case cases[] = {
      {"application/x-kal1", "the configuration home first, defaults.list last", "a.desktop",
       {"a.desktop", "b.desktop", "c.desktop"}},
      {"application/x-kal2", "the desktop's own file before the plain one", "d.desktop", {"d.desktop", "a.desktop"}},
      {"application/x-kal3", "the configuration folders before the data home", "e.desktop",
       {"e.desktop", "b.desktop"}},
      {"application/x-kal4", "a default that is not installed is passed over", "b.desktop", {"b.desktop"}},
      {"application/x-kal5", "added associations before the caches", "c.desktop", {"c.desktop", "b.desktop"}},
      {"application/x-kal6", "a removal takes the application from every later file and the caches", "c.desktop",
       {"c.desktop"}},
      {"application/x-kal7", "the data directories' lists before defaults.list", "b.desktop",
       {"b.desktop", "c.desktop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.why);
    EXPECT_EQ(default_id(c.type), c.default_id);
    // For x-kal1 each source adds one: a from the user's list, b from the data folder's
    // mimeapps.list, c from defaults.list. The full order is compared, so a swap of two later
    // files shows even when the default is right.
    EXPECT_EQ(applications(c.type), c.applications);
  }
}

// Whichever side sets a default, the other programs agree: ours, xdg-mime
// and gio, in a home with only the old "defaults.list", only
// "mimeapps.list", or both. The old file is never removed.
TEST_F(AppsDatabaseTest, DefaultsRoundTripWithXdgMimeAndGio) {
  if (g_find_program_in_path("xdg-mime") == nullptr || g_find_program_in_path("gio") == nullptr)
    FAIL() << "xdg-mime (xdg-utils) and gio (libglib2.0-bin) are needed";
  // One type per starting state: listed only in the old file, only in the new one, or in both.
  // Since the rounds use separate types, one does not disturb the next.
  const char* types[] = {"application/x-kalrt-old", "application/x-kalrt-new", "application/x-kalrt-both"};
  std::string all;
  for (const char* type : types) all += std::string(type) + ";";
  for (const char* name : {"a", "b", "c", "z"})
    desktop("usr/share/applications", std::string(name) + ".desktop", std::string("true ") + name, all);
  // For the type in both files this one says z.desktop and the newer list a.desktop. The first
  // check expects a, so an answer of z would mean that the old file was preferred.
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\napplication/x-kalrt-old=a.desktop\napplication/x-kalrt-both=z.desktop\n");
  write_file("home/.config/mimeapps.list",
             "[Default Applications]\napplication/x-kalrt-new=a.desktop;\napplication/x-kalrt-both=a.desktop;\n");
  auto xdg_mime = [](const char* type) {
    CommandResult r = run_command({"xdg-mime", "query", "default", type});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out = r.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  auto gio = [](const char* type) {
    // The locale is fixed because the output is searched for an English sentence.
    CommandResult r = run_command({"gio", "mime", type}, {"LANG=C", "LC_ALL=C", "LANGUAGE="});
    EXPECT_EQ(r.status, 0) << r.err;
    size_t line = r.out.find("Default application for");
    // The whole output goes into the result, so a failed comparison shows what gio said instead.
    if (line == std::string::npos) return "none: " + r.out;
    // Two characters past the ": " that follows the sentence is the start of the id, and the
    // newline ends it. "Default application for 'x': a.desktop" gives "a.desktop".
    size_t colon = r.out.find(": ", line) + 2;
    return r.out.substr(colon, r.out.find('\n', colon) - colon);
  };
  // Ours follows a file another program wrote once the monitor has said so.
  auto ours = [&](const char* type, const std::string& expected) {
    // The monitor's events arrive through the main context, so a plain sleep would not bring them
    // in. After five seconds the current value is returned whatever it is, and the caller's
    // comparison reports the mismatch. If the value already fits, no round is made.
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (default_id(type) != expected && g_get_monotonic_time() < end) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(10000);
    }
    return default_id(type);
  };
  // Each round passes through a, b, c and back to a, set in turn by the starting files, this
  // database, xdg-mime and gio. After each change the programs that did not make it are asked as
  // well.
  for (const char* type : types) {
    SCOPED_TRACE(type);
    EXPECT_EQ(ours(type, "a.desktop"), "a.desktop");
    EXPECT_EQ(xdg_mime(type), "a.desktop");
    EXPECT_EQ(gio(type), "a.desktop");

    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), type);
    DravikVfsMimeApplication* b = dravik_vfs_mime_application_new_from_desktop_id("b.desktop");
    ASSERT_NE(b, nullptr);
    GError* error = nullptr;
    EXPECT_TRUE(dravik_vfs_mime_database_set_default_application(database(), info, b, &error));
    g_clear_error(&error);
    g_object_unref(b);
    dravik_vfs_mime_info_unref(info);
    EXPECT_EQ(ours(type, "b.desktop"), "b.desktop");
    EXPECT_EQ(xdg_mime(type), "b.desktop");
    EXPECT_EQ(gio(type), "b.desktop");

    CommandResult set = run_command({"xdg-mime", "default", "c.desktop", type});
    EXPECT_EQ(set.status, 0) << set.err;
    // The change was made by another process, so this may have to wait for the monitor; gio starts
    // anew for the next check and reads the file as it is.
    EXPECT_EQ(ours(type, "c.desktop"), "c.desktop");
    EXPECT_EQ(gio(type), "c.desktop");

    set = run_command({"gio", "mime", type, "a.desktop"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(ours(type, "a.desktop"), "a.desktop");
    EXPECT_EQ(xdg_mime(type), "a.desktop");
  }
  EXPECT_TRUE(g_file_test((user_apps_ + "/defaults.list").c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(AppsDatabaseTest, InvalidTypeNamesAreNeverWritten) {
  desktop("usr/share/applications", "a.desktop", "true a");
  DravikVfsMimeApplication* a = dravik_vfs_mime_application_new_from_desktop_id("a.desktop");
  ASSERT_NE(a, nullptr);
  // A newline would begin another entry, and "=" would move the border between key and value. The
  // blank breaks the form of a type name as well.
  for (const char* bad : {"text/plain\nimage/png", "text/pl ain", "text/plain=x.desktop"}) {
    SCOPED_TRACE(bad);
    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), bad);
    GError* error = nullptr;
    // A name that get_info refuses comes back as octet-stream. That is a valid type, so setting a
    // default for it would rightly write the list and spoil the checks that no file exists.
    if (strcmp(dravik_vfs_mime_info_get_name(info), "application/octet-stream") != 0) {
      EXPECT_FALSE(dravik_vfs_mime_database_set_default_application(database(), info, a, &error));
      EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_INVAL));
      g_clear_error(&error);
      EXPECT_EQ(dravik_vfs_mime_database_add_application(database(), info, "ed", "true %f", &error), nullptr);
      EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_INVAL));
      g_clear_error(&error);
    }
    dravik_vfs_mime_info_unref(info);
  }
  g_object_unref(a);
  // A refusal must come before anything is written, so the list that a successful call would have
  // created is still missing.
  EXPECT_FALSE(g_file_test(user_list_.c_str(), G_FILE_TEST_EXISTS));

  // Nor desktop ids that would split or start a line of their own.
  DravikVfsMimeInfo* plain = dravik_vfs_mime_database_get_info(database(), "text/plain");
  // Written into a list, the newline would start a line for text/html, the ";" would make two ids
  // out of one, and a reader ends an id at a blank.
  for (const char* id : {"x\ntext/html=evil.desktop", "a;b.desktop", "a b.desktop"}) {
    SCOPED_TRACE(id);
    std::string file = write_file(std::string("elsewhere/") + id,
                                  "[Desktop Entry]\nType=Application\nName=odd\nExec=true\n");
    // The entry lies outside the application folders and is loaded by its path with the id handed
    // in. Loading accepts the odd id; the refusal has to come when it would be written.
    DravikVfsMimeApplication* odd = dravik_vfs_mime_application_new_from_file(file.c_str(), id);
    ASSERT_NE(odd, nullptr);
    GError* error = nullptr;
    EXPECT_FALSE(dravik_vfs_mime_database_set_default_application(database(), plain, odd, &error));
    EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_INVAL));
    g_clear_error(&error);
    g_object_unref(odd);
  }
  dravik_vfs_mime_info_unref(plain);
  EXPECT_FALSE(g_file_test(user_list_.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test((user_apps_ + "/defaults.list").c_str(), G_FILE_TEST_EXISTS));
}

// A failed write leaves the old file as it was.
TEST_F(AppsDatabaseTest, FailedWriteKeepsTheOldFile) {
  desktop("usr/share/applications", "b.desktop", "true b");
  std::string list = write_file(user_list_, "[Default Applications]\ntext/plain=a.desktop\n");
  kal::test::give_to_unprivileged(root());
  // Without write permission on the folder no new file can be made beside the list. Root is not
  // held back by such modes, which is why the attempt runs as an unprivileged user.
  chmod(path("home/.config").c_str(), 0555);
  // The first call of database() is inside the function, so the VFS too starts under the
  // restricted user. The outcome comes back as a number: 0 means refused for lack of permission, 1
  // anything else.
  int status = kal::test::run_unprivileged([this]() {
    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), "text/plain");
    DravikVfsMimeApplication* b = dravik_vfs_mime_application_new_from_desktop_id("b.desktop");
    GError* error = nullptr;
    gboolean ok = dravik_vfs_mime_database_set_default_application(database(), info, b, &error);
    bool permission = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_ACCES);
    return !ok && permission ? 0 : 1;
  });
  // Write access is given back before the checks, so the folder can be changed and cleared away
  // again whatever they find.
  chmod(path("home/.config").c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(list), "[Default Applications]\ntext/plain=a.desktop\n");
}

TEST_F(AppsDatabaseTest, UserCreatedEntries) {
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), "text/plain");
  GError* error = nullptr;
  DravikVfsMimeApplication* first = dravik_vfs_mime_database_add_application(database(), info, "editor", "cat", &error);
  // The text behind "<<" is evaluated only when the assertion fails, so the null error of a
  // successful call is not touched.
  ASSERT_NE(first, nullptr) << error->message;
  // The same name a second time must not replace the first entry; its id gets "-1" behind
  // "usercreated".
  DravikVfsMimeApplication* second =
      dravik_vfs_mime_database_add_application(database(), info, "editor", "cat -n", &error);
  ASSERT_NE(second, nullptr) << error->message;
  EXPECT_STREQ(dravik_vfs_mime_application_get_desktop_id(first), "editor-usercreated.desktop");
  EXPECT_STREQ(dravik_vfs_mime_application_get_desktop_id(second), "editor-usercreated-1.desktop");
  EXPECT_STREQ(dravik_vfs_mime_handler_get_command(DRAVIK_VFS_MIME_HANDLER(first)), "cat %f");
  EXPECT_TRUE(dravik_vfs_mime_application_is_usercreated(first));
  // The file holds the command as it was given, "cat"; the " %f" seen through the handler is added
  // on reading. NoDisplay keeps the entry out of menus.
  EXPECT_EQ(read_file(user_apps_ + "/editor-usercreated.desktop"),
            "[Desktop Entry]\nType=Application\nNoDisplay=true\nName=editor\nExec=cat\n"
            "MimeType=text/plain\n");

  // Newlines cannot add keys.
  DravikVfsMimeApplication* odd = dravik_vfs_mime_database_add_application(
      database(), info, "two\nlines", "cat\nTerminal=true", &error);
  ASSERT_NE(odd, nullptr) << error->message;
  EXPECT_STREQ(dravik_vfs_mime_handler_get_name(DRAVIK_VFS_MIME_HANDLER(odd)), "two\nlines");
  EXPECT_EQ(dravik_vfs_mime_handler_get_flags(DRAVIK_VFS_MIME_HANDLER(odd)) &
                DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL,
            0u);

  for (const char* file : {"editor-usercreated.desktop", "editor-usercreated-1.desktop"}) {
    CommandResult r = run_command({"desktop-file-validate", user_apps_ + "/" + file});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Not even the deprecated Encoding key: the validator has nothing to say.
    EXPECT_EQ(r.out + r.err, "");
  }

  // The name becomes part of a file name, so an empty one, the two dot names and those holding a
  // "/" are refused before a path is built that could lead out of the folder.
  for (const char* bad : {"", ".", "..", "a/b", "../evil"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dravik_vfs_mime_database_add_application(database(), info, bad, "cat", &error), nullptr);
    EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_INVAL));
    g_clear_error(&error);
  }

  // Removing: our own entries only.
  desktop("home/.local/share/applications", "gimp.desktop", "true gimp");
  // This entry lies in the same folder as the created ones, so the folder cannot be what decides;
  // its id lacks the "usercreated" part, and the file must survive the refused removal.
  DravikVfsMimeApplication* gimp = dravik_vfs_mime_application_new_from_desktop_id("gimp.desktop");
  ASSERT_NE(gimp, nullptr);
  EXPECT_FALSE(dravik_vfs_mime_database_remove_application(database(), gimp, &error));
  EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_INVAL));
  g_clear_error(&error);
  EXPECT_TRUE(g_file_test((user_apps_ + "/gimp.desktop").c_str(), G_FILE_TEST_EXISTS));
  // Only the file goes. The object stays valid until its reference is dropped below.
  EXPECT_TRUE(dravik_vfs_mime_database_remove_application(database(), first, &error));
  EXPECT_FALSE(g_file_test((user_apps_ + "/editor-usercreated.desktop").c_str(), G_FILE_TEST_EXISTS));

  for (DravikVfsMimeApplication* a : {first, second, odd, gimp}) g_object_unref(a);
  dravik_vfs_mime_info_unref(info);
}

// Whatever the program's name holds, its entry can be listed, chosen as
// the default and read back, and it does not hide the entries beside it.
TEST_F(AppsDatabaseTest, OddNamesStayChoosable) {
  KAL_REQUIRE_PROGRAM("update-desktop-database");
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), "text/plain");
  // In the id a blank, a semicolon, a tab and each byte outside ASCII become "_", so the two bytes
  // of the accented letter give "caf__". The shown name keeps its characters, apart from the
  // leading blank of " lead".
  struct Case {
    const char* name;
    const char* id;
    const char* shown;
  };
  const Case cases[] = {
      {" lead", "_lead-usercreated.desktop", "lead"},  {"x;y", "x_y-usercreated.desktop", "x;y"},
      {"my ed", "my_ed-usercreated.desktop", "my ed"}, {"caf\xc3\xa9", "caf__-usercreated.desktop", "caf\xc3\xa9"},
      {"a\tb", "a_b-usercreated.desktop", "a\tb"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GError* error = nullptr;
    std::string exec = "cat -" + std::to_string(++n);  // the list shows each command once
    DravikVfsMimeApplication* application =
        dravik_vfs_mime_database_add_application(database(), info, c.name, ("  " + exec).c_str(), &error);
    ASSERT_NE(application, nullptr) << error->message;
    EXPECT_STREQ(dravik_vfs_mime_application_get_desktop_id(application), c.id);
    EXPECT_STREQ(dravik_vfs_mime_handler_get_name(DRAVIK_VFS_MIME_HANDLER(application)), c.shown);
    // The command was handed over with two blanks in front; they are gone when it is read back,
    // and " %f" is added.
    EXPECT_EQ(std::string(dravik_vfs_mime_handler_get_command(DRAVIK_VFS_MIME_HANDLER(application))), exec + " %f");
    CommandResult r = run_command({"desktop-file-validate", user_apps_ + "/" + c.id});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(dravik_vfs_mime_database_set_default_application(database(), info, application, &error))
        << error->message;
    g_object_unref(application);
  }
  // Each default line read again from the file, as the monitor would.
  g_object_unref(database_);
  database_ = nullptr;
  dravik_vfs_shutdown();
  started_ = false;
  // The comma runs the left side first: the old type information is released, then the new one is
  // fetched from the restarted database and assigned.
  info = (dravik_vfs_mime_info_unref(info), dravik_vfs_mime_database_get_info(database(), "text/plain"));
  // Each round put its own entry in front, so the last one set is the default and the earlier ones
  // follow behind it.
  EXPECT_EQ(default_id("text/plain"), "a_b-usercreated.desktop");
  Ids all = applications("text/plain");
  for (const Case& c : cases) EXPECT_NE(std::find(all.begin(), all.end(), c.id), all.end()) << c.id;
  dravik_vfs_mime_info_unref(info);
}

TEST_F(AppsDatabaseTest, ChangedCacheGivesFreshApplications) {
  desktop("usr/share/applications", "a.desktop", "true a");
  std::string cache = write_file("usr/share/applications/mimeinfo.cache", "[MIME Cache]\napplication/x-kaltest=a.desktop;\n");
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database(), "application/x-kaltest");
  // This list is held until the end. While the old application is alive its address cannot be
  // reused, so a different pointer later proves that a new object was made.
  GList* before = dravik_vfs_mime_database_get_applications(database(), info);
  ASSERT_EQ(g_list_length(before), 1u);

  // The entry is written before the cache that names it; the other way round, the database could
  // read the cache while b.desktop is still missing.
  desktop("usr/share/applications", "b.desktop", "true b");
  write_file("usr/share/applications/mimeinfo.cache", "[MIME Cache]\napplication/x-kaltest=a.desktop;b.desktop;\n");
  GList* after = nullptr;
  // Waits for up to 300 times 10 ms, about three seconds. The inner loop handles the events that
  // are ready, without blocking, so that the monitor's news is taken in before the next query.
  for (int i = 0; i < 300; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    after = dravik_vfs_mime_database_get_applications(database(), info);
    // Leaves with the list still held. In the other rounds it is freed and set to null, so a null
    // after the loop means the change was not seen in time.
    if (g_list_length(after) == 2) break;
    g_list_free_full(after, g_object_unref);
    after = nullptr;
    g_usleep(10000);
  }
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->data, before->data);  // a.desktop was made anew
  g_list_free_full(before, g_object_unref);
  g_list_free_full(after, g_object_unref);
  dravik_vfs_mime_info_unref(info);
}

}  // namespace
