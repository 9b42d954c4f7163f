// The vfs probe commands end to end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::probe_program;

// Splits at newlines and keeps empty lines between others; a final newline adds no empty entry,
// and a last line without one is kept. "a\n\nb" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

class ProbeVfsTest : public kal::test::HomeTest {};

TEST_F(ProbeVfsTest, PathPrintsFileNamesAndUrisOrTheError) {
  auto r = kal::test::run_command({probe_program(), "path", "/a b/#x", "file:///100%25/%3F", "trash:///0-%C3%A4",
                                   "/bad\xFF", "~", "http://x/", "trash:///0-x/.."});
  // One bad argument is enough for status 1, yet every argument still gets its own record, in the
  // order given.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                              "/a b/#x\t/a b/#x\tfile:///a%20b/%23x",
                              "file:///100%25/%3F\t/100%/?\tfile:///100%25/%3F",
                              "trash:///0-%C3%A4\t/0-\xC3\xA4\ttrash:///0-%C3%A4",
                              "/bad\xFF\t/bad\xFF\tfile:///bad%FF",
                              "~\terror\tThe URI \"~\" is invalid",
                              "http://x/\terror\tThe URI \"http://x/\" is invalid",
                              "trash:///0-x/..\terror\tThe URI \"trash:///0-x/..\" does not refer to a valid "
                              "resource in the trash",
                          }));
  auto ok = kal::test::run_command({probe_program(), "path", "/"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "/\t/\tfile:///\n");
}

