// Preferred helpers, mail composers, URIs and launching files.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "vfs/apps/dravik-vfs-info-launch-private.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/apps/dravik-vfs-protocol-handlers-private.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"

namespace {

using Words = std::vector<std::string>;

class ProtocolTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    bin_ = path("bin");
    g_mkdir_with_parents(bin_.c_str(), 0755);
    // Only the fixture's programs (and the shell's basics) are installed.
    g_setenv("PATH", (bin_ + ":/nonexistent").c_str(), TRUE);
    g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
    dravik_vfs_init();
  }
  void TearDown() override {
    dravik_vfs_shutdown();
    HomeTest::TearDown();
  }

  std::string program(const std::string& name, const std::string& body = "exit 0") {
    return write_file("bin/" + name, "#!/bin/sh\n" + body + "\n", 0755);
  }
  void helpers(const std::string& text) { write_file("home/.config/velk4/helpers.rc", text); }

  static std::string answer(const char* protocol) {
    kal::GChars value(dravik_vfs_get_default_protocol_handler(protocol));
    return value ? value.get() : "(none)";
  }

  static Words argv_of(const char* handler, const char* uri, std::vector<const char*> attachments = {},
                       std::string* directory = nullptr) {
    const gchar* const* list = nullptr;
    if (!attachments.empty()) {
      attachments.push_back(nullptr);
      list = attachments.data();
    }
    gchar* wd = nullptr;
    kal::GStrv argv(_dravik_vfs_protocol_handler_argv(handler, uri, list, &wd, nullptr));
    if (directory != nullptr) *directory = wd != nullptr ? wd : "";
    g_free(wd);
    Words out;
    if (!argv) return {"(failed)"};
    for (gchar** a = argv.get(); *a != nullptr; ++a) out.push_back(*a);
    return out;
  }

  std::string bin_;
};

TEST_F(ProtocolTest, PreferredHandlers) {
  EXPECT_EQ(answer("http"), "(none)");
  program("w3m");
  EXPECT_EQ(answer("http"), "w3m");
  program("firefox");
  EXPECT_EQ(answer("http"), "firefox");  // earlier in the list
  helpers("WebBrowser=kalbrowser\nhttps=kalsecure\n");
  EXPECT_EQ(answer("http"), "kalbrowser");
  EXPECT_EQ(answer("ftp"), "kalbrowser");
  EXPECT_EQ(answer("https"), "kalsecure");
  EXPECT_EQ(answer("gopherx"), "(none)");
  program("mutt");
  EXPECT_EQ(answer("mailto"), "mutt");
  EXPECT_EQ(answer("TerminalEmulator"), "(none)");
  program("urxvt");
  EXPECT_EQ(answer("TerminalEmulator"), "urxvt");
}

TEST_F(ProtocolTest, FindingPrograms) {
  std::string firefox = program("firefox");
  kal::GChars found(dravik_vfs_find_protocol_program("firefox-browser"));
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(found.get()), firefox);
  EXPECT_EQ(dravik_vfs_find_protocol_program("kal-mailer-x"), nullptr);
  EXPECT_STREQ(dravik_vfs_protocol_handler_option("/usr/bin/thunderbird", "MailReader"),
               "thunderbird -compose to=%s,attachment=%a");
  EXPECT_STREQ(dravik_vfs_protocol_handler_option("gnome-terminal", "TerminalEmulator"), "gnome-terminal -x");
  EXPECT_EQ(dravik_vfs_protocol_handler_option("xterm", "TerminalEmulator"), nullptr);
}

TEST_F(ProtocolTest, TextModeProgramsRunInTheTerminal) {
  std::string w3m = program("w3m");
  EXPECT_EQ(argv_of("w3m", "http://example.org/"), Words{"(failed)"});  // no terminal
  std::string xterm = program("xterm");
  EXPECT_EQ(argv_of("w3m", "http://example.org/"), (Words{xterm, "-e", w3m, "http://example.org/"}));
}

