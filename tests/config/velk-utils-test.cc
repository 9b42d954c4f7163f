// Utilities: directory trees, locale scoring, localized names, home and
// project directories, variable expansion.
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "config/velk-utils.h"
#include "tests/config/config-test-util.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;
using kal::test::take;

class Utils : public kal::test::HomeTest {};

TEST_F(Utils, MkdirhierUnderRestrictiveUmask) {
  std::string leaf = path("a/b/c");
  // A mask of 0777 strips every permission bit, the hardest case for a tree: an unprivileged
  // process could not create "a/b" in an "a" without owner write and search.
  mode_t old = umask(0777);
  EXPECT_TRUE(velk_mkdirhier(leaf.c_str(), 0700, nullptr));
  // umask() can only be read by setting it, so one call restores the old mask and returns the one
  // in force. 0777 shows that velk_mkdirhier left the mask as it found it.
  mode_t now = umask(old);
  EXPECT_EQ(now, 0777u);
  struct stat st;
  ASSERT_EQ(stat(path("a").c_str(), &st), 0);
  // Parents get owner write and search whatever the mask says: 0777 & ~0777 is 0, and 0300 is
  // added to it. The leaf gets no such help, so its 0700 & ~0777 stays 0.
  EXPECT_EQ(st.st_mode & 0777, 0300u);
  ASSERT_EQ(stat(path("a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0300u);
  ASSERT_EQ(stat(leaf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0u);
}

TEST_F(Utils, MkdirhierResults) {
  // Longer than any fixed buffer: the whole path is made.
  std::string deep = path("deep");
  while (deep.size() < 3000) deep += "/component-of-a-long-path";
  write_file("file", "x");
  struct Case {
    const char* name;
    std::string path;
    bool ok;
    int code;
  };
  const Case cases[] = {
      {"existing", root(), true, 0},
      {"trailing slashes", path("t1/t2//"), true, 0},
      {"deep", deep, true, 0},
      {"through a file", path("file/sub"), false, G_FILE_ERROR_NOTDIR},
      {"onto a file", path("file"), false, G_FILE_ERROR_NOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GError* error = nullptr;
    EXPECT_EQ(bool(velk_mkdirhier(c.path.c_str(), 0755, &error)), c.ok);
    if (c.ok) {
      EXPECT_EQ(error, nullptr);
      EXPECT_TRUE(g_file_test(c.path.c_str(), G_FILE_TEST_IS_DIR));
    } else {
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->domain, G_FILE_ERROR);
      EXPECT_EQ(error->code, c.code);
      // The message quotes the whole requested path, so for "file/sub" it names the leaf although
      // the obstacle is "file".
      EXPECT_NE(std::string(error->message).find("Error creating directory '" + c.path + "'"), std::string::npos);
      g_error_free(error);
    }
  }
  // Permission failures only show for an unprivileged user.
  std::string locked = path("locked");
  mkdir(locked.c_str(), 0555);
  // The result tells the failures apart: 1 means the directories were made after all, 2 means a
  // missing or different error, and 0 means the expected G_FILE_ERROR_ACCES.
  int code = kal::test::run_unprivileged([&] {
    GError* error = nullptr;
    if (velk_mkdirhier((locked + "/x/y").c_str(), 0700, &error)) return 1;
    return error != nullptr && error->code == G_FILE_ERROR_ACCES ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(Utils, LocaleMatch) {
  struct Case {
    const char* a;
    const char* b;
    guint score;
  };
  // The second argument must be a prefix of the first, and in these rows the character after it
  // sets the score: '_' gives 1, '.' gives 2, '@' gives 3, and an exact match gives 50. So the
  // order of the arguments matters ("de" against "de_DE" is 0), and "deu" does not match "de"
  // because 'u' is no separator.
  const Case cases[] = {{"de_DE.UTF-8", "de", 1}, {"de_DE.UTF-8", "de_DE", 2}, {"sr@latin", "sr", 3},
                        {"de", "de", 50},         {"de", "de_DE", 0},          {"fr", "de", 0},
                        {"deu", "de", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(velk_locale_match(c.a, c.b), c.score);
  }
  LogCapture log;
  EXPECT_EQ(velk_locale_match(nullptr, "de"), 0u);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "velk_locale_match: assertion 'locale1 != NULL' failed"));
}

TEST_F(Utils, LocalizedFileAndDirectoryNames) {
  // setlocale() returns null when the locale is not installed; the test then stops, since the
  // German names below would not be tried.
  ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/install-deps";
  std::string readme = path("doc/README");
  write_file("doc/README", "en");
  EXPECT_EQ(take(velk_get_file_localized(readme.c_str())), readme);
  // Variants are added from the least to the most specific and the older ones stay in place, so
  // each lookup shows that the more exact suffix wins.
  write_file("doc/README.de", "de");
  EXPECT_EQ(take(velk_get_file_localized(readme.c_str())), readme + ".de");
  write_file("doc/README.de_DE", "de_DE");
  EXPECT_EQ(take(velk_get_file_localized(readme.c_str())), readme + ".de_DE");
  write_file("doc/README.de_DE.UTF-8", "full");
  EXPECT_EQ(take(velk_get_file_localized(readme.c_str())), readme + ".de_DE.UTF-8");
  // A directory of the name is no file.
  g_mkdir_with_parents(path("doc/pics.de").c_str(), 0755);
  EXPECT_EQ(take(velk_get_file_localized(path("doc/pics").c_str())), path("doc/pics"));
  EXPECT_EQ(take(velk_get_dir_localized(path("doc/pics").c_str())), path("doc/pics.de"));
  // Without '/' the name is answered as it is.
  EXPECT_EQ(take(velk_get_file_localized("README")), "README");
  char small[8];
  // Eight bytes hold seven characters and the terminator, so the answer is the start of the plain
  // path, cut short rather than refused.
  EXPECT_STREQ(velk_get_file_localized_r(small, sizeof small, readme.c_str()), readme.substr(0, 7).c_str());
  setlocale(LC_ALL, "C");
}

TEST_F(Utils, PathLists) {
  ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/install-deps";
  write_file("second/help.de/index.html", "x");
  // In each template %F stands for the name and %l for the language, here "help" and "de".
  // "first/help" does not exist yet, so the search moves on to the second entry.
  std::string paths = path("first/%F") + ":" + path("second/%F.%l/index.html");
  char dst[4096];
  EXPECT_STREQ(velk_get_path_localized(dst, sizeof dst, paths.c_str(), "help", G_FILE_TEST_IS_REGULAR),
               path("second/help.de/index.html").c_str());
  // Now both entries match, and the earlier one in the list wins even though the later one is
  // localized.
  write_file("first/help", "x");
  EXPECT_STREQ(velk_get_path_localized(dst, sizeof dst, paths.c_str(), "help", G_FILE_TEST_IS_REGULAR),
               path("first/help").c_str());
  EXPECT_EQ(velk_get_path_localized(dst, sizeof dst, path("none/%L").c_str(), nullptr, G_FILE_TEST_EXISTS),
            nullptr);
  char tiny[5];
  // A candidate too long for the buffer gives no result here, unlike velk_get_file_localized_r,
  // which cuts the path.
  EXPECT_EQ(velk_get_path_localized(tiny, sizeof tiny, paths.c_str(), "help", G_FILE_TEST_EXISTS), nullptr);
  setlocale(LC_ALL, "C");
}

TEST_F(Utils, HomeAndProjectDirectories) {
  // The first request of the process makes a missing project folder.
  EXPECT_EQ(std::string(velk_get_userdir()), home() + "/.velk4");
  EXPECT_TRUE(g_file_test((home() + "/.velk4").c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_STREQ(velk_get_homedir(), home().c_str());
  char buffer[4096];
  EXPECT_EQ(std::string(velk_get_homefile_r(buffer, sizeof buffer, "%s/%d", "x", 7)), home() + "/x/7");
  EXPECT_EQ(velk_get_homefile_r(buffer, 4, "x"), nullptr);
  EXPECT_EQ(std::string(velk_get_userfile_r(buffer, sizeof buffer, "rc")), home() + "/.velk4/rc");
}

TEST_F(Utils, ExpandVariables) {
  g_setenv("KALTESTV", "value", TRUE);
  // A decoy: "$HOME" is replaced as a prefix, so "$HOME_DIR" becomes the home directory followed
  // by "_DIR" and this value does not appear.
  g_setenv("HOME_DIR", "not this one", TRUE);
  // A given array is used ahead of the process environment: KALTESTV is "value" there, but the row
  // that passes env expects "from-array". The null pointer ends the list.
  gchar* env[] = {const_cast<gchar*>("KALTESTV=from-array"), nullptr};
  struct Case {
    const char* in;
    gchar** env;
    std::string out;
  };
  const Case cases[] = {
      {"~/x/$HOME_DIR", nullptr, home() + "/x/" + home() + "_DIR"},
      {"~", nullptr, home()},
      {"~root/a", nullptr, "/root/a"},
      {"~no-such-user-kal/a", nullptr, "-such-user-kal/a"},
      {"$KALTESTV and $ alone", nullptr, "value and  alone"},
      {"$KALTESTV", env, "from-array"},
      {"$NOT_SET_KAL", nullptr, "$NOT_SET_KAL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(take(velk_expand_variables(c.in, c.env)), c.out);
  }
}

TEST_F(Utils, VersionLicencesAndEnvironment) {
  EXPECT_STREQ(velk_version_string(), KAL_VELK_VERSION);
  EXPECT_NE(std::string(velk_get_license_text(VELK_LICENSE_GPL)).find("GNU General Public License"),
            std::string::npos);
  EXPECT_NE(std::string(velk_get_license_text(VELK_LICENSE_LGPL)).find("Library General Public"),
            std::string::npos);
  EXPECT_NE(std::string(velk_get_license_text(VELK_LICENSE_BSD)).find("Redistribution"), std::string::npos);
  EXPECT_EQ(velk_putenv("KALTEST_PUT=1"), 0);
  EXPECT_STREQ(g_getenv("KALTEST_PUT"), "1");
  // With overwrite FALSE the existing value stays, and the call still reports success.
  EXPECT_EQ(velk_setenv("KALTEST_PUT", "2", FALSE), 0);
  EXPECT_STREQ(g_getenv("KALTEST_PUT"), "1");
  velk_unsetenv("KALTEST_PUT");
  EXPECT_EQ(g_getenv("KALTEST_PUT"), nullptr);
  EXPECT_FALSE(take(velk_gethostname()).empty());
}

}  // namespace
