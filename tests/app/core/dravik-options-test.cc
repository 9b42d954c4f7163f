// The command line of the program, in-process (option table, file list,
// version line) and end to end through the built executable.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/core/dravik-options.h"
#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::run_command;

std::string kalmora() { return kal::test::build_dir() + "/kalmora"; }

// Parses argv with the option table alone (no GTK), as start-up does.
bool parse(std::vector<std::string> args, int* argc_out = nullptr, std::vector<std::string>* rest = nullptr,
           std::string* message = nullptr) {
  // The parser leaves the first word alone as the program's name, so callers pass only the words
  // after it. This insert must come before the pointers below are taken, since it can move the
  // strings.
  args.insert(args.begin(), "kalmora");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = int(args.size());
  // The parser moves the words it did not take to the front of this array and lowers argc. For -q
  // one two, argc goes from 4 to 3 and v holds kalmora, one, two.
  char** v = argv.data();
  GOptionContext* context = g_option_context_new(nullptr);
  g_option_context_add_main_entries(context, dravik_option_entries, "Kalmora");
  kal::Error error;
  // Results land in the variables the option table points at. Nothing here resets them, so a value
  // set by one parse is still there for whatever runs next in the same process.
  bool ok = g_option_context_parse(context, &argc, &v, error.out());
  g_option_context_free(context);
  if (message) *message = error.message();
  if (argc_out) *argc_out = argc;
  if (rest)
    for (int i = 1; i < argc; ++i) rest->push_back(v[i]);
  return ok;
}

TEST(StartUpOptions, TableOrderNamesAndFlags) {
  struct Entry {
    const char* long_name;
    char short_name;
    GOptionArg arg;
    bool hidden;
  } expected[] = {
      {"internal-command", 0, G_OPTION_ARG_STRING, false},
      {"bulk-rename", 'B', G_OPTION_ARG_NONE, false},
      {"bulk-rename-native", 'N', G_OPTION_ARG_NONE, false},
      {"settings", 'S', G_OPTION_ARG_NONE, false},
      {"desktop", 'D', G_OPTION_ARG_NONE, false},
      {"daemon", 0, G_OPTION_ARG_NONE, false},
      {"sm-client-id", 0, G_OPTION_ARG_STRING, true},
      {"quit", 'q', G_OPTION_ARG_NONE, false},
      {"version", 'V', G_OPTION_ARG_NONE, false},
  };
  // The table ends at an entry with a null long name. i outlives the loop so the last check can
  // see where it stopped: a table of eight entries leaves 8 against 9 expected. A tenth entry
  // fails the assertion at i = 9, before expected is read past its end.
  size_t i = 0;
  for (; dravik_option_entries[i].long_name != nullptr; ++i) {
    ASSERT_LT(i, std::size(expected));
    const auto& e = dravik_option_entries[i];
    SCOPED_TRACE(e.long_name);
    EXPECT_STREQ(e.long_name, expected[i].long_name);
    EXPECT_EQ(e.short_name, expected[i].short_name);
    EXPECT_EQ(e.arg, expected[i].arg);
    EXPECT_EQ((e.flags & G_OPTION_FLAG_HIDDEN) != 0, expected[i].hidden);
    EXPECT_EQ(e.description == nullptr, expected[i].hidden);
  }
  EXPECT_EQ(i, std::size(expected));
}

// Parsing -N sets its own variable alone; the separate call derives opt_bulk_rename from it and so
// has to follow the parse. The first check needs opt_bulk_rename to be false on entry.
TEST(StartUpOptions, NativeBulkRenameImpliesBulkRename) {
  ASSERT_TRUE(parse({"-N"}));
  EXPECT_FALSE(opt_bulk_rename);
  dravik_options_apply_implications();
  EXPECT_TRUE(opt_bulk_rename);
  EXPECT_TRUE(opt_bulk_rename_native);
}

TEST(StartUpOptions, QuitAndSessionIdAreAcceptedAndKeepTheFiles) {
  int argc = 0;
  std::vector<std::string> rest;
  // abc is taken as the value of --sm-client-id and so is not among the files. Options may stand
  // between file names: --desktop after one is still recognised.
  ASSERT_TRUE(parse({"-q", "--sm-client-id", "abc", "one", "--desktop", "two"}, &argc, &rest));
  EXPECT_TRUE(opt_quit);
  EXPECT_STREQ(opt_sm_client_id, "abc");
  EXPECT_TRUE(opt_desktop);
  EXPECT_EQ(rest, (std::vector<std::string>{"one", "two"}));
}