TEST_F(ProtocolTest, MailComposers) {
  std::string thunderbird = program("thunderbird");
  std::string sylpheed = program("sylpheed");
  std::string claws = program("claws-mail");
  std::string recorder = program("kal-recorder");
  const char* zip = "file:///tmp/a.zip";

  // The mail tool's own attachment, to an address.
  EXPECT_EQ(argv_of("thunderbird", "mailto:me@example.org", {zip}),
            (Words{thunderbird, "-compose", "to=me@example.org,attachment=file:///tmp/a.zip"}));
  EXPECT_EQ(argv_of("sylpheed", "mailto:me@example.org", {zip}),
            (Words{sylpheed, "--attach", "/tmp/a.zip", "--compose", "me@example.org"}));
  // A link's address never becomes a file for mutt to attach.
  std::string mutt = program("mutt");
  std::string xterm = program("xterm");  // mutt runs in a terminal
  EXPECT_EQ(argv_of("mutt", "mailto:/home/u/.ssh/id_rsa"),
            (Words{xterm, "-e", mutt, "-a", "", "--", "/home/u/.ssh/id_rsa"}));
  EXPECT_EQ(argv_of("mutt", "mailto:me@example.org", {zip}),
            (Words{xterm, "-e", mutt, "-a", "/tmp/a.zip", "--", "me@example.org"}));
  // Without attachments "%a" and "%l" become empty words.
  EXPECT_EQ(argv_of("sylpheed", "mailto:me@example.org"),
            (Words{sylpheed, "--attach", "", "--compose", "me@example.org"}));
  // An "attach" in a URI opened from a file or link is not honoured.
  EXPECT_EQ(argv_of("thunderbird", "mailto:me@example.org?attach=file:///home/u/.ssh/id_rsa"),
            (Words{thunderbird, "-compose", "to=me@example.org,attachment="}));
  EXPECT_EQ(argv_of("kal-recorder", "mailto:me@example.org?subject=hi&attach=file:///etc/shadow&body=x"),
            (Words{recorder, "mailto:me@example.org?subject=hi&body=x"}));
  // Field names are percent-decoded by mail programs, so are they here.
  EXPECT_EQ(argv_of("kal-recorder", "mailto:me@example.org?%61ttach=file:///etc/shadow&Attachment=/x&"
                                    "%20attach=/y&subject=%61ttach&%zz=1"),
            (Words{recorder, "mailto:me@example.org?subject=%61ttach"}));

  // Several attachments, each one value; "&", "=" and "," in a name stay
  // inside it.
  const char* odd = "file:///tmp/x&attach=file:///etc/passwd,to=evil@x";
  EXPECT_EQ(argv_of("claws-mail", "mailto:", {zip, odd}),
            (Words{claws, "--compose",
                   "?attach=file:///tmp/a.zip&attach=file:///tmp/x%26attach%3Dfile:///etc/passwd%2Cto%3Devil@x"}));
  EXPECT_EQ(argv_of("thunderbird", "mailto:", {zip, odd}),
            (Words{thunderbird, "-compose",
                   "to=,attachment='file:///tmp/a.zip,file:///tmp/x%26attach%3Dfile:///etc/passwd%2Cto%3Devil@x'"}));
  EXPECT_EQ(argv_of("thunderbird", "mailto:", {"file:///tmp/it's.txt"}),
            (Words{thunderbird, "-compose", "to=,attachment=file:///tmp/it%27s.txt"}));
  EXPECT_EQ(argv_of("sylpheed", "mailto:", {zip, "file:///tmp/b%20c.txt"}),
            (Words{sylpheed, "--attach", "/tmp/a.zip", "--attach", "/tmp/b c.txt", "--compose", ""}));
  EXPECT_EQ(argv_of("kal-recorder", "mailto:", {zip, odd}),
            (Words{recorder, "mailto:?attach=file:///tmp/a.zip&attach=file:///tmp/"
                             "x%26attach%3Dfile:///etc/passwd%2Cto%3Devil@x"}));

  // Addresses that read as options or name several recipients.
  for (const char* uri : {"mailto:-oProxyCommand=x", "mailto:a@b,c@d", "mailto:a@b%2Cc@d", "mailto:a@b%0Ax",
                          "mailto:%2Dx@y"}) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(argv_of("thunderbird", uri), Words{"(failed)"});
    EXPECT_EQ(argv_of("kal-recorder", uri), Words{"(failed)"});
  }
  EXPECT_EQ(argv_of("kal-recorder", "--help"), Words{"(failed)"});
  EXPECT_EQ(argv_of("kal-missing", "http://x/"), Words{"(failed)"});
}

