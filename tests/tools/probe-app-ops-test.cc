// "kalmora-probe app-*" end to end on the harness's own display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-app-fixture.h"

namespace {

// Runs the probe's file operations on real files in the test home and checks the exit status, the
// printed records and what is left on disk. A record is one line whose kind stands before the
// first tab, and records() picks out one kind so that questions, progress and new files can be
// compared apart. An operation's question is answered beforehand by an --answer argument, so no
// test waits for a person. The commands within a test build on the files the earlier ones left, so
// their order matters.
class ProbeAppOps : public kal::test::ProbeAppTest {
 protected:
  // The records of one kind, the kind's field dropped.
  static std::vector<std::string> records(const std::string& out, const std::string& kind) {
    std::vector<std::string> found;
    size_t start = 0;
    // A last line without a line end gives npos: substr then takes the rest, and the break is
    // needed because npos + 1 wraps to 0 and would start the scan again for ever.
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      std::string line = out.substr(start, end - start);
      if (line.rfind(kind + "\t", 0) == 0) found.push_back(line.substr(kind.size() + 1));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return found;
  }
};

TEST_F(ProbeAppOps, CopyAnswersTheReplaceQuestion) {
  write_file("home/src/a.txt", "new");
  write_file("home/dst/a.txt", "old");
  struct Case {
    const char* answer;
    const char* content;
  } cases[] = {{"--answer=no", "old"}, {"--answer=yes", "new"}};
  // "no" has to come first: it leaves "old" in place, so the "yes" run still finds a file to ask
  // about.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    auto r = probe({"app-copy", c.answer, home() + "/src/a.txt", home() + "/dst"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(records(r.out, "progress"), std::vector<std::string>{"Copying files..."});
    // Skipping 9 characters passes "--answer=", so "--answer=yes" leaves "yes", the answer the
    // record ends with.
    EXPECT_EQ(records(r.out, "dialog"),
              std::vector<std::string>{std::string("Confirm to replace files\t\t\t") + (c.answer + 9)});
    EXPECT_EQ(read_file(home() + "/dst/a.txt"), c.content);
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "done\n");
  }
}

TEST_F(ProbeAppOps, TrashRestoreDeleteAndEmpty) {
  std::string file = write_file("home/docs/a.txt", "a");
  auto r = probe({"app-trash", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(records(r.out, "dialog").empty()) << "no question for the trash";
  EXPECT_FALSE(exists(file));

  r = probe({"app-restore", "trash:///0-a.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(records(r.out, "new-files"), std::vector<std::string>{"file://" + file});
  EXPECT_EQ(read_file(file), "a");

  r = probe({"app-delete", "--answer=cancel", file});
  // The line break inside the message is expected as a backslash and an n, which keeps the record
  // on one line.
  EXPECT_EQ(records(r.out, "dialog"),
            std::vector<std::string>{"\tAre you sure that you want to\\npermanently delete \"a.txt\"?\t"
                                     "If you delete a file, it is permanently lost.\tcancel"});
  EXPECT_TRUE(exists(file));

  ASSERT_EQ(probe({"app-trash", file}).status, 0);
  r = probe({"app-empty-trash", "--answer=yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(records(r.out, "dialog").size(), 1u);
  EXPECT_FALSE(exists(home() + "/.local/share/Trash/files/a.txt"));
  EXPECT_FALSE(exists(file));
}

TEST_F(ProbeAppOps, FailuresAndBadArguments) {
  write_file("home/dst/x", "");
  auto r = probe({"app-link", "--answer=close", "/", home() + "/dst"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(records(r.out, "dialog"),
            std::vector<std::string>{"\tFailed to launch operation.\t" + std::string(g_strerror(EINVAL)) + ".\tclose"});

  for (const std::vector<std::string>& args : {std::vector<std::string>{"app-copy", home() + "/dst/x"},
                                               {"app-empty-trash", "extra"},
                                               {"app-trash"}}) {
    // Status 2 stands for arguments refused, as against 1 above for an operation that was started
    // and failed.
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(probe(args).status, 2);
  }
}

}  // namespace
