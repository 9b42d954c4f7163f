// "kalmora-probe chooser-model" and "prefs-dialog" end to end on the
// harness's own display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::probe_program;
using kal::test::run_command;

// Runs the probe as a separate process and checks the tab-separated records it prints. One test
// registers a desktop file in the test's own home, rebuilds the MIME cache and then expects the
// chooser's groups and applications in a fixed order. The other keeps the dialog open in a shell
// script while a second process changes the preferences store, so geometry and change notice
// arrive in one output. Both split that output with the fixture's line helper and are skipped
// without a display.
class ProbeAppChooser : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
  static std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> found;
    size_t start = 0;
    // A final newline adds no empty record: "a\nb\n" gives "a" and "b". An empty line in the
    // middle is kept, and a last line without a newline is taken up to the end.
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      found.push_back(out.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return found;
  }
};

TEST_F(ProbeAppChooser, ChooserModelRecords) {
  write_file("home/.local/share/applications/kal-viewer.desktop",
             "[Desktop Entry]\nType=Application\nName=Kal Viewer\nExec=true %f\nMimeType=application/x-kaltest-doc;\n");
  // The desktop file must be written first, since this builds the cache that maps MIME types to
  // desktop files.
  auto update = run_command({"update-desktop-database", home() + "/.local/share/applications"});
  ASSERT_EQ(update.status, 0) << update.err;
  auto r = run_command({probe_program(), "chooser-model", "application/x-kaltest-doc"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto records = lines(r.out);
  // Asserted because the checks below index records 0 to 2.
  ASSERT_GE(records.size(), 3u) << r.out;
  EXPECT_EQ(records[0], "group\tRecommended Applications\tpreferences-desktop-default-applications");
  EXPECT_EQ(records[1], "app\tKal Viewer\tkal-viewer.desktop\t");
  EXPECT_EQ(records[2], "group\tOther Applications\tgnome-applications");
  EXPECT_EQ(std::count(records.begin(), records.end(), "app\tKal Viewer\tkal-viewer.desktop\t"), 1)
      << "not again among the others";

  EXPECT_EQ(run_command({probe_program(), "chooser-model"}).status, 2);
}

TEST_F(ProbeAppChooser, PrefsDialogGeometryAndChanges) {
  // The dialog runs until closed: stopped after a while, a store change
  // from another process on the way.
  std::string script = "'" + probe_program() + "' prefs-dialog --parent 20,30,900,700 & p=$!; sleep 2; '" +
                       probe_program() + "' prefs set misc-folders-first FALSE >/dev/null; sleep 1.5; kill $p";
  auto r = run_command({"sh", "-c", script});
  // The script ends with kill, so its status tells nothing about the dialog; only the output is
  // judged.
  auto records = lines(r.out);
  int x = -1, y = -1, width = 0, height = 0;
  bool folders_first = false;
  for (const auto& line : records) {
    if (line.rfind("geometry\t", 0) == 0) sscanf(line.c_str(), "geometry\t%d\t%d\t%d\t%d", &x, &y, &width, &height);
    folders_first = folders_first || line == "misc-folders-first\tFALSE";
  }
  // Width stays 0 when no geometry record came, which would make the centring sums below
  // meaningless.
  ASSERT_GT(width, 0) << r.out << r.err;
  // The dialog is centred on its parent: with a width of 400, x is 20 + (900 - 400) / 2 = 270.
  EXPECT_EQ(x, 20 + (900 - width) / 2) << r.out;
  EXPECT_EQ(y, 30 + (700 - height) / 2) << r.out;
  EXPECT_TRUE(folders_first) << r.out;
  EXPECT_EQ(run_command({probe_program(), "prefs-dialog", "--parent", "1,2"}).status, 2);
}

}  // namespace