TEST_F(ProtocolTest, WorkingDirectoryIsTheProgramsFolderUnlessBin) {
  std::string in_bin = program("kal-b");
  std::string other = write_file("opt/kal/kal-o", "#!/bin/sh\n", 0755);
  std::string wd;
  argv_of("kal-b", "http://x/", {}, &wd);
  EXPECT_EQ(wd, "");
  argv_of(other.c_str(), "http://x/", {}, &wd);
  EXPECT_EQ(wd, path("opt/kal"));
}

TEST_F(ProtocolTest, OpeningUrisAndFiles) {
  std::string log = path("opened.log");
  program("kal-web", "echo \"$@\" >> '" + log + "'");
  helpers("WebBrowser=kal-web\n");
  EXPECT_TRUE(dravik_vfs_mime_open_URI("http://example.org/a b", nullptr));
  // The helper runs on its own: its line is whole once it ends in a newline
  // (the file exists a moment before anything is in it).
  for (int i = 0; i < 500 && read_file(log).find('\n') == std::string::npos; ++i) g_usleep(10000);
  EXPECT_EQ(read_file(log), "http://example.org/a b\n");
  EXPECT_FALSE(dravik_vfs_mime_open_URI("kalnone:thing", nullptr));

  // No ":" or a "/" before it: a file. Without a default application: 2.
  std::string data = write_file("docs/odd:name.kaldata", "\x01\x02\x03");
  EXPECT_EQ(dravik_vfs_mime_open_URI(data.c_str(), nullptr), DRAVIK_VFS_DEFAULT_EXEC_NO_APPLICATION);

  // An executable script runs instead of being opened.
  std::string marker = path("ran");
  std::string script = write_file("docs/run.sh", "#!/bin/sh\n/usr/bin/touch '" + marker + "'\n", 0755);
  GError* error = nullptr;
  EXPECT_EQ(dravik_vfs_mime_handler_default_exec(script.c_str(), nullptr, nullptr, &error), TRUE);
  for (int i = 0; i < 500 && !g_file_test(marker.c_str(), G_FILE_TEST_EXISTS); ++i) g_usleep(10000);
  EXPECT_TRUE(g_file_test(marker.c_str(), G_FILE_TEST_EXISTS));
}

class LaunchTest : public ProtocolTest {
 protected:
  Words launch(const std::string& file, const std::vector<std::string>& args, std::string* error_text = nullptr) {
    DravikVfsPath* path = dravik_vfs_path_new(file.c_str(), nullptr);
    DravikVfsInfo* info = dravik_vfs_info_new_for_path(path, nullptr);
    EXPECT_NE(info, nullptr) << file;
    GList* list = nullptr;
    for (const std::string& a : args) list = g_list_append(list, dravik_vfs_path_new(a.c_str(), nullptr));
    gchar** argv = nullptr;
    gboolean notify = FALSE, handled = FALSE, handled_result = FALSE;
    gchar* icon = nullptr;
    GError* error = nullptr;
    Words out;
    if (info != nullptr &&
        _dravik_vfs_info_build_launch(info, list, nullptr, &argv, &notify, &icon, &handled, &handled_result, &error)) {
      for (gchar** a = argv; a != nullptr && *a != nullptr; ++a) out.push_back(*a);
    } else if (error != nullptr) {
      if (error_text != nullptr) *error_text = error->message;
      g_error_free(error);
    }
    g_strfreev(argv);
    g_free(icon);
    dravik_vfs_path_list_free(list);
    if (info != nullptr) dravik_vfs_info_unref(info);
    dravik_vfs_path_unref(path);
    return out;
  }
};

