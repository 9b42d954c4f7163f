// The clipboard manager against another owner of the X clipboard (xclip,
// run as a black box on the test's own display): what a paste reads from
// the other program's text, what the other program reads from ours, and
// the clipboard emptied after cut files were moved.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-clipboard-manager.h"
#include "app/core/dravik-folder.h"
#include "config/kal-holders.h"
#include "tests/app/core/dialog-fixture.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::DialogAnswerer;

constexpr char kNothing[] = "There is nothing on the clipboard to paste.";

class ClipboardManager : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    KAL_REQUIRE_PROGRAM("xclip");
    manager_ = kal::adopt(dravik_clipboard_manager_get_for_display(gdk_display_get_default()));
    application_ = kal::adopt(dravik_application_get());
    settle();
  }
  void TearDown() override {
    if (application_) {
      EXPECT_TRUE(wait_for([&] { return !dravik_application_has_windows(application_.get()); }));
      application_.reset();
    }
    manager_.reset();
    kal::test::run_until_idle();
    FileTest::TearDown();
  }

  DravikClipboardManager* manager() const { return manager_.get(); }

  std::vector<std::string> xclip_env() const {
    return {std::string("DISPLAY=") + gdk_display_get_name(gdk_display_get_default())};
  }

  // Runs a command line to its end while our main loop keeps serving the
  // clipboard; the exit status.
  int run_serving(const std::string& command) {
    std::vector<std::string> env_strings = xclip_env();
    gchar** env = g_get_environ();
    for (const auto& e : env_strings) {
      auto eq = e.find('=');
      env = g_environ_setenv(env, e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), TRUE);
    }
    const gchar* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    GPid pid = 0;
    kal::Error error;
    gboolean started = g_spawn_async(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                     nullptr, &pid, error.out());
    g_strfreev(env);
    EXPECT_TRUE(started) << error.message();
    if (!started) return -1;
    int status = -1;
    g_child_watch_add(pid, [](GPid, gint s, gpointer p) { *static_cast<int*>(p) = s; }, &status);
    EXPECT_TRUE(wait_for([&] { return status != -1; })) << command;
    g_spawn_close_pid(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }

  // Another program owns the clipboard with BYTES in TARGET (NULL: plain
  // text); waits until the manager has heard of it.
  void offer(const char* target, const std::string& bytes) {
    std::string file = write_file("offer", bytes);
    int changes = 0;
    kal::Connection counting(
        manager(), g_signal_connect_swapped(manager(), "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changes));
    std::string command = "xclip -selection clipboard -quiet";
    if (target) command += std::string(" -t ") + target;
    command += " -i '" + file + "' >/dev/null 2>&1 &";
    ASSERT_EQ(run_serving(command), 0);
    ASSERT_TRUE(wait_for([&] { return changes > 0; })) << "no owner change seen";
  }

  // What another program reads from the clipboard in TARGET; false when
  // it reads nothing.
  bool read_back(const char* target, std::string* text) {
    std::string out = path("read");
    int status =
        run_serving(std::string("xclip -selection clipboard -o -t ") + target + " > '" + out + "' 2>/dev/null");
    *text = read_file("read");
    return status == 0;
  }

  void settle() { kal::test::run_until_idle(100); }
  // Cuts or copies FILES (freeing the list) and lets the claim on the
  // clipboard land.
  void put(GList* files, bool cut) {
    if (cut)
      dravik_clipboard_manager_cut_files(manager(), files);
    else
      dravik_clipboard_manager_copy_files(manager(), files);
    g_list_free(files);
    settle();
  }

  // Pastes into DIR and waits until DONE holds and the job has ended.
  void paste(const std::string& dir, const std::function<bool()>& done, gboolean links = FALSE) {
    auto target = path_for(dir);
    dravik_clipboard_manager_paste_files(manager(), target.get(), nullptr, nullptr, links);
    ASSERT_TRUE(wait_for(done));
    ASSERT_TRUE(wait_for([&] { return !dravik_application_has_windows(application_.get()); }));
  }

  static bool exists(const std::string& name) { return g_file_test(name.c_str(), G_FILE_TEST_EXISTS); }

  static GList* file_list(std::initializer_list<kal::Ref<DravikFile>*> files) {
    GList* list = nullptr;
    for (auto* f : files) list = g_list_append(list, f->get());
    return list;
  }

  kal::Ref<DravikClipboardManager> manager_;
  kal::Ref<DravikApplication> application_;
};

TEST_F(ClipboardManager, PasteReadsWhatAnotherProgramOffers) {
  enum class Result { Copied, Moved, Nothing };
  struct Case {
    const char* name;
    std::string header;  // before the URI line
    std::string tail;    // after it
    Result result;
  } cases[] = {
      {"copy header", "copy\n", "\n", Result::Copied},
      {"cut in capitals", "CUT\n", "\n", Result::Moved},
      {"no header", "", "\n", Result::Copied},
      {"CRLF line ends", "cut\r\n", "\r\n", Result::Moved},
      {"trailing NUL", "copy\n", std::string("\n\0", 2), Result::Copied},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = make_dir("case" + std::to_string(n));
    std::string dest = make_dir("case" + std::to_string(n) + "/dest");
    std::string source = make_file("case" + std::to_string(n) + "/notes.txt", "notes");
    ++n;
    kal::GChars uri(g_filename_to_uri(source.c_str(), nullptr, nullptr));
    offer("x-special/gnome-copied-files", c.header + uri.get() + c.tail);
    EXPECT_TRUE(dravik_clipboard_manager_get_can_paste(manager()));
    paste(dest, [&] { return exists(dest + "/notes.txt") && (c.result == Result::Copied || !exists(source)); });
    EXPECT_EQ(exists(source), c.result == Result::Copied);
    std::string left;
    // A move leaves nothing to paste a second time, whoever owned the text.
    EXPECT_EQ(read_back("x-special/gnome-copied-files", &left), c.result == Result::Copied) << left;
    settle();
    EXPECT_EQ(dravik_clipboard_manager_get_can_paste(manager()), c.result == Result::Copied);
  }
}

TEST_F(ClipboardManager, NothingUsableShowsTheMessage) {
  struct Case {
    const char* name;
    const char* target;
    std::string text;
    bool can_paste;
  } cases[] = {
      {"empty list", "x-special/gnome-copied-files", "copy\n", true},
      {"not a URI list", "x-special/gnome-copied-files", "cut\nhello world\n", true},
      {"text only", nullptr, "file:///etc/hostname\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offer(c.target, c.text);
    EXPECT_EQ(dravik_clipboard_manager_get_can_paste(manager()), c.can_paste);
    std::string dest = make_dir("dest");
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
    paste(dest, [&] { return !answerer.seen().empty(); });
    ASSERT_FALSE(answerer.seen().empty());
    EXPECT_EQ(answerer.seen()[0].text, kNothing);
    GDir* d = g_dir_open(dest.c_str(), 0, nullptr);
    EXPECT_EQ(g_dir_read_name(d), nullptr) << "something was pasted";
    g_dir_close(d);
  }
}

TEST_F(ClipboardManager, OtherProgramsReadBothTargetsOfTheLatestList) {
  auto a = file_for(make_file("a.txt"));
  auto b = file_for(make_file("b.txt"));
  kal::GChars uri_a(dravik_vfs_path_dup_uri(a->info->path));
  kal::GChars uri_b(dravik_vfs_path_dup_uri(b->info->path));
  GList* first = file_list({&a});
  GList* second = file_list({&b});
  dravik_clipboard_manager_copy_files(manager(), first);
  settle();
  dravik_clipboard_manager_cut_files(manager(), second);
  settle();
  EXPECT_TRUE(dravik_clipboard_manager_get_can_paste(manager()));
  EXPECT_TRUE(dravik_clipboard_manager_has_cut_file(manager(), b.get()));
  EXPECT_FALSE(dravik_clipboard_manager_has_cut_file(manager(), a.get()));
  std::string text;
  ASSERT_TRUE(read_back("x-special/gnome-copied-files", &text));
  EXPECT_EQ(text, std::string("cut\n") + uri_b.get());
  ASSERT_TRUE(read_back("UTF8_STRING", &text));
  EXPECT_EQ(text, std::string(uri_b.get()));

  // Another owner takes over: nothing of ours is cut any more.
  offer(nullptr, "some text");
  EXPECT_FALSE(dravik_clipboard_manager_has_cut_file(manager(), b.get()));
  EXPECT_FALSE(dravik_clipboard_manager_get_can_paste(manager()));
  g_list_free(first);
  g_list_free(second);
}

TEST_F(ClipboardManager, DestroyedFileLeavesTheClipboard) {
  auto a = file_for(make_file("a.txt"));
  auto b = file_for(make_file("b.txt"));
  GList* files = file_list({&a, &b});
  dravik_clipboard_manager_cut_files(manager(), files);
  g_list_free(files);
  dravik_file_destroy(a.get());
  EXPECT_FALSE(dravik_clipboard_manager_has_cut_file(manager(), a.get()));
  EXPECT_TRUE(dravik_clipboard_manager_has_cut_file(manager(), b.get()));
  std::string text;
  ASSERT_TRUE(read_back("UTF8_STRING", &text));
  kal::GChars uri_b(dravik_vfs_path_dup_uri(b->info->path));
  EXPECT_EQ(text, std::string(uri_b.get()));
}

TEST_F(ClipboardManager, OwnPastesKeepOrClearTheClipboard) {
  struct Case {
    const char* name;
    bool cut;
    gboolean links;
    bool source_stays;
    bool clipboard_stays;
  } cases[] = {
      {"copy", false, FALSE, true, true},
      {"cut", true, FALSE, false, false},
      {"copy as links", false, TRUE, true, true},
      {"cut as links", true, TRUE, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string base = "case" + std::to_string(n++);
    make_dir(base);
    std::string dest = make_dir(base + "/dest");
    auto file = file_for(make_file(base + "/notes.txt", "notes"));
    std::string source = home() + "/" + base + "/notes.txt";
    GList* files = file_list({&file});
    put(files, c.cut);
    std::string pasted = dest + "/notes.txt";
    paste(dest, [&] { return g_file_test(pasted.c_str(), G_FILE_TEST_IS_SYMLINK) || exists(pasted); }, c.links);
    ASSERT_TRUE(wait_for([&] { return exists(source) == c.source_stays; }));
    EXPECT_EQ(g_file_test(pasted.c_str(), G_FILE_TEST_IS_SYMLINK), c.links != FALSE);
    settle();
    EXPECT_EQ(dravik_clipboard_manager_get_can_paste(manager()), c.clipboard_stays);
    std::string text;
    EXPECT_EQ(read_back("x-special/gnome-copied-files", &text), c.clipboard_stays);
  }
}

// Another file manager (pcmanfm, run as a black box and driven by xdotool
// key presses in its window) on the same clipboard, both ways.
class ClipboardPeer : public ClipboardManager {
 protected:
  void SetUp() override {
    ClipboardManager::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KAL_REQUIRE_PROGRAM("pcmanfm");
    KAL_REQUIRE_PROGRAM("xdotool");
    g_mkdir_with_parents(path("run").c_str(), 0700);
  }
  void TearDown() override {
    if (peer_pid_ > 0) kill(peer_pid_, SIGTERM);
    ClipboardManager::TearDown();
  }

  // Opens DIR in the peer and waits for its window.
  void open_peer(const std::string& dir) {
    peer_dir_ = dir;
    std::string name = g_path_get_basename(dir.c_str());
    ASSERT_EQ(run_serving("XDG_RUNTIME_DIR='" + path("run") + "' pcmanfm '" + dir + "' >/dev/null 2>&1 & echo $! > '" +
                          path("peer.pid") + "'"),
              0);
    peer_pid_ = std::atoi(read_file("peer.pid").c_str());
    ASSERT_TRUE(wait_for([&] { return run_serving("xdotool search --name '^" + name + "$' >/dev/null") == 0; }));
    window_name_ = name;
    kal::test::run_until_idle(500);
  }
  // Keys pressed in the peer's window.
  void peer_keys(const std::string& keys) {
    ASSERT_EQ(run_serving("W=$(xdotool search --name '^" + window_name_ + "$' | head -1); "
                          "xdotool windowfocus --sync $W; xdotool key --window $W " + keys),
              0);
  }

  // Sends KEYS to the peer until DONE holds, three times at most: a busy
  // peer that has not listed its folder yet selects or pastes nothing, and
  // its window can show before it takes keys.
  bool peer_keys_until(const std::string& keys, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      peer_keys(keys);
      const gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
      while (g_get_monotonic_time() < end) {
        if (done()) return true;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
      }
    }
    return done();
  }

  std::string peer_dir_;
  std::string window_name_;
  pid_t peer_pid_ = 0;
};

TEST_F(ClipboardPeer, FilesCopiedOrCutThereArePastedHere) {
  std::string src = make_dir("pcm-src");
  std::string dest = make_dir("pcm-dest");
  make_file("pcm-src/a.txt", "a");
  make_file("pcm-src/b.txt", "b");
  open_peer(src);
  struct Case {
    const char* name;
    const char* keys;
    bool moved;
  } cases[] = {
      {"copied there", "ctrl+a ctrl+c", false},
      {"cut there", "ctrl+a ctrl+x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int changes = 0;
    kal::Connection counting(manager(), g_signal_connect_swapped(manager(), "changed",
                                                                 G_CALLBACK(+[](int* n) { ++*n; }), &changes));
    ASSERT_TRUE(
        peer_keys_until(c.keys, [&] { return changes > 0 && dravik_clipboard_manager_get_can_paste(manager()); }));
    paste(dest, [&] {
      return exists(dest + "/a.txt") && exists(dest + "/b.txt") && (!c.moved || !exists(src + "/a.txt"));
    });
    EXPECT_EQ(exists(src + "/a.txt"), !c.moved);
    EXPECT_EQ(exists(src + "/b.txt"), !c.moved);
    std::string left;
    EXPECT_EQ(read_back("x-special/gnome-copied-files", &left), !c.moved) << "a moved list stays on the clipboard";
    g_unlink((dest + "/a.txt").c_str());
    g_unlink((dest + "/b.txt").c_str());
  }
}

TEST_F(ClipboardPeer, FilesCopiedOrCutHereArePastedThere) {
  std::string dest = make_dir("pcm-dest");
  open_peer(dest);
  // The files' folder, listed and watched as a view would.
  auto home_folder = kal::adopt(dravik_folder_get_for_file(file_for(home()).get()));
  struct Case {
    const char* name;
    bool cut;
  } cases[] = {
      {"copied here", false},
      {"cut here", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "file" + std::to_string(n++) + ".txt";
    std::string source = make_file(name, "x");
    auto file = file_for(source);
    // Only a file its folder lists hears that another program moved it away.
    ASSERT_TRUE(wait_for([&] {
      return !dravik_folder_get_loading(home_folder.get()) &&
             g_list_find(dravik_folder_get_files(home_folder.get()), file.get()) != nullptr;
    }));
    GList* files = g_list_append(nullptr, file.get());
    put(files, c.cut);
    // Cut files are drawn faded until they are pasted.
    EXPECT_EQ(dravik_clipboard_manager_has_cut_file(manager(), file.get()), c.cut);
    EXPECT_TRUE(peer_keys_until("ctrl+v", [&] { return exists(dest + "/" + name); }));
    EXPECT_TRUE(wait_for([&] { return exists(source) == !c.cut; }));
    // ... and no longer once the other side moved them away.
    EXPECT_TRUE(wait_for([&] { return !dravik_clipboard_manager_has_cut_file(manager(), file.get()); }));
  }
}

}  // namespace
