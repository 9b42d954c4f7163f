// The "renamers" probe command of the real probe program.
#include <gtest/gtest.h>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

class ProbeRenamers : public kal::test::HomeTest {};

TEST_F(ProbeRenamers, ListsTheSimpleRenamersInProviderOrder) {
  // GTEST_SKIP returns from the test body, so without a display the probe is not started.
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  auto result = kal::test::run_command({kal::test::probe_program(), "renamers"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The whole text is compared, so order, tabs and the last newline all count. The list is not
  // alphabetical, and sorting it would fail here.
  EXPECT_EQ(result.out,
            "DravikSbrDateRenamer\tInsert Date / Time\n"
            "DravikSbrCaseRenamer\tUppercase / Lowercase\n"
            "DravikSbrInsertRenamer\tInsert / Overwrite\n"
            "DravikSbrNumberRenamer\tNumbering\n"
            "DravikSbrRemoveRenamer\tRemove Characters\n"
            "DravikSbrReplaceRenamer\tSearch & Replace\n");
  EXPECT_EQ(result.err, "");
  // One surplus argument must give status 2.
  EXPECT_EQ(kal::test::run_command({kal::test::probe_program(), "renamers", "x"}).status, 2);
}

}  // namespace
