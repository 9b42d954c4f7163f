// The rename run: swaps, cycles and chains in either list order end with
// every file under its new name; a target taken by a file outside the list
// is asked about, and skip, revert and cancel leave every file under its
// old or its new name (inodes compared before and after), through the
// probe's "bulk-rename"; the bar's counts and the questions of the widget
// itself.
#include "app/dialogs/dravik-renamer-progress.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/kal-io.h"
#include "tests/app/dialogs/renamer-fixture.h"
#include "tests/support/kal-test-env.h"

namespace {

// lstat looks at a link itself, so a dangling link still has an inode to compare. A path that
// cannot be read gives 0.
ino_t inode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A folder that cannot be opened gives an empty set. Hidden names are kept, so a leftover
// temporary file shows up in the comparison whatever it is called.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
  closedir(d);
  return names;
}

// Collects what follows KIND and a tab, in output order: for "progress", the line "progress\t1/2"
// gives "1/2". A line that is KIND alone gives an empty string. The tab keeps a longer word with
// the same beginning from matching.
std::vector<std::string> records(const std::string& out, const std::string& kind) {
  std::vector<std::string> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line == kind)
      found.push_back("");
    else if (line.rfind(kind + "\t", 0) == 0)
      found.push_back(line.substr(kind.size() + 1));
  return found;
}

// The numbering renamers build a name from the text and the file's place in the list: with "f",
// the list f2, f1 gets the names f1, f2, which is a swap.
const std::vector<std::string> kNumberF = {"DravikSbrNumberRenamer", "TextMode=DRAVIK_SBR_TEXT_MODE_TN", "Text=f"};
const std::vector<std::string> kNumberY = {"DravikSbrNumberRenamer", "TextMode=DRAVIK_SBR_TEXT_MODE_TN", "Text=y"};
// Adds an "a" at the right end, so a becomes aa and aa becomes aaa: the first file's target is the
// second one's present name, which makes a chain.
const std::vector<std::string> kAppendA = {"DravikSbrInsertRenamer", "Mode=DRAVIK_SBR_INSERT_MODE_INSERT",
                                           "Offset=0", "OffsetMode=DRAVIK_SBR_OFFSET_MODE_RIGHT", "Text=a"};

// What holds a target name without being in the list. The dangling link is a kind of its own
// because a check that follows links would find nothing there, although the name is taken.
enum class Outsider { kNone, kFile, kFolder, kDanglingLink };

class RenameRunTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dir_ = home() + "/files";
    g_mkdir_with_parents(dir_.c_str(), 0755);
  }
  std::string dir_;
};

