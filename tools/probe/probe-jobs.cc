// kalmora-probe subcommands that run one file job on a main loop and print
// every signal it emits, one record per line:
//   percent VALUE | info-message TEXT | ask TEXT CHOICES | ask-replace SRC DST
//   answer NICK | error CODE TEXT | new-files URI... | infos-ready COUNT
//   status-ready SIZE FILES FOLDERS UNREADABLE | finished
// Questions are answered from --answer=... options, in order; when they
// run out the answer is "cancel". The exit status is 1 when the job
// reported an error, else 0.
#include <glib.h>
#include <grp.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tools/probe/probe.h"
#include "tools/support/kal-job-watch.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/io/dravik-vfs-xfer-private.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "vfs/jobs/dravik-vfs-job.h"

namespace {

// Turns command lines into file jobs and prints what each job reports. A handler splits its
// arguments with parse, makes paths with path_of or paths_of, and gives run_job a lambda that
// starts the job; run_job then attaches a Printer, which writes the records and supplies the
// answers. Calls to dravik_vfs_init and dravik_vfs_shutdown are paired, with run_job's pair inside
// that of its caller, whose paths live longer than the job. Status 1 means an error was reported,
// 2 that an operand could not be resolved. Listing the trash is the exception: it reads the folder
// directly, without a job.
std::string escape(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n')
      out += "\\n";
    else if (*p == '\t')
      out += "\\t";
    else if (*p == '\\')
      out += "\\\\";
    else
      out += *p;
  }
  return out;
}

// Prints every signal as one record and answers from the --answer list.
class Printer : public kal::JobListener {
 public:
  explicit Printer(std::deque<std::string> answers) : answers_(std::move(answers)) {}
  bool failed() const { return failed_; }

  // The choices are printed as the number of the flag set, not as nicks.
  DravikVfsJobResponse ask(const gchar* message, guint choices) override {
    std::printf("ask\t%s\t%u\n", escape(message).c_str(), choices);
    return next_answer();
  }
  DravikVfsJobResponse ask_replace(DravikVfsInfo* src, DravikVfsInfo* dst) override {
    std::printf("ask-replace\t%s\t%s\n", kal::job_path_text(src->path).c_str(), kal::job_path_text(dst->path).c_str());
    return next_answer();
  }
  // Once set, failed_ is not cleared, so a job that reports an error and then carries on to the
  // end still exits with 1.
  void error(GError* error) override {
    failed_ = true;
    std::printf("error\t%s:%d\t%s\n", g_quark_to_string(error->domain), error->code, escape(error->message).c_str());
    // Flushed at once, so a reader on a pipe sees the record while the job is still running.
    std::fflush(stdout);
  }
  void percent(gdouble percent) override { std::printf("percent\t%.1f\n", percent); }
  void info_message(const gchar* message) override { std::printf("info-message\t%s\n", escape(message).c_str()); }
  void new_files(GList* paths) override {
    std::printf("new-files");
    for (GList* lp = paths; lp; lp = lp->next)
      std::printf("\t%s", kal::job_path_text(static_cast<DravikVfsPath*>(lp->data)).c_str());
    std::printf("\n");
  }
  void infos_ready(GList* infos) override { std::printf("infos-ready\t%u\n", g_list_length(infos)); }
  void status_ready(guint64 size, guint files, guint folders, guint unreadable) override {
    std::printf("status-ready\t%" G_GUINT64_FORMAT "\t%u\t%u\t%u\n", size, files, folders, unreadable);
    std::fflush(stdout);
  }
  void finished() override {
    std::printf("finished\n");
    std::fflush(stdout);
  }

 private:
  // Uses up one answer per question. With one --answer and two questions, the second gets cancel.
  // A nick the flags type doesn't know also becomes cancel, and the record then shows cancel, not
  // the text given.
  DravikVfsJobResponse next_answer() {
    std::string nick = "cancel";
    if (!answers_.empty()) {
      nick = answers_.front();
      answers_.pop_front();
    }
    // The value found below points into this class, so its number is copied out before the class
    // reference is dropped.
    GFlagsClass* klass = static_cast<GFlagsClass*>(g_type_class_ref(DRAVIK_VFS_TYPE_JOB_RESPONSE));
    GFlagsValue* value = g_flags_get_value_by_nick(klass, nick.c_str());
    guint response = value ? (guint)value->value : (guint)DRAVIK_VFS_JOB_RESPONSE_CANCEL;
    g_type_class_unref(klass);
    std::printf("answer\t%s\n", value ? nick.c_str() : "cancel");
    std::fflush(stdout);
    return static_cast<DravikVfsJobResponse>(response);
  }

