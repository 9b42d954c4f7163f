// Command-line expansion: field codes, quoting, environment, terminal, and
// the argument vectors of hostile file names beside what gio launch passes.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/apps/dravik-vfs-exec-private.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"

namespace {

using kal::test::CommandResult;
using kal::test::run_command;

// Checks how an Exec line and a list of paths become an argument vector, what environment a child
// is given, and what a synchronous run reports. Many tests go through parse(), which builds the
// path list, calls dravik_vfs_exec_parse and returns either the words or a single "ERROR: ..."
// word, so success and failure compare with the same vector equality. The hostile-name tests add a
// folder of real files and a small shell printer. There one desktop file goes through both the
// probe and gio launch, and the two word lists must match.
class ExecTest : public kal::test::VfsHomeTest {
 protected:
  GList* paths(const std::vector<std::string>& names) {
    GList* list = nullptr;
    for (const std::string& n : names) {
      DravikVfsPath* p = dravik_vfs_path_new(n.c_str(), nullptr);
      EXPECT_NE(p, nullptr) << n;
      list = g_list_append(list, p);
    }
    return list;
  }

  // With the defaults there is no icon, name or desktop file, so the codes for them have nothing
  // to give. A failure yields one word starting with "ERROR: ", which a test can compare like any
  // other result.
  std::vector<std::string> parse(const std::string& exec, const std::vector<std::string>& files, bool expand = false,
                                 const char* icon = nullptr, const char* name = nullptr,
                                 const char* desktop = nullptr, bool terminal = false) {
    GList* list = paths(files);
    gchar** argv = nullptr;
    GError* error = nullptr;
    std::vector<std::string> out;
    if (dravik_vfs_exec_parse(exec.c_str(), expand, list, icon, name, desktop, terminal, nullptr, &argv, &error)) {
      for (gchar** a = argv; *a != nullptr; ++a) out.push_back(*a);
      g_strfreev(argv);
    } else {
      // The message is read without a null test, so a FALSE result from the parser must come with
      // its error set.
      out.push_back("ERROR: " + std::string(error->message));
      g_error_free(error);
    }
    // Freed after success and failure alike: the parser only borrows the list and must not free
    // it.
    dravik_vfs_path_list_free(list);
    return out;
  }
};

using Words = std::vector<std::string>;

// A code with nothing to give leaves no empty word behind: "view %f" without files is just "view".
// The single codes use the first file, the upper-case ones use the whole list. "/" has no parent
// folder, so "%D" of "/" and "/x/y" gives only "/x". An unknown code such as "%x" disappears,
// while a lone "%" at the end stays.
TEST_F(ExecTest, FieldCodes) {
  struct Case {
    const char* exec;
    Words files;
    Words expected;
  } cases[] = {
      {"gimp %F", {"/a b", "/c"}, {"gimp", "/a b", "/c"}},
      {"view %f", {"/a b", "/c"}, {"view", "/a b"}},
      {"view %d", {"/"}, {"view"}},
      {"view %D", {"/", "/x/y"}, {"view", "/x"}},
      {"view %d", {"/x/y"}, {"view", "/x"}},
      {"view %n %N", {"/x/y", "/p/q"}, {"view", "y", "y", "q"}},
      {"view %u", {"/a b"}, {"view", "file:///a%20b"}},
      {"view %U", {"/a", "/b"}, {"view", "file:///a", "file:///b"}},
      {"view %i %k", {}, {"view"}},
      {"view %x end", {}, {"view", "end"}},
      {"echo 100%%", {}, {"echo", "100%"}},
      {"echo 100%", {}, {"echo", "100%"}},
      {"view %f", {}, {"view"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(parse(c.exec, c.files), c.expected);
  }
  // "%i" turns into two words, "--icon" and the icon's name. Values with blanks stay whole
  // although the codes stand unquoted, so "my icon" is not split again after the expansion.
  EXPECT_EQ(parse("view %i %c %k", {}, false, "my icon", "My App", "/d/e.desktop"),
            (Words{"view", "--icon", "my icon", "My App", "/d/e.desktop"}));
}

// A trashed file: its trash URI for the URI codes, its real file for the
// file codes.
TEST_F(ExecTest, TrashPaths) {
  std::string real = write_file("home/.local/share/Trash/files/doc one.txt", "x");
  // The info file pairs with the trashed one by its name plus ".trashinfo". Its Path= names a
  // place that does not exist here, so a "%f" that gave the original location would differ from
  // the file written above.
  write_file("home/.local/share/Trash/info/doc one.txt.trashinfo",
             "[Trash Info]\nPath=/somewhere/doc one.txt\nDeletionDate=2020-01-02T03:04:05\n");
  Words got = parse("view %u %f %d", {"trash:///0-doc%20one.txt"});
  // This has to stop the test before got[1] to got[3] are read. After a parse error there is one
  // word, and it is shown as the reason.
  ASSERT_EQ(got.size(), 4u) << (got.empty() ? "" : got[0]);
  EXPECT_EQ(got[1].rfind("trash:///", 0), 0u) << got[1];
  EXPECT_EQ(got[2], real);
  // Its folder is where the real file lies (the trash root has no file).
  EXPECT_EQ(got[3], path("home/.local/share/Trash/files"));
}

TEST_F(ExecTest, EnvironmentAndBackslashOnlyWithExpand) {
  // One variable with a value and one surely absent: the first is replaced by its text, the second
  // by nothing. The braces end the name, so "${KAL_UNSET}x" leaves "x" and does not look for a
  // variable called KAL_UNSETx.
  g_setenv("KAL_SET", "val", TRUE);
  g_unsetenv("KAL_UNSET");
  EXPECT_EQ(parse("$HOME/bin/tool ${KAL_UNSET}x $KAL_SET", {}, true),
            (Words{home() + "/bin/tool", "x", "val"}));
  // A backslash makes the next character literal, even a field code's "%".
  EXPECT_EQ(parse("tool ${KAL_SET}x a\\%f", {"/p"}, true), (Words{"tool", "valx", "a%f"}));
  // Without the flag the shell parser sees the text as written.
  EXPECT_EQ(parse("tool '$HOME' '${KAL_UNSET}x'", {}, false), (Words{"tool", "$HOME", "${KAL_UNSET}x"}));
}

// The quote is left open, so the line cannot be split into words. Only the prefix is compared,
// which leaves the wording of the message free to change or be translated.
TEST_F(ExecTest, UnparsableCommandFails) {
  Words w = parse("tool 'unclosed", {});
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].rfind("ERROR: ", 0), 0u);
}

TEST_F(ExecTest, TerminalPrefixFromPreferredTerminal) {
  std::string bin = path("bin");
  // The stub must be executable to count as a program. It is looked up but not started, so its
  // empty script is enough.
  write_file("bin/xterm", "#!/bin/sh\n", 0755);
  // The fixture's folder comes first, so its stub wins over an installed xterm and the full path
  // in the expected prefix is known.
  g_setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), TRUE);
  write_file("home/.config/velk4/helpers.rc", "TerminalEmulator=xterm\n");
  kal::GChars prefix(dravik_vfs_terminal_emulator_prefix());
  ASSERT_TRUE(prefix);
  // The prefix ends with a blank because the command line is put directly behind it.
  EXPECT_EQ(std::string(prefix.get()), bin + "/xterm -e ");
  EXPECT_EQ(parse("mutt -f %f", {"/m box"}, true, nullptr, nullptr, nullptr, true),
            (Words{bin + "/xterm", "-e", "mutt", "-f", "/m box"}));
  // No terminal found: the command does not run, and the error says why
  // (without one it would draw its screen into our own output).
  write_file("home/.config/velk4/helpers.rc", "TerminalEmulator=kal-no-such-terminal\n");
  // The stub xterm is still on PATH, yet an error is expected: a preferred terminal that cannot be
  // found is not replaced by another one. The helpers file was rewritten just before, so a
  // remembered earlier prefix would fail here as well.
  EXPECT_EQ(parse("mutt", {}, true, nullptr, nullptr, nullptr, true),
            (Words{"ERROR: No terminal emulator was found to run \"mutt\" in (looked for x-terminal-emulator, xterm, "
                   "urxvt, gnome-terminal, konsole, lxterminal, rxvt and others)"}));
  // When a name is passed, the message quotes it in place of the command. Only the start is
  // compared, since the list of terminals was checked above.
  EXPECT_EQ(parse("mutt %f", {"/m"}, true, nullptr, "Mutt", nullptr, true)[0].rfind("ERROR: No terminal emulator was "
                                                                                    "found to run \"Mutt\" in", 0),
            0u);
}

