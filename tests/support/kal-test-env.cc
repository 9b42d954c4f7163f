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

std::string missing_program(const std::string& program) {
  return "the program \"" + program + "\" is not installed: scripts/install-deps installs every program the tests call";
}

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

std::string HomeTest::record_web_browser() {
  std::string log = path("browser.log");
  std::string browser = write_file(
      "bin/kal-browser", "#!/bin/sh\n{ for a in \"$@\"; do echo \"$a\"; done; echo .; } >> '" + log + "'\n", 0755);
  write_file("home/.config/velk4/helpers.rc", "WebBrowser=" + browser + "\n");
  return log;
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

// Called in a forked child: the ids are looked up before the fork.
bool drop_privileges(uid_t uid, gid_t gid) { return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0; }

// Streams one file into a new one of the given mode.
std::string copy_file(const std::string& from, const std::string& to, mode_t mode) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return "cannot open " + from + ": " + g_strerror(errno);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    std::string error = "cannot create " + to + ": " + g_strerror(errno);
    close(in);
    return error;
  }
  std::string error;
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = "cannot read " + from + ": " + g_strerror(errno);
    if (n <= 0) break;
    for (ssize_t done = 0; error.empty() && done < n;) {
      ssize_t w = write(out, buf + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error = "cannot write " + to + ": " + g_strerror(errno);
      else done += w;
    }
    if (!error.empty()) break;
  }
  // The mode is set afterwards so that the umask leaves it alone.
  if (error.empty() && fchmod(out, mode) != 0) error = "cannot change the mode of " + to + ": " + g_strerror(errno);
  if (close(out) != 0 && error.empty()) error = "cannot write " + to + ": " + g_strerror(errno);
  close(in);
  if (!error.empty()) unlink(to.c_str());
  return error;
}

// True when a is b or one of its ancestors.
bool is_at_or_above(const std::string& a, const std::string& b) {
  if (a == "/") return true;
  return b == a || (b.size() > a.size() && b.starts_with(a) && b[a.size()] == '/');
}

// A folder the test did not make: one on the way to, or inside, the source
// and build trees, or on the way to the temporary folder.
bool made_elsewhere(const std::string& folder) {
  for (const std::string& tree : {std::string(KAL_SOURCE_DIR), build_dir()})
    if (is_at_or_above(folder, tree) || is_at_or_above(tree, folder)) return true;
  return is_at_or_above(folder, g_get_tmp_dir());
}

// What the unprivileged child checks before it starts the program: each
// folder to enter, and the message that names it if it cannot.
struct ReachCheck {
  std::string folder;
  std::string message;
};

void add_reach_checks(const std::string& path, std::vector<ReachCheck>& checks) {
  if (!path.starts_with("/")) return;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (!made_elsewhere(folder)) continue;
    checks.push_back({folder, "kal-test: the unprivileged user (uid " + std::to_string(unprivileged_uid()) +
                                  ") cannot enter " + folder + ", so it cannot reach " + path + "\n"});
  }
}

// Programs copied for the unprivileged user, by their own path, in one
// folder every user may enter; removed when the test program ends (not
// when a forked child of it does).
struct Staging {
  GMutex lock;
  pid_t owner = getpid();
  std::string dir;
  int folders = 0;
  std::vector<std::pair<std::string, std::string>> copies;
  ~Staging() {
    if (!dir.empty() && getpid() == owner) remove_tree(dir);
  }
};
Staging staging;

// The program itself when the unprivileged user can run it where it is,
// else a copy of it where it can. Empty, with the reason in *error, when no
// copy can be made.
std::string reachable_program(const std::string& program, std::string* error) {
  if (program.find('/') == std::string::npos) return program;  // looked up in PATH
  const char* path = program.c_str();
  if (run_unprivileged([path] { return access(path, X_OK) == 0 ? 0 : 1; }) == 0) return program;

  g_mutex_lock(&staging.lock);
  std::string copy;
  for (const auto& [from, to] : staging.copies)
    if (from == program) copy = to;
  if (copy.empty() && staging.dir.empty()) {
    kal::Error gerror;
    kal::GChars dir(g_dir_make_tmp("kalmora-programs-XXXXXX", gerror.out()));
    if (dir) {
      staging.dir = dir.get();
      chmod(staging.dir.c_str(), 0755);
    } else {
      *error = gerror.message();
    }
  }
  if (copy.empty() && !staging.dir.empty()) {
    // One folder per program, so that two of the same name do not meet.
    std::string folder = staging.dir + "/" + std::to_string(staging.folders++);
    kal::GChars name(g_path_get_basename(path));
    if (mkdir(folder.c_str(), 0755) != 0 || chmod(folder.c_str(), 0755) != 0) {
      *error = "cannot make " + folder + ": " + g_strerror(errno);
    } else {
      *error = copy_file(program, folder + "/" + name.get(), 0755);
      if (error->empty()) {
        copy = folder + "/" + name.get();
        staging.copies.emplace_back(program, copy);
      }
    }
  }
  g_mutex_unlock(&staging.lock);
  if (copy.empty()) *error = "kal-test: cannot copy " + program + " for the unprivileged user: " + *error + "\n";
  return copy;
}

