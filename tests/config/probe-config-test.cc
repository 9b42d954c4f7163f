// The configuration commands of kalmora-probe, end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"

namespace {

using kal::test::probe_program;

class ProbeConfig : public kal::test::HomeTest {
 protected:
  kal::test::CommandResult run(std::vector<std::string> args) {
    args.insert(args.begin(), probe_program());
    return kal::test::run_command(args);
  }
};

TEST_F(ProbeConfig, RcCommands) {
  std::string file = write_file("files.desktop",
                                "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_DE]=Akten\nExec=x\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"rc", "get", file, "Desktop Entry", "Name"}, 0, "Files\n"},
      {{"rc", "get", file, "Desktop Entry", "Name", "de_DE.UTF-8"}, 0, "Akten\n"},
      {{"rc", "get", file, "Desktop Entry", "Name", "de_AT.UTF-8"}, 0, "Dateien\n"},
      {{"rc", "get", file, "Desktop Entry", "Name", "fr_FR.UTF-8"}, 0, "Files\n"},
      {{"rc", "get", file, "Desktop Entry", "Missing"}, 1, ""},
      {{"rc", "groups", file}, 0, "[NULL]\nDesktop Entry\n"},
      {{"rc", "keys", file, "Desktop Entry"}, 0, "Name\nExec\n"},
      {{"rc", "keys", file, "Nope"}, 1, ""},
      {{"rc", "set", file, "Desktop Entry", "Exec", "y z "}, 0, ""},
      {{"rc", "get", file, "Desktop Entry", "Exec"}, 0, "y z \n"},
      {{"rc", "set", file, "Desktop Entry", "bad=key", "v"}, 1, ""},
      {{"rc", "get", path("missing.rc"), "", "k"}, 1, ""},
      {{"rc", "bogus", file}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 4 ? c.args[4] : ""));
    auto result = run(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
  // Values leave the probe escaped, one record per line.
  std::string other = path("other.rc");
  EXPECT_EQ(run({"rc", "set", other, "", "multi", "a\tb\nc\\"}).status, 0);
  EXPECT_EQ(run({"rc", "get", other, "", "multi"}).out, "a\\tb\\nc\\\\\n");
  // The rewrite kept every translation.
  EXPECT_EQ(read_file(file),
            "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_DE]=Akten\nExec=y z\\ \n\n");
}

TEST_F(ProbeConfig, ConfigAndResourceCommands) {
  write_file("etc/xdg/Dravik/dravikrc", "[Configuration]\nsys=s\n");
  auto set = run({"config", "set", "Dravik/dravikrc", "Configuration", "mine", "m"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(read_file("home/.config/Dravik/dravikrc"), "[Configuration]\nmine=m\n\n");
  EXPECT_EQ(run({"config", "get", "Dravik/dravikrc", "Configuration", "sys"}).out, "s\n");
  EXPECT_EQ(run({"config", "get", "Dravik/dravikrc", "Configuration", "mine"}).out, "m\n");

  EXPECT_EQ(run({"resource", "lookup", "config", "Dravik/dravikrc"}).out,
            path("home/.config/Dravik/dravikrc") + "\n");
  EXPECT_EQ(run({"resource", "lookup-all", "config", "Dravik/dravikrc"}).out,
            path("home/.config/Dravik/dravikrc") + "\n" + path("etc/xdg/Dravik/dravikrc") + "\n");
  EXPECT_EQ(run({"resource", "match", "config", "Dravik/*rc"}).out, "Dravik/dravikrc\n");
  EXPECT_EQ(run({"resource", "lookup", "config", "Nothing"}).status, 1);
  EXPECT_EQ(run({"resource", "lookup", "bogus-type", "x"}).status, 2);
}

}  // namespace
