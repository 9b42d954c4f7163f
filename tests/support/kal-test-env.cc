#include "tests/support/kal-test-env.h"

#include <glib/gstdio.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/kal-holders.h"

namespace kal::test {

std::string data_dir() { return KAL_TEST_DATA_DIR; }
std::string build_dir() { return KAL_BUILD_DIR; }
std::string probe_program() { return build_dir() + "/tools/probe/kalmora-probe"; }

namespace {

void make_dirs(const std::string& path) { g_mkdir_with_parents(path.c_str(), 0755); }

}  // namespace

void HomeTest::SetUp() {
  kal::Error error;
  kal::GChars dir(g_dir_make_tmp("kalmora-test-XXXXXX", error.out()));
  ASSERT_TRUE(dir) << error.message();
  root_ = dir.get();
  // Readable by others so that unprivileged runs can reach their files.
  chmod(root_.c_str(), 0755);
  for (const char* sub : {"home/.config", "home/.local/share", "home/.cache", "etc/xdg", "usr/share", "tmp"})
    make_dirs(path(sub));
  g_setenv("HOME", home().c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", path("home/.config").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", path("home/.local/share").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", path("home/.cache").c_str(), TRUE);
  g_setenv("XDG_CONFIG_DIRS", path("etc/xdg").c_str(), TRUE);
  g_setenv("XDG_DATA_DIRS", (path("usr/share") + ":/usr/local/share:/usr/share").c_str(), TRUE);
  g_setenv("TMP", path("tmp").c_str(), TRUE);
  g_unsetenv("VELK4HOME");
  g_unsetenv("KALMORA_PREFIX");
}

void HomeTest::TearDown() {
  if (!root_.empty() && !g_getenv("KAL_TEST_KEEP")) remove_tree(root_);
}

std::string HomeTest::write_file(const std::string& relative, const std::string& contents, int mode) {
  std::string full = relative.starts_with("/") ? relative : path(relative);
  kal::GChars parent(g_path_get_dirname(full.c_str()));
  make_dirs(parent.get());
  kal::Error error;
  EXPECT_TRUE(g_file_set_contents(full.c_str(), contents.data(), contents.size(), error.out()))
      << error.message();
  chmod(full.c_str(), mode);
  return full;
}

std::string HomeTest::read_file(const std::string& p) const {
  std::string full = p.starts_with("/") ? p : path(p);
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(full.c_str(), &contents, &length, nullptr)) return {};
  std::string result(contents, length);
  g_free(contents);
  return result;
}

namespace {
// The innermost live capture; GLib hands back the previous default handler
// but not its data, so the chain is kept here.
LogCapture* innermost_capture = nullptr;
}  // namespace

LogCapture::LogCapture() {
  g_mutex_init(&lock_);
  outer_ = innermost_capture;
  innermost_capture = this;
  old_handler_ = g_log_set_default_handler(&LogCapture::handler, this);
  // Criticals and warnings are what tests assert; they must not abort.
  old_fatal_ = g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK & ~G_LOG_FLAG_RECURSION));
}

LogCapture::~LogCapture() {
  g_log_set_default_handler(old_handler_, old_handler_ == &LogCapture::handler ? outer_ : nullptr);
  g_log_set_always_fatal(old_fatal_);
  innermost_capture = outer_;
  g_mutex_clear(&lock_);
}

void LogCapture::handler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
  auto* self = static_cast<LogCapture*>(data);
  g_mutex_lock(&self->lock_);
  self->messages_.push_back({domain ? domain : "", GLogLevelFlags(level & G_LOG_LEVEL_MASK), message ? message : ""});
  g_mutex_unlock(&self->lock_);
}

std::vector<LogCapture::Message> LogCapture::messages() const {
  g_mutex_lock(&lock_);
  std::vector<Message> copy = messages_;
  g_mutex_unlock(&lock_);
  return copy;
}

void LogCapture::clear() {
  g_mutex_lock(&lock_);
  messages_.clear();
  g_mutex_unlock(&lock_);
}

int LogCapture::count(GLogLevelFlags level, const std::string& fragment) const {
  int n = 0;
  for (const auto& m : messages())
    if ((m.level & level) && m.text.find(fragment) != std::string::npos) ++n;
  return n;
}

std::string LogCapture::dump() const {
  std::ostringstream out;
  for (const auto& m : messages()) out << "[" << m.domain << " " << int(m.level) << "] " << m.text << "\n";
  return out.str();
}

namespace {

std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      s.append(buf, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return s;
}

int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

CommandResult spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool drop) {
  CommandResult result;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // Both pipes are drained by a thread each so a chatty child never blocks.
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    if (drop && getuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(unprivileged_gid()) != 0 || setuid(unprivileged_uid()) != 0) _exit(126);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  GThread* err_reader = g_thread_new("stderr", [](gpointer fd) -> gpointer {
    return new std::string(read_all(GPOINTER_TO_INT(fd)));
  }, GINT_TO_POINTER(err_pipe[0]));
  result.out = read_all(out_pipe[0]);
  auto* err = static_cast<std::string*>(g_thread_join(err_reader));
  result.err = std::move(*err);
  delete err;
  close(out_pipe[0]);
  close(err_pipe[0]);
  result.status = wait_status(pid);
  return result;
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return spawn(argv, env, false);
}

bool running_as_root() { return geteuid() == 0; }

uid_t unprivileged_uid() {
  if (!running_as_root()) return geteuid();
  struct passwd* pw = getpwnam("nobody");
  return pw ? pw->pw_uid : 65534;
}

gid_t unprivileged_gid() {
  if (!running_as_root()) return getegid();
  struct group* gr = getgrnam("nogroup");
  return gr ? gr->gr_gid : 65534;
}

void give_to_unprivileged(const std::string& path) {
  if (!running_as_root()) return;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (lchown(path.c_str(), unprivileged_uid(), unprivileged_gid()) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(dir)) give_to_unprivileged(path + "/" + name);
      g_dir_close(dir);
    }
  }
}

CommandResult run_command_unprivileged(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return spawn(argv, env, true);
}

int run_unprivileged(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    if (getuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(unprivileged_gid()) != 0 || setuid(unprivileged_uid()) != 0) _exit(126);
    }
    _exit(fn());
  }
  return wait_status(pid);
}

}  // namespace kal::test
