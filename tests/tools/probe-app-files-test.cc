// The file-object command of kalmora-probe, end to end.
#include <gtest/gtest.h>
#include <time.h>
#include <utime.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"

namespace {

// Lists a prepared folder through the probe and checks names, order, permissions, sizes, dates and
// emblems field by field. The output is split into rows of tab-separated fields, which the test
// then reads by index. Names and times in the folder are chosen so that each sorting rule and each
// form of date shows up in a known row.
class ProbeFilesTest : public kal::test::HomeTest {
 protected:
  kal::test::CommandResult probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kal::test::probe_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The home, data and cache folders point into the test's home, and LC_ALL=C keeps the printed
    // texts independent of the user's language.
    return kal::test::run_command(argv, {"HOME=" + home(), "XDG_DATA_HOME=" + home() + "/.local/share",
                                         "XDG_CACHE_HOME=" + home() + "/.cache", "LC_ALL=C"});
  }
};

std::vector<std::vector<std::string>> records(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  kal::GStrv lines(g_strsplit(out.c_str(), "\n", -1));
  for (char** line = lines.get(); *line != nullptr; ++line) {
    // The final newline makes g_strsplit return an empty last piece, which is no row. Empty fields
    // within a line are kept, so column indexes stay true.
    if (**line == '\0') continue;
    kal::GStrv fields(g_strsplit(*line, "\t", -1));
    rows.emplace_back(fields.get(), fields.get() + g_strv_length(fields.get()));
  }
  return rows;
}

TEST_F(ProbeFilesTest, FilesInNaturalOrderWithTheirTexts) {
  // Natural order ignores case and compares digits as numbers: Music1, music2, Music10.
  for (const char* name : {"Music10", "music2", "Music1", "b.txt", "a"}) write_file(std::string("d/") + name, "abc");
  write_file("d/locked", "", 0444);
  ASSERT_EQ(symlink("a", path("d/link").c_str()), 0);
  // This is 9 November 2004 in UTC, far enough from either end of the month that the month holds
  // in any time zone.
  struct utimbuf times = {1100000000, 1100000000};
  ASSERT_EQ(utime(path("d/a").c_str(), &times), 0);
  time_t now = time(nullptr);
  struct tm noon;
  localtime_r(&now, &noon);
  // Noon keeps the time well away from both midnights, and tm_isdst of -1 lets mktime work out
  // daylight saving.
  noon.tm_hour = 12;
  noon.tm_min = noon.tm_sec = 0;
  noon.tm_isdst = -1;
  struct utimbuf today = {mktime(&noon), mktime(&noon)};
  ASSERT_EQ(utime(path("d/b.txt").c_str(), &today), 0);

  auto run = probe({"files", path("d")});
  ASSERT_EQ(run.status, 0) << run.err;
  auto rows = records(run.out);
  std::vector<std::string> names;
  for (const auto& row : rows) {
    // Asserted for every row, since fields up to index 7 are read below.
    ASSERT_EQ(row.size(), 8u) << run.out;
    names.push_back(row[0]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.txt", "link", "locked", "Music1", "music2", "Music10"}));

  const auto& a = rows[0];
  EXPECT_EQ(a[1], "-rw-r--r--");
  EXPECT_EQ(a[2], "3 B");
  EXPECT_EQ(a[6].rfind("2004-11-", 0), 0u) << a[6];  // ISO, local time of 1100000000
  EXPECT_EQ(a[3].find("Today"), std::string::npos) << "an old date is the locale's date";
  EXPECT_EQ(a[7], "-");
  EXPECT_EQ(rows[2][7], "emblem-symbolic-link");
  EXPECT_EQ(rows[3][1], "-r--r--r--");
  EXPECT_EQ(rows[3][7], "emblem-nowrite");
  EXPECT_EQ(rows[1][3], "Today") << "modified today";
  EXPECT_EQ(rows[1][4].rfind("Today at ", 0), 0u);

  auto sensitive = probe({"files", "--case-sensitive", path("d")});
  names.clear();
  for (const auto& row : records(sensitive.out)) names.push_back(row[0]);
  // Here capitals sort before small letters, so music2 goes last, while Music1 still precedes
  // Music10.
  EXPECT_EQ(names, (std::vector<std::string>{"Music1", "Music10", "a", "b.txt", "link", "locked", "music2"}));

  // A path that is missing or no folder gives 1; a call without a path is a usage error and gives
  // 2.
  EXPECT_EQ(probe({"files", path("missing")}).status, 1);
  EXPECT_EQ(probe({"files", path("d/a")}).status, 1);
  EXPECT_EQ(probe({"files"}).status, 2);
}

}  // namespace
