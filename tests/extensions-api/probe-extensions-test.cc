// The "extensions" probe command, run in this process with the test
// extension built in, and the real probe program with only the program's
// own extensions.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tools/probe/probe.h"

// The probe's command file is compiled in here; it registers its command
// with these two stand-ins for the probe's main.
namespace {
kal::probe::Command probe_extensions_command = {nullptr, nullptr, nullptr};
}

bool kal::probe::register_command(const Command& command) {
  if (std::strcmp(command.name, "extensions") == 0) probe_extensions_command = command;
  return true;
}

int kal::probe::usage_error(const char*) { return 2; }

#include "tools/probe/probe-extensions.cc"

#include "extensions-api/dravikx-provider-factory-private.h"
#include "extensions/dravik-builtin-extensions.h"
#include "tests/extensions-api/test-extension.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::test_extension;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

int run_probe(std::string* out) {
  char name[] = "extensions";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStdout();
  int status = probe_extensions_command.handler(1, argv);
  *out = testing::internal::GetCapturedStdout();
  return status;
}

TEST(ProbeExtensions, ListsTheTestProvidersWithTheirInterfaces) {
  ASSERT_NE(probe_extensions_command.handler, nullptr);
  dravik_builtin_extensions_register();
  dravikx_provider_factory_add_builtin(kal::test::test_extension_initialize, kal::test::test_extension_shutdown,
                                       kal::test::test_extension_list_types);
  std::string out;
  EXPECT_EQ(run_probe(&out), 0);
  std::vector<std::string> records = lines(out);
  // The test extension comes after the program's own extensions.
  ASSERT_GE(records.size(), 4u) << out;
  std::vector<std::string> tail(records.end() - 4, records.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "KalTestActionsProvider\tDravikxMenuProvider,DravikxPreferencesProvider",
                      "KalTestRenamersProvider\tDravikxRenamerProvider",
                      "KalTestPagesProvider\tDravikxPropertyPageProvider",
                      "KalTestPagesProvider\tDravikxPropertyPageProvider",
                  }))
      << out;
  // Listing the types makes no provider.
  EXPECT_EQ(test_extension.actions_made + test_extension.renamers_made + test_extension.pages_made, 0);

  char name[] = "extensions";
  char extra[] = "x";
  char* argv[] = {name, extra, nullptr};
  EXPECT_EQ(probe_extensions_command.handler(2, argv), 2);
}

// The program lists exactly what its own built-in extensions register.
TEST(ProbeExtensions, ProgramListsOnlyItsBuiltinProviders) {
  // As the probe program does before it runs a command.
  dravik_builtin_extensions_register();
  std::string in_process;
  EXPECT_EQ(run_probe(&in_process), 0);
  for (const std::string& record : lines(in_process)) EXPECT_EQ(record.find("KalTest"), std::string::npos);
  // The simple renamers' provider, a renamer provider only.
  EXPECT_NE(in_process.find("DravikSbrProvider\tDravikxRenamerProvider\n"), std::string::npos) << in_process;

  auto result = kal::test::run_command({kal::test::probe_program(), "extensions"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, in_process);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("DravikUcaProvider\tDravikxMenuProvider,DravikxPreferencesProvider\n"), std::string::npos);
}

}  // namespace
