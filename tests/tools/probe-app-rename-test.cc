// The "rename-preview" probe command of the real probe program: one row per
// renamer with its settings given as renamerrc keys, in the three modes,
// and the usage errors.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/time.h>

#include <sstream>
#include <string>
#include <vector>

#include "config/kal-io.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

// Feeds the rename preview a renamer, its settings and a few fresh files, then compares the whole
// output with rows built from the case table. The command line is mode and type, settings as
// key=value, "--", then the files. Output has one row per file in the order given, then a
// can-rename line. The wrong command lines at the end need no files, as the status is all they
// check.
class ProbeRenamePreview : public kal::test::HomeTest {};

TEST_F(ProbeRenamePreview, EachRenamerWithItsSettings) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string dir = home() + "/files";
  g_mkdir_with_parents(dir.c_str(), 0755);
  // Some cases worked out: numbering from 9 in two digits gives "09-" and "10-" in the order
  // given, b.txt before a.txt. Overwriting "abcd" with "XY" one place from the right starts at the
  // d, so Y runs past the end: "abcXY". Replacing 1 by 2 turns f1 into f2 beside an unchanged f2,
  // so both rows conflict.
  struct Case {
    std::vector<std::string> args;  // mode, type and settings
    std::vector<std::string> files;
    std::string rows;               // OLDNAME<TAB>NEWNAME<TAB>mark per line
    const char* can_rename;
  } cases[] = {
      {{"DravikSbrCaseRenamer", "Mode=DRAVIK_SBR_CASE_RENAMER_MODE_UPPER"}, {"photo.jpg"}, "photo.jpg\tPHOTO.jpg\t-\n",
       "yes"},
      {{"--mode=suffix", "DravikSbrCaseRenamer", "Mode=DRAVIK_SBR_CASE_RENAMER_MODE_UPPER"},
       {"photo.jpg", ".bashrc"},
       "photo.jpg\tphoto.JPG\t-\n.bashrc\t\t-\n",
       "yes"},
      {{"--mode=both", "DravikSbrCaseRenamer", "Mode=DRAVIK_SBR_CASE_RENAMER_MODE_UPPER"}, {"my file.txt"},
       "my file.txt\tMY FILE.TXT\t-\n", "yes"},
      {{"DravikSbrNumberRenamer", "Mode=DRAVIK_SBR_NUMBER_MODE_010203", "Text=-", "TextMode=DRAVIK_SBR_TEXT_MODE_NT",
        "Start=9"},
       {"b.txt", "a.txt"},
       "b.txt\t09-.txt\t-\na.txt\t10-.txt\t-\n",
       "yes"},
      {{"DravikSbrNumberRenamer", "Text=x", "TextMode=DRAVIK_SBR_TEXT_MODE_TN"}, {"p.jpg", "q.png"},
       "p.jpg\tx1.jpg\t-\nq.png\tx2.png\t-\n", "yes"},
      {{"DravikSbrInsertRenamer", "Text=new-", "Offset=0"}, {"name.txt"}, "name.txt\tnew-name.txt\t-\n", "yes"},
      {{"DravikSbrInsertRenamer", "Mode=DRAVIK_SBR_INSERT_MODE_OVERWRITE", "Text=XY", "Offset=1",
        "OffsetMode=DRAVIK_SBR_OFFSET_MODE_RIGHT"},
       {"abcd.txt"},
       "abcd.txt\tabcXY.txt\t-\n",
       "yes"},
      {{"DravikSbrRemoveRenamer", "StartOffset=0", "EndOffset=2"}, {"IMG_1.jpg"}, "IMG_1.jpg\tG_1.jpg\t-\n", "yes"},
      // The first match only.
      {{"DravikSbrReplaceRenamer", "Pattern=[0-9]+", "Replacement=#", "Regexp=TRUE"},
       {"a12b3.txt"},
       "a12b3.txt\ta#b3.txt\t-\n",
       "yes"},
      // Two rows to one name in one folder.
      {{"DravikSbrReplaceRenamer", "Pattern=1", "Replacement=2"}, {"f1", "f2"}, "f1\tf2\tconflict\nf2\tf2\tconflict\n",
       "no"},
      {{"DravikSbrDateRenamer", "Mode=DRAVIK_SBR_DATE_MODE_MTIME", "Format=%Y-%m-%d_", "Offset=0"},
       {"dated.txt"},
       "dated.txt\t2021-03-04_dated.txt\t-\n",
       "yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    // The folder is emptied first, so that no case meets files of an earlier one.
    kal::remove_tree(dir);
    g_mkdir_with_parents(dir.c_str(), 0755);
    std::vector<std::string> argv = {kal::test::probe_program(), "rename-preview"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back("--");
    std::string expected;
    for (const auto& name : c.files) {
      std::string path = write_file("home/files/" + name, "");
      // 2021-03-04 12:00 UTC, read in the fixed zone below.
      struct timeval times[2] = {{1614859200, 0}, {1614859200, 0}};
      // Sets access and modification time alike; the date renamer's MTIME case reads the second.
      utimes(path.c_str(), times);
      argv.push_back(path);
    }
    std::istringstream rows(c.rows);
    gsize n = 0;
    // Row n is paired with file n, so a case needs exactly one row per file, in the same order; a
    // surplus row would index past the end of the files. "photo.jpg\tPHOTO.jpg\t-" becomes the
    // full path, a tab and that text.
    for (std::string row; std::getline(rows, row); ++n) expected += dir + "/" + c.files[n] + "\t" + row + "\n";
    expected += std::string("can-rename\t") + c.can_rename + "\n";
    auto result = kal::test::run_command(argv, {"TZ=UTC"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
  }

  // In turn: nothing at all, no "--", no file after it, an unknown mode, and a setting without
  // "=".
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"rename-preview"},
           {"rename-preview", "DravikSbrCaseRenamer"},
           {"rename-preview", "DravikSbrCaseRenamer", "--"},
           {"rename-preview", "--mode=sideways", "DravikSbrCaseRenamer", "--", "x"},
           {"rename-preview", "DravikSbrCaseRenamer", "novalue", "--", "x"}}) {
    std::vector<std::string> argv = {kal::test::probe_program()};
    argv.insert(argv.end(), bad.begin(), bad.end());
    EXPECT_EQ(kal::test::run_command(argv).status, 2) << bad.size();
  }
  // An unknown renamer is a well-formed request that fails, hence 1 and not 2.
  EXPECT_EQ(kal::test::run_command({kal::test::probe_program(), "rename-preview", "NoSuchRenamer", "--", dir}).status,
            1);
}

}  // namespace