TEST_F(ExecTest, EnvironmentOfTheChild) {
  // DISPLAYX is there to catch a comparison by prefix: matching "DISPLAY" without its "=" would
  // treat it as the display variable too.
  gchar* env[] = {const_cast<gchar*>("A=1"), const_cast<gchar*>("DISPLAY=:99"),
                  const_cast<gchar*>("DISPLAYX=y"), const_cast<gchar*>("DESKTOP_STARTUP_ID=abc"), nullptr};
  kal::GStrv out(_dravik_vfs_exec_environment(nullptr, env));
  Words got;
  for (gchar** e = out.get(); *e != nullptr; ++e) got.push_back(*e);
  // Without a display there is no screen to name: DISPLAY stays, the
  // start-up id goes.
  EXPECT_EQ(got, (Words{"A=1", "DISPLAY=:99", "DISPLAYX=y"}));
}

TEST_F(ExecTest, EnvironmentNamesTheScreensDisplay) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  GdkScreen* screen = gdk_screen_get_default();
  kal::GChars name(gdk_screen_make_display_name(screen));
  gchar* env[] = {const_cast<gchar*>("DISPLAY=:99"), const_cast<gchar*>("DESKTOP_STARTUP_ID=abc"),
                  const_cast<gchar*>("B=2"), nullptr};
  kal::GStrv out(_dravik_vfs_exec_environment(screen, env));
  Words got;
  for (gchar** e = out.get(); *e != nullptr; ++e) got.push_back(*e);
  // The old DISPLAY entry is taken out and the new one added at the end, behind the kept B=2.
  // Leaving both would make the child's display depend on which entry it finds first.
  EXPECT_EQ(got, (Words{"B=2", "DISPLAY=" + std::string(name.get())}));
}

