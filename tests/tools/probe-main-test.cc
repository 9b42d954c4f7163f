/*
 * Runs the probe program as a child process and checks that help exits 0 with usage on standard
 * output, and an unknown command exits 2 with an error.
 */
#include <gtest/gtest.h>

#include "tests/support/kal-test-env.h"

namespace {

TEST(Probe, HelpListsCommandsAndUnknownCommandFails) {
  std::string probe = kal::test::probe_program();
  auto help = kal::test::run_command({probe, "help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: kalmora-probe"), std::string::npos);
  auto bogus = kal::test::run_command({probe, "no-such-command"});
  EXPECT_EQ(bogus.status, 2);
  EXPECT_NE(bogus.err.find("unknown command"), std::string::npos);
}

}  // namespace
