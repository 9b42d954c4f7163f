// The thumbnail cache: names and folders, generation through the image
// thumbnailer and outside programs, validation, failure records, storing
// and removal.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/vfs/thumbs/thumb-fixture.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory-private.h"

namespace kal::test {
namespace {

using Factory = kal::Ref<DravikVfsThumbFactory>;

// Adopts the new reference, so the factory is released when the test's variable goes out of scope.
// Tests that write a thumbnailer entry call this after the entry is on disk.
Factory normal_factory() { return kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_NORMAL)); }

TEST_F(ThumbTest, CacheNamesAndFolders) {
  // The results index the named sizes, and -1 means that no named size fits. The switch from one
  // size to the next lies between them: 192, halfway from 128 to 256, still gives 0, while 200
  // gives 1. 800x600 is past the largest named size tried here and gives -1.
  EXPECT_EQ(dravik_vfs_thumb_size_for_dimensions(96, 96), 0);
  EXPECT_EQ(dravik_vfs_thumb_size_for_dimensions(192, 192), 0);
  EXPECT_EQ(dravik_vfs_thumb_size_for_dimensions(200, 200), 1);
  EXPECT_EQ(dravik_vfs_thumb_size_for_dimensions(400, 400), 2);
  EXPECT_EQ(dravik_vfs_thumb_size_for_dimensions(800, 600), -1);

  const std::string a = image("a.png", 10, 10, kRed);
  // The content is a single letter, not a JPEG. That is enough because the cache path is derived
  // from the file's info and not from its pixels.
  const std::string b = write_file("photos/b.JPG", "x");
  auto ai = info(a), bi = info(b);
  // Boxes near a named size share its folder, so 160x120 lands in "normal". A box with no named
  // size gets a folder spelled from its own dimensions, as 800x600 does.
  const struct {
    int w, h;
    const char* folder;
  } cases[] = {{128, 128, "normal"}, {160, 120, "normal"}, {200, 200, "large"},
               {400, 400, "x-large"}, {800, 600, "800x600"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    kal::Error error;
    // The two flags are both off here, which asks for the path of an ordinary thumbnail. Further
    // down, the first one selects the failure folder and the second one makes a temporary file.
    kal::GChars p(dravik_vfs_get_thumb_path(c.w, c.h, FALSE, FALSE, ai.get(), error.out()));
    ASSERT_TRUE(p) << error.message();
    EXPECT_EQ(p.get(), cache_file(c.folder, a));
    // The folder is made on demand, private to the user.
    EXPECT_EQ(mode_of(home() + "/.cache/thumbnails/" + c.folder), 0700);
  }
  // Every thumbnail is a PNG, JPEG sources included.
  kal::GChars pb(dravik_vfs_get_thumb_path(128, 128, FALSE, FALSE, bi.get(), nullptr));
  EXPECT_EQ(pb.get(), cache_file("normal", b));
  // With the failure flag set the dimensions play no part: 512x512 gives the one failure folder
  // and not "x-large".
  kal::GChars failed(dravik_vfs_get_thumb_path(512, 512, TRUE, FALSE, ai.get(), nullptr));
  EXPECT_EQ(failed.get(), cache_file("fail/dravik-vfs", a));

  auto factory = normal_factory();
  kal::GChars from_factory(dravik_vfs_thumb_factory_get_thumbnail_path(factory.get(), ai.get()));
  EXPECT_EQ(from_factory.get(), cache_file("normal", a));
  // Starts at a value the first read has to overwrite, so a property that was never filled in
  // would fail the comparison.
  int size = -1;
  g_object_get(factory.get(), "size", &size, nullptr);
  EXPECT_EQ(size, DRAVIK_VFS_THUMB_SIZE_NORMAL);
  // The variable still holds the normal size from the read before, so the -1 expected now has to
  // come from this second factory.
  auto odd = kal::adopt(dravik_vfs_thumb_factory_new_at_size(800, 600, FALSE));
  g_object_get(odd.get(), "size", &size, nullptr);
  EXPECT_EQ(size, -1);

  // A temporary file is unique, empty, private and next to the thumbnail.
  kal::GChars t1(dravik_vfs_get_thumb_path(128, 128, FALSE, TRUE, ai.get(), nullptr));
  // Same arguments as the call before, while the first file is still on disk, so the second call
  // has to settle on another name.
  kal::GChars t2(dravik_vfs_get_thumb_path(128, 128, FALSE, TRUE, ai.get(), nullptr));
  ASSERT_TRUE(t1 && t2);
  EXPECT_STRNE(t1.get(), t2.get());
  // The temporary name is the final path plus a dot and a suffix. Sharing the folder matters
  // because a rename can replace a file in one step only within one file system.
  EXPECT_TRUE(g_str_has_prefix(t1.get(), (cache_file("normal", a) + ".").c_str()));
  EXPECT_EQ(mode_of(t1.get()), 0600);
  EXPECT_EQ(read_file(t1.get()), "");
}

TEST_F(ThumbTest, GeneratedThumbnailCarriesItsSourceAndIsFoundAgain) {
  const std::string png = image("wide.png", 640, 320, kGreen);
  auto pi = info(png);
  auto factory = normal_factory();
  EXPECT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), pi.get()));
  // The miss is checked before anything is generated, so the hit further down can be credited to
  // the generation and not to an entry left in the cache.
  EXPECT_EQ(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), pi.get()), nullptr);

  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), pi.get()));
  ASSERT_TRUE(made);
  // The longer side decides the scale: 128 / 640 = 0.2, and 320 * 0.2 = 64.
  EXPECT_EQ(gdk_pixbuf_get_width(made.get()), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(made.get()), 64);

  const std::string thumb = cache_file("normal", png);
  EXPECT_EQ(mode_of(thumb), 0600);
  // The checks that follow read the file back from the cache instead of looking at the returned
  // pixbuf, because the text keys matter to later lookups through the file.
  auto stored = load(thumb);
  ASSERT_TRUE(stored);
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(png));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::MTime"), std::to_string(pi->mtime));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::Size"), std::to_string(pi->size));
  // This is the type of the source. It happens to equal the thumbnail's own type here; the test
  // with a text file tells the two apart.
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::Mimetype"), "image/png");
  EXPECT_EQ(option(stored.get(), "tEXt::Software"), "Dravik-VFS Thumbnail Factory");
  // The point 64,32 is the middle of the 128x64 thumbnail, away from any edge effects of scaling.
  EXPECT_TRUE(near(pixel(stored.get(), 64, 32), kGreen));
  // Nothing but the thumbnail is left in the folder.
  EXPECT_EQ(names_in(home() + "/.cache/thumbnails/normal").size(), 1u);

  kal::GChars found(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), pi.get()));
  EXPECT_STREQ(found.get(), thumb.c_str());
  GdkPixbuf* loaded = nullptr;
  // This variant hands back the loaded pixbuf as well as the path. The caller receives a reference
  // of its own and has to drop it, which the unref below does.
  kal::GChars with(dravik_vfs_thumb_factory_lookup_thumbnail_with_pixbuf(factory.get(), pi.get(), &loaded));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(loaded), 128);
  g_object_unref(loaded);

  // An edit makes the thumbnail stale; the next generation replaces it.
  touch(png, pi->mtime + 60);
  // The info is read again because the old one still carries the earlier modification time and
  // would go on matching the stored key.
  auto edited = info(png);
  // The thumbnail file is still in the cache at this point. It is passed over because its recorded
  // time is 60 seconds behind the time in the new info.
  EXPECT_EQ(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), edited.get()), nullptr);
  EXPECT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), edited.get()));
  auto again = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), edited.get()));
  ASSERT_TRUE(again);
  kal::GChars fresh(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), edited.get()));
  // The path is the same as before the edit: the name depends on the location of the source and
  // not on its time, so the new thumbnail overwrites the stale one.
  EXPECT_STREQ(fresh.get(), thumb.c_str());
}

