// A running program and another process changing different settings of
// "Dravik/dravikrc" at the same moment, over and over: the window toggles
// hidden files (Ctrl+H), the probe sets a key the window never acts on.
// Neither writes the other's setting back with an older value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class PreferencesSharingTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    if (IsSkipped()) return;
    write_file("home/.config/Dravik/dravikrc", "[Configuration]\nLastSidePane=void\nLastShowHidden=FALSE\n");
    make_dir("docs/folder");
    write_file("docs/.hidden-file", "shown only while hidden files are");
  }
  std::string rc() { return read_file(path("home/.config/Dravik/dravikrc")); }
  bool holds(const std::string& line) { return rc().find("\n" + line + "\n") != std::string::npos; }
};

TEST_F(PreferencesSharingTest, AWindowAndAProcessChangingDifferentKeysAtOnceLoseNothing) {
  ASSERT_NO_FATAL_FAILURE(start({home() + "/docs"}, "docs"));

  const std::string probe = probe_program();
  bool hidden = false;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    hidden = !hidden;
    const std::string bar = "Bar" + std::to_string(round);
    // The key press and the other process at once.
    CommandResult both = run_command(
        {"sh", "-c", "\"$0\" prefs set last-location-bar \"$1\" >/dev/null & p=$!; "
                     "xdotool key --clearmodifiers ctrl+h; wait $p",
         probe, bar});
    ASSERT_EQ(both.status, 0) << both.err;
    const std::string shown = std::string("LastShowHidden=") + (hidden ? "TRUE" : "FALSE");
    EXPECT_TRUE(wait_until_true([&] { return holds(shown) && holds("LastLocationBar=" + bar); })) << rc();
  }
  // Nothing comes back later either.
  g_usleep(800000);
  EXPECT_TRUE(holds(std::string("LastShowHidden=") + (hidden ? "TRUE" : "FALSE"))) << rc();
  EXPECT_TRUE(holds("LastLocationBar=Bar39")) << rc();
  EXPECT_TRUE(holds("LastSidePane=void")) << rc();
  screenshot("preferences-sharing-after-40-rounds");
}

}  // namespace
}  // namespace kal::test
