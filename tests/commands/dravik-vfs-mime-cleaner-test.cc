// The MIME defaults cleaner on a fixture applications folder, with a stub
// update-desktop-database on PATH.
#include <gtest/gtest.h>
#include <dirent.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"

namespace {

using kal::test::CommandResult;
using kal::test::run_command;

// Runs the cleaner as a separate process on an applications folder the test fills, then judges it
// by what is left on disk, its exit status and the stub's log. SetUp makes the folder and the
// stub, entry() adds desktop entries, clean() runs the tool, and exists() and log() read the
// outcome. Entries and lists must be in place before clean(), and listed_first() has to be asked
// before it too, since a merge removes one of the two names.
class MimeCleanerTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    apps_ = path("home/.local/share/applications");
    g_mkdir_with_parents(apps_.c_str(), 0755);
    log_ = path("udd.log");
    // The stub appends its arguments with >>, so the log gains one line for each run. A test can
    // thus tell one refresh from two, as well as see which folder was passed.
    write_file("stub/update-desktop-database", "#!/bin/sh\necho \"$@\" >> '" + log_ + "'\n", 0755);
  }

  CommandResult clean() {
    // The stub's folder goes in front, so it is found before any installed
    // update-desktop-database. The inherited PATH stays behind it because the entries' Exec=cat
    // must still resolve to a real program.
    std::string path_env = "PATH=" + path("stub") + ":" + g_getenv("PATH");
    return run_command({kal::test::build_dir() + "/kalmora", "--internal-command", "kalmora-vfs-mime-cleaner-1"},
                       {path_env});
  }

  // The name doubles as the Name= key, so two entries that a test expects to be merged still
  // differ in Name; here they share only the Exec line.
  void entry(const std::string& name, const std::string& body) {
    write_file("home/.local/share/applications/" + name, "[Desktop Entry]\nType=Application\nName=" + name + "\n" + body);
  }
  bool exists(const std::string& name) { return g_file_test((apps_ + "/" + name).c_str(), G_FILE_TEST_EXISTS); }
  // An absent log means that the stub was never run, and reads as "".
  std::string log() { return g_file_test(log_.c_str(), G_FILE_TEST_EXISTS) ? read_file(log_) : ""; }

  // Which of two names the directory lists first.
  std::string listed_first(const std::string& a, const std::string& b) {
    // readdir gives names in whatever order the file system keeps them, so the tests cannot fix in
    // advance which of two equal entries is met first. The loop stops at the first match; with
    // neither name present the result stays "".
    DIR* dir = opendir(apps_.c_str());
    std::string first;
    for (struct dirent* e; first.empty() && (e = readdir(dir)) != nullptr;)
      if (a == e->d_name || b == e->d_name) first = e->d_name;
    closedir(dir);
    return first;
  }

  std::string apps_;
  std::string log_;
};

