// "kalmora-probe columns" and its changes and watch, end to end: the
// column layout through the real preferences store and its file, read back
// by a fresh process, and outside edits of the file (in place and by
// rename) reaching a watching process.
#include <fcntl.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-process.h"

namespace kal::test {
namespace {

// Checks the column layout by running the probe as separate processes that share only the
// preferences file named here. Changes are made by one process, compared with the keys in the file
// and then read back by another. Refused arguments must leave no file behind. A background watcher
// has to announce edits that the test makes to the file itself, and the column editor is driven
// with real key presses while its output is read from a pipe.
constexpr const char* kRc = "home/.config/Dravik/dravikrc";

class ProbeColumnsTest : public HomeTest {
 protected:
  CommandResult probe(std::vector<std::string> args) {
    args.insert(args.begin(), probe_program());
    return run_command(args);
  }
  std::map<std::string, std::string> rc_keys() {
    std::map<std::string, std::string> keys;
    std::istringstream in(read_file(path(kRc)));
    std::string line;
    while (std::getline(in, line)) {
      // Splits at the first equals sign, so a value may hold more of them. Section headers are
      // skipped and sections are not told apart; of a key that appears twice, the last value wins.
      // A line with an equals sign can't be empty, which makes line[0] valid.
      auto eq = line.find('=');
      if (eq != std::string::npos && line[0] != '[') keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
  }
};

// Builds one output line from position, column, title, visibility, a flag and width. The flag is 0
// for NAME and 1 for the others: record(0, "NAME", "Name", 1, 200) gives "0",
// "DRAVIK_COLUMN_NAME", "Name", "1", "0" and "200", joined by tabs.
std::string record(int position, const char* column, const char* name, int visible, int width) {
  return std::to_string(position) + "\tDRAVIK_COLUMN_" + column + "\t" + name + "\t" + std::to_string(visible) + "\t" +
         (std::string(column) == "NAME" ? "0" : "1") + "\t" + std::to_string(width) + "\n";
}

// The layout with nothing stored: ten rows, the first four visible, and a width of 50 for all but
// Name.
const std::string kDefaultRecords = record(0, "NAME", "Name", 1, 200) + record(1, "SIZE", "Size", 1, 50) +
                                    record(2, "TYPE", "Type", 1, 50) + record(3, "DATE_MODIFIED", "Date Modified", 1, 50) +
                                    record(4, "DATE_ACCESSED", "Date Accessed", 0, 50) + record(5, "OWNER", "Owner", 0, 50) +
                                    record(6, "PERMISSIONS", "Permissions", 0, 50) + record(7, "MIME_TYPE", "MIME Type", 0, 50) +
                                    record(8, "GROUP", "Group", 0, 50) + record(9, "NONE", "Natural Order", 0, 50);

// A key the file must not hold.
const char kAbsent[] = "<absent>";

TEST_F(ProbeColumnsTest, ChangesAreStoredAndReadBackByTheNextProcess) {
  // The file lists columns in this order, alphabetical with NONE last, whatever their rows on
  // screen. Widths are stored by the same positions: in "50,50,0,50,32767,50,50,1,50,50" the third
  // is GROUP, the fifth NAME and the eighth SIZE.
  const std::string all_names =
      "DRAVIK_COLUMN_DATE_ACCESSED,DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_GROUP,DRAVIK_COLUMN_MIME_TYPE,"
      "DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_OWNER,DRAVIK_COLUMN_PERMISSIONS,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE,"
      "DRAVIK_COLUMN_NONE";
  // Each command runs in a process of its own, so a later one builds on what earlier ones stored.
  // In "reversed", five exchanges swap row i with row 9 - i, which turns the ten rows around.
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> commands;
    std::map<std::string, std::string> keys;  // expected in the file
    std::string records;                      // empty: the defaults
  } const cases[] = {
      // Only what changed is written: the keys never set stay out of the file.
      {"defaults", {{"visible", "DRAVIK_COLUMN_GROUP", "1"}, {"visible", "DRAVIK_COLUMN_GROUP", "0"}},
       {{"LastDetailsViewColumnOrder", kAbsent},
        {"LastDetailsViewVisibleColumns",
         "DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE"},
        {"LastDetailsViewColumnWidths", kAbsent}},
       ""},
      {"all shown",
       {{"visible", "DRAVIK_COLUMN_DATE_ACCESSED", "1"}, {"visible", "DRAVIK_COLUMN_GROUP", "1"},
        {"visible", "DRAVIK_COLUMN_MIME_TYPE", "1"}, {"visible", "DRAVIK_COLUMN_OWNER", "1"},
        {"visible", "DRAVIK_COLUMN_PERMISSIONS", "1"}, {"visible", "DRAVIK_COLUMN_NONE", "1"}},
       {{"LastDetailsViewVisibleColumns", all_names}},
       record(0, "NAME", "Name", 1, 200) + record(1, "SIZE", "Size", 1, 50) + record(2, "TYPE", "Type", 1, 50) +
           record(3, "DATE_MODIFIED", "Date Modified", 1, 50) + record(4, "DATE_ACCESSED", "Date Accessed", 1, 50) +
           record(5, "OWNER", "Owner", 1, 50) + record(6, "PERMISSIONS", "Permissions", 1, 50) +
           record(7, "MIME_TYPE", "MIME Type", 1, 50) + record(8, "GROUP", "Group", 1, 50) +
           record(9, "NONE", "Natural Order", 1, 50)},
      {"reversed",
       {{"exchange", "0", "9"}, {"exchange", "1", "8"}, {"exchange", "2", "7"}, {"exchange", "3", "6"},
        {"exchange", "4", "5"}},
       {{"LastDetailsViewColumnOrder",
         "DRAVIK_COLUMN_NONE,DRAVIK_COLUMN_GROUP,DRAVIK_COLUMN_MIME_TYPE,DRAVIK_COLUMN_PERMISSIONS,"
         "DRAVIK_COLUMN_OWNER,DRAVIK_COLUMN_DATE_ACCESSED,DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_TYPE,"
         "DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_NAME"}},
       record(0, "NONE", "Natural Order", 0, 50) + record(1, "GROUP", "Group", 0, 50) +
           record(2, "MIME_TYPE", "MIME Type", 0, 50) + record(3, "PERMISSIONS", "Permissions", 0, 50) +
           record(4, "OWNER", "Owner", 0, 50) + record(5, "DATE_ACCESSED", "Date Accessed", 0, 50) +
           record(6, "DATE_MODIFIED", "Date Modified", 1, 50) + record(7, "TYPE", "Type", 1, 50) +
           record(8, "SIZE", "Size", 1, 50) + record(9, "NAME", "Name", 1, 200)},
      {"odd widths",
       {{"width", "DRAVIK_COLUMN_SIZE", "1"}, {"width", "DRAVIK_COLUMN_NAME", "32767"},
        {"width", "DRAVIK_COLUMN_GROUP", "0"}},
       {{"LastDetailsViewColumnWidths", "50,50,0,50,32767,50,50,1,50,50"}},
       record(0, "NAME", "Name", 1, 32767) + record(1, "SIZE", "Size", 1, 1) + record(2, "TYPE", "Type", 1, 50) +
           record(3, "DATE_MODIFIED", "Date Modified", 1, 50) + record(4, "DATE_ACCESSED", "Date Accessed", 0, 50) +
           record(5, "OWNER", "Owner", 0, 50) + record(6, "PERMISSIONS", "Permissions", 0, 50) +
           record(7, "MIME_TYPE", "MIME Type", 0, 50) + record(8, "GROUP", "Group", 0, 0) +
           record(9, "NONE", "Natural Order", 0, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the defaults. For the first there may be no file yet, so the result is
    // ignored.
    g_unlink(path(kRc).c_str());
    std::string last;
    // The arguments are copied, because the case table is const and "columns" has to be put in
    // front.
    for (auto args : c.commands) {
      args.insert(args.begin(), "columns");
      CommandResult r = probe(args);
      ASSERT_EQ(r.status, 0) << r.err;
      // Only the output of the last command is kept, as the expected records describe the state
      // after all of them.
      last = r.out;
    }
    std::string expected = c.records.empty() ? kDefaultRecords : c.records;
    EXPECT_EQ(last, expected) << "printed after the change";
    auto keys = rc_keys();
    for (const auto& [key, value] : c.keys) {
      // Absence is tested with count(), because an empty value and a missing key would look the
      // same through operator[].
      if (value == kAbsent)
        EXPECT_EQ(keys.count(key), 0u) << key;
      else
        EXPECT_EQ(keys[key], value) << key;
    }
    // This process has made no change itself, so it can know the layout only from the file.
    CommandResult fresh = probe({"columns"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, expected) << "read by a fresh process";
  }
}

TEST_F(ProbeColumnsTest, RefusesWhatIsNoRowColumnOrWidth) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // nullptr: the usage
  } const cases[] = {
      {{"columns", "exchange", "0", "10"}, "rows run from 0 to 9"},
      {{"columns", "exchange", "-1", "2"}, "rows run from 0 to 9"},
      {{"columns", "visible", "DRAVIK_COLUMN_METAINFO", "1"}, "no column \"DRAVIK_COLUMN_METAINFO\""},
      {{"columns", "visible", "DRAVIK_COLUMN_SIZE", "2"}, "visible is 0 or 1"},
      {{"columns", "width", "DRAVIK_COLUMN_SIZE", "-5"}, "widths run from 0 to 32767"},
      {{"columns", "width", "DRAVIK_COLUMN_SIZE", "40000"}, "widths run from 0 to 32767"},
      {{"columns", "sideways"}, nullptr},
  };
  for (const Case& c : cases) {
    // Every case has at least two arguments, so index 1 exists.
    SCOPED_TRACE(c.args[1]);
    CommandResult r = probe(c.args);
    EXPECT_EQ(r.status, 2);
    // A null message stands for the usage text, expected when the subcommand itself is unknown.
    EXPECT_NE(r.err.find(c.message ? c.message : "usage: kalmora-probe columns"), std::string::npos) << r.err;
  }
  // Checked once after all the cases: a refused command that had stored anything would have
  // created the file.
  EXPECT_FALSE(g_file_test(path(kRc).c_str(), G_FILE_TEST_EXISTS)) << "nothing stored";
}

// The watching probe in the background.
class Watcher : public kal::test::ProbeProcess {
 public:
  Watcher() : ProbeProcess({"columns", "watch"}) {}
  // What came within MS, or until UNTIL came.
  std::string take_for(int ms, const std::string& until = "") {
    // With an empty UNTIL the condition is never true, so the full time passes; that is how
    // silence is tested. Otherwise the wait ends as soon as the text arrives, and MS is only the
    // limit.
    wait_for([&] { return !until.empty() && out().find(until) != std::string::npos; }, ms);
    return take();
  }
};

TEST_F(ProbeColumnsTest, WatchFollowsOutsideEditsWithinASecond) {
  // Storing one width creates the file, so there is something to read, edit and watch below.
  ASSERT_EQ(probe({"columns", "width", "DRAVIK_COLUMN_SIZE", "60"}).status, 0);
  std::string rc = read_file(path(kRc));
  Watcher watch;
  ASSERT_TRUE(watch.ok());
  // An announced change is expected as one line for each of the ten rows, then a single closing
  // "columns-changed".
  std::string every_row;
  for (int i = 0; i < 10; i++) every_row += "row-changed\t" + std::to_string(i) + "\n";
  every_row += "columns-changed\n";
  // The file holds only the keys set so far: a key not there yet is added.
  auto replace = [](std::string text, const std::string& key, const std::string& value) {
    // The newline in front ties the match to the start of a line, so a key that merely ends in
    // this name is not hit. In "[S]\nK=1\nL=2\n" the search for K finds the first newline, the
    // step forward lands on K, and "K=1" is replaced up to the next newline.
    size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return text + key + "=" + value + "\n";
    ++at;
    // On a last line without a newline, end is npos and the replacement runs to the end of the
    // text.
    size_t end = text.find('\n', at);
    return text.replace(at, end - at, key + "=" + value);
  };
  // A change of order or visibility must be announced, while a change of widths alone must print
  // nothing, however the file was replaced.
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    bool by_rename;
    bool announced;
  } const cases[] = {
      {"order, in place", "LastDetailsViewColumnOrder", "DRAVIK_COLUMN_GROUP", false, true},
      {"visibility, by rename", "LastDetailsViewVisibleColumns", "DRAVIK_COLUMN_OWNER", true, true},
      {"widths only", "LastDetailsViewColumnWidths", "1,2,3,4,5,6,7,8,9,10", false, false},
      {"widths by rename", "LastDetailsViewColumnWidths", "9,9", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Edits add up in rc, so each write differs from the file before it by one key and the output
    // can be put down to that key.
    rc = replace(rc, c.key, c.value);
    if (c.by_rename) {
      // The new text is written beside the file and renamed over it, so the path then leads to a
      // different file, which the watcher must still follow.
      write_file(std::string(kRc) + ".new", rc);
      ASSERT_EQ(g_rename(path(std::string(kRc) + ".new").c_str(), path(kRc).c_str()), 0);
    } else {
      // An editor that rewrites the file where it is.
      int fd = open(path(kRc).c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      // Opening with O_TRUNC has already emptied the file, so the full text goes back in one write
      // and its length is checked.
      ASSERT_EQ(write(fd, rc.data(), rc.size()), ssize_t(rc.size()));
      close(fd);
    }
    std::string seen = watch.take_for(1000, c.announced ? "columns-changed\n" : "");
    // Compared exactly: a missing row, an extra one or any output for a change of widths fails.
    EXPECT_EQ(seen, c.announced ? every_row : "");
  }
  CommandResult now = probe({"columns"});
  // The stored order names only GROUP, which puts it in row 0. The visible list names only OWNER,
  // so GROUP is hidden. The last widths, "9,9", cover just the first two columns in file order, so
  // GROUP and OWNER keep the default of 50.
  EXPECT_NE(now.out.find("0\tDRAVIK_COLUMN_GROUP\tGroup\t0\t1\t50\n"), std::string::npos) << now.out;
  EXPECT_NE(now.out.find("DRAVIK_COLUMN_OWNER\tOwner\t1\t1\t50\n"), std::string::npos) << now.out;
}

// The editor without a parent, driven by keys: the buttons that may act
// after each change, and its end with the dialog.
TEST_F(ProbeColumnsTest, ColumnEditorPrintsTheButtonsThatMayAct) {
  if (!ensure_gtk()) GTEST_SKIP() << "no display";
  KAL_REQUIRE_PROGRAM("xdotool");
  std::string program = probe_program();
  const gchar* argv[] = {program.c_str(), "column-editor", nullptr};
  GPid pid = 0;
  int out = -1, err = -1;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                       nullptr, &pid, nullptr, &out, &err, nullptr));
  // Reading must not block: the loop below reads until nothing is left and then has to return to
  // its deadline check.
  fcntl(out, F_SETFL, O_NONBLOCK);
  std::string text;
  auto wait_for_text = [&](const std::string& wanted) {
    // Text piles up over all the calls and is never cleared. A wanted string can therefore begin
    // with the line before it, which proves the order as well as the new line.
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (text.find(wanted) == std::string::npos && g_get_monotonic_time() < end) {
      struct pollfd fds[1] = {{out, POLLIN, 0}};
      poll(fds, 1, 20);
      char buffer[1024];
      ssize_t n;
      while ((n = read(out, buffer, sizeof buffer)) > 0) text.append(buffer, gsize(n));
    }
    return text.find(wanted) != std::string::npos;
  };
  EXPECT_TRUE(wait_for_text("down\n")) << "Name, the first row, only moves down: " << text;
  CommandResult found = run_command({"xdotool", "search", "--sync", "--name", "Configure Columns"});
  ASSERT_EQ(found.status, 0) << found.err;
  // The search prints one window id per line, and the first is taken.
  std::string window = found.out.substr(0, found.out.find('\n'));
  // The keys go to whichever window has the focus, so it must be on the dialog before the first
  // one.
  run_command({"xdotool", "windowfocus", "--sync", window});
  run_command({"xdotool", "key", "Down"});
  EXPECT_TRUE(wait_for_text("down\nup,down,hide\n")) << text;
  // End selects the last row, Natural Order, which can't move down and is hidden by default, hence
  // "up,show".
  run_command({"xdotool", "key", "End"});
  EXPECT_TRUE(wait_for_text("up,down,hide\nup,show\n")) << text;
  run_command({"xdotool", "key", "Escape"});
  // The value -1 does not count as a normal exit, so a dialog still running after 5 s fails the
  // check and is then killed and reaped.
  int status = -1;
  for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) != pid; i++) g_usleep(10000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ends with the dialog";
  if (!WIFEXITED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(out);
  close(err);
}

}  // namespace
}  // namespace kal::test