  std::deque<std::string> answers_;
  bool failed_ = false;
};

// Options common to every subcommand: --answer=NICK (repeatable) and the
// flags a subcommand asks for; the rest are the operands.
struct Args {
  std::vector<std::string> operands;
  std::deque<std::string> answers;
  bool follow = false;
  bool recursive = false;
  bool named_partials = false;  // copies written under a named partial file
  // Set by an unknown option that begins with two dashes; the handlers answer it with the usage
  // error.
  bool bad = false;
};

// Starts at 1 because argv[0] is the subcommand name. Options may stand between operands. An
// unknown word with a single dash, such as -x, is kept as an operand, while a bare -- counts as an
// unknown option.
Args parse(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // rfind with position 0 is a prefix test. The prefix has nine characters, so --answer=skip
    // stores skip.
    if (a.rfind("--answer=", 0) == 0)
      args.answers.push_back(a.substr(9));
    else if (a == "--follow")
      args.follow = true;
    else if (a == "--recursive" || a == "-R")
      args.recursive = true;
    else if (a == "--named-partials")
      args.named_partials = true;
    else if (a.rfind("--", 0) == 0)
      args.bad = true;
    else
      args.operands.push_back(a);
  }
  return args;
}

// Returns a path the caller must unref, or null after printing why. In /srv, docs/a becomes
// /srv/docs/a. A name with a colon anywhere is passed on as it stands, so that URIs such as those
// of the trash get through; an empty one is passed on too.
DravikVfsPath* path_of(const std::string& text) {
  std::string name = text;
  if (!name.empty() && name[0] != '/' && name.find(':') == std::string::npos) {
    kal::GChars cwd(g_get_current_dir());
    kal::GChars joined(g_build_filename(cwd.get(), name.c_str(), nullptr));
    name = joined.get();
  }
  kal::Error error;
  DravikVfsPath* path = dravik_vfs_path_new(name.c_str(), error.out());
  if (path == nullptr) std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
  return path;
}

// Covers the operands from first up to but not including end. ok is only ever set to false, so the
// caller must start it as true.
GList* paths_of(const std::vector<std::string>& texts, size_t first, size_t end, bool* ok) {
  GList* list = nullptr;
  for (size_t i = first; i < end; ++i) {
    DravikVfsPath* path = path_of(texts[i]);
    if (path == nullptr) {
      *ok = false;
      // Goes on after a bad operand, so that each one gets its message in a single run.
      continue;
    }
    list = g_list_append(list, path);
  }
  return list;
}

// Runs the job the starter makes; the layer is up around it.
template <typename Start>
int run_job(Args& args, Start start) {
  // Matched by the shutdown below. Callers bring the layer up as well, because they make their
  // paths before this call and free them after it.
  dravik_vfs_init();
  Printer printer(args.answers);
  kal::Error error;
  DravikVfsJob* job = start(error.out());
  int status = 0;
  if (job == nullptr) {
    // No job means no signals, so the error record is written here in the same shape Printer uses.
    // If the starter left no error, it reads none:0 and "no job".
    std::printf("error\t%s:%d\t%s\n", error ? g_quark_to_string(error->domain) : "none", error ? error->code : 0,
                error ? escape(error.message()).c_str() : "no job");
    status = 1;
  } else {
    // The printer lives in this stack frame, and its failed flag is read only after the watch
    // returns.
    kal::watch_job(job, &printer);
    g_object_unref(job);
    status = printer.failed() ? 1 : 0;
  }
  std::fflush(stdout);
  dravik_vfs_shutdown();
  return status;
}

