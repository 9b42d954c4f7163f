// Command lines of any quoting, made up at random from the characters that
// change how a command line splits: whatever a file name holds, the words
// come out as they do for a harmless name, with only that name replaced.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

using Words = std::vector<std::string>;

class ExecQuotingTest : public kal::test::VfsHomeTest {
 protected:
  // The words, or nothing when the command line does not split.
  // NAME also stands for the icon, the entry's name and its desktop file.
  bool parse(const std::string& exec, const std::string& file, bool expand, Words* out,
             const std::string& name = std::string()) {
    GList* list = g_list_append(nullptr, dravik_vfs_path_new(file.c_str(), nullptr));
    gchar** argv = nullptr;
    std::string desktop = "/k/" + name;
    bool ok = dravik_vfs_exec_parse(exec.c_str(), expand, list, name.empty() ? nullptr : name.c_str(),
                                    name.empty() ? nullptr : name.c_str(), name.empty() ? nullptr : desktop.c_str(),
                                    FALSE, nullptr, &argv, nullptr);
    out->clear();
    for (gchar** a = argv; ok && *a != nullptr; ++a) out->push_back(*a);
    g_strfreev(argv);
    dravik_vfs_path_list_free(list);
    return ok;
  }
};

std::string replace_all(std::string word, const std::string& from, const std::string& to) {
  for (size_t at = word.find(from); at != std::string::npos; at = word.find(from, at + to.size()))
    word.replace(at, from.size(), to);
  return word;
}

TEST_F(ExecQuotingTest, RandomQuotingNeverLetsANameSplitOrEscape) {
  const char* const pieces[] = {"a", " ", "'", "\"", "\\", "%f", "%F", "%n", "%N", "%%", "$", "$HOME", "${X}",
                                "#", "\n", "%", "x=", "-", "%d", "%D", "%c", "%k", "%i", "\t"};
  const char* const names[] = {"a b",  "it's",   "say \"hi\"", "$(touch PWNED)", "`id`", "x;y", "a|b",  "new\nline",
                               "-T",   "back\\", "\\'",        "100%f",          "%%",   "#c",  "\"'\\", "*"};
  const std::string harmless = "/folder/QQQ/QQQ";
  std::mt19937 random(20261231);
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string exec = "prog ";
    int length = 1 + int(random() % 8);
    for (int i = 0; i < length; ++i) exec += pieces[random() % (sizeof(pieces) / sizeof(*pieces))];
    bool expand = random() % 2 == 0;
    Words expected;
    if (!parse(exec, harmless, expand, &expected, "QQQ")) continue;
    ++compared;
    for (const char* name : names) {
      SCOPED_TRACE("command line [" + exec + "] expand " + std::to_string(expand) + " name [" + name + "]");
      Words got;
      ASSERT_TRUE(parse(exec, replace_all(harmless, "QQQ", name), expand, &got, name));
      Words want;
      for (const std::string& w : expected) want.push_back(replace_all(w, "QQQ", name));
      ASSERT_EQ(got, want);
    }
  }
  EXPECT_GT(compared, 500);
}

// A field code in a comment: a newline in the name must not end the
// comment and hand the rest of the name to the parser as words.
TEST_F(ExecQuotingTest, NameInACommentAddsNoWords) {
  for (const char* exec : {"prog %f # or %f", "prog %f #%f", "prog %f\\\n#%f"}) {
    SCOPED_TRACE(exec);
    Words got;
    ASSERT_TRUE(parse(exec, "/d/x\n evil args '", false, &got));
    EXPECT_EQ(got, (Words{"prog", "/d/x\n evil args '"}));
  }
}

}  // namespace
