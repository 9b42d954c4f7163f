// Opening things in the real kalmora program under the test X server,
// driven with xdotool as a user would and read through the window spy:
// a link to nothing, a program that needs a terminal, launchers from
// outside the applications folders, a new file over an existing one, a
// name with bytes that are not text, the properties of a file in a
// read-only folder and a location that does not exist.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/window/spied-program-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class LaunchTest : public SpiedProgramTest {
 protected:
  // Double-clicks the item NAME of FOLDER in the program started next.
  void find_item(const std::string& folder, const std::string& name) {
    ASSERT_TRUE(item_place(folder, name, &item_x_, &item_y_));
  }
  void click_item(int repeat) {
    run_command({"xdotool", "mousemove", "--window", window_, std::to_string(item_x_), std::to_string(item_y_)});
    g_usleep(200000);
    run_command({"xdotool", "click", "--repeat", std::to_string(repeat), "--delay", "80", "1"});
  }
  bool mapped_titled(const std::string& title) {
    for (const SpiedWindow& w : spied())
      if (w.kind == "map" && w.title == title) return true;
    return false;
  }

  int item_x_ = -1;
  int item_y_ = -1;
};

TEST_F(LaunchTest, BrokenLinkSaysItsTargetIsMissingAndOffersNoDefault) {
  make_dir("links");
  ASSERT_EQ(symlink((home() + "/links/gone.txt").c_str(), path("home/links/dangling").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/links", "dangling"));
  ASSERT_NO_FATAL_FAILURE(start({home() + "/links"}, "links"));
  click_item(2);
  SpiedWindow message = wait_message("does not exist");
  ASSERT_FALSE(message.xid.empty()) << "no message; windows:\n" << [&] {
    std::string all;
    for (const auto& w : spied()) all += w.text();
    return all;
  }();
  EXPECT_EQ(message.labels(),
            (std::vector<std::string>{"Failed to open file \"dangling\".",
                                      "The link target \"" + home() + "/links/gone.txt\" does not exist."}));
  EXPECT_EQ(message.buttons(), std::vector<std::string>{"Close*"});
  screenshot("launch-broken-link");
  keys_in(message, "Return");
  g_usleep(500000);
  // No chooser came up, so nothing could become the default for links.
  EXPECT_FALSE(mapped_titled("Open With"));
  EXPECT_FALSE(g_file_test(path("home/.local/share/applications/mimeapps.list").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(alive());
}

// File > Create Document > Empty File with the name of a file that is
// there: Enter in the question keeps the file, only the explicit Replace
// empties it, and one file gets no "to all" answers.
TEST_F(LaunchTest, EmptyFileOverAnExistingOneIsOnlyMadeByAnExplicitReplace) {
  make_file("docs/notes.txt", "keep me\n");
  ASSERT_NO_FATAL_FAILURE(start({home() + "/docs"}, "docs"));
  auto create = [&] {
    size_t seen = spied_count();
    keys("alt+f");
    g_usleep(300000);
    keys_to_focus("d");
    keys_to_focus("e");
    SpiedWindow dialog = wait_mapped([](const SpiedWindow& w) { return w.title == "New Empty File..."; }, seen);
    EXPECT_FALSE(dialog.xid.empty()) << "no create dialog";
    if (dialog.xid.empty()) return SpiedWindow();
    keys_in(dialog, "ctrl+a");
    type_in(dialog, "notes.txt");
    seen = spied_count();
    keys_in(dialog, "Return");
    return wait_message("already exists", seen);
  };

  SpiedWindow question = create();
  ASSERT_FALSE(question.xid.empty()) << "no question";
  EXPECT_EQ(question.labels(),
            (std::vector<std::string>{"The file \"notes.txt\" already exists.", "Do you want to overwrite it?"}));
  EXPECT_EQ(question.buttons(), (std::vector<std::string>{"Cancel*", "Replace"}));
  screenshot("launch-create-question");
  keys_in(question, "Return");
  g_usleep(1000000);
  EXPECT_EQ(read_file(home() + "/docs/notes.txt"), "keep me\n");

  question = create();
  ASSERT_FALSE(question.xid.empty()) << "no question the second time";
  keys_in(question, "alt+r");
  EXPECT_TRUE(wait_until_true([&] { return read_file(home() + "/docs/notes.txt").empty(); }));
  EXPECT_TRUE(alive());
}

// A launcher in a downloads folder that looks like a folder: Enter asks
// first, naming the file and its command line; Cancel (the default) runs
// nothing, "Mark as trusted" runs it and later runs go without a question
// until the file changes. One in the applications folder runs at once.
TEST_F(LaunchTest, LauncherFromOutsideTheApplicationsFoldersAsksFirst) {
  const std::string entry =
      "[Desktop Entry]\nType=Application\nName=Holiday Photos\nIcon=folder\nExec=touch PWNED\n";
  write_file("home/Downloads/holiday.desktop", entry, 0755);
  const std::string pwned = home() + "/Downloads/PWNED";
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/Downloads", "Holiday Photos"));
  ASSERT_NO_FATAL_FAILURE(start({home() + "/Downloads"}, "Downloads"));
  click_item(1);
  auto press_enter = [&] {
    size_t seen = spied_count();
    keys("Return");
    return wait_message("Launch \"holiday.desktop\"?", seen);
  };

  SpiedWindow question = press_enter();
  ASSERT_FALSE(question.xid.empty()) << "no question";
  ASSERT_EQ(question.labels().size(), 2u);
  EXPECT_NE(question.labels()[1].find("\n\ntouch PWNED\n\n"), std::string::npos) << question.labels()[1];
  EXPECT_EQ(question.buttons(), (std::vector<std::string>{"Cancel*", "Launch anyway", "Mark as trusted"}));
  screenshot("launch-untrusted-question");
  keys_in(question, "Return");
  g_usleep(1000000);
  EXPECT_FALSE(g_file_test(pwned.c_str(), G_FILE_TEST_EXISTS)) << "Cancel ran the launcher";

  question = press_enter();
  ASSERT_FALSE(question.xid.empty()) << "no question the second time";
  keys_in(question, "alt+m");
  ASSERT_TRUE(wait_until_true([&] { return g_file_test(pwned.c_str(), G_FILE_TEST_EXISTS); }))
      << "Mark as trusted did not run it";
  unlink(pwned.c_str());

  // Trusted as it is: runs at once.
  size_t seen = spied_count();
  keys("Return");
  EXPECT_TRUE(wait_until_true([&] { return g_file_test(pwned.c_str(), G_FILE_TEST_EXISTS); }));
  EXPECT_FALSE(message_since(seen, "Launch")) << "a trusted launcher asked again";
  unlink(pwned.c_str());

  // Changed: asks again.
  write_file("home/Downloads/holiday.desktop", entry + "Comment=changed\n", 0755);
  question = press_enter();
  ASSERT_FALSE(question.xid.empty()) << "a changed launcher ran without a question";
  keys_in(question, "Escape");
  g_usleep(1000000);
  EXPECT_FALSE(g_file_test(pwned.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(alive());
  stop();

  // Installed launchers run as they always did.
  write_file("home/.local/share/applications/holiday.desktop", entry, 0755);
  const std::string folder = home() + "/.local/share/applications";
  ASSERT_NO_FATAL_FAILURE(find_item(folder, "Holiday Photos"));
  ASSERT_NO_FATAL_FAILURE(start({folder}, "applications"));
  click_item(1);
  seen = spied_count();
  keys("Return");
  EXPECT_TRUE(wait_until_true([&] { return g_file_test((folder + "/PWNED").c_str(), G_FILE_TEST_EXISTS); }));
  EXPECT_FALSE(message_since(seen, "Launch")) << "an installed launcher asked";
}

// Enter on a location that does not exist says so; the entry keeps what
// the user typed.
TEST_F(LaunchTest, TypedLocationThatDoesNotExistIsToldAndKept) {
  make_dir("here");
  ASSERT_NO_FATAL_FAILURE(start({home() + "/here"}, "here"));
  const std::string typed = home() + "/nowhere/at-all";
  keys("ctrl+l");
  g_usleep(300000);
  keys("ctrl+a");
  type(typed);
  g_usleep(300000);
  size_t seen = spied_count();
  keys("Return");
  SpiedWindow message = wait_message("does not exist", seen);
  ASSERT_FALSE(message.xid.empty()) << "Enter on a missing location told nothing";
  EXPECT_EQ(message.labels(), std::vector<std::string>{"The location \"" + typed + "\" does not exist."});
  keys_in(message, "Return");
  g_usleep(500000);
  bool kept = false;
  for (const SpiedWindow& w : dump())
    if (w.title == "here - File Manager") kept = w.has({"entry", typed, "editable", "sensitive"});
  EXPECT_TRUE(kept) << "the entry lost the typed text";
  EXPECT_EQ(title(), "here - File Manager");
}

// The properties of a file in a folder nobody may write to (mode 0555
// keeps out root too): the name entry is shown as not editable, and
// typing into the dialog renames nothing.
TEST_F(LaunchTest, PropertiesNameInAReadOnlyFolderIsShownNotEditable) {
  make_file("locked/name.txt", "x");
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/locked", "name.txt"));
  ASSERT_EQ(chmod(path("home/locked").c_str(), 0555), 0);
  ASSERT_NO_FATAL_FAILURE(start({home() + "/locked"}, "locked"));
  click_item(1);
  size_t seen = spied_count();
  keys("alt+Return");
  SpiedWindow dialog = wait_mapped([](const SpiedWindow& w) { return w.title == "name.txt - Properties"; }, seen);
  ASSERT_FALSE(dialog.xid.empty()) << "no properties dialog";
  const auto* entry = dialog.find("entry", "name.txt");
  ASSERT_NE(entry, nullptr) << dialog.text();
  EXPECT_EQ(*entry, (std::vector<std::string>{"entry", "name.txt", "read-only", "insensitive"}));
  type_in(dialog, "other");
  keys_in(dialog, "Return");
  g_usleep(500000);
  EXPECT_TRUE(g_file_test(path("home/locked/name.txt").c_str(), G_FILE_TEST_EXISTS));
  chmod(path("home/locked").c_str(), 0755);

  // Where the folder may be written the entry is an ordinary one.
  stop();
  make_file("open/name.txt", "x");
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/open", "name.txt"));
  ASSERT_NO_FATAL_FAILURE(start({home() + "/open"}, "open"));
  click_item(1);
  seen = spied_count();
  keys("alt+Return");
  dialog = wait_mapped([](const SpiedWindow& w) { return w.title == "name.txt - Properties"; }, seen);
  ASSERT_FALSE(dialog.xid.empty()) << "no properties dialog";
  EXPECT_TRUE(dialog.has({"entry", "name.txt", "editable", "sensitive"})) << dialog.text();
}

// The zombie children of PID.
std::vector<std::string> zombies_of(GPid pid) {
  std::vector<std::string> found;
  GDir* dir = g_dir_open("/proc", 0, nullptr);
  if (dir == nullptr) return found;
  while (const gchar* name = g_dir_read_name(dir)) {
    gchar* stat = nullptr;
    if (!g_ascii_isdigit(*name) ||
        !g_file_get_contents(("/proc/" + std::string(name) + "/stat").c_str(), &stat, nullptr, nullptr))
      continue;
    // "PID (COMM) STATE PPID ...": COMM may hold blanks and parentheses.
    std::string text = stat;
    g_free(stat);
    size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) continue;
    char state = text[close + 2];
    long parent = std::strtol(text.c_str() + close + 4, nullptr, 10);
    if (parent == pid && state == 'Z') found.push_back(text.substr(0, close + 1));
  }
  g_dir_close(dir);
  return found;
}

// A text file whose default application must run in a terminal: with
// none on the system an error says so and nothing runs; with one it runs
// inside it, and no child is left unreaped.
TEST_F(LaunchTest, TerminalProgramRunsInATerminalOrSaysThereIsNone) {
  add_application("termvim.desktop", "vim", "text/plain;");
  std::string entry = read_file(home() + "/.local/share/applications/termvim.desktop");
  write_file("home/.local/share/applications/termvim.desktop", entry + "Terminal=true\n");
  make_file("notes/notes.txt", "text\n");
  make_dir("no-terminal");
  make_dir("with-terminal");
  ASSERT_EQ(symlink(recorder_.c_str(), path("home/with-terminal/x-terminal-emulator").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/notes", "notes.txt"));

  ASSERT_NO_FATAL_FAILURE(start({home() + "/notes"}, "notes", {"PATH=" + home() + "/no-terminal"}));
  click_item(2);
  SpiedWindow message = wait_message("No terminal emulator");
  ASSERT_FALSE(message.xid.empty()) << "no message without a terminal";
  EXPECT_EQ(message.labels(),
            (std::vector<std::string>{"Failed to open file \"notes.txt\".",
                                      "No terminal emulator was found to run \"vim\" in (looked for "
                                      "x-terminal-emulator, xterm, urxvt, gnome-terminal, konsole, lxterminal, rxvt "
                                      "and others)."}));
  keys_in(message, "Return");
  g_usleep(500000);
  EXPECT_TRUE(opened().empty()) << "the program ran without a terminal";
  stop();

  ASSERT_NO_FATAL_FAILURE(start({home() + "/notes"}, "notes", {"PATH=" + home() + "/with-terminal"}));
  click_item(2);
  ASSERT_TRUE(wait_opened(1));
  EXPECT_EQ(opened(), std::vector<std::string>{"x-terminal-emulator -e vim notes.txt"});
  g_usleep(1000000);
  EXPECT_EQ(zombies_of(pid_), std::vector<std::string>{});
  EXPECT_TRUE(alive());
}

// F2 on a name with bytes that are not text (shown as U+FFFD): an edit
// that keeps them is refused with a reason and nothing changes on disk;
// one that replaces them renames the file.
TEST_F(LaunchTest, RenameNeverWritesReplacementCharactersForBytes) {
  make_dir("odd");
  const std::string raw = home() + "/odd/bad\xff\xfe.txt";
  ASSERT_TRUE(g_file_set_contents(raw.c_str(), "x", 1, nullptr));
  const std::string shown = "bad\xef\xbf\xbd\xef\xbf\xbd.txt";
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/odd", shown));
  ASSERT_NO_FATAL_FAILURE(start({home() + "/odd"}, "odd"));
  click_item(1);
  auto rename_dialog = [&] {
    size_t seen = spied_count();
    keys("F2");
    return wait_mapped([&](const SpiedWindow& w) { return w.title == "Rename \"" + shown + "\""; }, seen);
  };

  SpiedWindow dialog = rename_dialog();
  ASSERT_FALSE(dialog.xid.empty()) << "no rename dialog";
  keys_in(dialog, "End");
  type_in(dialog, "x");
  size_t seen = spied_count();
  keys_in(dialog, "Return");
  SpiedWindow message = wait_message("Failed to rename", seen);
  ASSERT_FALSE(message.xid.empty()) << "the rename was not refused";
  ASSERT_EQ(message.labels().size(), 2u);
  EXPECT_EQ(message.labels()[0], "Failed to rename \"" + shown + "\".");
  EXPECT_NE(message.labels()[1].find("bytes that are not text"), std::string::npos) << message.labels()[1];
  keys_in(message, "Return");
  g_usleep(500000);
  EXPECT_TRUE(g_file_test(raw.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test((home() + "/odd/" + shown + "x").c_str(), G_FILE_TEST_EXISTS));

  dialog = rename_dialog();
  ASSERT_FALSE(dialog.xid.empty()) << "no rename dialog the second time";
  keys_in(dialog, "ctrl+a");
  type_in(dialog, "good.txt");
  keys_in(dialog, "Return");
  EXPECT_TRUE(wait_until_true([&] { return g_file_test((home() + "/odd/good.txt").c_str(), G_FILE_TEST_EXISTS); }));
  EXPECT_FALSE(g_file_test(raw.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(alive());
}

}  // namespace
}  // namespace kal::test