TEST_F(ThumbTest, LargeSizeAndSmallImages) {
  const std::string big = image("big.png", 1000, 800, kBlue);
  const std::string tiny = image("tiny.png", 40, 30, kRed);
  auto large = kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_LARGE));
  auto bi = info(big), ti = info(tiny);
  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(large.get(), bi.get()));
  ASSERT_TRUE(made);
  // The scale is 256 / 1000 = 0.256, which gives a height of 800 * 0.256 = 204.8, rounded to 205.
  // A result cut off instead of rounded would be 204.
  EXPECT_EQ(gdk_pixbuf_get_width(made.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(made.get()), 205);
  EXPECT_TRUE(exists(cache_file("large", big)));
  // Small images keep their size.
  auto small = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(large.get(), ti.get()));
  ASSERT_TRUE(small);
  // 40x30 already fits in the 256 box, so it is not enlarged to fill it.
  EXPECT_EQ(gdk_pixbuf_get_width(small.get()), 40);
}

TEST_F(ThumbTest, ScalableImagesAreDrawn) {
  const std::string svg = write_file(
      "photos/shape.svg",
      "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='100'>"
      "<rect width='300' height='100' fill='#00c800'/></svg>");
  // The drawing is 300x100, so the width is the side that limits it and comes out at exactly 128.
  // The height would be 42.67 before rounding and is left unchecked.
  auto si = info(svg);
  auto factory = normal_factory();
  ASSERT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), si.get()));
  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), si.get()));
  ASSERT_TRUE(made);
  EXPECT_EQ(gdk_pixbuf_get_width(made.get()), 128);
  auto stored = load(cache_file("normal", svg));
  ASSERT_TRUE(stored);
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(svg));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::MTime"), std::to_string(si->mtime));
}

