// The custom actions end to end through the probe: the actions file as
// read, the actions a menu gets for real files, and command lines run by
// /bin/sh with hostile file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/apps/shell-record-fixture.h"

namespace {

using kal::test::probe_program;
using kal::test::run_command;

// Runs the probe as a separate process and judges it by its output and exit status. env() points
// the probe at the test's own home and config folders, so an actions file written under
// config/Dravik is the one it finds by itself. The reader test passes a file by path instead, and
// the command line test takes the argument list the probe prints and hands its shell line to a
// recorder, which reports what a program really receives.
class ProbeUcaTest : public kal::test::HomeTest {
 protected:
  std::vector<std::string> env() const { return {"XDG_CONFIG_HOME=" + path("config"), "HOME=" + home()}; }
  kal::test::CommandResult probe(std::vector<std::string> args, std::vector<std::string> extra = {}) {
    args.insert(args.begin(), probe_program());
    std::vector<std::string> e = env();
    e.insert(e.end(), extra.begin(), extra.end());
    return run_command(args, e);
  }
};

TEST_F(ProbeUcaTest, ReaderTable) {
  // Each line of rows holds name, description, icon, command, patterns and file kinds, split by
  // tabs. The kinds are one number: directories alone give 1, text and video files together 48.
  struct Case {
    const char* name;
    const char* actions;  // inside <actions>
    const char* lc_messages;
    const char* rows;
    int status;
  };
  // The closest language wins wherever it stands in the file: under de_DE, "de_DE" beats "de", and
  // "de" beats a name without a language. Between two equal matches the first is kept. An unknown
  // element is skipped with all it contains, so the name inside bogus does not replace "2".
  const Case cases[] = {
      {"unlocalized then de, de_DE", "<action><name>Compress</name><name xml:lang=\"de\">Packen</name></action>",
       "de_DE.UTF-8", "Packen\t\t\t\t*\t0\n", 0},
      {"unlocalized then de, C", "<action><name>Compress</name><name xml:lang=\"de\">Packen</name></action>", "C",
       "Compress\t\t\t\t*\t0\n", 0},
      {"de then unlocalized", "<action><name xml:lang=\"de\">Packen</name><name>Compress</name></action>",
       "de_DE.UTF-8", "Packen\t\t\t\t*\t0\n", 0},
      {"de and de_DE", "<action><name xml:lang=\"de\">A</name><name xml:lang=\"de_DE\">B</name></action>",
       "de_DE.UTF-8", "B\t\t\t\t*\t0\n", 0},
      {"two de", "<action><description xml:lang=\"de\">A</description><description xml:lang=\"de\">B</description>"
                 "</action>",
       "de_DE.UTF-8", "\tA\t\t\t*\t0\n", 0},
      {"patterns", "<action><patterns> *.txt ; ;*.doc</patterns><text-files/><video-files/></action>", "C",
       "\t\t\t\t*.txt;;*.doc\t48\n", 0},
      {"empty patterns", "<action><patterns></patterns><directories/></action>", "C", "\t\t\t\t*\t1\n", 0},
      {"entities", "<action><name>A &amp; B &lt;c&gt;</name><command>x &quot;%f&quot;</command></action>", "C",
       "A & B <c>\t\t\tx \"%f\"\t*\t0\n", 0},
      {"unknown element in the second of three",
       "<action><name>1</name></action><action><name>2</name><bogus a=\"b\"><name>x</name></bogus><icon>i</icon>"
       "</action><action><name>3</name></action>",
       "C", "1\t\t\t\t*\t0\n2\t\ti\t\t*\t0\n3\t\t\t\t*\t0\n", 0},
      {"broken after the second", "<action><name>1</name></action><action><name>2</name></action><action><na",
       "C", "1\t\t\t\t*\t0\n2\t\t\t\t*\t0\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that expects a failure gets no closing tag, so its file really ends in the middle of
    // "<na". The two rows before that point are still printed.
    std::string file = write_file("uca.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>") +
                                                 c.actions + (c.status == 0 ? "</actions>\n" : ""));
    // Only LC_MESSAGES changes from case to case, so a different row for the same actions comes
    // from the message language.
    auto result = probe({"custom-actions", file},
                        {std::string("LC_ALL="), std::string("LANG=C"), std::string("LC_MESSAGES=") + c.lc_messages});
    EXPECT_EQ(result.out, c.rows) << result.err;
    EXPECT_EQ(result.status, c.status) << result.err;
  }
}

TEST_F(ProbeUcaTest, ContextMenuActionsMatchKindsPatternsAndSelections) {
  // No path to this file is passed to the probe; it has to find it through XDG_CONFIG_HOME.
  write_file("config/Dravik/uca.xml",
             "<?xml encoding=\"UTF-8\" version=\"1.0\"?><actions>"
             "<action><name>other</name><command>x %f</command><other-files/></action>"
             "<action><name>audio</name><command>x %f</command><audio-files/></action>"
             "<action><name>text</name><command>x %f</command><patterns>*.sh;*.txt</patterns><text-files/></action>"
             "<action><name>dirs</name><command>x %f</command><directories/></action>"
             "<action><name>images one</name><command>x %f</command><image-files/></action>"
             "<action><name>images all</name><command>x %F</command><image-files/></action>"
             "<action><name>no kind</name><command>x %F</command></action>"
             "</actions>\n");
  std::string pdf = write_file("files/doc.pdf", "%PDF-1.4\n");
  std::string ogg = write_file("files/song.ogg", "OggS");
  std::string script = write_file("files/run.sh", "#!/bin/sh\necho hi\n", 0755);
  std::string folder = path("files/folder");
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::string png1 = write_file("files/a.png", "\x89PNG\r\n\x1a\n");
  std::string png2 = write_file("files/b.png", "\x89PNG\r\n\x1a\n");

  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> labels;
  };
  // With two images the "%f" action drops out, as it takes a single file, and the "%F" one stays.
  // "no kind" names no file kinds and is offered for none of these files.
  const Case cases[] = {
      {{pdf}, {"other"}},
      {{ogg}, {"audio"}},
      {{script}, {"text"}},
      {{folder}, {"dirs"}},
      {{png1}, {"images one", "images all"}},
      {{png1, png2}, {"images all"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0]);
    std::vector<std::string> args = {"custom-actions-for"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    auto result = probe(args);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> labels;
    kal::GStrv lines(g_strsplit(result.out.c_str(), "\n", -1));
    for (gchar** l = lines.get(); *l != nullptr; ++l) {
      // The output ends in a newline, so the split leaves an empty last piece.
      if (**l == '\0') continue;
      // A line is the action's name, a tab and its label. Only the start of the name is checked,
      // and the labels are compared in order.
      const char* tab = strchr(*l, '\t');
      ASSERT_NE(tab, nullptr);
      EXPECT_TRUE(g_str_has_prefix(*l, "DravikUca::action-")) << *l;
      labels.push_back(tab + 1);
    }
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(ProbeUcaTest, HostileNamesStayOneLiteralArgument) {
  kal::test::ShellRecorder recorder(path("shell"));
  // The recorder's path becomes part of a shell line, so it is quoted once here for all the cases.
  kal::GChars program(g_shell_quote(recorder.program().c_str()));
  const std::string R = program.get();
  struct Case {
    std::string line;
    std::string code;  // what the recorder gets: F path, D folder, N name, with pre/post kept
  };
  // The same value has to arrive whether the code stands bare, inside either kind of quotes or
  // within a command substitution. The leading ":" takes the output of the substitution as
  // arguments and ignores it; without it the shell would try to run that output as a command.
  const std::vector<Case> cases = {
      {R + " %f", "F"},
      {R + " '%f'", "F"},
      {R + " \"%f\"", "F"},
      {R + " pre-%f-post", "pre-F-post"},
      {R + " %F", "F"},
      {R + " \"%d\"", "D"},
      {R + " '%n'", "N"},
      {R + " \"x%n\"", "xN"},
      {": $(" + R + " %n)", "N"},
      {": \"$(" + R + " \"%f\")\"", "F"},
      {": `" + R + " %d`", "D"},
      {": \"`" + R + " '%n'`\"", "N"},
  };
  std::string folder = path("names");
  g_mkdir_with_parents(folder.c_str(), 0700);
  for (const std::string& name : kal::test::hostile_names()) {
    std::string file = folder + "/" + name;
    ASSERT_TRUE(g_file_set_contents(file.c_str(), "", 0, nullptr));
    for (const Case& c : cases) {
      SCOPED_TRACE("[" + name + "] " + c.line);
      auto result = probe({"custom-action-argv", c.line, file});
      ASSERT_EQ(result.status, 0) << result.err;
      const std::string head = "/bin/sh\n-c\n";
      ASSERT_TRUE(result.out.compare(0, head.size(), head) == 0);
      // The third argument is cut out by position, less the newline the probe adds at the end.
      // Splitting at newlines would break a line whose file name contains one.
      std::string line = result.out.substr(head.size(), result.out.size() - head.size() - 1);
      kal::test::ShellRecord record = recorder.run(line);
      std::string expected = c.code;
      // Finds the one capital that stands for a value; the text around it is lower case. In
      // "pre-F-post" it is at index 4, and the F gives way to the full path.
      size_t at = expected.find_first_of("FDN");
      expected.replace(at, 1, expected[at] == 'F' ? file : expected[at] == 'D' ? folder : name);
      // Comparing the whole list also catches a name that was split into several arguments.
      EXPECT_EQ(record.args, std::vector<std::string>{expected}) << line;
      EXPECT_FALSE(record.pwned);
    }
    g_remove(file.c_str());
  }
}

// The dialog stays until it is closed; Escape closes it and the probe ends
// well, the actions file untouched.
TEST_F(ProbeUcaTest, CustomActionsDialogRunsUntilEscape) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  KAL_REQUIRE_PROGRAM("xdotool");
  const std::string actions = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions><action><name>A</name>"
                              "<command>x %f</command><text-files/></action></actions>\n";
  std::string file = write_file("config/Dravik/uca.xml", actions);
  kal::GChars program(g_shell_quote(probe_program().c_str()));
  // The dialog runs in the background while xdotool waits up to 20 seconds for its window and
  // sends Escape. wait then hands back the probe's own exit status, which is printed because the
  // script itself ends with the status of echo.
  std::string script = std::string(program.get()) +
                       " custom-actions-dialog & p=$!; timeout 20 xdotool search --sync --name '^Custom Actions$' "
                       "windowfocus --sync key Escape; wait $p; echo \"status=$?\"";
  auto result = kal::test::run_command({"sh", "-c", script}, env());
  EXPECT_NE(result.out.find("status=0\n"), std::string::npos) << result.out << result.err;
  EXPECT_EQ(read_file(file), actions);
  // An argument too many is refused with status 2.
  EXPECT_EQ(probe({"custom-actions-dialog", "extra"}).status, 2);
}

}  // namespace
