// "kalmora-probe folder-watch" end to end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::probe_program;

// The probe running in the background, its output collected.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& dir) {
    std::string program = probe_program();
    const gchar* argv[] = {program.c_str(), "folder-watch", dir.c_str(), nullptr};
    ok_ = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                   nullptr, &pid_, nullptr, &out_, &err_, nullptr);
    if (!ok_) return;
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
    ok_ = wait_for([&] { return err_text_.find("ready\n") != std::string::npos; });
  }
  ~FolderWatch() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }
  bool ok() const { return ok_; }
  const std::string& out() const { return out_text_; }
  const std::string& err() const { return err_text_; }
  bool wait_line(const std::string& line) {
    return wait_for([&] { return out_text_.find(line + "\n") != std::string::npos; });
  }
  // The exit status once the probe ends by itself, -1 when it does not.
  int wait_exit() {
    int status = -1;
    bool ended = false;
    wait_for([&] { return ended = ended || waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = 0;
    pump(0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void signal(int number) { kill(pid_, number); }

 private:
  template <typename Pred>
  bool wait_for(Pred pred) {
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!pred() && g_get_monotonic_time() < end) pump(20);
    return pred();
  }
  void pump(int ms) {
    struct pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    poll(fds, 2, ms);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_, buffer, sizeof buffer)) > 0) out_text_.append(buffer, n);
    while ((n = read(err_, buffer, sizeof buffer)) > 0) err_text_.append(buffer, n);
  }

  GPid pid_ = 0;
  int out_ = -1, err_ = -1;
  bool ok_ = false;
  std::string out_text_, err_text_;
};

class ProbeFoldersTest : public kal::test::HomeTest {};

TEST_F(ProbeFoldersTest, FolderWatchPrintsTheSignalsUntilTheFolderGoes) {
  std::string dir = path("watched");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  std::ofstream(dir + "/first") << "";
  std::ofstream(dir + "/tab\tname") << "";

  FolderWatch watch(dir);
  ASSERT_TRUE(watch.ok()) << watch.err();
  // The first listing, names escaped like every probe field.
  EXPECT_NE(watch.out().find("files-added\tfirst\n"), std::string::npos) << watch.out();
  EXPECT_NE(watch.out().find("files-added\ttab\\tname\n"), std::string::npos) << watch.out();

  std::ofstream(dir + "/second") << "";
  EXPECT_TRUE(watch.wait_line("files-added\tsecond")) << watch.out();
  ASSERT_EQ(unlink((dir + "/first").c_str()), 0);
  EXPECT_TRUE(watch.wait_line("files-removed\tfirst")) << watch.out();

  kal::test::remove_tree(dir);
  EXPECT_EQ(watch.wait_exit(), 0) << watch.err();
  EXPECT_EQ(watch.out().substr(watch.out().size() - 8), "destroy\n") << watch.out();
  EXPECT_EQ(watch.out().find("destroy\n"), watch.out().size() - 8) << "destroy printed twice";
}

TEST_F(ProbeFoldersTest, FolderWatchEndsCleanlyOnAnInterrupt) {
  std::string dir = path("watched");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  FolderWatch watch(dir);
  ASSERT_TRUE(watch.ok()) << watch.err();
  watch.signal(SIGINT);
  EXPECT_EQ(watch.wait_exit(), 0) << watch.err();
  EXPECT_EQ(watch.out().find("destroy"), std::string::npos) << watch.out();
}

TEST_F(ProbeFoldersTest, FolderWatchRefusesWhatIsNoFolder) {
  std::string file = write_file("plain", "x");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, 2, "usage: kalmora-probe folder-watch DIR\n"},
      {{file}, 1, "kalmora-probe: " + file + " is not a folder\n"},
      {{path("missing")}, 1, "kalmora-probe: " + path("missing") + ": "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {probe_program(), "folder-watch"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = kal::test::run_command(argv);
    SCOPED_TRACE(r.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