TEST_F(MimeCleanerTest, MergesDeletesAndRewritesDefaults) {
  entry("foo-usercreated.desktop", "Exec=cat\nMimeType=text/plain;\n");
  entry("foo-usercreated-1.desktop", "Exec=cat\nMimeType=image/png;\n");
  // Three ways to have nothing to run: a program that is not on PATH, no Exec line at all, and an
  // absolute path that does not exist. Each entry is expected to be deleted.
  entry("gone-usercreated.desktop", "Exec=kal-no-such-program %f\nMimeType=text/plain\n");
  entry("noexec-usercreated.desktop", "MimeType=text/plain\n");
  entry("abs-usercreated.desktop", "Exec=/kal/no/such %f\n");
  // Not ours: never opened, merged or deleted.
  entry("gimp.desktop", "Exec=kal-no-such-program\n");
  entry("x-usercreated.desktop~", "Exec=kal-no-such-program\n");
  entry("x-usercreated.desktop.txt", "Exec=kal-no-such-program\n");
  entry("y-usercreated-.desktop", "Exec=kal-no-such-program\n");
  // Three thousand empty ids come before the only real one, so the id is found only if the whole
  // line is read, however long it is.
  std::string long_line = "application/x-long=" + std::string(3000, ';') + "gimp.desktop\n";
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\n"
             "text/plain=foo-usercreated-1.desktop;foo-usercreated.desktop;gimp.desktop\n"
             "image/png=gone-usercreated.desktop;foo-usercreated-1.desktop\n"
             "Upper/case=gimp.desktop\n"
             "9digit/x=gimp.desktop\n"
             "text/html=gimp.desktop;;missing.desktop x junk\n" +
                 long_line);

  // The entry listed first is the one expected to survive; the other's types are added to it and
  // its file is deleted.
  std::string survivor = listed_first("foo-usercreated.desktop", "foo-usercreated-1.desktop");
  std::string merged = survivor == "foo-usercreated.desktop" ? "foo-usercreated-1.desktop" : "foo-usercreated.desktop";
  CommandResult r = clean();
  EXPECT_EQ(r.status, 0) << r.err;

  EXPECT_TRUE(exists(survivor));
  EXPECT_FALSE(exists(merged));
  // The survivor's own types come first and the merged entry's follow. If foo-usercreated.desktop
  // survives, text/plain; plus image/png; gives text/plain;image/png;.
  std::string types = survivor == "foo-usercreated.desktop" ? "text/plain;image/png;" : "image/png;text/plain;";
  EXPECT_NE(read_file(apps_ + "/" + survivor).find("MimeType=" + types + "\n"), std::string::npos)
      << read_file(apps_ + "/" + survivor);
  CommandResult valid = run_command({"desktop-file-validate", apps_ + "/" + survivor});
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  for (const char* gone : {"gone-usercreated.desktop", "noexec-usercreated.desktop", "abs-usercreated.desktop"})
    EXPECT_FALSE(exists(gone)) << gone;
  for (const char* kept : {"gimp.desktop", "x-usercreated.desktop~", "x-usercreated.desktop.txt", "y-usercreated-.desktop"})
    EXPECT_TRUE(exists(kept)) << kept;

  std::string defaults = read_file(apps_ + "/defaults.list");
  EXPECT_EQ(defaults.rfind("[Default Applications]\n", 0), 0u) << defaults;
  // Both foo ids turn into the survivor's, which would give survivor;survivor;gimp.desktop, and
  // the repeat is dropped.
  EXPECT_NE(defaults.find("\ntext/plain=" + survivor + ";gimp.desktop\n"), std::string::npos) << defaults;
  // The deleted entry still existed when the list was written.
  EXPECT_NE(defaults.find("\nimage/png=gone-usercreated.desktop;" + survivor + "\n"), std::string::npos) << defaults;
  // The empty id between the two semicolons and the entry that does not exist are both gone; only
  // gimp.desktop has a file in the folder.
  EXPECT_NE(defaults.find("\ntext/html=gimp.desktop\n"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("\napplication/x-long=gimp.desktop\n"), std::string::npos) << defaults;
  EXPECT_EQ(defaults.find("Upper"), std::string::npos) << defaults;
  EXPECT_EQ(defaults.find("9digit"), std::string::npos) << defaults;
  // Three entries were deleted, yet the refresh ran once, with the applications folder as its
  // argument.
  EXPECT_EQ(log(), apps_ + "\n");

  // The next run drops the deleted entry's id; merges alone do not refresh
  // the desktop database.
  r = clean();
  EXPECT_EQ(r.status, 0) << r.err;
  defaults = read_file(apps_ + "/defaults.list");
  EXPECT_NE(defaults.find("\nimage/png=" + survivor + "\n"), std::string::npos) << defaults;
  // Still the single line of the first run: this run deleted no entry, so the stub was not called
  // again.
  EXPECT_EQ(log(), apps_ + "\n");
}

