// The thumbnail cache end to end through kalmora-probe: where thumbnails
// land, their mode and identity as ImageMagick reads them, freshness,
// failure records, and the digest, Exif and loading commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class ProbeThumbsTest : public HomeTest {
 protected:
  CommandResult probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv{probe_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv);
  }
  // Prefers the fixed path over whichever convert PATH finds first, and falls back to PATH when
  // /usr/bin has none.
  static std::string convert_program() {
    return g_file_test("/usr/bin/convert", G_FILE_TEST_IS_EXECUTABLE) ? "/usr/bin/convert" : "convert";
  }
  // ASSERT_EQ returns from this helper only, so the calling test goes on to its next line after a
  // failed tool.
  void run_ok(const std::vector<std::string>& argv) {
    CommandResult r = run_command(argv);
    ASSERT_EQ(r.status, 0) << argv[0] << ": " << r.err;
  }
  std::string md5_of(const std::string& text) {
    kal::GChars d(g_compute_checksum_for_string(G_CHECKSUM_MD5, text.c_str(), -1));
    return d.get();
  }
  // FILE must be absolute: g_filename_to_uri gives null for a relative path, and no string can be
  // built from null. The escaping matters too, since md5_of() of this text names the thumbnail.
  static std::string uri_of(const std::string& file) {
    kal::GChars uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    return uri.get();
  }
  // Whole seconds, the form in which Thumb::MTime is compared; -1 when the file cannot be read by
  // stat.
  static long mtime_of(const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0 ? long(st.st_mtime) : -1;
  }
  // What "identify -verbose" shows of the thumbnail's text chunks.
  void expect_identity(const std::string& thumb, const std::string& source) {
    // The source's time is read during this call, so call it after any change to the source's time
    // and before the next one. The thumbnail must carry the time the source has now.
    CommandResult r = run_command({"identify", "-verbose", thumb});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Thumb::URI: " + uri_of(source) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Thumb::MTime: " + std::to_string(mtime_of(source)) + "\n"), std::string::npos)
        << r.out;
    struct stat st;
    ASSERT_EQ(stat(thumb.c_str(), &st), 0);
    // The mask keeps the set-id and sticky bits along with the permissions, so exactly 0600
    // passes.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
};

TEST_F(ProbeThumbsTest, ThumbnailsLandInTheSharedCacheWithTheirIdentity) {
  g_mkdir_with_parents(path("pics").c_str(), 0755);
  const std::string convert = convert_program();
  const std::string png = path("pics/shot.png"), plain = path("pics/plain.jpg"),
                    preview = path("pics/camera.jpg"), small = path("pics/small.jpg"),
                    turned = path("pics/turned.jpg"), svg = path("pics/logo.svg");
  run_ok({convert, "-size", "640x400", "gradient:red-blue", png});
  run_ok({convert, "-size", "1600x1200", "plasma:fractal", plain});
  run_ok({convert, "-size", "160x120", "xc:green", small});
  // The preview file is the large plain picture with the small green one embedded as its Exif
  // thumbnail, so that a source with a ready-made preview is covered too.
  run_ok({"cp", plain, preview});
  // The "<=" form makes exiftool read the tag's value from the named file instead of taking the
  // text itself.
  run_ok({"exiftool", "-q", "-q", "-overwrite_original", "-ThumbnailImage<=" + small, preview});
  run_ok({convert, "-size", "300x400", "gradient:yellow-black", turned});
  // With -n the 6 is taken as the tag's raw number, not as a description to be looked up.
  run_ok({"exiftool", "-q", "-q", "-overwrite_original", "-n", "-Orientation=6", turned});
  write_file("pics/logo.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='90' height='30'>"
             "<rect width='90' height='30' fill='#c80'/></svg>");

  for (const char* size : {"normal", "large"}) {
    SCOPED_TRACE(size);
    for (const std::string& file : {png, plain, preview, turned, svg}) {
      SCOPED_TRACE(file);
      // The size word is also the folder name, and the file name is the MD5 of the source's URI,
      // so both sizes of one picture share a file name.
      const std::string thumb =
          home() + "/.cache/thumbnails/" + size + "/" + md5_of(uri_of(file)) + ".png";
      CommandResult made = probe({"thumb", "--size", size, file});
      ASSERT_EQ(made.status, 0) << made.err;
      EXPECT_EQ(made.out, file + "\tmade\t" + thumb + "\n");
      expect_identity(thumb, file);
      // The same call again must find the first call's result: "made" turns into "cached" with the
      // same path.
      CommandResult cached = probe({"thumb", "--size", size, file});
      EXPECT_EQ(cached.out, file + "\tcached\t" + thumb + "\n");
    }
  }

  // An edit makes the next look-up make the thumbnail anew.
  struct utimbuf later = {mtime_of(png) + 3600, mtime_of(png) + 3600};
  // Moves the source's time an hour on without touching its contents. The time stored in the
  // thumbnail no longer matches, which alone must be enough to have it made again.
  ASSERT_EQ(utime(png.c_str(), &later), 0);
  CommandResult again = probe({"thumb", png});
  EXPECT_NE(again.out.find("\tmade\t"), std::string::npos) << again.out;
  // The call above gave no --size, and its result is expected in the normal folder, now with the
  // new time.
  expect_identity(home() + "/.cache/thumbnails/normal/" + md5_of(uri_of(png)) + ".png", png);
}

