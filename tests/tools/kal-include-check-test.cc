// The include check over a planted tree: each case is one file with one
// include, and the check must name exactly the broken rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kal-test-env.h"

namespace {

std::string checker() { return kal::test::build_dir() + "/tools/include-check/kal-include-check"; }

class IncludeCheck : public kal::test::HomeTest {};

// Only the including file is planted, never the header it names, so the verdict has to come from
// the two paths.
TEST_F(IncludeCheck, PlantedIncludesAgainstTheRules) {
  struct Case {
    const char* file;
    const char* header;
    const char* broken;  // the rule the check must name, or "" when allowed
  };
  // Some rows differ only in who includes: app/core/main.cc may use commands/ but app/a.cc may
  // not, and a vfs/ private header is open to vfs/ itself and tests/ but closed to commands/,
  // bench/ and app/core/main.cc.
  const Case cases[] = {
      {"vfs/a.cc", "config/velk-utils.h", ""},
      {"vfs/a.cc", "vfs/paths/dravik-vfs-path-private.h", ""},
      {"extensions-api/a.cc", "widgets/ruk-utils.h", ""},
      {"app/core/a.cc", "extensions-api/dravikx-file-info.h", ""},
      {"app/core/main.cc", "commands/dravik-internal-commands.h", ""},
      {"tests/vfs/a-test.cc", "vfs/io/dravik-vfs-io-trash-private.h", ""},
      {"tools/probe/probe-a.cc", "config/velk-rc-private.h", ""},
      {"bench/a.cc", "vfs/jobs/dravik-vfs-job-starters.h", ""},
      {"widgets/a.cc", "vfs/paths/dravik-vfs-path.h", "a library above widgets/ (vfs/)"},
      {"config/a.h", "widgets/ruk-utils.h", "a library above config/ (widgets/)"},
      {"vfs/a.cc", "commands/dravik-internal-commands.h", "a library above vfs/ (commands/)"},
      {"app/a.cc", "commands/dravik-internal-commands.h", "another application library (commands/)"},
      {"commands/a.cc", "vfs/dravik-vfs-util-private.h", "a private header of vfs/"},
      {"app/core/main.cc", "vfs/dravik-vfs-init-private.h", "a private header of vfs/"},
      {"tests/app/a-test.cc", "vfs/jobs/dravik-vfs-job-private.h", ""},
      {"tools/widget-demo/a.cc", "widgets/ruk-icon-view-private.h", "a private header of widgets/"},
      {"bench/a.cc", "vfs/io/dravik-vfs-io-local-private.h", "a private header of vfs/"},
      {"vfs/a.cc", "tests/support/kal-test-env.h", "a program's header (tests/)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " <- " + c.header);
    std::string tree = path("tree");
    // Without this, files planted by earlier cases would stay and their broken rules would appear
    // in this case's output.
    kal::remove_tree(tree);
    // The tested include sits on the third line, which is where the ":3:" expected below comes
    // from. The glib include on the second must go unreported.
    write_file(std::string("tree/") + c.file, std::string("// planted\n#include <glib.h>\n#include \"") + c.header + "\"\n");
    auto result = kal::test::run_command({checker(), tree});
    if (*c.broken == '\0') {
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      EXPECT_EQ(result.out, "");
    } else {
      EXPECT_EQ(result.status, 1) << result.err;
      // Comparing the whole output also rules out extra reports. For app/a.cc it is: app/a.cc:3:
      // includes "commands/dravik-internal-commands.h": another application library (commands/).
      EXPECT_EQ(result.out, std::string(c.file) + ":3: includes \"" + c.header + "\": " + c.broken + "\n");
    }
  }
}

// Runs the same check on the real sources, so a forbidden include added anywhere it looks fails
// here, with the checker's report as the message.
TEST_F(IncludeCheck, TheSourceTreeKeepsTheRules) {
  auto result = kal::test::run_command({checker(), KAL_SOURCE_DIR});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
}

// Status 2 keeps a wrong root apart from both a tree that passes (0) and one with broken rules
// (1).
TEST_F(IncludeCheck, AnUnreadableRootIsAnError) {
  auto result = kal::test::run_command({checker(), path("nothing-here")});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no project folders"), std::string::npos) << result.err;
}

}  // namespace