CommandResult spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool drop) {
  CommandResult result;
  drop = drop && running_as_root();
  const uid_t uid = unprivileged_uid();
  const gid_t gid = unprivileged_gid();
  std::vector<std::string> words = argv;
  std::vector<ReachCheck> checks;
  if (drop && !words.empty()) {
    std::string error;
    words[0] = reachable_program(words[0], &error);
    if (words[0].empty()) {
      ADD_FAILURE() << error;
      result.err = error;
      return result;
    }
    for (const auto& word : words) add_reach_checks(word, checks);
  }
  std::vector<char*> args;
  for (const auto& a : words) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Composed here: the child of a threaded program should not allocate.
  const std::string cannot_run = "kal-test: cannot run " + (words.empty() ? std::string() : words[0]) + ": ";

  // Both pipes are drained by a thread each so a chatty child never blocks.
  // The third tells why the child could not start the program; exec closes it.
  int out_pipe[2], err_pipe[2], why_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe2(why_pipe, O_CLOEXEC) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(why_pipe[0]);
    auto fail = [&](const char* text, size_t length) {
      ssize_t ignored = write(why_pipe[1], text, length);
      (void)ignored;
      _exit(127);
    };
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    if (drop && !drop_privileges(uid, gid)) _exit(126);
    for (const auto& check : checks)
      if (access(check.folder.c_str(), X_OK) != 0) fail(check.message.data(), check.message.size());
    if (args[0] != nullptr) execvp(args[0], args.data());
    int exec_errno = errno;
    ssize_t ignored = write(why_pipe[1], cannot_run.data(), cannot_run.size());
    (void)ignored;
    const char* reason = strerror(exec_errno);
    fail(reason, strlen(reason));
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(why_pipe[1]);
  std::string why = read_all(why_pipe[0]);
  close(why_pipe[0]);
  if (!why.empty()) {
    if (why.back() != '\n') why += "\n";
    // Another user's reach is a matter of where the tree lies, not of the
    // code under test: say so plainly instead of a bare status.
    if (drop) ADD_FAILURE() << why;
    // So is a program the machine lacks.
    if (!drop && words[0].find('/') == std::string::npos && why == cannot_run + std::strerror(ENOENT) + "\n")
      ADD_FAILURE() << missing_program(words[0]);
  }
  GThread* err_reader = g_thread_new("stderr", [](gpointer fd) -> gpointer {
    return new std::string(read_all(GPOINTER_TO_INT(fd)));
  }, GINT_TO_POINTER(err_pipe[0]));
  result.out = read_all(out_pipe[0]);
  auto* err = static_cast<std::string*>(g_thread_join(err_reader));
  result.err = why + *err;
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

std::string require_program(const std::string& program) {
  kal::GChars found(g_find_program_in_path(program.c_str()));
  if (found) return found.get();
  [&] { FAIL() << missing_program(program); }();
  return "";
}

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (dir == nullptr) return names;
  while (const gchar* name = g_dir_read_name(dir)) names.insert(name);
  g_dir_close(dir);
  return names;
}

std::string install_build(const std::string& prefix) {
  CommandResult installed = run_command({"cmake", "--install", build_dir(), "--prefix", prefix});
  if (installed.status == 0) return "";
  return "cmake --install into " + prefix + " ended with " + std::to_string(installed.status) + ": " + installed.err;
}

std::string trash_list_below(const std::string& folder, const std::vector<std::string>& env) {
  CommandResult listed = run_command({"trash-list"}, env);
  EXPECT_EQ(listed.status, 0) << listed.err;
  // "YYYY-MM-DD HH:MM:SS /original/path"
  const std::string prefix = folder + "/";
  std::string kept;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    size_t blank = line.find(' ', line.find(' ') + 1);
    if (blank != std::string::npos && line.compare(blank + 1, prefix.size(), prefix) == 0) kept += line + "\n";
  }
  return kept;
}

std::string link_or_copy(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return "";
  if (errno != EXDEV) return "cannot link " + from + " to " + to + ": " + g_strerror(errno);
  struct stat st;
  if (stat(from.c_str(), &st) != 0) return "cannot read " + from + ": " + g_strerror(errno);
  return copy_file(from, to, st.st_mode & 07777);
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
  const bool drop = running_as_root();
  const uid_t uid = unprivileged_uid();
  const gid_t gid = unprivileged_gid();
  pid_t pid = fork();
  if (pid == 0) {
    if (drop && !drop_privileges(uid, gid)) _exit(126);
    _exit(fn());
  }
  return wait_status(pid);
}

}  // namespace kal::test
