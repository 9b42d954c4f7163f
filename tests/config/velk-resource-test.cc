// Resource directories: the search lists built from the XDG variables,
// look-ups, pattern matches and save locations.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/velk-resource.h"
#include "tests/config/config-test-util.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;
using kal::test::strv;
using kal::test::take;

// Checks how the XDG variables become ordered directory lists and how look-ups, matches and save
// locations use them. The tests change the variables before their first request, because the lists
// are built once and then shared. Order is priority: the user's directory stands first, earlier
// directories win a look-up, and save locations lie below the user's one. Results pass through
// strv or take, which turn them into C++ values for comparing.
class Resource : public kal::test::HomeTest {};

TEST_F(Resource, DefaultListsWithoutXdgVariables) {
  // With all five variables gone, the user's paths can come from the home folder alone and the
  // system's from built-in defaults.
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
    g_unsetenv(v);
  const std::string u = home();
  struct Case {
    VelkResourceType type;
    std::vector<std::string> expected;
  };
  // The order is part of what is compared. Icons put .local/share before the folder directly in
  // the home, themes do the reverse, and the cache has no system directory.
  const Case cases[] = {
      {VELK_RESOURCE_DATA, {u + "/.local/share", "/usr/share", "/usr/local/share"}},
      {VELK_RESOURCE_CONFIG, {u + "/.config", "/etc/xdg", "/etc/velk4"}},
      {VELK_RESOURCE_CACHE, {u + "/.cache"}},
      {VELK_RESOURCE_ICONS,
       {u + "/.local/share/icons", u + "/.icons", "/usr/share/icons", "/usr/local/share/icons",
        "/usr/share/pixmaps", "/usr/local/share/pixmaps", "/usr/share/share/pixmaps"}},
      {VELK_RESOURCE_THEMES,
       {u + "/.themes", u + "/.local/share/themes", "/usr/share/themes", "/usr/local/share/themes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(strv(velk_resource_dirs(c.type)), c.expected);
  }
}

TEST_F(Resource, RelativeEntriesDroppedAndTrailingSlashRemoved) {
  // Split at ':', the value gives "relative/dir", an empty entry and an absolute path ending in
  // "///". The first two are dropped and the third loses its slashes; /usr/share is in the list
  // though the variable does not name it.
  g_setenv("XDG_DATA_DIRS", ("relative/dir::" + path("usr/share") + "///").c_str(), TRUE);
  EXPECT_EQ(strv(velk_resource_dirs(VELK_RESOURCE_DATA)),
            (std::vector<std::string>{path("home/.local/share"), path("usr/share"), "/usr/share"}));
}

TEST_F(Resource, UnusableConfigHomeIsWarnedAndKept) {
  std::string file = write_file("not-a-dir", "x");
  g_setenv("XDG_CONFIG_HOME", file.c_str(), TRUE);
  // The capture has to exist before the first request, since the warning is logged while the list
  // is being built.
  LogCapture log;
  auto dirs = strv(velk_resource_dirs(VELK_RESOURCE_CONFIG));
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING,
                      "Invalid XDG_CONFIG_HOME directory `" + file + "', program may behave incorrectly."),
            1)
      << log.dump();
  ASSERT_FALSE(dirs.empty());
  // Despite the warning the path stays first in the list, and with no name given the save location
  // is that same path.
  EXPECT_EQ(dirs[0], file);
  EXPECT_EQ(take(velk_resource_save_location(VELK_RESOURCE_CONFIG, nullptr, FALSE)), file);
}