TEST_F(ThumbTest, FailureRecordsLastUntilTheFileChanges) {
  // The explicit length is 18: the 8 bytes of the PNG signature and the 10 of the text. The
  // signature and the name make the file pass as a PNG, so it is accepted at first and fails when
  // it is decoded.
  const std::string broken = write_file("photos/broken.png", std::string("\x89PNG\r\n\x1a\nnot really", 18));
  auto bi = info(broken);
  auto factory = normal_factory();
  ASSERT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), bi.get()));
  // The result is compared directly and not adopted, since a null is expected and there would be
  // no reference to release.
  EXPECT_FALSE(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), bi.get()));

  const std::string record = cache_file("fail/dravik-vfs", broken);
  // A failure record is itself a PNG, one pixel wide with alpha, named like the thumbnail but kept
  // in the failure folder. Its URI and time keys tie it to one state of the source.
  auto stored = load(record);
  ASSERT_TRUE(stored);
  EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), 1);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(stored.get()));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(broken));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::MTime"), std::to_string(bi->mtime));
  EXPECT_EQ(mode_of(record), 0600);
  EXPECT_FALSE(exists(cache_file("normal", broken)));
  // The folder may have been made during the attempt, but neither a thumbnail nor a temporary file
  // may remain in it.
  EXPECT_TRUE(names_in(home() + "/.cache/thumbnails/normal").empty());
  EXPECT_TRUE(dravik_vfs_thumb_factory_has_failed_thumbnail(factory.get(), bi.get()));
  // The same question was answered with yes before the attempt. The record is what changes the
  // answer, and it spares the next caller a second useless try.
  EXPECT_FALSE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), bi.get()));

  // The record stays on disk. Moving the time on by 5 seconds is enough to make its time key
  // differ from the file's, which gives the file another chance.
  touch(broken, bi->mtime + 5);
  auto edited = info(broken);
  EXPECT_FALSE(dravik_vfs_thumb_factory_has_failed_thumbnail(factory.get(), edited.get()));
  EXPECT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), edited.get()));

  // An unreadable file fails the same way.
  const std::string locked = image("locked.png", 30, 30, kRed);
  // Mode 0 does not stop a process running as root from reading, so the attempt below has to run
  // as an ordinary user to fail at all.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  give_to_unprivileged(root());
  // The outcome comes back as a number that names the step that went wrong: 10 for no file info,
  // 11 for a thumbnail made against expectation, 12 for a missing failure record, and 0 for
  // success.
  int status = run_unprivileged([&] {
    auto f = normal_factory();
    auto li = info(locked);
    if (!li) return 10;
    if (dravik_vfs_thumb_factory_generate_thumbnail(f.get(), li.get())) return 11;
    return dravik_vfs_thumb_factory_has_failed_thumbnail(f.get(), li.get()) ? 0 : 12;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ThumbTest, ValidityFollowsTheTextKeys) {
  const std::string png = image("v.png", 50, 50, kRed);
  auto pi = info(png);
  auto factory = normal_factory();
  const std::string thumb = cache_file("normal", png);
  // Nothing has been generated in this test, so the folder has to be made by hand before a
  // thumbnail can be saved into it.
  g_mkdir_with_parents((home() + "/.cache/thumbnails/normal").c_str(), 0700);
  auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 20, 20));
  // A new pixbuf has undefined pixels. Filling it gives every case the same image, so the cases
  // differ in their text keys alone.
  gdk_pixbuf_fill(pb.get(), 0);
  const std::string uri = uri_of(png), mtime = std::to_string(pi->mtime);
  char hex[32], octal[32];
  // The stored time is accepted in other bases, told apart by their prefix. A time of 1000 would
  // be written as 0x3e8 here and as 01750 in the next line, and both must count as equal to 1000.
  g_snprintf(hex, sizeof hex, "0x%x", unsigned(pi->mtime));
  g_snprintf(octal, sizeof octal, "0%o", unsigned(pi->mtime));
  // A key that is absent is not held against the thumbnail, so the case without keys is valid. A
  // key that is present has to match, and one wrong key is enough to reject: the URI alone in the
  // last case, a time one second off in the one before.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    bool valid;
  } cases[] = {
      {"no keys", {}, true},
      {"matching", {{"tEXt::Thumb::URI", uri}, {"tEXt::Thumb::MTime", mtime}}, true},
      {"hexadecimal mtime", {{"tEXt::Thumb::MTime", hex}}, true},
      {"octal mtime", {{"tEXt::Thumb::MTime", octal}}, true},
      {"other mtime", {{"tEXt::Thumb::URI", uri}, {"tEXt::Thumb::MTime", std::to_string(pi->mtime - 1)}}, false},
      {"other uri", {{"tEXt::Thumb::URI", uri + "x"}, {"tEXt::Thumb::MTime", mtime}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char*> keys, values;
    // The bindings must be references. The arrays keep bare pointers into these strings, and with
    // copies the pointers would dangle as soon as each step of the loop ended.
    for (const auto& [k, v] : c.keys) {
      keys.push_back(const_cast<char*>(k.c_str()));
      values.push_back(const_cast<char*>(v.c_str()));
    }
    // gdk_pixbuf_savev finds the end of both arrays by a null entry. With no keys at all, that
    // entry is the whole array.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Each case saves over the same file, so nothing of an earlier case's keys carries over into
    // the next one.
    ASSERT_TRUE(gdk_pixbuf_savev(pb.get(), thumb.c_str(), "png", keys.data(), values.data(), nullptr));
    kal::GChars found(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), pi.get()));
    EXPECT_EQ(found != nullptr, c.valid);
  }
  // A thumbnail that does not load is no thumbnail.
  write_file(thumb.substr(root().size() + 1), "garbage");
  // The first case showed that missing keys are no reason for rejection, so being impossible to
  // load has to count on its own.
  EXPECT_EQ(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), pi.get()), nullptr);
  // Without validation the path comes back unseen.
  kal::GChars unseen(dravik_vfs_thumb_factory_lookup_thumbnail_any(factory.get(), FALSE, pi.get(), nullptr));
  // The second argument turns validation off, and the path is returned although the file behind it
  // is not an image.
  EXPECT_STREQ(unseen.get(), thumb.c_str());
}