// The check works on the raw words, ahead of parsing: word 1 must be exactly --internal-command
// and a word 2 must follow. With -B in front the option moves to word 2, and the equals form is a
// different word, so neither counts.
TEST(StartUpOptions, InternalCommandOnlyAsTheWholeFirstWordWithAName) {
  struct Case {
    std::vector<const char*> argv;
    bool expected;
  } cases[] = {
      {{"kalmora", "--internal-command", "x"}, true},
      {{"kalmora", "--internal-command", "x", "a", "b"}, true},
      {{"kalmora", "--internal-command"}, false},
      {{"kalmora", "--internal-command=x"}, false},
      {{"kalmora", "--internal-command=x", "y"}, false},
      {{"kalmora", "-B", "--internal-command", "x"}, false},
      {{"kalmora"}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
    std::vector<char*> argv;
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    EXPECT_EQ(dravik_options_is_internal_command(int(c.argv.size()), argv.data()), c.expected);
  }
}

TEST(StartUpOptions, EqualsFormOfInternalCommandIsOnlyParsed) {
  std::vector<std::string> rest;
  ASSERT_TRUE(parse({"--internal-command=nosuch"}, nullptr, &rest));
  EXPECT_STREQ(opt_internal_command, "nosuch");
  EXPECT_TRUE(rest.empty());
}

TEST(StartUpOptions, ProgramNameIsTheFirstArgumentOrTheProduct) {
  char name[] = "/opt/x/bin/kalmora";
  char* argv[] = {name, nullptr};
  dravik_options_set_program_name(0, argv);
  EXPECT_STREQ(dravik_program_name, "Kalmora");
  dravik_options_set_program_name(1, argv);
  // This compares addresses: the variable must point at argv[0] itself, full path included, not at
  // a copy or at the last path component.
  EXPECT_EQ(dravik_program_name, name);
}

// A null list and a list without entries both give an empty vector, so a test that must tell them
// apart looks at the pointer. The list stays the caller's to free.
std::vector<std::string> list_of(gchar** list) {
  std::vector<std::string> out;
  for (gchar** p = list; p && *p; ++p) out.push_back(*p);
  return out;
}

TEST(StartUpOptions, FileListFromArgumentsBulkRenameDaemonOrWorkingDirectory) {
  char prog[] = "kalmora", a[] = "a", b[] = "b dir";
  char* with_files[] = {prog, a, b, nullptr};
  char* none[] = {prog, nullptr};
  opt_bulk_rename = FALSE;
  opt_daemon = FALSE;

  kal::GStrv files(dravik_options_file_list(3, with_files, "/cwd"));
  EXPECT_EQ(list_of(files.get()), (std::vector<std::string>{"a", "b dir"}));

  kal::GStrv plain(dravik_options_file_list(1, none, "/cwd"));
  EXPECT_EQ(list_of(plain.get()), (std::vector<std::string>{"/cwd"}));

  opt_daemon = TRUE;
  EXPECT_EQ(dravik_options_file_list(1, none, "/cwd"), nullptr);
  // The array holds two files but argc is 2, so the list must stop at argc and not at the closing
  // null. Files that are given are kept even in daemon mode.
  kal::GStrv daemon_files(dravik_options_file_list(2, with_files, "/cwd"));
  EXPECT_EQ(list_of(daemon_files.get()), (std::vector<std::string>{"a"}));

  // Bulk rename wins over daemon and opens on an empty list.
  opt_bulk_rename = TRUE;
  kal::GStrv empty(dravik_options_file_list(1, none, "/cwd"));
  ASSERT_NE(empty.get(), nullptr);
  EXPECT_EQ(empty.get()[0], nullptr);
}

TEST(StartUpOptions, VersionLineAndFailureTexts) {
  kal::GChars line(dravik_options_version_line("4.8.0"));
  EXPECT_EQ(std::string(line.get()), std::string("Kalmora ") + KAL_VERSION + " (Velk 4.8.0)\n\n");

  GError* error = g_error_new_literal(G_OPTION_ERROR, G_OPTION_ERROR_UNKNOWN_OPTION, "Unknown option --x");
  kal::GChars parse_failure(dravik_options_init_failure_message(error, ":3"));
  // The error is freed before the message is checked, so the message must hold its own copy of the
  // text.
  g_error_free(error);
  EXPECT_STREQ(parse_failure.get(), "Kalmora: Unknown option --x\n");
  kal::GChars display(dravik_options_init_failure_message(nullptr, ":3"));
  EXPECT_STREQ(display.get(), "Kalmora: Failed to open display: :3\n");
  // A single space stands in for a missing display name, which makes two spaces after the colon.
  kal::GChars no_name(dravik_options_init_failure_message(nullptr, nullptr));
  EXPECT_STREQ(no_name.get(), "Kalmora: Failed to open display:  \n");
}

// End to end through the executable.

TEST(StartUpCommandLine, VersionPrintsTheLineAndAnEmptyOne) {
  // A display of this test's own: the shared one of the whole run can refuse
  // a connection while many tests use it.
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  const std::string expected_start = std::string("Kalmora ") + KAL_VERSION + " (Velk ";
  const std::vector<std::vector<std::string>> cases = {
      {"--version"},
      {"-V"},
      {"-V", "-S"},
      {"-B", "--version", "/nonexistent"},
      {"-q", "--sm-client-id", "abc", "-V"},
      // The equals form runs no tool: parsing takes it, and the version wins.
      {"--internal-command=nosuch", "--version"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv = {kalmora()};
    argv.insert(argv.end(), args.begin(), args.end());
    SCOPED_TRACE(args[0] + " ... (" + std::to_string(args.size()) + " args)");
    auto r = run_command(argv, {"LC_ALL=C"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(expected_start, 0), 0u) << r.out;
    // On shorter output size() - 3 would wrap round to a huge index and substr would throw, so the
    // test stops here instead.
    ASSERT_GE(r.out.size(), 3u);
    EXPECT_EQ(r.out.substr(r.out.size() - 3), ")\n\n") << r.out;
    // In an output of 30 characters the two newlines sit at 28 and 29, so the first one found must
    // be at 28. An earlier one would mean more lines.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 2) << "one line and an empty one";
    EXPECT_EQ(r.err, "");
  }
}

TEST(StartUpCommandLine, UnknownInternalCommandExitsWith1000LowByte) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--internal-command", "nosuch"},
                                               {"--internal-command", "nosuch", "--version", "x"}}) {
    // env removes DISPLAY and then becomes the program, so the status read below is the program's
    // own.
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", kalmora()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = run_command(argv);
    // 1000 & 0xff: and no GTK, since there is no display to open.
    EXPECT_EQ(r.status, 232) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

// A bare --internal-command has no name after it, so it is no tool call and reaches the parser. In
// the last row -V is valid, yet the parse fails as a whole and no version line is printed.
TEST(StartUpCommandLine, ParseErrorsPrintTheParserMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string expected_err;
  } cases[] = {
      {{"--bogus"}, "Kalmora: Unknown option --bogus\n"},
      {{"--internal-command"}, "Kalmora: Missing argument for --internal-command\n"},
      {{"-V", "--sm-client-id"}, "Kalmora: Missing argument for --sm-client-id\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> argv = {kalmora()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run_command(argv, {"LC_ALL=C"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.expected_err);
    EXPECT_EQ(r.out, "");
  }
}

// The help a user reads names the program as the user knows it; the
// internal name is only for files and code.
TEST(StartUpCommandLine, HelpNamesTheProgramKalmora) {
  for (const char* option : {"--help", "--help-all", "-h"}) {
    SCOPED_TRACE(option);
    // The parser prints the help and ends the program itself, so no display is needed.
    auto r = run_command({"env", "-u", "DISPLAY", kalmora(), option}, {"LC_ALL=C"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[FILES...]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("as if it were launched from Kalmora\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Quit a running Kalmora instance (not supported)\n"), std::string::npos) << r.out;
    // Leaving out the first letter finds the internal name with a capital or a small d.
    EXPECT_EQ(r.out.find("ravik"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// Even --version needs a display, as the second row shows. The name in the message is the one
// given with --display, or a blank when there is none.
TEST(StartUpCommandLine, NoDisplayPrintsTheDisplayError) {
  struct Case {
    std::vector<std::string> argv;
    std::string expected_err;
  } cases[] = {
      {{"env", "-u", "DISPLAY", kalmora()}, "Kalmora: Failed to open display:  \n"},
      {{"env", "-u", "DISPLAY", kalmora(), "--version"}, "Kalmora: Failed to open display:  \n"},
      {{kalmora(), "--display=:4711"}, "Kalmora: Failed to open display: :4711\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    auto r = run_command(c.argv, {"LC_ALL=C"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.expected_err);
    EXPECT_EQ(r.out, "");
  }
}

// The program with its dispatch, on the harness's own display. Dialogs of
// the other process are answered with xdotool, as a user would: Return on
// the window that maps.
class StartUpDispatch : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    KAL_REQUIRE_PROGRAM("xdotool");
  }

  // The status stays -1 when the program could not be started. Death by a signal gives 128 plus
  // its number, so the kill after a minute shows as 137.
  struct Outcome {
    int status = -1;
    std::string err;
    int dialogs = 0;  // windows answered
  };

  // Runs kalmora ARGS in DIR, answering each window of it with KEY (Return
  // for a dialog, Control+Shift+W closes every main window), until it ends
  // (killed after a minute, which fails the test).
  Outcome run(const std::vector<std::string>& args, const std::string& dir, const char* key = "Return") {
    std::vector<std::string> words = {kalmora()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<gchar*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Outcome outcome;
    GPid pid = 0;
    gint err_fd = -1;
    kal::Error error;
    // Without the do-not-reap flag GLib would collect the exit status itself and the waitpid below
    // could not. The program path is used as it is, with no PATH search. The child starts in dir,
    // which is what "." and "gone" are resolved against, and only its standard error is piped
    // back.
    if (!g_spawn_async_with_pipes(dir.c_str(), argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                  &pid, nullptr, nullptr, &err_fd, error.out())) {
      ADD_FAILURE() << error.message();
      return outcome;
    }
    gint64 end = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    int status = 0;
    std::vector<std::string> answered;
    // With WNOHANG the call returns 0 while the child still runs. Once it returns the pid, status
    // is filled and the child is gone, so it must not be waited for again.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (g_get_monotonic_time() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "kalmora did not end";
        break;
      }
      auto found = run_command(
          {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--class", "kalmora"});
      gchar** ids = g_strsplit(found.out.c_str(), "\n", -1);
      for (gchar** id = ids; *id != nullptr; ++id) {
        // The output ends in a newline, so the split leaves an empty last string to skip. A window
        // may still be visible some rounds after its key, and the list of answered ids keeps it
        // from getting a second one or being counted twice.
        if (**id == '\0' || std::find(answered.begin(), answered.end(), *id) != answered.end()) continue;
        answered.push_back(*id);
        g_usleep(200000);  // drawn and focused inside
        run_command({"xdotool", "key", "--window", *id, key});
      }
      g_strfreev(ids);
      g_usleep(50000);
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(err_fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(err_fd);
    g_spawn_close_pid(pid);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = text;
    outcome.dialogs = int(answered.size());
    return outcome;
  }
};

// For "." followed by a missing name the one window answered is the error dialog, so the folder
// must not open either. With -S -N the native renamer implies bulk rename, which comes before the
// settings. A missing file under -B ends the program with a message and no dialog at all.
TEST_F(StartUpDispatch, TheCommandLineDecidesWhatOpens) {
  std::string dir = home();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    int dialogs;
    std::string err;  // a line standard error holds ("" for none expected)
    const char* key = "Return";
  } cases[] = {
      {"daemon without files", {"--daemon"}, 0, 0, ""},
      {"missing file", {"/nonexistent"}, 1, 1,
       "Kalmora: Failed to open \"/nonexistent\": " + std::string(g_strerror(ENOENT)) + "\n"},
      {"second of two missing", {".", "gone"}, 1, 1, "Kalmora: Failed to open \"gone\": "},
      // A folder opens a main window; closing it ends the program.
      {"a folder opens a main window", {"."}, 0, 1, "", "ctrl+shift+w"},
      {"the current folder without arguments", {}, 0, 1, "", "ctrl+shift+w"},
      // The bulk renamer, on an empty list; closing it ends the program.
      {"bulk renamer", {"-B"}, 0, 1, "", "Escape"},
      {"bulk renamer wins over settings", {"-S", "-N"}, 0, 1, "", "Escape"},
      {"bulk renamer on a missing file", {"-B", "gone"}, 1, 0, "Kalmora: " + std::string(g_strerror(ENOENT)) + "\n"},
      // The preferences dialog; closing it ends the program.
      {"settings", {"-S", "a"}, 0, 1, "", "Escape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = run(c.args, dir, c.key);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_EQ(outcome.dialogs, c.dialogs);
    // An empty err skips this comparison; other text on standard error does not fail such a row.
    // The check for critical messages below applies to every row.
    if (!c.err.empty()) {
      EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(outcome.err.find("CRITICAL"), std::string::npos) << outcome.err;
  }
}

}  // namespace
