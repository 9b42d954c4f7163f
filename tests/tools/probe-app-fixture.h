// What the end-to-end tests of the probe's application commands share: a
// home of their own, the harness's display and a way to run the probe.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {

class ProbeAppTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
  }
  // One run of "kalmora-probe ARGS...", to its end.
  CommandResult probe(std::vector<std::string> args) {
    args.insert(args.begin(), probe_program());
    return run_command(args);
  }
  static bool exists(const std::string& file) { return g_file_test(file.c_str(), G_FILE_TEST_EXISTS); }
};

}  // namespace kal::test