// SRC... DEST, as cp and mv take them: into DEST when it is a folder or
// there are several sources, else onto DEST.
int transfer(int argc, char** argv, int kind) {
  // The kind is 0 for copy, 1 for move and anything else for link.
  Args args = parse(argc, argv);
  if (args.bad || args.operands.size() < 2) return kal::probe::usage_error(argv[0]);
  dravik_vfs_init();
  // As on a file system without unnamed files.
  if (args.named_partials) _dravik_vfs_io_local_xfer_set_unnamed_files(FALSE);
  bool ok = true;
  size_t n = args.operands.size();
  // The last operand is the destination. For a b dir, n is 3: operands 0 and 1 are sources and
  // operand 2 is dir.
  GList* sources = paths_of(args.operands, 0, n - 1, &ok);
  DravikVfsPath* dest = path_of(args.operands[n - 1]);
  GList* targets = nullptr;
  if (dest != nullptr) {
    struct stat st;
    kal::GChars dest_name(dravik_vfs_path_dup_string(dest));
    // With several sources the destination counts as a folder without being looked at. With one,
    // stat decides, and it follows symbolic links: copying a to an existing folder /tmp gives
    // /tmp/a, to a missing /tmp/b gives /tmp/b itself.
    bool into = n > 2 || (stat(dest_name.get(), &st) == 0 && S_ISDIR(st.st_mode));
    for (GList* lp = sources; lp; lp = lp->next) {
      DravikVfsPath* source = static_cast<DravikVfsPath*>(lp->data);
      // Targets run parallel to sources, the nth target belonging to the nth source. Each entry
      // holds its own reference, hence the extra ref when the destination itself is the target.
      targets = g_list_append(targets, into ? dravik_vfs_path_relative(dest, dravik_vfs_path_get_name(source))
                                            : dravik_vfs_path_ref(dest));
    }
    dravik_vfs_path_unref(dest);
  } else {
    ok = false;
  }
  // Stays 2 if any operand failed to become a path; the job is then not started, even for the good
  // ones.
  int status = 2;
  if (ok) {
    // The lambda borrows both lists, so they are freed only after run_job has returned.
    status = run_job(args, [&](GError** error) -> DravikVfsJob* {
      if (kind == 0) return dravik_vfs_copy_files(sources, targets, error);
      if (kind == 1) return dravik_vfs_move_files(sources, targets, error);
      return dravik_vfs_link_files(sources, targets, error);
    });
  }
  dravik_vfs_path_list_free(sources);
  dravik_vfs_path_list_free(targets);
  dravik_vfs_shutdown();
  return status;
}

int cmd_copy(int argc, char** argv) { return transfer(argc, argv, 0); }
int cmd_move(int argc, char** argv) { return transfer(argc, argv, 1); }
int cmd_link(int argc, char** argv) { return transfer(argc, argv, 2); }

// Runs a job over a list of paths.
template <typename Start>
int over_paths(int argc, char** argv, size_t minimum, Start start) {
  Args args = parse(argc, argv);
  if (args.bad || args.operands.size() < minimum) return kal::probe::usage_error(argv[0]);
  dravik_vfs_init();
  bool ok = true;
  GList* paths = paths_of(args.operands, 0, args.operands.size(), &ok);
  // All or nothing: one bad operand keeps the job from starting.
  int status = ok ? run_job(args, [&](GError** error) { return start(paths, error); }) : 2;
  dravik_vfs_path_list_free(paths);
  dravik_vfs_shutdown();
  return status;
}

int cmd_trash(int argc, char** argv) {
  return over_paths(argc, argv, 1, [](GList* paths, GError** error) {
    DravikVfsPath* trash = dravik_vfs_path_get_for_trash();
    GList* targets = nullptr;
    for (GList* lp = paths; lp; lp = lp->next)
      targets = g_list_append(
          targets, dravik_vfs_path_relative(trash, dravik_vfs_path_get_name(static_cast<DravikVfsPath*>(lp->data))));
    dravik_vfs_path_unref(trash);
    DravikVfsJob* job = dravik_vfs_move_files(paths, targets, error);
    dravik_vfs_path_list_free(targets);
    return job;
  });
}

// Moves each item back to the path recorded in its trash info. All targets are worked out before
// the move is started, so if one item has no usable record, nothing is moved.
int cmd_restore(int argc, char** argv) {
  return over_paths(argc, argv, 1, [](GList* paths, GError** error) -> DravikVfsJob* {
    GList* targets = nullptr;
    for (GList* lp = paths; lp; lp = lp->next) {
      gchar* original = nullptr;
      if (!_dravik_vfs_io_trash_get_trash_info(static_cast<DravikVfsPath*>(lp->data), &original, nullptr, error)) {
        // Returning null with the error filled in makes run_job print the record and exit with 1.
        // The targets collected so far must be freed here, as nobody else knows them.
        dravik_vfs_path_list_free(targets);
        return nullptr;
      }
      DravikVfsPath* target = dravik_vfs_path_new(original, error);
      g_free(original);
      if (target == nullptr) {
        dravik_vfs_path_list_free(targets);
        return nullptr;
      }
      targets = g_list_append(targets, target);
    }
    DravikVfsJob* job = dravik_vfs_move_files(paths, targets, error);
    dravik_vfs_path_list_free(targets);
    return job;
  });
}