// The error text is the child's standard error with blanks and dots trimmed: "  it broke...  "
// becomes "it broke". A child that fails silently, like "exit 3", gets "Unknown error", so the
// message is not left empty.
TEST_F(ExecTest, SyncRunnerReportsStandardError) {
  struct Case {
    const char* script;
    bool ok;
    const char* message;
  } cases[] = {
      {"exit 0", true, ""},
      {"echo '  it broke...  ' >&2; exit 1", false, "it broke"},
      {"exit 3", false, "Unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), const_cast<gchar*>(c.script), nullptr};
    GError* error = nullptr;
    EXPECT_EQ(bool(dravik_vfs_exec_sync(argv, &error)), c.ok);
    if (!c.ok) {
      ASSERT_NE(error, nullptr);
      EXPECT_STREQ(error->message, c.message);
      g_error_free(error);
    }
  }
  // A path with quotes or blanks is one argument, not shell text.
  std::string odd = write_file("odd dir/it's \"here\"; touch PWNED", "x");
  // "test -f" succeeds only if the exact path arrives as one argument. Had a shell split the text,
  // the path would not exist and the "touch" behind the semicolon would have left PWNED in the
  // working folder.
  gchar* argv[] = {const_cast<gchar*>("test"), const_cast<gchar*>("-f"), const_cast<gchar*>(odd.c_str()), nullptr};
  EXPECT_TRUE(dravik_vfs_exec_sync(argv, nullptr));
  EXPECT_FALSE(g_file_test("PWNED", G_FILE_TEST_EXISTS));
}

// Hostile file names: every one must reach the program as one literal
// argument, in every position of the field code, and nothing may run.
const char* const kHostileNames[] = {
    "a b",           "it's",      "say \"hi\"", "$(touch PWNED)", "`touch PWNED`", "x;touch PWNED", "a|b",
    "new\nline",     "-T",        "\xff\xfe bad", "back\\slash", "100%", "tab\tx",  "*", "~", "#hash", "a&b", "x'\"y",
};

// Adds to ExecTest one real file per hostile name and a script that records its arguments, so that
// results can be compared with what a started program receives.
class HostileNamesTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    folder_ = path("files");
    g_mkdir_with_parents(folder_.c_str(), 0755);
    // Arguments are written with a NUL after each, the one byte an argument cannot hold; a newline
    // would not do, as one name contains it. The rename at the end makes the output appear in one
    // step, so whoever waits for the file finds it complete.
    printer_ = write_file("bin/printargs",
                          "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$PRINTARGS_OUT.tmp\"\n"
                          "mv \"$PRINTARGS_OUT.tmp\" \"$PRINTARGS_OUT\"\n",
                          0755);
    for (const char* name : kHostileNames) {
      std::string file = folder_ + "/" + name;
      ASSERT_TRUE(g_file_set_contents(file.c_str(), "x", 1, nullptr)) << name;
    }
  }

  // Each call overwrites the same file, so a caller has to be done with one Exec line before it
  // asks for the next.
  std::string desktop_file(const std::string& exec) {
    return write_file("apps/printer.desktop",
                      "[Desktop Entry]\nType=Application\nName=Printer\nExec=" + printer_ + " " + exec + "\n");
  }

  // What gio launch passes to the printer.
  Words gio_words(const std::string& desktop, const std::vector<std::string>& files) {
    std::string out = path("gio-out");
    // A file left from the previous run would end the wait below at once and pass old words off as
    // new ones.
    g_unlink(out.c_str());
    std::vector<std::string> argv = {"gio", "launch", desktop};
    argv.insert(argv.end(), files.begin(), files.end());
    CommandResult r = run_command(argv, {"PRINTARGS_OUT=" + out});
    EXPECT_EQ(r.status, 0) << r.err;
    // gio may return before the program it launched has written its output, so this waits for up
    // to 500 times 10 ms, about five seconds.
    for (int i = 0; i < 500 && !g_file_test(out.c_str(), G_FILE_TEST_EXISTS); ++i) g_usleep(10000);
    Words words;
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(out.c_str(), &contents, &length, nullptr)) return {"(gio printed nothing)"};
    // Each word ends at its NUL, and the next starts one byte later. For "a b", NUL, "c", NUL the
    // length is 6: the words start at 0 and 4, and the loop ends at 6.
    for (gsize start = 0; start < length;) {
      std::string w(contents + start);
      words.push_back(w);
      start += w.size() + 1;
    }
    g_free(contents);
    return words;
  }

  // What the probe's exec-argv says for the same desktop file.
  Words probe_words(const std::string& desktop, const std::vector<std::string>& files) {
    std::vector<std::string> argv = {kal::test::probe_program(), "exec-argv", desktop};
    argv.insert(argv.end(), files.begin(), files.end());
    CommandResult r = run_command(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    Words words;
    std::string word;
    bool program = true;  // the printer prints its arguments, not its name
    for (size_t i = 0; i < r.out.size(); ++i) {
      char c = r.out[i];
      // The probe prints one word per line and escapes newlines inside a word, so a bare newline
      // is a border between words. The first line is the program and is dropped.
      if (c == '\n') {
        if (!program) words.push_back(word);
        program = false;
        word.clear();
      } else if (c == '\\' && i + 1 < r.out.size()) {
        // Stepping past the escaped character matters for a doubled backslash: the second must not
        // be taken as the start of another escape. Escapes other than n, t and r stand for the
        // character itself.
        char e = r.out[++i];
        word += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      } else {
        word += c;
      }
    }
    return words;
  }

  std::string folder_;
  std::string printer_;
};

