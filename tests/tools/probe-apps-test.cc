// The application probe commands end to end.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/kal-test-env.h"

namespace {

using kal::test::CommandResult;

// Runs the probe's application commands as child processes over desktop entries, lists and small
// scripts written for each test, then checks the output, the exit status and the files left
// behind. The base fixture points the data folders at the test's own tree. A derived one adds two
// lists reached through links, and its tests change defaults and then call one shared check that
// everything else in those lists survived. The last test covers helper programs and opening.
class AppsProbeTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // Entries are then looked up in the fixture's usr/share, so applications installed on the
    // machine stay out of the expected lists.
    g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
  }
  CommandResult probe(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), kal::test::probe_program());
    return kal::test::run_command(args, env);
  }
};

// The steps build on each other: the added entry becomes the default, "b.desktop" replaces it,
// then it is set back. The final list therefore starts with "mine" and has "b.desktop" second.
TEST_F(AppsProbeTest, DefaultsRoundTrip) {
  write_file("usr/share/applications/b.desktop", "[Desktop Entry]\nName=B\nExec=true b\nMimeType=application/x-kalp;\n");
  CommandResult r = probe({"add-app", "application/x-kalp", "mine", "true --mine"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The name "mine" gives the id "mine-usercreated.desktop", and the command, given without a file
  // code, gains "%f".
  EXPECT_EQ(r.out, "mine-usercreated.desktop\tmine\ttrue --mine %f\n");

  // The desktop database was refreshed: the cache names the new entry.
  r = probe({"default", "application/x-kalp"});
  EXPECT_EQ(r.out, "application/x-kalp\tmine-usercreated.desktop\n");
  r = probe({"default", "application/x-kalp", "b.desktop"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = probe({"default", "application/x-kalp"});
  EXPECT_EQ(r.out, "application/x-kalp\tb.desktop\n");
  r = probe({"default", "application/x-kalp", "mine-usercreated.desktop"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = probe({"apps", "application/x-kalp"});
  EXPECT_EQ(r.out, "mine-usercreated.desktop\tmine\ttrue --mine %f\nb.desktop\tB\ttrue b %f\n");

  // A name that would lead out of the applications folder is refused, and so is a default whose
  // desktop entry does not exist.
  r = probe({"add-app", "application/x-kalp", "../x", "true"});
  EXPECT_EQ(r.status, 1);
  r = probe({"default", "application/x-kalp", "kal-none.desktop"});
  EXPECT_EQ(r.status, 1);
}

// "defaults.list" and "mimeapps.list" are shared with other programs: the
// groups that are not the defaults table stay where they are and as they
// are, and those of "defaults.list" are never taken for defaults; a private
// file stays private and a link stays a link, through "set default
// application" (which writes "mimeapps.list" and only reads
// "defaults.list") and through the cleaner alike.
class SharedDefaultsListTest : public AppsProbeTest {
 protected:
  void SetUp() override {
    AppsProbeTest::SetUp();
    for (const char* id : {"a", "b", "c"})
      write_file(std::string("usr/share/applications/") + id + ".desktop",
                 std::string("[Desktop Entry]\nType=Application\nName=") + id + "\nExec=true " + id +
                     "\nMimeType=application/x-kaltest;\n");
    // Written by hand, so all three entries are known for the type without a refresh of the
    // database.
    write_file("usr/share/applications/mimeinfo.cache",
               "[MIME Cache]\napplication/x-kaltest=a.desktop;b.desktop;c.desktop;\n");
    // Besides the default, the list holds two groups that must not be read as defaults. Mode 0600
    // makes a rewrite with ordinary permissions show up.
    real_ = write_file("dotfiles/defaults.list",
                       "[Default Applications]\n"
                       "application/x-kaltest=a.desktop\n"
                       "\n" +
                           kAdded + kRemoved,
                       0600);
    link_ = path("home/.local/share/applications/defaults.list");
    g_mkdir_with_parents(path("home/.local/share/applications").c_str(), 0700);
    // The lists live in "dotfiles" and are reached through links. Saving by renaming a new file
    // over the link would leave a plain file there, which the lstat check catches.
    EXPECT_EQ(symlink(real_.c_str(), link_.c_str()), 0);
    apps_real_ = write_file("dotfiles/mimeapps.list", kApps, 0600);
    apps_link_ = path("home/.config/mimeapps.list");
    g_mkdir_with_parents(path("home/.config").c_str(), 0700);
    EXPECT_EQ(symlink(apps_real_.c_str(), apps_link_.c_str()), 0);
    // Without gio its cross-checks are left out and the rest still runs.
    has_gio_ = !kal::test::require_program("gio").empty();
  }

  // What gio says of a type: its default, or "" when it has none.
  std::string gio_default(const std::string& type) {
    CommandResult gio = kal::test::run_command({"gio", "mime", type});
    size_t line = gio.out.find("Default application for");
    if (line == std::string::npos) return "";
    size_t colon = gio.out.find(": ", line) + 2;
    // Takes the text between ": " and the end of the line: a line ending in ": a.desktop" gives
    // "a.desktop".
    return gio.out.substr(colon, gio.out.find('\n', colon) - colon);
  }

  // Called after each change. It allows new lines among the defaults of "mimeapps.list" but pins
  // what stands before and after them.
  void expect_shared_parts_kept() {
    struct stat st;
    for (const std::string& link : {link_, apps_link_}) {
      // lstat looks at the link itself; the stat below follows to the file.
      ASSERT_EQ(lstat(link.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    for (const std::string& real : {real_, apps_real_}) {
      ASSERT_EQ(stat(real.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u) << real;
    }
    std::string apps = read_file(apps_real_);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(apps.rfind("[Default Applications]\napplication/x-kaltest=a.desktop;\n", 0), 0u) << apps;
    EXPECT_TRUE(g_str_has_suffix(apps.c_str(), kAppsOthers.c_str())) << apps;
    std::string text = read_file(real_);
    EXPECT_EQ(text.rfind("[Default Applications]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n" + kAdded + kRemoved), std::string::npos) << text;
    // Cuts out the defaults group alone, so an entry moved into it from the other groups is
    // noticed. The blank line before the next group matters: the cut falls after the first
    // newline, which the search below needs.
    std::string defaults = text.substr(0, text.find("\n[Added Associations]"));
    EXPECT_NE(defaults.find("\napplication/x-kaltest=a.desktop\n"), std::string::npos) << text;
    EXPECT_EQ(defaults.find("x-kaladd"), std::string::npos) << text;
    EXPECT_EQ(probe({"default", "application/x-kaltest"}).out, "application/x-kaltest\ta.desktop\n");
    // This type has an added association and nothing else, so asking for its default must fail.
    EXPECT_EQ(probe({"default", "application/x-kaladd"}).status, 1);
    if (!has_gio_) return;
    EXPECT_EQ(gio_default("application/x-kaltest"), "a.desktop");
    EXPECT_EQ(gio_default("application/x-kaladd"), "");
  }

  const std::string kAppsOthers = "\n# another program's note\n[Their Group]\nkey=value\n";
  // Uses kAppsOthers, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  const std::string kApps = "[Default Applications]\napplication/x-kaltest=a.desktop;\n" + kAppsOthers;
  const std::string kAdded = "[Added Associations]\napplication/x-kaladd=c.desktop;\n# their comment\n\n";
  const std::string kRemoved = "[Removed Associations]\napplication/x-kaltest=b.desktop;\n";
  std::string real_;
  std::string link_;
  std::string apps_real_;
  std::string apps_link_;
  bool has_gio_ = false;
};

TEST_F(SharedDefaultsListTest, SetDefaultAndTheCleanerKeepTheOtherGroupsModeAndLink) {
  // Kept to show that setting a default leaves "defaults.list" unchanged byte for byte.
  const std::string old_list = read_file(real_);
  CommandResult r = probe({"default", "text/x-kalnew", "b.desktop"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(probe({"default", "text/x-kalnew"}).out, "text/x-kalnew\tb.desktop\n");
  expect_shared_parts_kept();
  if (has_gio_) {
    EXPECT_EQ(gio_default("text/x-kalnew"), "b.desktop");
  }
  // The new line goes to the end of the defaults group, before the blank line with which
  // kAppsOthers begins.
  EXPECT_EQ(read_file(apps_real_), "[Default Applications]\napplication/x-kaltest=a.desktop;\ntext/x-kalnew=b.desktop;\n" +
                                       kAppsOthers);
  EXPECT_EQ(read_file(real_), old_list) << "the old file is only read";

  r = kal::test::run_command(
      {kal::test::build_dir() + "/kalmora", "--internal-command", "kalmora-vfs-mime-cleaner-1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The default just set has to survive the cleaner as well.
  EXPECT_NE(read_file(apps_real_).find("\ntext/x-kalnew=b.desktop;\n"), std::string::npos) << read_file(apps_real_);
  expect_shared_parts_kept();
}

// Writers at once take turns: none of their choices is lost.
TEST_F(SharedDefaultsListTest, ParallelWritersKeepEveryDefault) {
  const int kWriters = 8;
  // After "sh -c script" the next argument becomes $0, here the probe's path. The writers run in
  // the background and "wait" holds the shell until all have ended. A plain "wait" returns 0
  // whatever they returned, so the file's content is what is checked.
  std::string script = "for i in $(seq 1 " + std::to_string(kWriters) + "); do \"$0\" default text/x-kal$i b.desktop & done; wait";
  CommandResult r = kal::test::run_command({"sh", "-c", script, kal::test::probe_program()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = read_file(apps_real_);
  for (int i = 1; i <= kWriters; ++i)
    EXPECT_NE(text.find("\ntext/x-kal" + std::to_string(i) + "=b.desktop;\n"), std::string::npos) << i << "\n" << text;
  expect_shared_parts_kept();
}

TEST_F(AppsProbeTest, HelperAndOpen) {
  std::string bin = path("bin");
  write_file("bin/xterm", "#!/bin/sh\n", 0755);
  std::string log = path("web.log");
  // Records its first argument. "echo" is built into the shell, so the script works with a PATH
  // that holds only this folder.
  write_file("bin/kal-web", "#!/bin/sh\necho \"$1\" > '" + log + "'\n", 0755);
  write_file("home/.config/velk4/helpers.rc", "WebBrowser=kal-web\nTerminalEmulator=xterm\n");
  // Only the fixture's programs: no installed editor may start.
  std::vector<std::string> env = {"PATH=" + bin};
  CommandResult r = probe({"helper", "TerminalEmulator"}, env);
  // A terminal has a fourth column, the option that introduces a command; the browser's line below
  // has three.
  EXPECT_EQ(r.out, "TerminalEmulator\txterm\t" + bin + "/xterm\t-e\n");
  r = probe({"helper", "WebBrowser"}, env);
  EXPECT_EQ(r.out, "WebBrowser\tkal-web\t" + bin + "/kal-web\n");

  r = probe({"open", "http://example.org/"}, env);
  EXPECT_EQ(r.out, "http://example.org/\tok\n") << r.err;
  // The browser runs on its own; the file exists a moment before its line.
  for (int i = 0; i < 500 && read_file(log).find('\n') == std::string::npos; ++i) g_usleep(10000);
  EXPECT_EQ(read_file(log), "http://example.org/\n");

  // The length is given because the bytes include NUL; without it the string would end before the
  // first byte.
  std::string data = write_file("docs/blob.kalunknown", std::string("\0\xff\0\xfe", 4));
  r = probe({"open", data}, env);
  EXPECT_EQ(r.out, data + "\tno-application\n") << r.err;
  // A missing file is an error with status 1, unlike an existing file of unknown type, which is
  // reported as "no-application".
  r = probe({"open", path("docs/missing")}, env);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
