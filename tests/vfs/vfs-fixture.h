// The fixture of tests that need the file-system layer: a throw-away home
// with the layer brought up before each test and down after it. The
// shutdown asserts that every shared path node is back to the layer's own
// reference, so each test also proves it released what it made.
#pragma once

#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"

namespace kal::test {

class VfsHomeTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    dravik_vfs_init();
  }
  void TearDown() override {
    dravik_vfs_shutdown();
    HomeTest::TearDown();
  }
};

}  // namespace kal::test