TEST_F(HostileNamesTest, EveryPositionKeepsTheNameOneWord) {
  // A "touch PWNED" that did run would create the file in the working folder, so that folder is
  // made the one inspected at the end.
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  for (const char* name : kHostileNames) {
    std::string file = folder_ + "/" + name;
    kal::GChars uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    for (const char* code : {"%f", "%F", "%u", "%U"}) {
      bool is_uri = code[1] == 'u' || code[1] == 'U';
      for (const std::string& exec : {std::string(code), "'" + std::string(code) + "'",
                                      "\"" + std::string(code) + "\"", "\"--in=" + std::string(code) + ";\""}) {
        SCOPED_TRACE(std::string(name) + " in " + exec);
        for (bool expand : {false, true}) {
          Words got = parse("prog " + exec, {file}, expand);
          // More than two words means the name was split, fewer that it was lost. It also keeps
          // got[1] from being read when it is absent.
          ASSERT_EQ(got.size(), 2u);
          EXPECT_EQ(got[0], "prog");
          std::string word = got[1];
          bool wrapped = exec.rfind("\"--in=", 0) == 0;
          if (wrapped) {
            ASSERT_EQ(word.rfind("--in=", 0), 0u);
            ASSERT_EQ(word.back(), ';');
            // Cuts the five characters of "--in=" and the final ";". For "--in=/a;" the size is 8,
            // so two characters from position 5 are taken: "/a".
            word = word.substr(5, word.size() - 6);
          }
          if (is_uri) {
            // The URI is turned back into a file name, so the check does not depend on which
            // characters were percent-encoded.
            kal::GChars back(g_filename_from_uri(word.c_str(), nullptr, nullptr));
            ASSERT_TRUE(back) << word;
            EXPECT_EQ(std::string(back.get()), file);
          } else {
            EXPECT_EQ(word, file);
          }
        }
      }
    }
  }
  EXPECT_FALSE(g_file_test((folder_ + "/PWNED").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test("PWNED", G_FILE_TEST_EXISTS));
}

// Even inside quotes "%F" has to give one word per file; joining the names into the one quoted
// word would shorten the result to two words.
TEST_F(HostileNamesTest, SeveralHostileNamesStaySeparateWords) {
  std::vector<std::string> files;
  for (const char* name : kHostileNames) files.push_back(folder_ + "/" + name);
  for (const char* exec : {"prog %F", "prog '%F'", "prog \"%F\""}) {
    SCOPED_TRACE(exec);
    Words expected = {"prog"};
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(parse(exec, files), expected);
  }
}

// Where both expand the same code (%f and %F in bare position; gio passes
// local paths for %u too, we pass URIs), the words are the same.
TEST_F(HostileNamesTest, SameWordsAsGioLaunch) {
  KAL_REQUIRE_PROGRAM("gio");
  std::vector<std::string> all;
  for (const char* name : kHostileNames) all.push_back(folder_ + "/" + name);
  for (const char* code : {"%f", "%F"}) {
    std::string desktop = desktop_file(code);
    for (const char* name : kHostileNames) {
      SCOPED_TRACE(std::string(name) + " " + code);
      std::vector<std::string> files = {folder_ + "/" + name};
      EXPECT_EQ(probe_words(desktop, files), gio_words(desktop, files));
    }
  }
  std::string desktop = desktop_file("%F");
  // All names in one call also compares their order and the borders between neighbours, which the
  // single-file runs above cannot show.
  EXPECT_EQ(probe_words(desktop, all), gio_words(desktop, all));
  EXPECT_FALSE(g_file_test((folder_ + "/PWNED").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