TEST_F(ThumbTest, WhatCannotBeThumbnailed) {
  auto factory = normal_factory();
  // A proper PNG whose bytes are copied into the two cache folders below. Refusing those copies
  // therefore has to come from where they lie and not from their content.
  const std::string hidden = image("x.png", 10, 10, kRed);
  write_file("photos/.thumbnails/normal/y.png", read_file(hidden));
  write_file("photos/.thumblocal/z.png", read_file(hidden));
  write_file("photos/notes.txt", "plain words\n");
  for (const std::string& f : {path("photos/.thumbnails/normal/y.png"), path("photos/.thumblocal/z.png"),
                               path("photos/notes.txt"), path("photos")}) {
    SCOPED_TRACE(f);
    auto i = info(f);
    EXPECT_FALSE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), i.get()));
  }
  // A JPEG name is enough even for a factory that runs no programs.
  auto internal = kal::adopt(dravik_vfs_thumb_factory_new_internal(DRAVIK_VFS_THUMB_SIZE_NORMAL, TRUE));
  const std::string jpeg = image("p.jpeg", 10, 10, kRed, "jpeg");
  // The temporary info lives until the end of the full expression, so the pointer taken from it
  // stays valid for the whole call.
  EXPECT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(internal.get(), info(jpeg).get()));
}

// A thumbnailer program described by a desktop entry of the user's.
class ThumbCommandTest : public ThumbTest {
 protected:
  // Writes a script that copies SOURCE (or fails with STATUS) and an entry
  // for text/plain running it.
  std::string thumbnailer(const std::string& entry_body) {
    // The entry always has the same name, so a second call replaces the first entry instead of
    // adding another. The body is appended straight after the MIME line and has to consist of
    // whole key lines.
    return write_file("home/.local/share/thumbnailers/kaltest.desktop",
                      "[Desktop Entry]\nType=X-Thumbnailer\nMimeType=text/plain;\n" + entry_body);
  }
  std::string script(const std::string& body) {
    // The execute bits are needed because the entry names the script itself as its command and not
    // a shell. A later call replaces the script.
    return write_file("bin/thumbnailer.sh", "#!/bin/sh\n" + body, 0755);
  }
};

TEST_F(ThumbCommandTest, OutsideProgramsResultIsStoredWithItsIdentity) {
  const std::string picture = image("picture.png", 300, 150, kBlue);
  // The program writes a PNG without any thumbnail keys.
  const std::string prog = script("cp '" + picture + "' \"$2\"\n");
  // The codes become the script's arguments in order: the input is its first, the output its
  // second and the size its third, which is why the script copies to $2.
  thumbnailer("X-Thumbnailer-Exec=" + prog + " %i %o %s\n");
  const std::string text = write_file("photos/notes.txt", "words\n");
  auto ti = info(text);
  auto factory = normal_factory();
  ASSERT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), ti.get()));
  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), ti.get()));
  ASSERT_TRUE(made);
  // The program delivers the picture at its full 300x150 and ignores the size it was given, so
  // bringing it down to 128 is the factory's doing.
  EXPECT_EQ(gdk_pixbuf_get_width(made.get()), 128);
  auto stored = load(cache_file("normal", text));
  ASSERT_TRUE(stored);
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(text));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::MTime"), std::to_string(ti->mtime));
  // The keys describe the text file and not the PNG the program wrote. That PNG came without keys,
  // so they must have been added afterwards.
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::Mimetype"), "text/plain");
  // One file means that the program's own output did not stay behind beside the finished
  // thumbnail.
  EXPECT_EQ(names_in(home() + "/.cache/thumbnails/normal").size(), 1u);
}

// File names reach the program as words of their own, also where the
// command puts its codes in quotes, and nothing in them is run.
TEST_F(ThumbCommandTest, HostileFileNamesStayWordsOfTheirOwn) {
  const std::string picture = image("picture.png", 300, 150, kBlue);
  const std::string marker = path("ran");
  // The test for an existing file is what proves that the name arrived whole. If it were split or
  // altered, $1 would name nothing, the script would exit with 3 and no thumbnail would be made.
  const std::string prog = script("[ -f \"$1\" ] || exit 3\ncp '" + picture + "' \"$2\"\n");
  thumbnailer("X-Thumbnailer-Exec=" + prog + " '%i' \"%o\" %s\n");
  // The name mixes spaces, both kinds of quotes, a command substitution, backticks and a
  // semicolon. The marker's path brings slashes with it, so the name also runs through several
  // nested folders.
  const std::string text =
      write_file("photos/it's a \"$(touch " + marker + ")\" `touch " + marker + "`; x.txt", "words\n");
  auto ti = info(text);
  auto factory = normal_factory();
  ASSERT_TRUE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), ti.get()));
  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), ti.get()));
  // The pixbuf is not used further, so this is an expectation and not an assertion, and the marker
  // is still checked if the thumbnail is missing.
  EXPECT_TRUE(made);
  EXPECT_TRUE(exists(cache_file("normal", text)));
  // Either of the two touch commands in the name would have created this file if a shell had
  // interpreted it.
  EXPECT_FALSE(exists(marker));
}

