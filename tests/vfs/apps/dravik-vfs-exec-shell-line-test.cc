// Command lines built for /bin/sh: whatever a value holds and wherever its
// code stands (bare, in quotes, after a backslash, in a comment, inside
// "$(...)" or backquotes, nested in each other), the shell sees it as one
// literal piece of the word it stands in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/apps/shell-record-fixture.h"
#include "vfs/apps/dravik-vfs-exec.h"

namespace {

using Args = std::vector<std::string>;

gboolean one_value(gchar code, GString* out, gpointer user_data, GError** error) {
  if (code == 'e') {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "no such value");
    return FALSE;
  }
  if (code == 'f') dravik_vfs_exec_append_quoted(out, static_cast<const char*>(user_data));
  return TRUE;
}

std::string build(const std::string& line, const std::string& value, guint flags = DRAVIK_VFS_EXEC_SHELL_CONTEXTS) {
  kal::Error error;
  kal::GChars built(dravik_vfs_exec_build_line(line.c_str(), flags, one_value, const_cast<char*>(value.c_str()),
                                               error.out()));
  EXPECT_TRUE(built) << error.message();
  return built ? built.get() : "";
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

using ExecShellLineTest = kal::test::HomeTest;

TEST_F(ExecShellLineTest, EveryNameIsOneLiteralPieceInEveryContext) {
  kal::test::ShellRecorder recorder(root());
  kal::GChars program(g_shell_quote(recorder.program().c_str()));

  struct Case {
    const char* line;  // R: the recording program
    const char* word;  // what R gets, N standing for the name
  };
  const Case cases[] = {
      {"R %f", "N"},
      {"R '%f'", "N"},
      {"R \"%f\"", "N"},
      {"R pre-%f-post", "pre-N-post"},
      {"R 'pre-%f-post'", "pre-N-post"},
      {"R \"pre-%f-post\"", "pre-N-post"},
      {"R \\%f", "N"},
      {"R \"\\%f\"", "N"},
      {"R %f # %f", "N"},
      {"R %f;# %f\n: %f", "N"},
      {": $(R %f)", "N"},
      {": $(R '%f')", "N"},
      {": $(R \"%f\")", "N"},
      {": \"$(R %f)\"", "N"},
      {": \"$(R \"x%f\")\"", "xN"},
      {": \"$( (R %f) )\"", "N"},
      {": `R %f`", "N"},
      {": `R '%f'`", "N"},
      {": `R \"%f\"`", "N"},
      {": \"`R %f`\"", "N"},
      {": \"`R \"%f\"`\"", "N"},
      {": `R $(echo x)%f`", "xN"},
      {": $(: `: x`; R %f)", "N"},
      {": \"$(R \"`echo y`%f\")\"", "yN"},
  };
  for (const std::string& name : kal::test::hostile_names()) {
    for (const Case& c : cases) {
      std::string line = build(replace_all(c.line, "R", program.get()), name);
      SCOPED_TRACE("line " + std::string(c.line) + " name [" + name + "] built [" + line + "]");
      kal::test::ShellRecord record = recorder.run(line);
      EXPECT_EQ(record.status, 0) << record.err;
      EXPECT_EQ(record.args, Args{replace_all(c.word, "N", name)});
      EXPECT_FALSE(record.pwned);
    }
  }
}

TEST_F(ExecShellLineTest, CodesAndPercentSigns) {
  struct Case {
    const char* line;
    const char* built;
  };
  const Case cases[] = {
      {"%f %% %x end%", "'v' %  end%"},
      {"", ""},
      {"%", "%"},
      {"'%%'", "'%'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(build(c.line, "v"), c.built);
  }
  // The field's error stops the build.
  kal::Error error;
  kal::GChars built(dravik_vfs_exec_build_line("a %e b", DRAVIK_VFS_EXEC_SHELL_CONTEXTS, one_value, nullptr,
                                               error.out()));
  EXPECT_FALSE(built);
  EXPECT_STREQ(error.message(), "no such value");
}

// Without the shell's contexts, "$(" and backquotes are plain text: that
// is how g_shell_parse_argv reads them.
TEST_F(ExecShellLineTest, ShellContextsOnlyWhenAsked) {
  EXPECT_EQ(build("\"$(x %f)\"", "a", 0), "\"$(x \"'a'\")\"");
  EXPECT_EQ(build("\"$(x %f)\"", "a"), "\"$(x 'a')\"");
  EXPECT_EQ(build("`x %f`", "a", 0), "`x 'a'`");
  EXPECT_EQ(build("`x %f`", "it's"), "`x 'it'\\\\''s'`");
}

}  // namespace