TEST_F(LaunchTest, DesktopEntries) {
  std::string message;
  std::string link = write_file("d/link.desktop", "[Desktop Entry]\nType=Link\nName=L\n");
  EXPECT_EQ(launch(link, {}, &message), Words{});
  EXPECT_EQ(message, "No URL field specified");
  std::string dir = write_file("d/dir.desktop", "[Desktop Entry]\nType=Directory\nName=D\n");
  EXPECT_EQ(launch(dir, {}, &message), Words{});
  EXPECT_EQ(message, "Invalid desktop file");
  std::string none = write_file("d/none.desktop", "[Desktop Entry]\nType=Application\nName=N\n");
  EXPECT_EQ(launch(none, {}, &message), Words{});
  EXPECT_EQ(message, "No Exec field specified");

  g_setenv("KAL_TOOL", "tool", TRUE);
  std::string app = write_file("d/app.desktop",
                               "[Desktop Entry]\nType=Application\nName=App\nExec=$KAL_TOOL %F %k\n"
                               "X-Kalmora-Env-Exec=$KAL_TOOL %F\n");
  EXPECT_EQ(launch(app, {"/a b", "/c"}), (Words{"tool", "/a b", "/c"}));
  std::string plain = write_file("d/plain.desktop",
                                 "[Desktop Entry]\nType=Application\nName=P\nExec=echo $KAL_TOOL %f\n");
  EXPECT_EQ(launch(plain, {"/x"}), (Words{"echo", "$KAL_TOOL", "/x"}));  // no expansion for "Exec"
}

// A "%" in the program's own name is part of the name, never a field code
// that would pick another program.
TEST_F(LaunchTest, PercentInTheProgramsNameIsKept) {
  std::string one = write_file("w/one", "");
  for (const char* name : {"run%d", "run%f", "run%%", "100%"}) {
    SCOPED_TRACE(name);
    std::string prog = write_file(std::string("p/") + name, "#!/bin/sh\n", 0755);
    EXPECT_EQ(launch(prog, {}), (Words{prog}));
    EXPECT_EQ(launch(prog, {one}), (Words{prog, one}));
  }
}

TEST_F(LaunchTest, PlainExecutableGetsTheFilesInTheFirstFilesFolder) {
  std::string log = path("exec.log");
  std::string prog = write_file("p/it's a prog", "#!/bin/sh\npwd > '" + log + ".tmp'\nfor a; do echo \"$a\"; done >> '" +
                                                     log + ".tmp'\n/bin/mv '" + log + ".tmp' '" + log + "'\n",
                                0755);
  std::string one = write_file("w/one", "");
  std::string two = write_file("v/two two", "");
  EXPECT_EQ(launch(prog, {one, two}), (Words{prog, one, two}));

  DravikVfsPath* p = dravik_vfs_path_new(prog.c_str(), nullptr);
  DravikVfsInfo* info = dravik_vfs_info_new_for_path(p, nullptr);
  GList* list = g_list_append(g_list_append(nullptr, dravik_vfs_path_new(one.c_str(), nullptr)),
                              dravik_vfs_path_new(two.c_str(), nullptr));
  GError* error = nullptr;
  EXPECT_TRUE(dravik_vfs_info_execute(info, nullptr, list, nullptr, &error)) << (error ? error->message : "");
  for (int i = 0; i < 500 && !g_file_test(log.c_str(), G_FILE_TEST_EXISTS); ++i) g_usleep(10000);
  EXPECT_EQ(read_file(log), path("w") + "\n" + one + "\n" + two + "\n");
  dravik_vfs_path_list_free(list);
  dravik_vfs_info_unref(info);
  dravik_vfs_path_unref(p);
}

}  // namespace
