// "kalmora-probe clipboard", "drop-menu" and "drop" end to end on the
// harness's own display.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-app-fixture.h"

namespace {

using kal::test::probe_program;

// A probe command left running, its output going to a file.
class Background {
 public:
  Background(const std::vector<std::string>& args, const std::string& out) : out_(out) {
    // With exec the probe takes the place of the shell, so pid_ is the probe itself and the signal
    // and waits below reach it. Arguments are put in single quotes, so none may contain one.
    std::string command = "exec '" + probe_program() + "'";
    for (const auto& a : args) command += " '" + a + "'";
    command += " > '" + out + "' 2>&1";
    const gchar* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    kal::Error error;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the reaping to this class, in wait_for_end() or the
    // destructor.
    started_ = g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                             nullptr, &pid_, error.out());
    EXPECT_TRUE(started_) << error.message();
  }
  ~Background() {
    // A child that wait_for_end() has reaped must not be signalled, as its pid may belong to
    // another process by then.
    if (started_ && !ended_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string output() const {
    gchar* text = nullptr;
    // The whole file is read anew at each call. When it can't be read, text stays null and the
    // result is empty, so callers can poll before the probe has written anything.
    g_file_get_contents(out_.c_str(), &text, nullptr, nullptr);
    std::string s = text ? text : "";
    g_free(text);
    return s;
  }
  // Waits up to 10 s for FRAGMENT in the output.
  bool wait_for_output(const std::string& fragment) {
    for (int i = 0; i < 1000; ++i) {
      if (output().find(fragment) != std::string::npos) return true;
      // Serves the test process's own pending GLib events without blocking, so it stays responsive
      // on the display while it waits.
      while (g_main_context_iteration(nullptr, FALSE)) {}
      g_usleep(10000);
    }
    return false;
  }
  // Waits up to 10 s for the end; true when it ended.
  bool wait_for_end() {
    for (int i = 0; i < 1000 && !ended_; ++i) {
      // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. The
      // result is kept in ended_ because a child can be reaped only once.
      ended_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!ended_) g_usleep(10000);
    }
    return ended_;
  }

 private:
  std::string out_;
  GPid pid_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

class ProbeClipboard : public kal::test::ProbeAppTest {
 protected:
  // The file must be an absolute path, as g_filename_to_uri accepts no other. The text is copied
  // into the returned string before the holder frees it.
  static std::string uri(const std::string& file) {
    kal::GChars u(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    return u.get();
  }
};

TEST_F(ProbeClipboard, CutShowPasteAndTheOwnerLosesTheClipboard) {
  std::string a = write_file("home/src/a.txt", "a");
  // The file is there only to have the folder to paste into.
  write_file("home/dest/.keep", "");
  auto before = probe({"clipboard", "show"});
  EXPECT_EQ(before.out, "none\n");
  Background owner({"clipboard", "cut", a}, path("owner.out"));
  // Clipboard contents belong to a living owner, so the cut runs in the background and the test
  // goes on only once it has reported ownership.
  ASSERT_TRUE(owner.wait_for_output("owned\n"));
  auto shown = probe({"clipboard", "show"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "cut\n" + uri(a) + "\n");

  auto pasted = probe({"clipboard", "paste", home() + "/dest"});
  EXPECT_EQ(pasted.status, 0) << pasted.err;
  EXPECT_NE(pasted.out.find("new-files\t" + uri(home() + "/dest/a.txt") + "\n"), std::string::npos) << pasted.out;
  EXPECT_TRUE(exists(home() + "/dest/a.txt"));
  EXPECT_FALSE(exists(a));
  // The move emptied the clipboard: its owner is told and leaves.
  EXPECT_TRUE(owner.wait_for_output("lost\n")) << owner.output();
  // Waited for before the next show, so that the empty clipboard is seen after the owner has gone.
  EXPECT_TRUE(owner.wait_for_end());
  EXPECT_EQ(probe({"clipboard", "show"}).out, "none\n");

  auto nothing = probe({"clipboard", "paste", home() + "/dest"});
  EXPECT_NE(nothing.out.find("error\tThere is nothing on the clipboard to paste.\t"), std::string::npos)
      << nothing.out;
}

TEST_F(ProbeClipboard, CopiesStayForTheNextPaste) {
  std::string a = write_file("home/src/a.txt", "a");
  write_file("home/one/.keep", "");
  write_file("home/two/.keep", "");
  Background owner({"clipboard", "copy", a}, path("owner.out"));
  ASSERT_TRUE(owner.wait_for_output("owned\n"));
  for (const char* dir : {"one", "two"}) {
    SCOPED_TRACE(dir);
    // With links, each paste leaves a.txt in place and makes a symbolic link to it, so the same
    // source serves both folders.
    auto pasted = probe({"clipboard", "paste", "--links", home() + "/" + dir});
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    EXPECT_TRUE(g_file_test((home() + "/" + dir + "/a.txt").c_str(), G_FILE_TEST_IS_SYMLINK));
  }
  EXPECT_EQ(probe({"clipboard", "show"}).out, "copy\n" + uri(a) + "\n");
  // The entire output is compared: a "lost" line after either paste would fail here, unlike in the
  // cut test, where the paste ends the ownership.
  EXPECT_EQ(owner.output(), "owned\n");
}

TEST_F(ProbeClipboard, DropMenuListsItsItemsAndAnswersTheKeys) {
  std::string a = write_file("home/src/a.txt", "a");
  write_file("home/dest/.keep", "");
  // The menu opens with nothing selected, so the first Down reaches "Copy here" and the second
  // "Link here", which Return then chooses. Escape picks nothing and is reported as 0.
  struct Case {
    const char* name;
    std::vector<guint> keys;
    const char* chosen;
  } cases[] = {
      {"Escape", {GDK_Escape}, "chosen\t0\n"},
      {"second item", {GDK_Down, GDK_Down, GDK_Return}, "chosen\tlink\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Background menu({"drop-menu", home() + "/dest", "copy,link", a}, path("menu.out"));
    // Cancel is the last item printed, so its line shows that the listing is complete before keys
    // are sent.
    ASSERT_TRUE(menu.wait_for_output("item\t_Cancel\n")) << menu.output();
    kal::test::run_until_idle(300);
    for (guint key : c.keys) {
      kal::test::key_down(key);
      kal::test::key_up(key);
      kal::test::run_until_idle(100);
    }
    // The menu process must have ended before its output is compared as a whole, since the chosen
    // line comes last.
    ASSERT_TRUE(menu.wait_for_end());
    EXPECT_EQ(menu.output(), std::string("item\t_Copy here\nitem\t_Link here\nitem\t-\nitem\t_Cancel\n") + c.chosen);
  }
}

TEST_F(ProbeClipboard, DropIntoAFolderOrOntoAProgram) {
  std::string a = write_file("home/src/a.txt", "a");
  write_file("home/dest/.keep", "");
  std::string record = home() + "/record";
  // The execute bits make this a program to drop on; it writes its arguments to the record file,
  // which shows what it was given.
  std::string script = write_file("home/run.sh", "#!/bin/sh\necho \"$@\" > '" + record + "'\n", 0755);
  auto copied = probe({"drop", home() + "/dest", "copy", a});
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_NE(copied.out.find("new-files\t" + uri(home() + "/dest/a.txt")), std::string::npos) << copied.out;
  auto ran = probe({"drop", script, "move", a});
  EXPECT_EQ(ran.status, 0) << ran.err;
  // The program runs apart from the probe, which may return before the record exists; this allows
  // 500 times 10 ms, or 5 s.
  for (int i = 0; i < 500 && !exists(record); ++i) g_usleep(10000);
  EXPECT_EQ(read_file(record), a + "\n");
  // Dropping on a program passes the path as an argument, so even with "move" the file stays where
  // it was.
  EXPECT_TRUE(exists(a));
  // The target here is a plain file without execute permission, so nothing is started and the
  // status is 1.
  auto plain = probe({"drop", a, "copy", a});
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.out.find("started\tno\n"), std::string::npos);
}

}  // namespace
