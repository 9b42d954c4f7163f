// The MIME and listing commands of kalmora-probe, end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/kal-test-env.h"

namespace {

class ProbeMimeTest : public kal::test::HomeTest {
 protected:
  // Puts the program's path ahead of ARGS and names the test's own folders for HOME and the XDG
  // data variables, with /usr/share last so the installed MIME database is still found.
  kal::test::CommandResult probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kal::test::probe_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    return kal::test::run_command(argv, {"HOME=" + home(), "XDG_DATA_HOME=" + home() + "/.local/share",
                                         "XDG_DATA_DIRS=" + path("usr/share") + ":/usr/share"});
  }
};

TEST_F(ProbeMimeTest, TypesByNameContentsAndFile) {
  auto names = probe({"mime-name", "a.html", "x.tar.gz", "noextension"});
  EXPECT_EQ(names.status, 0) << names.err;
  EXPECT_EQ(names.out, "a.html\ttext/html\nx.tar.gz\tapplication/x-compressed-tar\nnoextension\tapplication/octet-stream\n");
  EXPECT_EQ(probe({"mime-name", "a/b"}).status, 1);
  // Status 2 is for a call without names; a name that holds a slash is an ordinary failure, status
  // 1.
  EXPECT_EQ(probe({"mime-name"}).status, 2);

  // The length is given because the literal holds NUL bytes: 8 signature bytes, 4 of chunk length
  // and 4 of "IHDR" make 16, while a plain C string would end after 8.
  std::string png = write_file("picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  std::string text = write_file("notes.unknownext", "hello\n");
  auto data = probe({"mime-data", png, text});
  EXPECT_EQ(data.out, png + "\timage/png\n" + text + "\ttext/plain\n");
  // missing.Zzz is never created, so its type comes from the name alone, with the extension put in
  // lower case.
  auto file = probe({"mime", png, path("missing.Zzz")});
  EXPECT_EQ(file.out, png + "\timage/png\n" + path("missing.Zzz") + "\tapplication/x-extension-zzz\n");
  // Names that ignore case, and a pattern that several types share.
  std::string key = write_file("key.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQINBF\n");
  std::string note = write_file("note.asc", "hello\n");
  // Both .asc files match the same pattern and differ only in contents, so the contents must
  // settle the type.
  auto shared = probe({"mime", key, note, path("README.Debian")});
  EXPECT_EQ(shared.out, key + "\tapplication/pgp-keys\n" + note + "\ttext/plain\n" + path("README.Debian") +
                            "\ttext/x-readme\n");

  auto info = probe({"mime-info", "text/x-csrc"});
  EXPECT_EQ(info.status, 0) << info.err;
  // rfind with position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(info.out.rfind("text/x-csrc\ttext/x-csrc\tC source code\t", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("\ttext/plain,application/octet-stream\n"), std::string::npos) << info.out;
}

TEST_F(ProbeMimeTest, ListingRecords) {
  write_file("d/a.txt", "four");
  write_file("d/app.desktop", "[Desktop Entry]\nType=Application\nName=My App\nExec=true\nIcon=org.example.App\n");
  // The tab in this name must come out as a backslash and a "t", or it would add a column to the
  // tab-separated record.
  write_file("d/tab\tname", "");
  ASSERT_EQ(symlink("nowhere", path("d/dangling").c_str()), 0);
  struct stat st;
  ASSERT_EQ(stat(path("d/a.txt").c_str(), &st), 0);

  auto ls = probe({"ls", path("d")});
  EXPECT_EQ(ls.status, 0) << ls.err;
  // Owner, group and time come from stat because they depend on who runs the test and when; the
  // size is 4 for "four".
  std::string uid = std::to_string(st.st_uid), gid = std::to_string(st.st_gid);
  std::string mtime = std::to_string(st.st_mtime);
  EXPECT_NE(ls.out.find("a.txt\ta.txt\tregular\ttext/plain\t0644\treadable,writable\t" + uid + "\t" + gid + "\t4\t" +
                        mtime + "\t\n"),
            std::string::npos)
      << ls.out;
  EXPECT_NE(ls.out.find("app.desktop\tMy App\tregular\tapplication/x-desktop\t0644\treadable,writable\t"),
            std::string::npos)
      << ls.out;
  EXPECT_NE(ls.out.find("\torg.example.App\n"), std::string::npos);
  EXPECT_NE(ls.out.find("dangling\tdangling\tsymlink\tinode/symlink\t0777\tsymlink\t"), std::string::npos) << ls.out;
  EXPECT_NE(ls.out.find("tab\\tname\ttab\\tname\tregular\t"), std::string::npos) << ls.out;

  // With --fast the type is still given, but the mode reads 0777 and owner, group, size and time
  // read 0, although the same file showed 0644 and 4 above.
  auto fast = probe({"ls", "--fast", path("d")});
  EXPECT_NE(fast.out.find("a.txt\ta.txt\tregular\ttext/plain\t0777\treadable,writable,fast\t0\t0\t0\t0\t\n"),
            std::string::npos)
      << fast.out;

  auto root = probe({"info", "/"});
  EXPECT_NE(root.out.find("/\tFile System\tdirectory\tinode/directory\t"), std::string::npos) << root.out;
  EXPECT_NE(root.out.find("\tgnome-dev-harddisk\n"), std::string::npos);
  EXPECT_EQ(probe({"info", path("missing")}).status, 1);
  EXPECT_EQ(probe({"ls", path("missing")}).status, 1);
}

}  // namespace