// This starter takes no error pointer, so the lambda leaves the one it is given unused.
int cmd_delete(int argc, char** argv) {
  return over_paths(argc, argv, 1, [](GList* paths, GError**) { return dravik_vfs_unlink_files(paths); });
}

int cmd_mkdir(int argc, char** argv) {
  return over_paths(argc, argv, 1,
                    [](GList* paths, GError** error) { return dravik_vfs_make_directories(paths, error); });
}

int cmd_create(int argc, char** argv) {
  return over_paths(argc, argv, 1, [](GList* paths, GError** error) { return dravik_vfs_create_files(paths, error); });
}

// Runs a job on the one path OPERAND names (status 2 when it names none).
template <typename Start>
int on_path(Args& args, const std::string& operand, Start start) {
  // Up before path_of, since the path is made and released by this function, outside run_job's own
  // pair.
  dravik_vfs_init();
  DravikVfsPath* path = path_of(operand);
  int status = 2;
  if (path) {
    status = run_job(args, [&](GError** error) { return start(path, error); });
    dravik_vfs_path_unref(path);
  }
  dravik_vfs_shutdown();
  return status;
}

// Accepts octal text up to 7777 and leaves value alone on failure. 755 gives 493 decimal; 789
// fails because parsing stops at the 8; 10000 is 4096, above the limit of 4095. Empty text needs
// its own test, as it would otherwise pass as 0.
bool parse_octal(const std::string& text, guint* value) {
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 8);
  if (text.empty() || *end != '\0' || v > 07777) return false;
  *value = (guint)v;
  return true;
}

// chmod [--recursive] FILE-MODE [FOLDER-MODE] PATH: every permission bit
// is replaced (mask 07777).
int cmd_chmod(int argc, char** argv) {
  Args args = parse(argc, argv);
  guint file_mode = 0;
  guint dir_mode = 0;
  if (args.bad || args.operands.size() < 2 || args.operands.size() > 3 || !parse_octal(args.operands[0], &file_mode))
    return kal::probe::usage_error(argv[0]);
  // With two operands, folders get the file mode too. chmod 644 755 dir gives files 644 and
  // folders 755.
  dir_mode = file_mode;
  if (args.operands.size() == 3 && !parse_octal(args.operands[1], &dir_mode)) return kal::probe::usage_error(argv[0]);
  return on_path(args, args.operands.back(), [&](DravikVfsPath* path, GError** error) {
    // The call takes the folder mask and mode before those of files, the reverse of the command
    // line. Both are plain numbers cast to one type, so the compiler would not notice a swap.
    return dravik_vfs_change_mode(path, (DravikVfsFileMode)07777, (DravikVfsFileMode)dir_mode,
                                  (DravikVfsFileMode)07777, (DravikVfsFileMode)file_mode, args.recursive, error);
  });
}

// chgrp [--recursive] GROUP PATH, the group by name or number.
int cmd_chgrp(int argc, char** argv) {
  Args args = parse(argc, argv);
  if (args.bad || args.operands.size() != 2) return kal::probe::usage_error(argv[0]);
  gid_t gid;
  const std::string& group = args.operands[0];
  // Names are tried first, so a group whose name is all digits wins over the same number. The id
  // is copied at once because getgrnam's record may be overwritten by a later call.
  if (struct group* gr = getgrnam(group.c_str())) {
    gid = gr->gr_gid;
  } else {
    char* end = nullptr;
    unsigned long v = std::strtoul(group.c_str(), &end, 10);
    // The whole text must be a decimal number: 100 is accepted, 100x is reported as unknown. The
    // layer is not up yet, so returning here needs no shutdown.
    if (group.empty() || *end != '\0') {
      std::fprintf(stderr, "kalmora-probe: unknown group '%s'\n", group.c_str());
      return 2;
    }
    gid = (gid_t)v;
  }
  return on_path(args, args.operands[1], [&](DravikVfsPath* path, GError** error) {
    return dravik_vfs_change_group(path, gid, args.recursive, error);
  });
}

