// The application probe commands end to end.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <string>

#include "tests/support/kal-test-env.h"

namespace {

using kal::test::CommandResult;

class AppsProbeTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
  }
  CommandResult probe(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), kal::test::probe_program());
    return kal::test::run_command(args, env);
  }
};

TEST_F(AppsProbeTest, DefaultsRoundTrip) {
  write_file("usr/share/applications/b.desktop", "[Desktop Entry]\nName=B\nExec=true b\nMimeType=application/x-kalp;\n");
  CommandResult r = probe({"add-app", "application/x-kalp", "mine", "true --mine"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "mine-usercreated.desktop\tmine\ttrue --mine %f\n");

  // The desktop database was refreshed: the cache names the new entry.
  r = probe({"default", "application/x-kalp"});
  EXPECT_EQ(r.out, "application/x-kalp\tmine-usercreated.desktop\n");
  r = probe({"default", "application/x-kalp", "b.desktop"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = probe({"default", "application/x-kalp"});
  EXPECT_EQ(r.out, "application/x-kalp\tb.desktop\n");
  r = probe({"default", "application/x-kalp", "mine-usercreated.desktop"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = probe({"apps", "application/x-kalp"});
  EXPECT_EQ(r.out, "mine-usercreated.desktop\tmine\ttrue --mine %f\nb.desktop\tB\ttrue b %f\n");

  r = probe({"add-app", "application/x-kalp", "../x", "true"});
  EXPECT_EQ(r.status, 1);
  r = probe({"default", "application/x-kalp", "kal-none.desktop"});
  EXPECT_EQ(r.status, 1);
}

TEST_F(AppsProbeTest, HelperAndOpen) {
  std::string bin = path("bin");
  write_file("bin/xterm", "#!/bin/sh\n", 0755);
  std::string log = path("web.log");
  write_file("bin/kal-web", "#!/bin/sh\necho \"$1\" > '" + log + "'\n", 0755);
  write_file("home/.config/velk4/helpers.rc", "WebBrowser=kal-web\nTerminalEmulator=xterm\n");
  // Only the fixture's programs: no installed editor may start.
  std::vector<std::string> env = {"PATH=" + bin};
  CommandResult r = probe({"helper", "TerminalEmulator"}, env);
  EXPECT_EQ(r.out, "TerminalEmulator\txterm\t" + bin + "/xterm\t-e\n");
  r = probe({"helper", "WebBrowser"}, env);
  EXPECT_EQ(r.out, "WebBrowser\tkal-web\t" + bin + "/kal-web\n");

  r = probe({"open", "http://example.org/"}, env);
  EXPECT_EQ(r.out, "http://example.org/\tok\n") << r.err;
  // The browser runs on its own; the file exists a moment before its line.
  for (int i = 0; i < 500 && read_file(log).find('\n') == std::string::npos; ++i) g_usleep(10000);
  EXPECT_EQ(read_file(log), "http://example.org/\n");

  std::string data = write_file("docs/blob.kalunknown", std::string("\0\xff\0\xfe", 4));
  r = probe({"open", data}, env);
  EXPECT_EQ(r.out, data + "\tno-application\n") << r.err;
  r = probe({"open", path("docs/missing")}, env);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