TEST_F(ThumbCommandTest, FailingProgramLeavesOnlyAFailureRecord) {
  // The program leaves some output before it reports failure. A check for an existing output file
  // alone would take this for success, so the exit status has to count.
  const std::string prog = script("echo partial > \"$2\"\nexit 1\n");
  thumbnailer("X-Thumbnailer-Exec=" + prog + " %i %o\n");
  const std::string text = write_file("photos/notes.txt", "words\n");
  auto ti = info(text);
  auto factory = normal_factory();
  EXPECT_FALSE(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), ti.get()));
  // The partial output has to be gone too, and not just kept from becoming the thumbnail.
  EXPECT_TRUE(names_in(home() + "/.cache/thumbnails/normal").empty());
  EXPECT_TRUE(exists(cache_file("fail/dravik-vfs", text)));
  EXPECT_FALSE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), ti.get()));
}

// A thumbnailer entry of the user's for photos and PNG images is run for
// them, in place of the image thumbnailer's own reading.
TEST_F(ThumbCommandTest, AnEntryForImagesIsRunForThem) {
  const std::string picture = image("picture.png", 64, 64, kGreen);
  // This entry passes nothing but the output code, so the output is the script's first argument
  // here and not its second.
  const std::string prog = script("cp '" + picture + "' \"$1\"\n");
  write_file("home/.local/share/thumbnailers/kaltest.desktop",
             "[Desktop Entry]\nType=X-Thumbnailer\nMimeType=image/jpeg;image/png;\nX-Thumbnailer-Exec=" +
                 prog + " %o\n");
  auto factory = normal_factory();
  for (const char* type : {"jpeg", "png"}) {
    SCOPED_TRACE(type);
    // The source is red and the program's picture is green, so the colour of the result tells
    // which of the two was used.
    const std::string file = image(std::string("red.") + (strcmp(type, "jpeg") == 0 ? "jpg" : "png"), 800, 600,
                                   kRed, type);
    auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), info(file).get()));
    ASSERT_TRUE(made);
    // The program's picture is 64x64 and stays that size within the 128 box, so the point has to
    // lie inside 64x64.
    EXPECT_TRUE(near(pixel(made.get(), 10, 10), kGreen));
  }
}

TEST_F(ThumbCommandTest, EntriesChooseTheirCommand) {
  const std::string picture = image("picture.png", 64, 64, kGreen);
  // The returned path is not needed, because the entries below name the script by its place under
  // the test's root.
  script("cp '" + picture + "' \"$1\"\n");
  const std::string text = write_file("photos/notes.txt", "words\n");
  // The environment case reaches the script through the home folder's parent, so it works only if
  // the variable is expanded. In the case with two commands the general one is /bin/false, which
  // produces nothing, so a thumbnail proves that the other command was preferred.
  const struct {
    const char* name;
    std::string body;
    bool registered;
  } cases[] = {
      {"missing TryExec", "TryExec=/nonexistent/program\nX-Thumbnailer-Exec=" + path("bin/thumbnailer.sh") + " %o\n", false},
      {"environment", "X-Thumbnailer-Kalmora-Env-Exec=${HOME}/../bin/thumbnailer.sh %o\n", true},
      {"own command first", "X-Thumbnailer-Kalmora-Command-Exec=" + path("bin/thumbnailer.sh") +
                                " %o\nX-Thumbnailer-Exec=/bin/false\n", true},
      {"no command", "TryExec=/bin/sh\n", false},
      {"not a thumbnailer", "Type=Application\nX-Thumbnailer-Exec=" + path("bin/thumbnailer.sh") + " %o\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The usual type line is left out when the body starts with one of its own, so the entry never
    // has two. The MIME list holds an empty item and one without a slash on purpose: neither may
    // keep text/plain from being registered.
    write_file("home/.local/share/thumbnailers/kaltest.desktop",
               std::string("[Desktop Entry]\n") + (std::string(c.body).find("Type=") == 0 ? "" : "Type=X-Thumbnailer\n") +
                   "MimeType=text/plain;;broken;\n" + c.body);
    // A new factory for each case, made after the entry has been rewritten, so that no case is
    // judged by the entry of the one before.
    auto factory = normal_factory();
    auto ti = info(text);
    EXPECT_EQ(bool(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), ti.get())), c.registered);
    if (c.registered) {
      // Being registered is not enough: the chosen command also has to run and deliver a picture.
      auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), ti.get()));
      EXPECT_TRUE(made);
      // Clears thumbnails and any failure record, so the next case starts with an empty cache for
      // the same text file.
      remove_tree(home() + "/.cache/thumbnails");
    }
  }
}