TEST_F(ProbeVfsTest, UriListParsesTheFile) {
  // The comment is skipped, the blanks around /c are trimmed, and "x", neither a URI nor an
  // absolute path, is dropped without failing the list.
  std::string file = write_file("list", "# a comment\r\nfile:///a%20b\r\n  /c  \r\nx\r\ntrash:///0-d\r\n");
  auto r = kal::test::run_command({probe_program(), "uri-list", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "/a b\tfile:///a%20b\n/c\tfile:///c\n/0-d\ttrash:///0-d\n");
  std::string bad = write_file("bad", "file:///a\n\n# comment after an empty line\n");
  auto b = kal::test::run_command({probe_program(), "uri-list", bad});
  EXPECT_EQ(b.status, 1);
  EXPECT_EQ(b.out, "error\tThe URI \"# comment after an empty line\" is invalid\n");
}

TEST_F(ProbeVfsTest, HumanizeExpandAndAccounts) {
  // A value moves to the next unit only when it exceeds 1024, so 1024 stays in bytes, 1025 becomes
  // 1.0 kB and 1024 * 1024 * 1024 is still 1024.0 MB.
  auto h = kal::test::run_command({probe_program(), "humanize", "1024", "1025", "1536", "1073741824"});
  EXPECT_EQ(h.out, "1024\t1024 B\n1025\t1.0 kB\n1536\t1.5 kB\n1073741824\t1024.0 MB\n");
  auto e = kal::test::run_command({probe_program(), "expand", "~/x"}, {"HOME=" + home()});
  EXPECT_EQ(e.out, home() + "/x\n");
  auto u = kal::test::run_command({probe_program(), "expand", "~no-such-account-here"});
  EXPECT_EQ(u.status, 1);
  EXPECT_EQ(u.out, "error\tUnknown user \"no-such-account-here\"\n");

  auto root = kal::test::run_command({probe_program(), "user", "0"});
  EXPECT_EQ(root.status, 0);
  EXPECT_EQ(root.out.rfind("0\troot\t", 0), 0u) << root.out;
  // For a number without an account the name falls back to the digits and the other columns stay
  // empty; this relies on the machine having no such user.
  auto unknown = kal::test::run_command({probe_program(), "user", "3999999999"});
  EXPECT_EQ(unknown.out, "3999999999\t3999999999\t\t\t\t\n");
  auto groups = kal::test::run_command({probe_program(), "groups"});
  EXPECT_NE(groups.out.find("0\troot\n"), std::string::npos);
  auto users = kal::test::run_command({probe_program(), "users"});
  EXPECT_NE(users.out.find("0\troot\t"), std::string::npos);
}

// "kalmora-probe watch" running in the background, its output collected.
class Watcher {
 public:
  explicit Watcher(const std::vector<std::string>& paths) {
    std::vector<gchar*> argv;
    std::string p = probe_program();
    // The vector only borrows these strings; p and PATHS both live until the spawn call has
    // returned, and the casts merely suit GLib's non-const signature.
    argv.push_back(const_cast<gchar*>(p.c_str()));
    argv.push_back(const_cast<gchar*>("watch"));
    for (const auto& path : paths) argv.push_back(const_cast<gchar*>(path.c_str()));
    argv.push_back(nullptr);
    kal::Error error;
    // DO_NOT_REAP_CHILD leaves the exit status to the destructor's waitpid.
    ok_ = g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                   nullptr, &pid_, nullptr, &out_, &err_, error.out());
    if (!ok_) return;
    // pump() reads until nothing is left, which would block for good on a quiet pipe if the
    // descriptors were not non-blocking.
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
    // Wait for the watches to be in place.
    ok_ = wait_for([&] { return err_text_.find("ready\n") != std::string::npos; }, 10000);
  }
  ~Watcher() {
    // The check also matters for kill: with a pid of 0 it would signal the whole process group of
    // the test.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  bool ok() const { return ok_; }
  bool has(const std::string& line) {
    // Takes in what has already arrived without waiting. The newline added to LINE anchors its
    // end, so a search for ".../f30" does not match ".../f300".
    pump(0);
    return out_text_.find(line + "\n") != std::string::npos;
  }
  template <typename Pred>
  bool wait_for(Pred pred, int ms) {
    // The monotonic clock counts microseconds, hence the factor, and is not moved by changes to
    // the system time. PRED is tried once more after the deadline, for output that came with the
    // last pump.
    gint64 end = g_get_monotonic_time() + ms * 1000LL;
    while (!pred() && g_get_monotonic_time() < end) pump(20);
    return pred();
  }
  bool wait_line(const std::string& line, int ms = 10000) {
    return wait_for([&] { return has(line); }, ms);
  }
  const std::string& output() const { return out_text_; }
  // A stopped process does not act on SIGTERM until it is continued, so call resume() before the
  // watcher is destroyed, or the destructor's waitpid would not return.
  void pause() { kill(pid_, SIGSTOP); }
  void resume() { kill(pid_, SIGCONT); }
  void clear() { out_text_.clear(); }

 private:
  void pump(int ms) {
    struct pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    // The result is not needed: after a timeout the reads below simply find nothing.
    poll(fds, 2, ms);
    char buffer[65536];
    ssize_t n;
    while ((n = read(out_, buffer, sizeof buffer)) > 0) out_text_.append(buffer, n);
    while ((n = read(err_, buffer, sizeof buffer)) > 0) err_text_.append(buffer, n);
  }
  GPid pid_ = 0;
  int out_ = -1;
  int err_ = -1;
  // First whether the spawn worked, then whether "ready" was seen in time; tests check it before
  // they touch the folder.
  bool ok_ = false;
  std::string out_text_;
  std::string err_text_;
};

// Makes empty files f0 to f(N-1). Each is closed at once, so thousands of them do not use up the
// descriptors.
void create_files(const std::string& dir, int n) {
  for (int i = 0; i < n; ++i) {
    int fd = open((dir + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
}

TEST_F(ProbeVfsTest, WatchReportsChangesAfterABurstOfFiveThousandFiles) {
  std::string dir = path("watched");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  Watcher watcher({dir});
  // The files must not be created before the watch is in place, since inotify reports nothing that
  // happened earlier.
  ASSERT_TRUE(watcher.ok());
  create_files(dir, 5000);
  // The stream is a temporary, so the text is written and the file closed by the end of this
  // statement.
  std::ofstream(dir + "/f10", std::ios::app) << "changed";
  ASSERT_EQ(unlink((dir + "/f20").c_str()), 0);
  // f4999 is the last of the 5000, so its line shows that the burst was followed to the end.
  EXPECT_TRUE(watcher.wait_line(dir + "\tcreated\t" + dir + "/f4999", 20000));
  EXPECT_TRUE(watcher.wait_line(dir + "\tchanged\t" + dir));
  EXPECT_TRUE(watcher.wait_line(dir + "\tdeleted\t" + dir + "/f20"));
  // And later news still arrives.
  ASSERT_EQ(unlink((dir + "/f30").c_str()), 0);
  EXPECT_TRUE(watcher.wait_line(dir + "\tdeleted\t" + dir + "/f30"));
}

// The kernel queue is filled rather than shrunk here: the limit is
// machine-wide, and other tests start inotify instances at the same time.
TEST_F(ProbeVfsTest, WatchRecoversFromAQueueOverflow) {
  gchar* limit_text = nullptr;
  // Used when the limit cannot be read from /proc.
  int limit = 16384;
  if (g_file_get_contents("/proc/sys/fs/inotify/max_queued_events", &limit_text, nullptr, nullptr))
    limit = std::atoi(limit_text);
  g_free(limit_text);
  // The test needs more files than the queue has places, so a very large limit would make it too
  // slow and costly to run.
  if (limit <= 0 || limit > 200000) GTEST_SKIP() << "queue limit " << limit << " is too large to fill";

  std::string dir = path("overflow");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  Watcher watcher({dir});
  ASSERT_TRUE(watcher.ok());
  // Held still, the probe cannot drain its queue, which overflows.
  watcher.pause();
  // Each creation queues at least one event, so 100 files beyond the limit must overflow it: with
  // 16384 places, 16484 files are made.
  create_files(dir, limit + 100);
  watcher.resume();
  // The folder is reported changed (the overflow), and news after it still
  // arrives.
  EXPECT_TRUE(watcher.wait_line(dir + "\tchanged\t" + dir, 30000));
  std::ofstream(dir + "/f10", std::ios::app) << "changed";
  // Removed only after the overflow has been reported, so the line expected next cannot stem from
  // events queued before it.
  ASSERT_EQ(unlink((dir + "/f20").c_str()), 0);
  EXPECT_TRUE(watcher.wait_line(dir + "\tdeleted\t" + dir + "/f20", 20000));
}

}  // namespace
