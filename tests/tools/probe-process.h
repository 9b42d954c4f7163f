// A probe command running in the background for a test, its standard output
// and error collected as they come; it is ready once it printed "ready" on
// its standard error.
#pragma once

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/kal-test-env.h"

namespace kal::test {

class ProbeProcess {
 public:
  // Starts "kalmora-probe ARGS..."; WITH_INPUT gives it a pipe on its
  // standard input for send().
  explicit ProbeProcess(const std::vector<std::string>& args, bool with_input = false) {
    std::vector<std::string> words = {probe_program()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<gchar*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ok_ = g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                                   with_input ? &in_ : nullptr, &out_, &err_, nullptr);
    if (!ok_) return;
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
    ok_ = wait_for([&] { return err_text_.find("ready\n") != std::string::npos; });
  }
  ~ProbeProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) close(in_);
    close(out_);
    close(err_);
  }
  ProbeProcess(const ProbeProcess&) = delete;
  ProbeProcess& operator=(const ProbeProcess&) = delete;

  bool ok() const { return ok_; }
  const std::string& out() const { return out_text_; }
  const std::string& err() const { return err_text_; }

  void send(const std::string& line) { EXPECT_EQ(write(in_, line.data(), line.size()), ssize_t(line.size())); }
  // Collects output until PRED holds or MS have passed; whether it holds.
  template <typename Pred>
  bool wait_for(Pred pred, int ms = 10000) {
    gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    while (!pred() && g_get_monotonic_time() < end) pump(20);
    return pred();
  }
  // The standard output since the last take.
  std::string take() {
    pump(0);
    return std::exchange(out_text_, std::string());
  }
  // Collects output for MS.
  void pause(int ms) {
    gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    while (g_get_monotonic_time() < end) pump(20);
  }
  // The exit status once the probe ends by itself, -1 when it does not
  // within 10 s.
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
  void pump(int ms) {
    struct pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    poll(fds, 2, ms);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_, buffer, sizeof buffer)) > 0) out_text_.append(buffer, gsize(n));
    while ((n = read(err_, buffer, sizeof buffer)) > 0) err_text_.append(buffer, gsize(n));
  }

  GPid pid_ = 0;
  int in_ = -1, out_ = -1, err_ = -1;
  bool ok_ = false;
  std::string out_text_, err_text_;
};

}  // namespace kal::test