// The user's mimeapps.list, where the choices are kept today: merged ids
// become their survivor's in every group, an id listed twice stays once,
// and every other byte, the mode and a link to the file stay. Without the
// file none is made.
TEST_F(MimeCleanerTest, MergedIdsAreRenamedInTheUsersMimeappsList) {
  CommandResult none = clean();
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_FALSE(g_file_test(path("home/.config/mimeapps.list").c_str(), G_FILE_TEST_EXISTS));

  entry("foo-usercreated.desktop", "Exec=cat\nMimeType=text/plain;\n");
  entry("foo-usercreated-1.desktop", "Exec=cat\nMimeType=image/png;\n");
  std::string survivor = listed_first("foo-usercreated.desktop", "foo-usercreated-1.desktop");
  std::string merged = survivor == "foo-usercreated.desktop" ? "foo-usercreated-1.desktop" : "foo-usercreated.desktop";
  // Builds both the input and the expected text. With (merged, survivor) it is the file before the
  // run; with (survivor, survivor) it is nearly the file after it, and the two replacements below
  // settle the rest.
  auto text = [&](const std::string& a, const std::string& b) {
    return "# another program's comment\n[Default Applications]\ntext/plain=" + a + ";gimp.desktop;\n"
           "image/png=gimp.desktop\n\n[Added Associations]\nimage/png=" + a + ";" + b + ";\n"
           "text/html=gimp.desktop;\n\n[Removed Associations]\ntext/x-c=" + a + "\n\n[Other Group]\nkey=" + a +
           "\n";
  };
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a rewrite that
  // lost the old mode would show.
  const std::string real = write_file("elsewhere/mimeapps.list", text(merged, survivor), 0640);
  ASSERT_EQ(symlink(real.c_str(), path("home/.config/mimeapps.list").c_str()), 0);
  CommandResult r = clean();
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = text(survivor, survivor);
  // The Added line lists the survivor once; the other group is not ours.
  expected.replace(expected.find("image/png=" + survivor + ";" + survivor + ";"),
                   std::string("image/png=;;").size() + 2 * survivor.size(), "image/png=" + survivor + ";");
  // The rename must not reach [Other Group], so its key goes back to the merged id. rfind takes
  // the last match, and 4 is the length of "key=".
  expected.replace(expected.rfind("key=" + survivor), 4 + survivor.size(), "key=" + merged);
  EXPECT_EQ(read_file(real), expected);
  struct stat st;
  // lstat looks at the link itself, to show it was not replaced by a plain file; the stat below
  // follows it to the real file's mode.
  ASSERT_EQ(lstat(path("home/.config/mimeapps.list").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A survivor that cannot take the merged types: the later entry, whose
// types would otherwise be lost, stays.
TEST_F(MimeCleanerTest, MergeThatCannotBeWrittenDeletesNothing) {
  // Both entries are links to files in a folder the cleaner cannot write:
  // whichever survives, its rewrite fails.
  std::vector<std::string> real;
  // The first pass finds real empty and writes a.desktop, the second writes b.desktop. Name and
  // Exec are equal in both, so only the types differ.
  for (const char* type : {"text/plain", "image/png"}) {
    real.push_back(write_file(std::string("locked/") + (real.empty() ? "a" : "b") + ".desktop",
                              std::string("[Desktop Entry]\nType=Application\nName=foo\nExec=cat\nMimeType=") +
                                  type + ";\n"));
  }
  ASSERT_EQ(symlink(real[0].c_str(), (apps_ + "/foo-usercreated.desktop").c_str()), 0);
  ASSERT_EQ(symlink(real[1].c_str(), (apps_ + "/foo-usercreated-1.desktop").c_str()), 0);
  // Permission bits do not hold back root, so the tree is handed to an unprivileged user and the
  // tool runs as that user. Otherwise mode 0555 would not make the rewrite fail when the tests run
  // as root.
  kal::test::give_to_unprivileged(root());
  chmod(path("locked").c_str(), 0555);
  std::string path_env = "PATH=" + path("stub") + ":" + g_getenv("PATH");
  CommandResult r = kal::test::run_command_unprivileged(
      {kal::test::build_dir() + "/kalmora", "--internal-command", "kalmora-vfs-mime-cleaner-1"}, {path_env});
  // Files in a folder can be removed only while it is writable, so the mode is put back as soon as
  // the run is over.
  chmod(path("locked").c_str(), 0755);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists("foo-usercreated.desktop"));
  EXPECT_TRUE(exists("foo-usercreated-1.desktop"));
  // Which entry would have survived is not known here, so both are checked: neither file gained
  // the other's type.
  EXPECT_EQ(read_file(real[0]).find("image/png"), std::string::npos);
  EXPECT_EQ(read_file(real[1]).find("text/plain"), std::string::npos);
}

TEST_F(MimeCleanerTest, MissingDefaultsListIsCreatedWithTheHeaderOnly) {
  CommandResult r = clean();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(apps_ + "/defaults.list"), "[Default Applications]\n");
  // Nothing was deleted, so the stub was not called, although defaults.list was written.
  EXPECT_EQ(log(), "");
}

TEST_F(MimeCleanerTest, FailuresAreReported) {
  // A folder it cannot enter: the applications path is a file.
  g_rmdir(apps_.c_str());
  // SetUp made this path a folder, which has to be removed before a file can take its name.
  write_file("home/.local/share/applications", "not a folder");
  CommandResult r = clean();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("dravik-vfs-mime-cleaner: ", 0), 0u) << r.err;
}

TEST_F(MimeCleanerTest, MissingUpdateToolIsReported) {
  // Without an entry to delete the refresh would not be attempted, and its failure could not be
  // seen.
  entry("gone-usercreated.desktop", "Exec=kal-no-such-program\n");
  CommandResult r =
      run_command({kal::test::build_dir() + "/kalmora", "--internal-command", "kalmora-vfs-mime-cleaner-1"},
                  {"PATH=" + path("empty")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("dravik-vfs-mime-cleaner: Failed to execute update-desktop-database " + apps_ + ": "),
            std::string::npos)
      << r.err;
  // The deletion comes before the refresh and is not undone when the refresh fails.
  EXPECT_FALSE(exists("gone-usercreated.desktop"));
}

}  // namespace
