// The date renamer over files made here: times set on disk and JPEGs whose
// Exif dates exiftool writes, in a fixed time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <utime.h>

#include <glib/gstdio.h>

#include "config/kal-holders.h"
#include "extensions/sbr/dravik-sbr-date-renamer.h"
#include "vfs/dravik-vfs-init.h"
#include "tests/extensions/sbr/sbr-test-support.h"

namespace {

using kal::test::sbr::SbrTest;

// Extends the shared fixture with what a date test needs: a fixed zone, files with chosen times,
// and pictures with chosen Exif dates. The tests build a path first, then pass it with a
// configured renamer to rename() and compare the returned name.
class DateRenamer : public SbrTest {
 protected:
  void SetUp() override {
    SbrTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the rest of the setup runs.
    if (IsSkipped()) return;
    // The expected strings are spelled in UTC, so local time has to equal UTC; tzset() makes the C
    // library pick up the changed variable.
    g_setenv("TZ", "UTC", TRUE);
    tzset();
    // The files' records come from the file-system layer.
    dravik_vfs_init();
  }

  // A folder whose access and modification times are the given UTC times:
  // a regular file's record would read its contents, which moves the access
  // time.
  std::string file_with_times(const std::string& name, time_t atime, time_t mtime) {
    std::string path = root() + "/" + name;
    g_mkdir(path.c_str(), 0755);
    // The fields of utimbuf are access time first, then modification time. They are set after the
    // folder is made, because creating it stamps both with the current time.
    struct utimbuf times = {atime, mtime};
    utime(path.c_str(), &times);
    return path;
  }

  // A small JPEG with the given exiftool assignments; empty when the tools
  // are missing.
  std::string jpeg(const std::string& name, const std::vector<std::string>& tags) {
    std::string path = root() + "/" + name;
    auto made = kal::test::run_command({"convert", "-size", "4x4", "xc:red", path});
    if (made.status != 0) {
      ADD_FAILURE() << "convert: " << made.err;
      return "";
    }
    // With no assignments the picture stays as convert wrote it, which gives the case without an
    // Exif date.
    if (tags.empty()) return path;
    // Without -overwrite_original exiftool would leave a second file, the untouched copy, beside
    // the picture.
    std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original"};
    argv.insert(argv.end(), tags.begin(), tags.end());
    argv.push_back(path);
    auto tagged = kal::test::run_command(argv);
    if (tagged.status != 0) {
      ADD_FAILURE() << "exiftool: " << tagged.err;
      return "";
    }
    return path;
  }