// The image thumbnailer's work on photos and PNG images is done by the
// factory itself where its readers can; whatever they decline goes to the
// image thumbnailer program. Either way the thumbnail is the same.
TEST_F(ThumbTest, EveryImageKindGetsItsThumbnail) {
  struct Case {
    const char* name;
    std::vector<std::string> options;  // ImageMagick's, before the output
    Rgb colour;
  };
  // Grey comes from weighting the fill colour by the Rec. 709 luma factors: 0.2126 * 20 + 0.7152 *
  // 20 + 0.0722 * 220 = 34.4, so about 34 in each channel.
  const Rgb grey{34, 34, 34};
  const Case cases[] = {
      {"photo.jpg", {"-sampling-factor", "2x2"}, kBlue},
      {"progressive.jpg", {"-interlace", "JPEG"}, kBlue},
      {"cmyk.jpg", {"-colorspace", "CMYK"}, kBlue},
      {"grey.jpg", {"-colorspace", "Gray"}, grey},
      {"image.png", {}, kBlue},
      {"interlaced.png", {"-interlace", "PNG"}, kBlue},
      {"deep.png", {"-depth", "16"}, kBlue},
      {"palette.png", {"-type", "Palette"}, kBlue},
      {"image.gif", {}, kBlue},
  };
  // No fixture file has been written yet in this test, and ImageMagick does not create the folder
  // of its output.
  g_mkdir_with_parents(path("photos").c_str(), 0755);
  auto factory = normal_factory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = photos(c.name);
    // The order matters to ImageMagick: the size has to come before the canvas it applies to, the
    // options of the case act on the image already made, and the output name comes last.
    std::vector<std::string> args = {"-size", "1600x1200", "xc:rgb(20,20,220)"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(file);
    convert(args);
    auto fi = info(file);
    auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), fi.get()));
    ASSERT_TRUE(made);
    auto stored = load(cache_file("normal", file));
    ASSERT_TRUE(stored);
    // All sources are 1600x1200, so the scale is 128 / 1600 = 0.08 and the height 1200 * 0.08 =
    // 96, whichever reader did the work.
    EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), 128);
    EXPECT_EQ(gdk_pixbuf_get_height(stored.get()), 96);
    EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(file));
    EXPECT_EQ(option(stored.get(), "tEXt::Thumb::MTime"), std::to_string(fi->mtime));
    EXPECT_TRUE(near(pixel(stored.get(), 64, 48), c.colour));
  }
  // A temporary file is named after the thumbnail with a further suffix, so this finds leftovers
  // as well as thumbnails that kept the extension of a JPEG or GIF source.
  for (const std::string& name : names_in(home() + "/.cache/thumbnails/normal"))
    EXPECT_TRUE(g_str_has_suffix(name.c_str(), ".png")) << name;
}

TEST_F(ThumbTest, StoringIsAtomicAndCleansUp) {
  const std::string png = image("s.png", 20, 20, kRed);
  auto pi = info(png);
  auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 30, 20));
  gdk_pixbuf_fill(pb.get(), 0x102030ff);
  kal::Error error;
  // With no output path given, the 256 box selects the "large" folder. The 30x20 pixbuf is smaller
  // than the box.
  ASSERT_TRUE(dravik_vfs_thumb_factory_store_thumbnail_at(256, 256, pb.get(), pi.get(), nullptr, error.out()))
      << error.message();
  kal::GChars name(g_path_get_basename(cache_file("large", png).c_str()));
  // Comparing the whole listing, and not just looking for the file, also shows that no temporary
  // file survived the store.
  EXPECT_EQ(names_in(home() + "/.cache/thumbnails/large"), std::vector<std::string>{name.get()});
  // A null pixbuf is a valid request and not a mistake: it stores a failure record, and the call
  // reports success once the record is written.
  ASSERT_TRUE(dravik_vfs_thumb_factory_store_thumbnail_at(256, 256, nullptr, pi.get(), nullptr, error.out()));
  EXPECT_TRUE(exists(cache_file("fail/dravik-vfs", png)));

  // A write that fails leaves nothing behind.
  EXPECT_FALSE(dravik_vfs_thumb_factory_store_thumbnail_at(128, 128, pb.get(), pi.get(),
                                                           path("no/such/dir/out.png").c_str(), error.out()));
  // The earlier calls through this error succeeded, so what it holds now comes from the write into
  // the missing folder.
  EXPECT_TRUE(error);
  const std::string full = path("full");
  ASSERT_EQ(g_mkdir_with_parents(full.c_str(), 0755), 0);
  // The files made so far belong to the user running the test. The unprivileged one needs them, or
  // it could fail for reasons other than the one under test.
  give_to_unprivileged(root());
  int status = run_unprivileged([&] {
    // A folder of thumbnails the user cannot write.
    std::string folder = home() + "/.cache/thumbnails/normal";
    // The folder may or may not exist by now. Changing its mode covers the first case, and
    // creating it with mode 0500 covers the second; 20 is returned only if both fail.
    if (chmod(folder.c_str(), 0500) != 0 && g_mkdir_with_parents(folder.c_str(), 0500) != 0) return 20;
    auto i = info(png);
    kal::Error e;
    bool stored = dravik_vfs_thumb_factory_store_thumbnail_at(128, 128, pb.get(), i.get(), nullptr, e.out());
    // 21 means that the store claimed success in a folder without write permission, 22 that it
    // failed but left a file. The listing still works because mode 0500 allows reading.
    return stored ? 21 : names_in(folder).empty() ? 0 : 22;
  });
  EXPECT_EQ(status, 0);

  // A null info breaks the function's precondition. It is expected to return false and log a
  // critical message quoting the failed condition, so the log is captured to check that text.
  kal::test::LogCapture log;
  EXPECT_FALSE(dravik_vfs_thumb_factory_store_thumbnail_at(128, 128, pb.get(), nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "info != NULL")) << log.dump();
}

