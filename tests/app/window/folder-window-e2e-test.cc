// A main window opened as the program opens it ("kalmora-probe
// window-watch"), driven with xdotool as a user would, and checked by the
// rows its view shows, the status bar text and the dialogs it raises: the
// window shows before its folder is read, links to folders sort among the
// folders from the first paint on, changes on disk reach the sizes shown,
// and a folder the user may not read says so.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-process.h"
#include "vfs/dravik-vfs-init.h"

namespace kal::test {
namespace {

// The Size column's text for PATH: a folder's own size is the file
// system's (4 kB on ext4, tens of bytes on tmpfs).
std::string size_text(const std::string& path) {
  GStatBuf st;
  if (g_stat(path.c_str(), &st) != 0) return "?";
  kal::GChars text(dravik_vfs_humanize_size(guint64(st.st_size), nullptr, 0));
  return text.get();
}

class FolderWindowTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    KAL_REQUIRE_PROGRAM("xdotool");
    // No side pane: only the view lists the folder.
    write_file("home/.config/Dravik/dravikrc", "[Configuration]\nLastSidePane=void\nMiscFoldersFirst=TRUE\n");
  }
  void make_dir(const std::string& relative) { g_mkdir_with_parents(path(relative).c_str(), 0755); }

  // Starts the watching window on FOLDER and finds it on the screen.
  void open(const std::string& folder, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"window-watch"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(folder);
    watch_ = std::make_unique<ProbeProcess>(args);
    ASSERT_TRUE(watch_->ok()) << watch_->err();
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (window_.empty() && g_get_monotonic_time() < end) {
      CommandResult found = run_command({"xdotool", "search", "--onlyvisible", "--name", " - File Manager$"});
      if (found.status == 0 && !found.out.empty()) window_ = found.out.substr(0, found.out.find('\n'));
      if (window_.empty()) watch_->pause(50);
    }
    ASSERT_FALSE(window_.empty()) << "no main window";
  }
  void keys(const std::string& keys) {
    run_command({"xdotool", "windowfocus", "--sync", window_});
    run_command({"xdotool", "key", "--clearmodifiers", keys});
  }
  void type(const std::string& text) { run_command({"xdotool", "type", "--delay", "20", text}); }

  // The last whole report of the view ("state ...", "status ...", "row ..."
  // lines), or "" before the first.
  std::string report() {
    const std::string& out = watch_->out();
    size_t end = out.rfind("\n.\n");
    if (end == std::string::npos) return "";
    size_t start = out.rfind("state\t", end);
    return start == std::string::npos ? "" : out.substr(start, end + 1 - start);
  }
  // Waits until the view is not loading and its report holds every line.
  bool shows(const std::vector<std::string>& lines, int ms = 10000) {
    return watch_->wait_for(
        [&] {
          std::string now = report();
          if (now.rfind("state\t0\t", 0) != 0) return false;
          for (const std::string& line : lines)
            if (now.find(line + "\n") == std::string::npos) return false;
          return true;
        },
        ms);
  }
  // The names of the rows of the last report, joined by commas.
  std::string rows() {
    std::string names;
    std::string now = report();
    for (size_t at = now.find("row\t"); at != std::string::npos; at = now.find("\nrow\t", at + 1)) {
      size_t start = now.find("row\t", at) + 4;
      names += (names.empty() ? "" : ",") + now.substr(start, now.find('\t', start) - start);
    }
    return names;
  }
  bool rows_are(const std::string& expected) {
    return watch_->wait_for([&] { return report().rfind("state\t0\t", 0) == 0 && rows() == expected; });
  }

  std::unique_ptr<ProbeProcess> watch_;
  std::string window_;
};

TEST_F(FolderWindowTest, TheWindowShowsBeforeALargeFolderIsReadAndItsRowsComeIn) {
  make_dir("big/Folder");
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    g_snprintf(name, sizeof name, "file-%04d", i);
    write_file(std::string("big/") + name, "");
  }
  ASSERT_NO_FATAL_FAILURE(open(path("big")));
  // As the window maps, its view is loading under the busy cursor and has
  // no rows yet: the folder is read after the window is up.
  ASSERT_TRUE(watch_->wait_for([&] { return watch_->out().find("mapped\t") != std::string::npos; }));
  EXPECT_EQ(watch_->out().substr(watch_->out().find("mapped\t"), 23), "mapped\t1\t0\twatch\n") << watch_->out();
  // Then every file, in the order of a sorted view, folders first.
  EXPECT_TRUE(shows({"state\t0\t3001", "row\tFolder\t" + size_text(path("big/Folder")), "row\tfile-0000\t0 B",
                     "row\tfile-0038\t0 B"}))
      << report();
  EXPECT_EQ(rows().substr(0, 31), "Folder,file-0000,file-0001,file") << rows();
  EXPECT_EQ(report().find("Loading folder contents..."), std::string::npos) << report();
}