TEST_F(ProbeThumbsTest, CorruptAndUnreadableImagesGetFailureRecords) {
  // Four bytes that open a JPEG and the seven of " broken" make the 11; the start looks like an
  // image but nothing can be decoded.
  const std::string corrupt = write_file("pics/corrupt.jpg", std::string("\xFF\xD8\xFF\xE0 broken", 11));
  // A failure record has the same digest name as a thumbnail would, but lies in the program's own
  // folder below fail.
  const std::string record = home() + "/.cache/thumbnails/fail/dravik-vfs/" + md5_of(uri_of(corrupt)) + ".png";
  CommandResult r = probe({"thumb", corrupt});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, corrupt + "\tfailed\t" + record + "\n");
  // The record is a PNG too, with the source's URI and time in it, so the same identity check
  // applies to it.
  expect_identity(record, corrupt);
  // The record is believed until the file changes.
  r = probe({"thumb", corrupt});
  EXPECT_EQ(r.out, corrupt + "\tfailed\t" + record + "\n");

  const std::string locked = path("pics/locked.png");
  run_ok({convert_program(), "-size", "40x40", "xc:red", locked});
  // Mode 0 does not keep root from reading, so the probe has to run as an unprivileged user below
  // for the failure to occur even when the tests run as root.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  give_to_unprivileged(root());
  CommandResult unreadable =
      run_command_unprivileged({probe_program(), "thumb", locked});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_NE(unreadable.out.find("\tfailed\t" + home() + "/.cache/thumbnails/fail/dravik-vfs/"), std::string::npos)
      << unreadable.out << unreadable.err;
}

TEST_F(ProbeThumbsTest, DigestsPathsTagsAndBoundedLoading) {
  CommandResult md5 = probe({"md5", "", "abc"});
  EXPECT_EQ(md5.out, "\td41d8cd98f00b204e9800998ecf8427e\nabc\t900150983cd24fb0d6963f7d28e17f72\n");

  // The paths follow from the URI alone; this test creates no such picture. One digest serves all
  // four rows, and the size called "larger" is kept in the folder x-large.
  CommandResult paths = probe({"thumb-path", "file:///home/u/a.png"});
  const std::string name = "fabc4f4e3c7bfbb5cfac4ceccea18df1.png";
  EXPECT_EQ(paths.out, "normal\t" + home() + "/.cache/thumbnails/normal/" + name + "\nlarge\t" + home() +
                           "/.cache/thumbnails/large/" + name + "\nlarger\t" + home() +
                           "/.cache/thumbnails/x-large/" + name + "\nfail\t" + home() +
                           "/.cache/thumbnails/fail/dravik-vfs/" + name + "\n");

  g_mkdir_with_parents(path("pics").c_str(), 0755);
  const std::string photo = path("pics/tagged.jpg");
  run_ok({convert_program(), "-size", "64x48", "xc:white", photo});
  // The make holds a real tab. Its Exif count is 8, seven characters and the closing NUL, and the
  // tab is printed escaped so that the record keeps its columns.
  run_ok({"exiftool", "-q", "-q", "-overwrite_original", "-n", "-Orientation=8", "-Make=Kal\tCam", photo});
  CommandResult exif = probe({"exif", photo});
  EXPECT_EQ(exif.status, 0);
  EXPECT_NE(exif.out.find("APP1\t0x0112\t3\t1\t8\n"), std::string::npos) << exif.out;
  EXPECT_NE(exif.out.find("APP1\t0x010f\t2\t8\tKal\\tCam\n"), std::string::npos) << exif.out;
  // A folder instead of a picture must end in status 1.
  EXPECT_EQ(probe({"exif", home()}).status, 1);

  const std::string out = path("out.png");
  CommandResult loaded = probe({"pixbuf-load-max", photo, "32", "32", out});
  // The 64x48 picture is fitted into 32x32 with its proportions kept: the width halves to 32, and
  // the height with it to 24.
  EXPECT_EQ(loaded.out, "32\t24\n");
  CommandResult dir = probe({"pixbuf-load-max", home(), "32", "32", out});
  EXPECT_EQ(dir.status, 1);
  EXPECT_NE(dir.err.find("Failed to open file"), std::string::npos);
}