  // Runs one file through the renamer as the first of a list (index 0). A null result becomes
  // "<null>", so a comparison fails with readable text instead of building a string from null.
  std::string rename(DravikxRenamer* renamer, const std::string& path, const char* text) {
    auto file = kal::adopt(kal::test::sbr::file_new(path));
    kal::GChars name(dravikx_renamer_process(renamer, file.get(), text, 0));
    return name.get() != nullptr ? name.get() : "<null>";
  }
};

constexpr time_t jan31 = 1706704496;  // 2024-01-31 12:34:56 UTC

TEST_F(DateRenamer, InsertsTheFileTimeAtAPosition) {
  const time_t mar02 = 1709380800;  // 2024-03-02 12:00:00 UTC
  // The two times fall on different days, so a renamer that read the wrong one would give a
  // different date.
  const std::string path = file_with_times("photo", mar02, jan31);
  struct {
    const char* name;
    DravikSbrDateMode mode;
    const char* format;
    // Counted in characters from the side that offset_mode names. From the left, 1 in "ab" splits
    // it into "a" and "b", giving "a12-34b"; 2 equals the length and appends; 3 lies beyond it and
    // leaves the name alone.
    guint offset;
    DravikSbrOffsetMode offset_mode;
    const char* text;
    const char* expected;
  } cases[] = {
      {"defaults", DRAVIK_SBR_DATE_MODE_MTIME, "%Y%m%d", 0, DRAVIK_SBR_OFFSET_MODE_LEFT, "photo", "20240131photo"},
      {"from the back", DRAVIK_SBR_DATE_MODE_MTIME, "%Y%m%d", 0, DRAVIK_SBR_OFFSET_MODE_RIGHT, "photo",
       "photo20240131"},
      {"access time", DRAVIK_SBR_DATE_MODE_ATIME, "%Y-%m-%d", 0, DRAVIK_SBR_OFFSET_MODE_LEFT, "p", "2024-03-02p"},
      {"time of day", DRAVIK_SBR_DATE_MODE_MTIME, "%H-%M", 1, DRAVIK_SBR_OFFSET_MODE_LEFT, "ab", "a12-34b"},
      {"at the length appends", DRAVIK_SBR_DATE_MODE_MTIME, "_%d", 2, DRAVIK_SBR_OFFSET_MODE_LEFT, "ab", "ab_31"},
      {"beyond the length", DRAVIK_SBR_DATE_MODE_MTIME, "%d", 3, DRAVIK_SBR_OFFSET_MODE_LEFT, "ab", "ab"},
      {"empty format", DRAVIK_SBR_DATE_MODE_MTIME, "", 0, DRAVIK_SBR_OFFSET_MODE_LEFT, "ab", "ab"},
      {"characters, not bytes", DRAVIK_SBR_DATE_MODE_MTIME, "%d", 1, DRAVIK_SBR_OFFSET_MODE_LEFT, "éé", "é31é"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DravikxRenamer* renamer = make(DRAVIK_SBR_TYPE_DATE_RENAMER, "mode", c.mode, "format", c.format, "offset",
                                   c.offset, "offset-mode", c.offset_mode, nullptr);
    EXPECT_EQ(rename(renamer, path, c.text), c.expected);
  }

  // A result that does not fit the buffer inserts nothing.
  std::string long_format;
  // 300 times "%Y" expands to 1200 characters.
  for (int i = 0; i < 300; ++i) long_format += "%Y";
  DravikxRenamer* renamer =
      make(DRAVIK_SBR_TYPE_DATE_RENAMER, "mode", DRAVIK_SBR_DATE_MODE_MTIME, "format", long_format.c_str(), nullptr);
  EXPECT_EQ(rename(renamer, path, "photo"), "photo");

  // The current time, with the defaults.
  DravikxRenamer* now = make(DRAVIK_SBR_TYPE_DATE_RENAMER, "format", "%Y", nullptr);
  EXPECT_STREQ(dravik_sbr_date_renamer_get_format(DRAVIK_SBR_DATE_RENAMER(make(DRAVIK_SBR_TYPE_DATE_RENAMER))),
               "%Y%m%d");
  char year[8];
  // The expected year goes through localtime, in the zone that SetUp fixed.
  const time_t t = std::time(nullptr);
  std::strftime(year, sizeof(year), "%Y", std::localtime(&t));
  EXPECT_EQ(rename(now, path, "x"), std::string(year) + "x");
}

TEST_F(DateRenamer, PictureTakenComesFromTheBestExifDate) {
  struct {
    const char* name;
    // A # after the tag name makes exiftool store the value unconverted, so the all-zero date and
    // the date with trailing text reach the picture as written.
    std::vector<std::string> tags;
    const char* expected;
  } cases[] = {
      // ModifyDate is DateTime, CreateDate is DateTimeDigitized.
      {"DateTime wins", {"-DateTimeOriginal=2021:05:06 07:08:09", "-ModifyDate=2022:01:02 03:04:05"},
       "20220102-030405p"},
      {"original over digitized", {"-CreateDate=2019:01:01 00:00:00", "-DateTimeOriginal=2020:02:03 04:05:06"},
       "20200203-040506p"},
      {"only digitized", {"-CreateDate=2018:12:31 23:59:58"}, "20181231-235958p"},
      {"no date", {}, "p"},
      {"a date that is none", {"-ModifyDate#=0000:00:00 00:00:00"}, "p"},
      {"trailing text", {"-ModifyDate#=2022:01:02 03:04:05 x"}, "p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name is also the file name, so no case sees the tags of another.
    std::string path = jpeg(std::string(c.name) + ".jpg", c.tags);
    if (path.empty()) GTEST_SKIP() << "needs ImageMagick and exiftool";
    DravikxRenamer* renamer = make(DRAVIK_SBR_TYPE_DATE_RENAMER, "mode", DRAVIK_SBR_DATE_MODE_TAKEN, "format",
                                   "%Y%m%d-%H%M%S", nullptr);
    EXPECT_EQ(rename(renamer, path, "p"), c.expected);
  }

  // A PNG, a missing file and a file that is not local keep their names.
  DravikxRenamer* renamer = make(DRAVIK_SBR_TYPE_DATE_RENAMER, "mode", DRAVIK_SBR_DATE_MODE_TAKEN, nullptr);
  std::string png = root() + "/a.png";
  // The picture has to exist, or the next check would pass for the same reason as the missing
  // file.
  ASSERT_EQ(kal::test::run_command({"convert", "-size", "4x4", "xc:red", png}).status, 0);
  EXPECT_EQ(rename(renamer, png, "a"), "a");
  EXPECT_EQ(rename(renamer, root() + "/missing.jpg", "m"), "m");
  EXPECT_EQ(rename(renamer, "relative/not-a-path", "r"), "r");
}

}  // namespace