int cmd_count(int argc, char** argv) {
  Args args = parse(argc, argv);
  if (args.bad || args.operands.size() != 1) return kal::probe::usage_error(argv[0]);
  return on_path(args, args.operands[0], [&](DravikVfsPath* path, GError** error) {
    return dravik_vfs_deep_count(
        path, args.follow ? DRAVIK_VFS_DEEP_COUNT_FLAGS_FOLLOW_SYMLINKS : DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE, error);
  });
}

// One line per trashed item: its trash URI, original path, deletion date
// and display name.
int cmd_trash_list(int argc, char** argv) {
  Args args = parse(argc, argv);
  if (args.bad || !args.operands.empty()) return kal::probe::usage_error(argv[0]);
  dravik_vfs_init();
  DravikVfsPath* trash = dravik_vfs_path_get_for_trash();
  kal::Error error;
  GList* infos = dravik_vfs_list_directory_sync(trash, error.out(), FALSE);
  for (GList* lp = infos; lp; lp = lp->next) {
    DravikVfsInfo* info = static_cast<DravikVfsInfo*>(lp->data);
    kal::GChars uri(dravik_vfs_path_dup_uri(info->path));
    gchar* original = nullptr;
    gchar* date = nullptr;
    // No error is asked for: an item without readable trash info is still listed, with empty
    // fields in place of the path and date.
    _dravik_vfs_io_trash_get_trash_info(info->path, &original, &date, nullptr);
    std::printf("%s\t%s\t%s\t%s\n", uri.get(), original ? original : "", date ? date : "", info->display_name);
    g_free(original);
    g_free(date);
  }
  dravik_vfs_info_list_free(infos);
  dravik_vfs_path_unref(trash);
  dravik_vfs_shutdown();
  // Looked at after the cleanup, so success and failure share it. Whatever was listed has already
  // been printed.
  if (error) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  return 0;
}

int cmd_empty_trash(int argc, char** argv) {
  Args args = parse(argc, argv);
  if (args.bad || !args.operands.empty()) return kal::probe::usage_error(argv[0]);
  dravik_vfs_init();
  DravikVfsPath* trash = dravik_vfs_path_get_for_trash();
  GList* items = _dravik_vfs_io_trash_listdir(trash, FALSE, nullptr, nullptr);
  // The listing is taken before the job starts and must outlive it, so it is freed only after
  // run_job returns.
  int status = run_job(args, [&](GError**) { return dravik_vfs_unlink_files(items); });
  dravik_vfs_path_list_free(items);
  dravik_vfs_path_unref(trash);
  dravik_vfs_shutdown();
  return status;
}

}  // namespace

// The handler behind copy, move and link is shared, as is the option parser, so a new option in
// Args is accepted by all commands here unless their handler refuses it.
KAL_PROBE_COMMAND("copy", "[--answer=NICK]... [--named-partials] SRC... DEST", cmd_copy);
KAL_PROBE_COMMAND("move", "[--answer=NICK]... SRC... DEST", cmd_move);
KAL_PROBE_COMMAND("link", "[--answer=NICK]... SRC... DEST", cmd_link);
KAL_PROBE_COMMAND("trash", "[--answer=NICK]... PATH...", cmd_trash);
KAL_PROBE_COMMAND("restore", "[--answer=NICK]... TRASH-URI...", cmd_restore);
KAL_PROBE_COMMAND("delete", "[--answer=NICK]... PATH...", cmd_delete);
KAL_PROBE_COMMAND("mkdir", "[--answer=NICK]... PATH...", cmd_mkdir);
KAL_PROBE_COMMAND("create", "[--answer=NICK]... PATH...", cmd_create);
KAL_PROBE_COMMAND("chmod", "[--recursive] [--answer=NICK]... FILE-MODE [FOLDER-MODE] PATH", cmd_chmod);
KAL_PROBE_COMMAND("chgrp", "[--recursive] [--answer=NICK]... GROUP PATH", cmd_chgrp);
KAL_PROBE_COMMAND("count", "[--follow] PATH", cmd_count);
KAL_PROBE_COMMAND("trash-list", "", cmd_trash_list);
KAL_PROBE_COMMAND("empty-trash", "[--answer=NICK]...", cmd_empty_trash);