TEST_F(Resource, SaveLocations) {
  std::string cache = path("home/.cache");
  // Creating makes the folders above the last '/', with access for the owner alone, and leaves the
  // file itself to the caller.
  EXPECT_EQ(take(velk_resource_save_location(VELK_RESOURCE_CACHE, "Dravik/metafile.tdb", TRUE)),
            cache + "/Dravik/metafile.tdb");
  struct stat st;
  ASSERT_EQ(stat((cache + "/Dravik").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(g_file_test((cache + "/Dravik/metafile.tdb").c_str(), G_FILE_TEST_EXISTS));

  // With creation off the path is only put together: its trailing '/' is kept and nothing appears
  // on disk.
  EXPECT_EQ(take(velk_resource_save_location(VELK_RESOURCE_CONFIG, "Dravik/", FALSE)),
            path("home/.config/Dravik/"));
  EXPECT_FALSE(g_file_test(path("home/.config/Dravik").c_str(), G_FILE_TEST_EXISTS));
  // Because the name ends in '/', its last part is a folder as well, so both A and A/B are made.
  EXPECT_EQ(take(velk_resource_save_location(VELK_RESOURCE_CONFIG, "A/B/", TRUE)), path("home/.config/A/B/"));
  EXPECT_TRUE(g_file_test(path("home/.config/A/B").c_str(), G_FILE_TEST_IS_DIR));

  // A folder that cannot be made gives no location.
  write_file("home/.config/file", "x");
  EXPECT_EQ(velk_resource_save_location(VELK_RESOURCE_CONFIG, "file/sub/rc", TRUE), nullptr);
}

TEST_F(Resource, LookupsTestDirectoriesAndFiles) {
  g_setenv("XDG_DATA_DIRS", (path("a") + ":" + path("b")).c_str(), TRUE);
  write_file("b/applications/x.desktop", "");
  // The same name is a regular file in "a" and a folder in "b", so the next look-ups show which
  // kind was asked for.
  write_file("a/applications", "a regular file, not a folder");
  write_file("a/kal-thumbs/one.desktop", "");
  write_file("b/kal-thumbs/one.desktop", "");
  write_file("b/kal-thumbs/two.desktop", "");
  write_file("b/kal-thumbs/three.txt", "");
  g_mkdir_with_parents(path("b/kal-thumbs/dir.desktop").c_str(), 0755);

  // The trailing '/' asks for a folder, so the search passes over the file in "a" and finds "b".
  // Without it, the file in "a" is the first match.
  EXPECT_EQ(take(velk_resource_lookup(VELK_RESOURCE_DATA, "applications/")), path("b/applications/"));
  EXPECT_EQ(take(velk_resource_lookup(VELK_RESOURCE_DATA, "applications")), path("a/applications"));
  EXPECT_EQ(take(velk_resource_lookup(VELK_RESOURCE_DATA, "nothing/")), "<null>");
  EXPECT_EQ(strv(velk_resource_lookup_all(VELK_RESOURCE_DATA, "kal-thumbs/one.desktop")),
            (std::vector<std::string>{path("a/kal-thumbs/one.desktop"), path("b/kal-thumbs/one.desktop")}));

  // Unique matches are told apart by their relative name, so one.desktop counts once though both
  // directories have it. Sorting keeps the test free of the order in which the files are found.
  auto unique = strv(velk_resource_match(VELK_RESOURCE_DATA, "kal-thumbs/*.desktop", TRUE));
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(unique, (std::vector<std::string>{"kal-thumbs/one.desktop", "kal-thumbs/two.desktop"}));
  // Without the unique flag one.desktop counts twice, which with two.desktop makes 3. The folder
  // dir.desktop is left out, as the pattern has no trailing '/'.
  EXPECT_EQ(strv(velk_resource_match(VELK_RESOURCE_DATA, "kal-thumbs/*.desktop", FALSE)).size(), 3u);
  // Wildcards work in the folder part too, and the trailing '/' now picks dir.desktop alone.
  EXPECT_EQ(strv(velk_resource_match(VELK_RESOURCE_DATA, "kal-thumb?/*.desktop/", TRUE)),
            (std::vector<std::string>{"kal-thumbs/dir.desktop/"}));
  EXPECT_TRUE(strv(velk_resource_match(VELK_RESOURCE_DATA, "/kal-thumbs/*", TRUE)).empty());
}

TEST_F(Resource, PushAndPop) {
  auto before = strv(velk_resource_dirs(VELK_RESOURCE_CONFIG));
  velk_resource_push_path(VELK_RESOURCE_CONFIG, "/pushed/");
  auto pushed = strv(velk_resource_dirs(VELK_RESOURCE_CONFIG));
  ASSERT_EQ(pushed.size(), before.size() + 1);
  // A pushed path goes to the end, where it has the lowest priority, and keeps its trailing '/',
  // unlike entries from the variables.
  EXPECT_EQ(pushed.back(), "/pushed/");
  velk_resource_pop_path(VELK_RESOURCE_CONFIG);
  EXPECT_EQ(strv(velk_resource_dirs(VELK_RESOURCE_CONFIG)), before);
}

TEST_F(Resource, InvalidArgumentsLogTheCondition) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"type", [] { EXPECT_EQ(velk_resource_dirs(VelkResourceType(5)), nullptr); },
       "velk_resource_dirs: assertion 'TYPE_VALID (type)' failed"},
      {"empty name", [] { EXPECT_EQ(velk_resource_lookup(VELK_RESOURCE_DATA, ""), nullptr); },
       "velk_resource_lookup: assertion 'filename != NULL && strlen (filename) > 0' failed"},
      {"pattern", [] { EXPECT_EQ(velk_resource_match(VELK_RESOURCE_DATA, nullptr, TRUE), nullptr); },
       "velk_resource_match: assertion 'pattern != NULL' failed"},
      {"push", [] { velk_resource_push_path(VELK_RESOURCE_DATA, nullptr); },
       "velk_resource_push_path: assertion 'path != NULL' failed"},
      {"custom", [] { EXPECT_EQ(velk_resource_match_custom(VELK_RESOURCE_DATA, TRUE, nullptr, nullptr), nullptr); },
       "velk_resource_match_custom: assertion 'func != NULL' failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    c.call();
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, c.message), 1) << log.dump();
    // The domain check makes sure that the library's own argument test spoke, and not a GLib
    // function further down that was handed the bad value.
    for (const auto& m : log.messages()) EXPECT_EQ(m.domain, "libvelk4util");
  }
}

// Worker threads may be the first to ask; the lists are built once.
TEST_F(Resource, FirstUseFromManyThreads) {
  // Sized before the threads start, so each one writes to its own element and needs no lock.
  std::vector<std::vector<std::string>> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&seen, i] { seen[i] = strv(velk_resource_dirs(VELK_RESOURCE_ICONS)); });
  // All threads must have ended before their results are read.
  for (auto& t : threads) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
  // Eight empty lists would also be equal, so the comparison above needs this check beside it.
  EXPECT_FALSE(seen[0].empty());
}

}  // namespace