TEST_F(FolderWindowTest, ALinkToAFolderSortsAmongTheFoldersOnTheFirstPaintAfterBackAndAfterAViewSwitch) {
  make_dir("pics");
  make_dir("shown/zeta");
  for (const char* name : {"a.txt", "b.txt", "q.txt"}) write_file(std::string("shown/") + name, "x");
  ASSERT_EQ(symlink(path("pics").c_str(), path("shown/pics-link").c_str()), 0);
  const std::string order = "pics-link,zeta,a.txt,b.txt,q.txt";

  ASSERT_NO_FATAL_FAILURE(open(path("shown")));
  EXPECT_TRUE(rows_are(order)) << report();

  // Into the folder by its location, then Back.
  keys("ctrl+l");
  watch_->pause(300);
  type(path("shown/zeta"));
  run_command({"xdotool", "key", "Return"});
  EXPECT_TRUE(shows({"state\t0\t0"})) << report();
  keys("alt+Left");
  EXPECT_TRUE(rows_are(order)) << report();

  // The details view and back to the icons: the same order each time.
  for (const char* view : {"ctrl+alt+2", "ctrl+alt+1"}) {
    SCOPED_TRACE(view);
    keys(view);
    watch_->pause(500);
    EXPECT_TRUE(rows_are(order)) << report();
  }
}

TEST_F(FolderWindowTest, AChangeOnDiskReachesTheSizeColumnAndTheStatusBarAlsoAfterARename) {
  write_file("sizes/grow.txt", "0123456789");
  ASSERT_NO_FATAL_FAILURE(open(path("sizes")));
  ASSERT_TRUE(shows({"row\tgrow.txt\t10 B"})) << report();
  EXPECT_NE(report().find("status\t1 item (10 B), Free space: "), std::string::npos) << report();

  // Written to by another program: the row and the folder's text follow.
  write_file("sizes/grow.txt", std::string(5120, 'x'));
  EXPECT_TRUE(shows({"row\tgrow.txt\t5.0 kB"})) << report();
  EXPECT_NE(report().find("status\t1 item (5.0 kB), Free space: "), std::string::npos) << report();

  // Selected, the text names the file with its size; the file grows again
  // and is renamed in the window: the text says the new name and size.
  keys("ctrl+a");
  EXPECT_TRUE(shows({"status\t\"grow.txt\" (5.0 kB) plain text document"})) << report();
  write_file("sizes/grow.txt", std::string(7168, 'x'));
  EXPECT_TRUE(shows({"status\t\"grow.txt\" (7.0 kB) plain text document"})) << report();
  keys("F2");
  // The rename dialog has the focus.
  watch_->pause(1000);
  run_command({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
  type("grown.txt");
  run_command({"xdotool", "key", "Return"});
  EXPECT_TRUE(shows({"row\tgrown.txt\t7.0 kB"})) << report();
  EXPECT_TRUE(g_file_test(path("sizes/grown.txt").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_NE(report().find("\"grown.txt\" (7.0 kB)"), std::string::npos) << report();
}

TEST_F(FolderWindowTest, AFolderTheUserMayNotReadCarriesItsEmblemAndSaysWhyItCannotBeOpened) {
  // Only another user meets the folder's mode; the tree is theirs.
  make_dir("mine/locked");
  write_file("mine/other/inside", "x");
  give_to_unprivileged(path("mine"));
  ASSERT_EQ(g_chmod(path("mine/locked").c_str(), 0), 0);
  const std::vector<std::string> env = {"LANG=C", "LC_ALL=C"};

  // The folder's icon in its parent carries the unreadable emblem.
  CommandResult parent =
      run_command_unprivileged({probe_program(), "window-watch", "--emblems", "--for", "3000", path("mine")}, env);
  EXPECT_EQ(parent.status, 0) << parent.err;
  const std::string locked = "row\tlocked\t" + size_text(path("mine/locked")) + "\temblem-noread\n";
  EXPECT_NE(parent.out.find(locked), std::string::npos) << parent.out;
  const std::string other = "row\tother\t" + size_text(path("mine/other")) + "\t\n";
  EXPECT_NE(parent.out.find(other), std::string::npos) << parent.out;

  // Opened, it tells the folder and the reason, and shows nothing of it.
  CommandResult opened =
      run_command_unprivileged({probe_program(), "window-watch", "--for", "3000", path("mine/locked")}, env);
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(opened.out.find("dialog\tFailed to open directory \"locked\".\tPermission denied.\n"), std::string::npos)
      << opened.out;
  EXPECT_EQ(opened.out.find("row\t"), std::string::npos) << opened.out;
  // The window is not busy behind the message.
  EXPECT_EQ(opened.out.find("Loading folder contents..."), std::string::npos) << opened.out;
  g_chmod(path("mine/locked").c_str(), 0755);
}

}  // namespace
}  // namespace kal::test