// Screen-sized copies go through their own quick PNG writing: they must
// still be lossless, whole, and carry the same text keys as small ones.
TEST_F(ThumbTest, LargeCopiesAreLosslessAndCarryTheirIdentity) {
  const std::string png = image("big.png", 20, 20, kRed);
  auto pi = info(png);
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
    // An odd width gives rows with padding at their ends.
    const int w = 801, h = 600;
    // Rows are aligned to 4 bytes. Without alpha a row has 801 * 3 = 2403 bytes and a stride of
    // 2404, hence one byte of padding; with alpha, 3204 bytes need none. Both layouts have to be
    // written correctly.
    auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h));
    const int n = gdk_pixbuf_get_n_channels(pb.get()), stride = gdk_pixbuf_get_rowstride(pb.get());
    guchar* pixels = gdk_pixbuf_get_pixels(pb.get());
    // The pattern differs between neighbours and between channels, so shifted rows or swapped
    // channels show up. Values wrap at 256: x = 2, y = 1, c = 1 gives (14 + 3 + 50) ^ 2 = 65.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < n; ++c) pixels[y * stride + x * n + c] = guchar((x * 7 + y * 3 + c * 50) ^ (x * y));
    const std::string out = path(alpha ? "large-alpha.png" : "large.png");
    kal::Error error;
    ASSERT_TRUE(dravik_vfs_thumb_factory_store_thumbnail_at(1920, 1080, pb.get(), pi.get(), out.c_str(),
                                                            error.out()))
        << error.message();
    auto back = load(out);
    ASSERT_TRUE(back);
    ASSERT_EQ(gdk_pixbuf_get_width(back.get()), w);
    ASSERT_EQ(gdk_pixbuf_get_height(back.get()), h);
    // An assertion, because the row comparison below reads w * n bytes per row and would run wrong
    // if the channel count had changed.
    ASSERT_EQ(gdk_pixbuf_get_n_channels(back.get()), n);
    const int back_stride = gdk_pixbuf_get_rowstride(back.get());
    const guchar* got = gdk_pixbuf_read_pixels(back.get());
    int differing = 0;
    // Rows are compared one at a time, each side with its own stride and over the pixel bytes
    // alone, since padding has no defined content. The count goes into one check instead of 600.
    for (int y = 0; y < h; ++y)
      differing += memcmp(got + y * back_stride, pixels + y * stride, size_t(w * n)) != 0;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(option(back.get(), "tEXt::Thumb::URI"), uri_of(png));
    EXPECT_EQ(option(back.get(), "tEXt::Thumb::MTime"), std::to_string(pi->mtime));
    EXPECT_EQ(option(back.get(), "tEXt::Thumb::Size"), std::to_string(pi->size));
    EXPECT_EQ(option(back.get(), "tEXt::Thumb::Mimetype"), "image/png");
    EXPECT_EQ(option(back.get(), "tEXt::Software"), "Dravik-VFS Thumbnail Factory");

    // Into the cache, and a failed write that leaves nothing.
    ASSERT_TRUE(dravik_vfs_thumb_factory_store_thumbnail_at(1920, 1080, pb.get(), pi.get(), nullptr,
                                                            error.out()));
    // No named size covers 1920x1080, so the folder is spelled from the dimensions. In the second
    // round the first round's file is still there, and the successful store is what shows that it
    // was replaced.
    EXPECT_TRUE(exists(cache_file("1920x1080", png)));
    EXPECT_FALSE(dravik_vfs_thumb_factory_store_thumbnail_at(1920, 1080, pb.get(), pi.get(),
                                                             path("no/such/dir/out.png").c_str(),
                                                             error.out()));
    EXPECT_TRUE(error);
    EXPECT_FALSE(exists(path("no/such/dir/out.png")));
  }
}

TEST_F(ThumbTest, ScaleToFit) {
  // The pixels are left undefined, as the checks look at nothing but dimensions.
  auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 400, 100));
  const struct {
    int w, h, ew, eh;
  } cases[] = {// 100 / 8 = 12.5 goes to the even neighbour.
               {128, 128, 128, 32}, {50, 100, 50, 12}, {800, 800, 800, 200}, {1000, 50, 200, 50}};
  // The smaller of the two ratios sets the scale. For 1000x50 that is min(2.5, 0.5) = 0.5, giving
  // 200x50. For 800x800 it is 2, so this function enlarges, unlike thumbnail generation.
  for (const auto& c : cases) {
    auto scaled = kal::adopt(dravik_vfs_gdk_pixbuf_scale_ratio(pb.get(), c.w, c.h));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(gdk_pixbuf_get_width(scaled.get()), c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(gdk_pixbuf_get_height(scaled.get()), c.eh) << c.w << "x" << c.h;
  }
  kal::test::LogCapture log;
  // A zero width fails the precondition and yields null with a critical message, before any ratio
  // is worked out.
  EXPECT_EQ(dravik_vfs_gdk_pixbuf_scale_ratio(pb.get(), 0, 10), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "width > 0"));
}

TEST_F(ThumbTest, MovedOrDeletedFilesLoseTheirThumbnails) {
  const std::string png = image("r.png", 20, 20, kRed);
  auto pi = info(png);
  auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8));
  // The three sides land in "normal", "large" and "x-large", the same folders that are checked
  // after the removal.
  for (int side : {128, 256, 512})
    ASSERT_TRUE(dravik_vfs_thumb_factory_store_thumbnail_at(side, side, pb.get(), pi.get(), nullptr, nullptr));
  ASSERT_TRUE(dravik_vfs_thumb_factory_store_thumbnail_at(128, 128, nullptr, pi.get(), nullptr, nullptr));
  // Other programs' sizes, and the old cache's.
  const std::string name = cache_file("normal", png).substr(cache_file("normal", png).rfind('/') + 1);
  std::vector<std::string> others = {cache_file("xx-large", png)};
  for (const char* folder : {"normal", "large", "larger", "x-large"})
    others.push_back(home() + "/.thumbnails/" + folder + "/" + name);
  for (const std::string& other : others) write_file(other, "thumbnail");
  // Takes the plain path of the source and not its URI or info, so it can also be called when the
  // file itself is gone.
  _dravik_vfs_thumbnail_remove_for_path(pi->path);
  for (const char* folder : {"normal", "large", "x-large"}) EXPECT_FALSE(exists(cache_file(folder, png))) << folder;
  for (const std::string& other : others) EXPECT_FALSE(exists(other)) << other;
  // Removal covers thumbnails and leaves the failure record. A record that no longer fits is
  // ignored through its time key.
  EXPECT_TRUE(exists(cache_file("fail/dravik-vfs", png)));
}