// A rename keeps the inode, so comparing inodes shows which file got which name. After a swap the
// folder holds the same names as before, and a listing alone could not tell that anything
// happened.
TEST_F(RenameRunTest, EveryFileEndsUnderItsOldOrNewName) {
  struct Case {
    const char* what;
    std::vector<std::string> renamer;
    std::vector<std::string> listed;      // in list order; all made as files
    Outsider outsider;
    std::string outsider_name;            // a target taken outside the list
    std::vector<std::string> answers;
    std::map<std::string, std::string> ends;  // old name -> name it ends under
    // The bar's "step/total" texts in order. A skip lowers the total: with x2 refused, x3 counts
    // as 2/2. A revert starts a new count over the renames already done: 1/1 after one, 1/2 and
    // 2/2 after two. A cancel adds nothing.
    std::vector<std::string> progress;
  } cases[] = {
      {"swap", kNumberF, {"f2", "f1"}, Outsider::kNone, "", {}, {{"f2", "f1"}, {"f1", "f2"}}, {"1/2", "2/2"}},
      {"3-cycle", kNumberF, {"f3", "f1", "f2"}, Outsider::kNone, "", {}, {{"f3", "f1"}, {"f1", "f2"}, {"f2", "f3"}},
       {"1/3", "2/3", "3/3"}},
      {"cycle behind a tail", kNumberF, {"f2", "f1", "g"}, Outsider::kNone, "", {},
       {{"f2", "f1"}, {"f1", "f2"}, {"g", "f3"}}, {"1/3", "2/3", "3/3"}},
      {"chain from its blocked end", kAppendA, {"a", "aa"}, Outsider::kNone, "", {}, {{"a", "aa"}, {"aa", "aaa"}},
       {"1/2", "2/2"}},
      {"chain from its free end", kAppendA, {"aa", "a"}, Outsider::kNone, "", {}, {{"a", "aa"}, {"aa", "aaa"}},
       {"1/2", "2/2"}},
      {"file in the way, skip", kNumberY, {"x1", "x2", "x3"}, Outsider::kFile, "y2", {"skip"},
       {{"x1", "y1"}, {"x2", "x2"}, {"x3", "y3"}}, {"1/3", "2/3", "2/2"}},
      {"folder in the way, revert", kNumberY, {"x1", "x2", "x3"}, Outsider::kFolder, "y2", {"revert"},
       {{"x1", "x1"}, {"x2", "x2"}, {"x3", "x3"}}, {"1/3", "2/3", "1/1"}},
      {"dangling link in the way, cancel", kNumberY, {"x1", "x2", "x3"}, Outsider::kDanglingLink, "y2", {"cancel"},
       {{"x1", "y1"}, {"x2", "x2"}, {"x3", "x3"}}, {"1/3", "2/3"}},
      // The revert must put the chain back from its other end.
      {"chain reverted", kAppendA, {"a", "aa", "z"}, Outsider::kFile, "za", {"revert"},
       {{"a", "a"}, {"aa", "aa"}, {"z", "z"}}, {"1/3", "2/3", "3/3", "1/2", "2/2"}},
      {"swap reverted", kNumberF, {"f2", "f1", "x"}, Outsider::kFile, "f3", {"revert"},
       {{"f2", "f2"}, {"f1", "f1"}, {"x", "x"}}, {"1/3", "2/3", "3/3", "1/2", "2/2"}},
      {"swap cancelled after a failure", kNumberF, {"f2", "f1", "x"}, Outsider::kFile, "f3", {"cancel"},
       {{"f2", "f1"}, {"f1", "f2"}, {"x", "x"}}, {"1/3", "2/3", "3/3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Names such as f1 and y2 come back in several cases, so the folder is emptied first; a
    // leftover would block a target or spoil the final listing.
    kal::remove_tree(dir_);
    g_mkdir_with_parents(dir_.c_str(), 0755);
    std::map<std::string, ino_t> inodes;
    for (const auto& name : c.listed) {
      write_file("home/files/" + name, name);
      inodes[name] = inode_of(dir_ + "/" + name);
    }
    std::string outsider = dir_ + "/" + c.outsider_name;
    if (c.outsider == Outsider::kFile) write_file("home/files/" + c.outsider_name, "outside");
    if (c.outsider == Outsider::kFolder) g_mkdir(outsider.c_str(), 0755);
    if (c.outsider == Outsider::kDanglingLink) {
      ASSERT_EQ(symlink("/no/such/target", outsider.c_str()), 0);
    }
    ino_t outsider_inode = c.outsider != Outsider::kNone ? inode_of(outsider) : 0;

    // Answers come first, then the renamer with its settings, "--" and the files. The files keep
    // their listed order because the numbering follows it, and so does whether a chain is met from
    // its blocked or its free end.
    std::vector<std::string> argv = {kal::test::probe_program(), "bulk-rename"};
    for (const auto& answer : c.answers) argv.push_back("--answer=" + answer);
    argv.insert(argv.end(), c.renamer.begin(), c.renamer.end());
    argv.push_back("--");
    for (const auto& name : c.listed) argv.push_back(dir_ + "/" + name);
    auto result = kal::test::run_command(argv);
    ASSERT_EQ(result.status, 0) << result.err << result.out;
    EXPECT_EQ(records(result.out, "progress"), c.progress) << result.out;
    EXPECT_EQ(records(result.out, "answer"), c.answers);
    EXPECT_EQ(records(result.out, "finished").size(), 1u);

    std::set<std::string> expected_names;
    // Looks for each old file's inode under the name it should end with: after the swap, f1 must
    // hold the inode recorded for f2.
    for (const auto& [old_name, end_name] : c.ends) {
      EXPECT_EQ(inode_of(dir_ + "/" + end_name), inodes[old_name]) << old_name << " should be " << end_name;
      expected_names.insert(end_name);
    }
    if (c.outsider != Outsider::kNone) {
      EXPECT_EQ(inode_of(outsider), outsider_inode) << "the file outside the list is untouched";
      expected_names.insert(c.outsider_name);
    }
    // Nothing left under a temporary name, nothing lost.
    EXPECT_EQ(names_in(dir_), expected_names);
  }
}

// The wording follows what can still be done. With y2 taken, x1 is already y1 when x2 fails, so
// there is a rename to undo. With y1 taken nothing is undone but x2 remains, so only skipping is
// asked about. With a single file neither is left and the error text stands first.
TEST_F(RenameRunTest, TheQuestionOffersWhatIsLeftToDo) {
  struct Case {
    const char* what;
    std::vector<std::string> listed;
    std::string taken;
    std::string secondary_start;
  } cases[] = {
      {"a failure after a rename", {"x1", "x2"}, "y2", "You can either choose to skip"},
      {"a failure of the first file", {"x1", "x2"}, "y1", "Do you want to skip this file"},
      {"a failure of the only file", {"x1"}, "y1", "File exists."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kal::remove_tree(dir_);
    g_mkdir_with_parents(dir_.c_str(), 0755);
    for (const auto& name : c.listed) write_file("home/files/" + name, "");
    write_file("home/files/" + c.taken, "");
    std::vector<std::string> argv = {kal::test::probe_program(), "bulk-rename", "--answer=revert"};
    argv.insert(argv.end(), kNumberY.begin(), kNumberY.end());
    argv.push_back("--");
    for (const auto& name : c.listed) argv.push_back(dir_ + "/" + name);
    auto result = kal::test::run_command(argv);
    ASSERT_EQ(result.status, 0) << result.err;
    auto failed = records(result.out, "failed");
    ASSERT_EQ(failed.size(), 1u) << result.out;
    // The leading tab ties the text to the start of a field, so the same words further on in the
    // message do not count.
    EXPECT_NE(failed[0].find("\t" + c.secondary_start), std::string::npos) << failed[0];
  }
}

class RenamerProgressTest : public kal::test::RenamerTest {};

TEST_F(RenamerProgressTest, AnEmptyRunLeavesTheBarAndARunInsideARunDoesNothing) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* progress = dravik_renamer_progress_new();
  gtk_container_add(GTK_CONTAINER(window), progress);
  GtkProgressBar* bar = _dravik_renamer_progress_get_bar(DRAVIK_RENAMER_PROGRESS(progress));
  // A marker text: it would be overwritten if the run with an empty list touched the bar.
  gtk_progress_bar_set_text(bar, "untouched");
  dravik_renamer_progress_run(DRAVIK_RENAMER_PROGRESS(progress), nullptr);
  EXPECT_STREQ(gtk_progress_bar_get_text(bar), "untouched");
  EXPECT_FALSE(dravik_renamer_progress_running(DRAVIK_RENAMER_PROGRESS(progress)));

  // A nested run from inside a running one returns at once.
  auto a = file_for(make_file("a"));
  auto b = file_for(make_file("b"));
  GList* pairs = g_list_append(nullptr, dravik_renamer_pair_new(a.get(), "a2"));
  GList* inner = g_list_append(nullptr, dravik_renamer_pair_new(b.get(), "b2"));
  // Passed to the handler by address, so it must outlast the run. was_running starts false and
  // stays so if the handler is never called, which fails the test.
  struct Nested {
    GtkWidget* progress;
    GList* inner;
    bool was_running = false;
  } nested{progress, inner};
  // The bar's text changes while the outer run is under way, which puts the handler inside that
  // run. It is connected after the marker text was set, so that change does not call it.
  g_signal_connect(bar, "notify::text", G_CALLBACK(+[](GObject*, GParamSpec*, Nested* n) {
                     n->was_running = dravik_renamer_progress_running(DRAVIK_RENAMER_PROGRESS(n->progress));
                     dravik_renamer_progress_run(DRAVIK_RENAMER_PROGRESS(n->progress), n->inner);
                   }),
                   &nested);
  dravik_renamer_progress_run(DRAVIK_RENAMER_PROGRESS(progress), pairs);
  EXPECT_TRUE(nested.was_running);
  EXPECT_STREQ(a->info->display_name, "a2");
  EXPECT_STREQ(b->info->display_name, "b") << "the inner run did nothing";
  EXPECT_EQ(g_list_length(pairs), 1u) << "the caller's list stays as it was";
  dravik_renamer_pair_list_free(pairs);
  dravik_renamer_pair_list_free(inner);
  gtk_widget_destroy(window);
}

}  // namespace
