// The program as a user's desktop meets it once installed: its two menu
// entries pass the validator and name what they run, and a folder handed
// to xdg-open, or a desktop launching the entry with URIs, opens in a
// Kalmora window. The installed program runs under the harness's Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::CommandResult;
using kal::test::run_command;

class MenuEntries : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    for (const char* program : {"cmake", "desktop-file-validate", "xdg-mime", "xdg-open", "gio", "xdotool"})
      KAL_REQUIRE_PROGRAM(program);
    prefix_ = path("prefix");
    std::string failure = kal::test::install_build(prefix_);
    ASSERT_EQ(failure, "");
    apps_ = prefix_ + "/share/applications";
    // As a user's session has it: the prefix's programs and data first, no
    // fixture theme, no desktop that xdg-open would hand the folder to.
    g_setenv("PATH", (prefix_ + "/bin:" + g_getenv("PATH")).c_str(), TRUE);
    g_setenv("XDG_DATA_DIRS", (prefix_ + "/share:/usr/local/share:/usr/share").c_str(), TRUE);
    for (const char* name : {"GTK2_RC_FILES", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "KDE_FULL_SESSION", "BROWSER"})
      g_unsetenv(name);
  }
  void TearDown() override {
    for (pid_t pid : started_) kill(pid, SIGTERM);
    for (GPid pid : children_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    HomeTest::TearDown();
  }

  // Starts ARGV without waiting for it (xdg-open waits for the program it
  // runs); it is ended with the test.
  void start(const std::vector<std::string>& words) {
    std::vector<gchar*> argv;
    for (const auto& w : words) argv.push_back(const_cast<gchar*>(w.c_str()));
    argv.push_back(nullptr);
    GPid pid = 0;
    kal::Error error;
    ASSERT_TRUE(g_spawn_async(home().c_str(), argv.data(), nullptr,
                              GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid,
                              error.out()))
        << error.message();
    children_.push_back(pid);
  }

  // The process of the window titled TITLE, once it shows (30 s at most),
  // or 0. The process is ended with the test.
  pid_t window_process(const std::string& title) {
    gint64 end = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < end) {
      CommandResult found = run_command({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
      std::string id = found.out.substr(0, found.out.find('\n'));
      if (!id.empty()) {
        CommandResult pid = run_command({"xdotool", "getwindowpid", id});
        pid_t process = pid_t(std::atoi(pid.out.c_str()));
        if (process > 0) {
          started_.push_back(process);
          return process;
        }
      }
      g_usleep(100000);
    }
    ADD_FAILURE() << "no window \"" << title << "\" showed";
    return 0;
  }

  std::string executable(pid_t pid) {
    kal::GChars target(g_file_read_link(("/proc/" + std::to_string(pid) + "/exe").c_str(), nullptr));
    return target ? target.get() : "";
  }

  void screenshot(const std::string& name) {
    const char* dir = g_getenv("KAL_TEST_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    g_mkdir_with_parents(dir, 0755);
    run_command({"import", "-window", "root", std::string(dir) + "/" + name + ".png"});
  }

  std::string prefix_, apps_;
  std::vector<GPid> children_;
  std::vector<pid_t> started_;
};

TEST_F(MenuEntries, BothEntriesAreValidAndSayWhatTheyRun) {
  struct Case {
    const char* file;
    const char* exec;
    const char* categories;
    const char* mime_types;  // nullptr: none
  } cases[] = {
      {"kalmora.desktop", "kalmora %U", "System;FileTools;FileManager;", "inode/directory;"},
      {"kalmora-bulk-rename.desktop", "kalmora -B %F", "System;FileTools;", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = apps_ + "/" + c.file;
    CommandResult valid = run_command({"desktop-file-validate", file});
    EXPECT_EQ(valid.status, 0);
    EXPECT_EQ(valid.out + valid.err, "");
    auto keys = kal::adopt(g_key_file_new());
    ASSERT_TRUE(g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_NONE, nullptr));
    auto value = [&](const char* key) {
      kal::GChars text(g_key_file_get_string(keys.get(), "Desktop Entry", key, nullptr));
      return std::string(text ? text.get() : "(none)");
    };
    EXPECT_EQ(value("Type"), "Application");
    EXPECT_EQ(value("Exec"), c.exec);
    EXPECT_EQ(value("Categories"), c.categories);
    EXPECT_EQ(value("MimeType"), c.mime_types ? c.mime_types : "(none)");
    EXPECT_EQ(value("Terminal"), "false");
    EXPECT_FALSE(g_key_file_has_key(keys.get(), "Desktop Entry", "Encoding", nullptr));
    // The icon is the program's own, installed where the theme finds it.
    EXPECT_EQ(value("Icon"), "Kalmora");
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
      EXPECT_TRUE(g_file_test((prefix_ + "/share/icons/hicolor/" + size + "/apps/Kalmora.png").c_str(),
                              G_FILE_TEST_IS_REGULAR))
          << size;
  }
}

// Made the default for folders with xdg-mime, the entry is what xdg-open
// runs on a folder: the installed program opens a window on it.
TEST_F(MenuEntries, XdgOpenOpensAFolderInKalmoraOnceItIsTheDefault) {
  std::string folder = home() + "/Holiday Photos";
  g_mkdir_with_parents(folder.c_str(), 0755);
  write_file("home/Holiday Photos/beach.txt", "sand");
  CommandResult set = run_command({"xdg-mime", "default", "kalmora.desktop", "inode/directory"});
  ASSERT_EQ(set.status, 0) << set.err;
  CommandResult query = run_command({"xdg-mime", "query", "default", "inode/directory"});
  EXPECT_EQ(query.out, "kalmora.desktop\n") << query.err;
  // Without a desktop, xdg-mime asks file(1) for the type; without that,
  // xdg-open would hand the folder to a web browser.
  KAL_REQUIRE_PROGRAM("file");
  CommandResult type = run_command({"xdg-mime", "query", "filetype", folder});
  ASSERT_EQ(type.out, "inode/directory\n") << type.err;

  start({"xdg-open", folder});
  pid_t pid = window_process("Holiday Photos - File Manager");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(executable(pid), prefix_ + "/bin/kalmora");
  screenshot("xdg-open-folder");
}

// A desktop launches the entries with what their Exec lines ask for: file
// URIs for the file manager's %U (escaped characters and all), plain paths
// for the renamer's %F. Expanded here as the desktop entry rules say, since
// gio hands local paths even to %U.
TEST_F(MenuEntries, LaunchedWithUrisOrPathsTheEntriesOpenTheirWindows) {
  struct Case {
    const char* entry;
    std::vector<std::string> files;  // below home
    const char* title;
    std::vector<std::string> argv;  // after the program, "~" standing for home
  } cases[] = {
      {"kalmora.desktop", {"50% off #1"}, "50% off #1 - File Manager", {"file://~/50%25%20off%20%231"}},
      {"kalmora-bulk-rename.desktop", {"a.txt", "b c.txt"}, "Bulk Rename - Rename Multiple Files",
       {"-B", "~/a.txt", "~/b c.txt"}},
  };
  write_file("home/50% off #1/inside.txt", "x");
  write_file("home/a.txt", "a");
  write_file("home/b c.txt", "b");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    auto keys = kal::adopt(g_key_file_new());
    ASSERT_TRUE(g_key_file_load_from_file(keys.get(), (apps_ + "/" + c.entry).c_str(), G_KEY_FILE_NONE, nullptr));
    kal::GChars exec(g_key_file_get_string(keys.get(), "Desktop Entry", "Exec", nullptr));
    kal::GStrv words;
    ASSERT_TRUE(g_shell_parse_argv(exec.get(), nullptr, kal::out(words), nullptr));
    std::vector<std::string> command;
    for (gchar** word = words.get(); *word != nullptr; ++word) {
      if (std::string(*word) != "%U" && std::string(*word) != "%F") {
        command.push_back(*word);
        continue;
      }
      for (const auto& f : c.files) {
        std::string file = home() + "/" + f;
        kal::GChars uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
        command.push_back(std::string(*word) == "%U" ? uri.get() : file);
      }
    }
    start(command);
    pid_t pid = window_process(c.title);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(executable(pid), prefix_ + "/bin/kalmora");
    kal::GChars command_line;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), kal::out(command_line),
                                    &length, nullptr));
    std::vector<std::string> argv;
    for (gsize at = 0; at < length; at += argv.back().size() + 1) argv.emplace_back(command_line.get() + at);
    ASSERT_GE(argv.size(), 2u);
    std::vector<std::string> expected;
    for (std::string word : c.argv) {
      if (size_t tilde = word.find('~'); tilde != std::string::npos) word.replace(tilde, 1, home());
      expected.push_back(word);
    }
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()), expected);
    screenshot(std::string("launched-") + c.entry);
  }
}

}  // namespace