// The old cache is read where the shared one has nothing, for thumbnails
// and failure records; whatever is made goes into the shared one only.
TEST_F(ThumbTest, TheOldCacheIsReadWhereTheSharedOneHasNothing) {
  const std::string png = image("o.png", 300, 200, kRed);
  auto pi = info(png);
  auto factory = normal_factory();
  const std::string name = cache_file("normal", png).substr(cache_file("normal", png).rfind('/') + 1);
  const std::string old = home() + "/.thumbnails/normal/" + name;
  const std::string old_fail = home() + "/.thumbnails/fail/dravik-vfs/" + name;
  // Writes a picture with the URI and time keys of the source, so it counts as valid wherever it
  // is put. An assertion that fails in here leaves the lambda and not the test.
  auto marked = [&](const std::string& file, guint32 rgba, int side) {
    auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side));
    gdk_pixbuf_fill(pb.get(), rgba);
    // Saving a pixbuf does not create folders, so the parent is made first. The temporary string
    // from g_path_get_dirname lives until the call has returned.
    g_mkdir_with_parents(kal::GChars(g_path_get_dirname(file.c_str())).get(), 0700);
    const std::string mtime = std::to_string(pi->mtime);
    ASSERT_TRUE(gdk_pixbuf_save(pb.get(), file.c_str(), "png", nullptr, "tEXt::Thumb::URI", uri_of(png).c_str(),
                                "tEXt::Thumb::MTime", mtime.c_str(), NULL));
  };
  marked(old, 0x00ff00ff, 64);
  kal::GChars found(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), pi.get()));
  EXPECT_STREQ(found.get(), old.c_str());
  // Asking for the path also answers with the old location as long as the thumbnail exists there
  // and not in the shared cache.
  kal::GChars computed(dravik_vfs_thumb_factory_get_thumbnail_path(factory.get(), pi.get()));
  EXPECT_STREQ(computed.get(), old.c_str());
  // The shared cache wins once it has one.
  marked(cache_file("normal", png), 0x0000ffff, 64);
  // The reset frees the path found before. The old thumbnail is still there and valid, so this
  // result is a matter of precedence.
  found.reset(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), pi.get()));
  EXPECT_EQ(found.get(), cache_file("normal", png));
  // Both thumbnails go, so that the steps below start with no thumbnail in either cache.
  g_unlink(cache_file("normal", png).c_str());
  g_unlink(old.c_str());

  // A failure record of the old cache is believed.
  marked(old_fail, 0, 1);
  EXPECT_TRUE(dravik_vfs_thumb_factory_has_failed_thumbnail(factory.get(), pi.get()));
  EXPECT_FALSE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), pi.get()));
  // The record has to be removed before the generation below, since the source would otherwise
  // still count as failed.
  g_unlink(old_fail.c_str());

  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), pi.get()));
  ASSERT_TRUE(made);
  EXPECT_TRUE(exists(cache_file("normal", png)));
  EXPECT_TRUE(names_in(home() + "/.thumbnails/normal").empty()) << "the old cache was written";
  // Files of the shared cache are never thumbnailed themselves.
  EXPECT_FALSE(dravik_vfs_thumb_factory_can_thumbnail(factory.get(), info(cache_file("normal", png)).get()));
}

// The cache is shared with the whole desktop: looking for thumbnails of
// files that have none (browsing a folder) leaves it exactly as it was.
TEST_F(ThumbTest, LookingForThumbnailsMakesNoFolder) {
  const std::string png = image("look.png", 300, 200, kRed);
  auto pi = info(png);
  const std::string cache = home() + "/.cache/thumbnails";
  // Two named sizes and one without a name, whose folder would be spelled from its dimensions, so
  // both ways of choosing a folder are covered.
  for (gint side : {128, 256, 1920}) {
    SCOPED_TRACE(side);
    auto factory = kal::adopt(dravik_vfs_thumb_factory_new_at_size(side, side, FALSE));
    kal::GChars found(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), pi.get()));
    EXPECT_FALSE(found);
    // The path is returned although neither the file nor its folder exists. This differs from
    // dravik_vfs_get_thumb_path, which makes the folder on demand.
    kal::GChars computed(dravik_vfs_thumb_factory_get_thumbnail_path(factory.get(), pi.get()));
    EXPECT_TRUE(computed);
    EXPECT_FALSE(dravik_vfs_thumb_factory_has_failed_thumbnail(factory.get(), pi.get()));
  }
  // Checked after all sizes and all three kinds of query, and on the top folder itself: even an
  // empty one would be a change to the shared cache.
  EXPECT_FALSE(g_file_test(cache.c_str(), G_FILE_TEST_EXISTS)) << "names there: " << names_in(cache).size();
}

}  // namespace

}  // namespace kal::test

