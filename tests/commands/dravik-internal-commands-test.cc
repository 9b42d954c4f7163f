// The tools reach the file-system layer's table only through their
// registration: before it, a table name runs nothing.
#include "commands/dravik-internal-commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-internal-commands.h"

namespace {

using kal::test::LogCapture;

class InternalCommandsRegistration : public kal::test::HomeTest {};

int run(const char* name, std::string* err) {
  std::string word = name;
  char* argv[] = {word.data(), nullptr};
  testing::internal::CaptureStderr();
  int status = dravik_vfs_run_internal_command(name, 1, argv);
  *err = testing::internal::GetCapturedStderr();
  return status;
}

TEST_F(InternalCommandsRegistration, EveryToolIsHandedToTheTable) {
  struct Case {
    const char* name;
    int status;           // when run with its name alone
    const char* stderr_;  // what it says then
  };
  const Case cases[] = {
      {"kalmora-sendto-email", 1, "Usage: kalmora-sendto-email [FILES...]\n"},
      {"kalmora-vfs-pixbuf-thumbnailer-1", 1,
       "Usage: kalmora-vfs-pixbuf-thumbnailer-1 <width> <input-file> <output-file> [<height>]\n"},
      // Cleans the throw-away home's (empty) applications folder.
      {"kalmora-vfs-mime-cleaner-1", 0, ""},
  };
  std::string err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(run(c.name, &err), 1000);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, c.name), 1) << log.dump();
  }

  dravik_internal_commands_register();
  dravik_internal_commands_register();  // again: changes nothing
  char* cwd = getcwd(nullptr, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(run(c.name, &err), c.status);
    EXPECT_EQ(err, c.stderr_);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();
  }
  // The cleaner works inside the applications folder.
  EXPECT_EQ(chdir(cwd), 0);
  free(cwd);
}

}  // namespace
