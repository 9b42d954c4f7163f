// The preferences and metadata stores end to end through kalmora-probe:
// each command is a process of its own, so what one writes the next reads
// from the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

// Drives the probe's "prefs" and "meta" commands, each call in a new process, and checks what is
// printed, the exit status and the settings file. A value can pass from one call to the next
// through the stored files alone, so a set followed by a get proves both the writing and the
// reading. Status 1 means a well-formed request that could not be met, 2 a wrong command line. The
// tests share the probe() helper, which puts the program's path in front of the arguments.
class ProbeAppPrefsTest : public HomeTest {
 protected:
  CommandResult probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv{probe_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv);
  }
};

TEST_F(ProbeAppPrefsTest, PrefsSetIsReadBackByTheNextProcess) {
  struct Case {
    const char* name;
    const char* value;
    const char* printed;
  } cases[] = {
      {"last-view", "DravikDetailsView", "DravikDetailsView"},
      {"last-window-width", "1024", "1024"},
      {"misc-date-style", "DRAVIK_DATE_STYLE_ISO", "DRAVIK_DATE_STYLE_ISO"},
      {"show-toolbar", "yes", "TRUE"},  // anything but "FALSE" is true
      {"misc-single-click-timeout", "250", "250"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandResult set = probe({"prefs", "set", c.name, c.value});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, std::string(c.printed) + "\n");
  }
  // The reading starts after the last write, so a later "set" that dropped an earlier key from the
  // file would show here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandResult get = probe({"prefs", "get", c.name});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, std::string(c.printed) + "\n");
  }
  std::string rc = read_file("home/.config/Dravik/dravikrc");
  EXPECT_NE(rc.find("\nLastView=DravikDetailsView\n"), std::string::npos) << rc;
}

// Two programs changing different settings at the same moment, 40 times
// over: each change reaches the file, and neither writes the other's key
// back with the value it read at its start.
TEST_F(ProbeAppPrefsTest, TwoProcessesSettingDifferentKeysAtOnceLoseNothing) {
  const std::string rc = path("home/.config/Dravik/dravikrc");
  const std::string probe_path = probe_program();
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Both values change with the round, as 703 and "Bar3" in round 3, so a line left from the
    // round before cannot pass for this one's.
    const std::string width = std::to_string(700 + round), bar = "Bar" + std::to_string(round);
    // With sh -c the first argument after the script is $0, here the probe, then $1 the width and
    // $2 the bar. Waiting for each process by its number carries a failure of either into the
    // shell's own status.
    CommandResult both = run_command(
        {"sh", "-c", "\"$0\" prefs set last-window-width \"$1\" >/dev/null & a=$!; "
                     "\"$0\" prefs set last-location-bar \"$2\" >/dev/null & b=$!; "
                     "wait $a && wait $b",
         probe_path, width, bar});
    ASSERT_EQ(both.status, 0) << both.err;
    const std::string text = read_file(rc);
    EXPECT_NE(text.find("\nLastWindowWidth=" + width + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nLastLocationBar=" + bar + "\n"), std::string::npos) << text;
  }
}

TEST_F(ProbeAppPrefsTest, PrefsRefusalsAndUsage) {
  // A refused value still prints the setting in force, 480, so the output and the status have to
  // be looked at together.
  CommandResult refused = probe({"prefs", "set", "last-window-height", "0"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "480\n");
  EXPECT_NE(refused.err.find("out of range"), std::string::npos) << refused.err;

  CommandResult unknown = probe({"prefs", "get", "no-such-preference"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no preference \"no-such-preference\""), std::string::npos) << unknown.err;

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"prefs"}, {"prefs", "get"}, {"prefs", "set", "last-view"}, {"prefs", "put", "a", "b"}}) {
    EXPECT_EQ(probe(args).status, 2) << args.size();
  }
}

TEST_F(ProbeAppPrefsTest, MetaScopesAndRemoval) {
  const std::string a = path("A");
  EXPECT_EQ(probe({"meta", "set", a, "view-type", "DravikCompactView", "7"}).status, 0);
  EXPECT_EQ(probe({"meta", "set", a, "2", "64", "2"}).status, 0);
  EXPECT_EQ(probe({"meta", "set", a, "emblems", "emblem-cool;emblem-important"}).status, 0);

  // The last number of a "set" is a sum of scopes: 1 the folder itself, 2 its direct children, and
  // the 4 left in 7 reaches deeper ones. So view-type, set with 7, is found at A and A/B/C, while
  // icon-size, set with 2 under its key number "2", is found at A/B and not at A/B/C.
  struct Case {
    std::string path;
    const char* key;
    int status;
    const char* out;
  } cases[] = {
      {a, "view-type", 0, "DravikCompactView\n"},
      {a + "/B/C", "view-type", 0, "DravikCompactView\n"},
      {a + "/B", "icon-size", 0, "64\n"},
      {a + "/B/C", "icon-size", 1, ""},
      {a, "emblems", 0, "emblem-cool;emblem-important\n"},
      {a + "/B", "0", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.key);
    CommandResult r = probe({"meta", "get", c.path, c.key});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }

  // The writer's default removes the entry.
  EXPECT_EQ(probe({"meta", "set", a, "view-type", "void", "1"}).status, 0);
  // Scope 1 took the entry from A itself, and the one for its children, written by the earlier 7,
  // still answers for A/B.
  EXPECT_EQ(probe({"meta", "get", a, "view-type"}).status, 1);
  EXPECT_EQ(probe({"meta", "get", a + "/B", "view-type"}).out, "DravikCompactView\n");

  EXPECT_EQ(probe({"meta", "get", a, "no-such-key"}).status, 2);
  // 8 lies beyond the highest sum, 7, and counts as a usage error.
  EXPECT_EQ(probe({"meta", "set", a, "view-type", "X", "8"}).status, 2);
  EXPECT_EQ(probe({"meta", "set", a, "view-type"}).status, 2);
}

}  // namespace
}  // namespace kal::test