// The cache other desktop programs share: thumbnails the desktop's
// thumbnailer made (gdk-pixbuf-thumbnailer, named by GLib's URI of the
// file) are taken as they are, in today's cache and in the old one; ours
// are found and judged valid by GLib's own look-up (gio info). Names with
// blanks, reserved and non-ASCII characters must give the same digest.
TEST_F(ProbeThumbsTest, SharesTheCacheWithOtherDesktopPrograms) {
  g_mkdir_with_parents(path("pics").c_str(), 0755);
  const std::string convert = convert_program();
  struct Case {
    const char* name;
    const char* folder;  // where the peer's thumbnail is, below the home
  };
  // The names cover blanks, URI-reserved characters, a literal percent sign and UTF-8 bytes, each
  // of which could be escaped differently by two programs. The last case puts the thumbnail in the
  // old cache only, so it must be found there.
  const Case cases[] = {
      {"plain.png", ".cache/thumbnails/normal"},
      {"with blanks.png", ".cache/thumbnails/normal"},
      {"hash#amp&plus+semi;.png", ".cache/thumbnails/normal"},
      {"\xc3\xbcml\xc3\xa4ut 100%.png", ".cache/thumbnails/normal"},
      {"photo.jpg", ".cache/thumbnails/normal"},
      {"kept old.png", ".thumbnails/normal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = path(std::string("pics/") + c.name);
    run_ok({convert, "-size", "300x200", "xc:teal", source});
    const std::string thumb = home() + "/" + c.folder + "/" + md5_of(uri_of(source)) + ".png";
    // The thumbnailer is given a complete output path, so the folder has to exist before it runs.
    g_mkdir_with_parents((home() + "/" + c.folder).c_str(), 0700);
    run_ok({"gdk-pixbuf-thumbnailer", "-s", "128", source, thumb});
    // Taken between the thumbnailer's run and the probe's, to tell a thumbnail that was reused
    // from one written again.
    struct stat before;
    ASSERT_EQ(stat(thumb.c_str(), &before), 0);
    CommandResult r = probe({"thumb", "--size", "normal", source});
    EXPECT_EQ(r.out, source + "\tcached\t" + thumb + "\n") << r.err;
    struct stat after;
    ASSERT_EQ(stat(thumb.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The nanoseconds are compared as well, because a rewrite within the same second would leave
    // the seconds equal.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "made again";

    // Ours, of a copy of the same name in another folder.
    const std::string ours_dir = path("ours");
    g_mkdir_with_parents(ours_dir.c_str(), 0755);
    const std::string ours = ours_dir + "/" + c.name;
    run_ok({"cp", source, ours});
    // The copy's folder changes its URI and so its digest; the peer's thumbnail cannot match, and
    // "made" is expected.
    const std::string expected = home() + "/.cache/thumbnails/normal/" + md5_of(uri_of(ours)) + ".png";
    r = probe({"thumb", "--size", "normal", ours});
    EXPECT_EQ(r.out, ours + "\tmade\t" + expected + "\n") << r.err;
    // gio works out the path and the validity by itself, so a wrong digest or stored time on our
    // side shows up here.
    CommandResult gio = run_command({"gio", "info", "-a", "thumbnail::path,thumbnail::is-valid", ours});
    ASSERT_EQ(gio.status, 0) << gio.err;
    EXPECT_NE(gio.out.find("thumbnail::path: " + expected + "\n"), std::string::npos) << gio.out;
    EXPECT_NE(gio.out.find("thumbnail::is-valid: TRUE\n"), std::string::npos) << gio.out;
  }
  // The loop creates only the normal folder of the old cache, so a large one could come only from
  // a program it ran.
  EXPECT_FALSE(g_file_test((home() + "/.thumbnails/large").c_str(), G_FILE_TEST_EXISTS)) << "the old cache written";
}

}  // namespace
}  // namespace kal::test
