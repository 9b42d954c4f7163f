// The JPEG road: embedded Exif and multi-picture previews, orientation,
// extra sizes, image information, identity segments and broken photos.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "tests/vfs/thumbs/thumb-fixture.h"
#include "tests/widgets/jpeg-fixture.h"
#include "vfs/thumbs/dravik-vfs-thumb-jpeg-private.h"
#include "vfs/thumbs/dravik-vfs-thumb-jpeg.h"
#include "widgets/ruk-pixbuf.h"

namespace kal::test {
namespace {


// Runs real JPEG files through the thumbnail factories and the JPEG functions beneath them, then
// reads back both the returned picture and the PNG files in the cache. The fixture's helpers make
// photos whose colours tell where a thumbnail came from: photo and embedded preview differ in
// colour, and the oriented pictures have three regions that no turn or mirroring leaves in place.
// The photo has to exist before info() is taken, since the modification time recorded there is
// what the stored thumbnail's tags are compared with.
class ThumbJpegTest : public ThumbTest {
 protected:
  // A photo of one colour with a preview of another embedded by exiftool.
  std::string photo_with_preview(const std::string& name, int w, int h, Rgb color, int pw, int ph,
                                 Rgb preview_color) {
    std::string file = image(name, w, h, color, "jpeg");
    std::string preview = image("preview-" + name, pw, ph, preview_color, "jpeg");
    // exiftool's "<=" takes the tag's value from the named file, so the whole preview JPEG goes
    // into the photo's Exif data.
    exiftool({"-ThumbnailImage<=" + preview, file});
    return file;
  }

  // An upright picture (red and green above, blue below) stored the way a
  // camera held in orientation O stores it; ImageMagick turns it.
  std::string oriented(const std::string& name, int orientation, bool with_preview) {
    // Indexed by the orientation value, with entry 0 only a filler. Each entry is the inverse of
    // the turn a viewer applies: orientation 6 is shown turned 90 degrees clockwise, so the
    // picture is stored turned by 270. The mirrorings, transpose and transverse are their own
    // inverses. A null second element marks an option without an argument.
    static const char* const kUndo[9][2] = {
        {nullptr, nullptr}, {"-rotate", "0"}, {"-flop", nullptr}, {"-rotate", "180"},
        {"-flip", nullptr}, {"-transpose", nullptr}, {"-rotate", "270"}, {"-transverse", nullptr},
        {"-rotate", "90"},
    };
    g_mkdir_with_parents(path("photos").c_str(), 0755);
    std::string file = photos(name);
    // Red fills the upper left quarter, green the upper right one, and blue the whole lower half.
    // For orientations 5 to 8 the stored file is 300x400, although the upright picture is 400x300.
    std::vector<std::string> args = {"-size", "400x300", "xc:rgb(20,20,220)",
                                     "-fill", "rgb(220,20,20)", "-draw", "rectangle 0,0 199,149",
                                     "-fill", "rgb(20,200,20)", "-draw", "rectangle 200,0 399,149"};
    args.push_back(kUndo[orientation][0]);
    if (kUndo[orientation][1]) args.push_back(kUndo[orientation][1]);
    args.insert(args.end(), {"-quality", "95", file});
    convert(args);
    std::vector<std::string> tags = {"-Orientation=" + std::to_string(orientation)};
    if (with_preview) {
      std::string preview = photos("preview-" + name);
      // The preview is made from the file already turned, so it needs the same correction as the
      // photo. The resize keeps the proportions: 160x120, or 120x160 for a photo stored on its
      // side.
      convert({file, "-resize", "160x160", preview});
      tags.push_back("-ThumbnailImage<=" + preview);
    }
    tags.push_back(file);
    exiftool(tags);
    return file;
  }

  // Looks at the middle of each colour region, well away from the edges that scaling and JPEG
  // coding blur: in a 160x120 picture at (40,30), (120,30) and (80,90). The width check catches a
  // missing quarter turn, swapped red and green a missed mirroring, and blue above a picture left
  // upside down.
  static void expect_upright(GdkPixbuf* pb) {
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    EXPECT_GT(w, h);
    EXPECT_TRUE(near(pixel(pb, w / 4, h / 4), kRed));
    EXPECT_TRUE(near(pixel(pb, 3 * w / 4, h / 4), kGreen));
    EXPECT_TRUE(near(pixel(pb, w / 2, 3 * h / 4), kBlue));
  }
};

TEST_F(ThumbJpegTest, PreviewServesTheNormalSize) {
  const std::string file = photo_with_preview("cam.jpg", 800, 600, kRed, 160, 120, kGreen);
  auto fi = info(file);
  auto factory = kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_NORMAL));
  // Filled with -1 so that a field left unwritten shows up in the checks below. The size passed
  // with it is in bytes, not in elements.
  gint32 record[5] = {-1, -1, -1, -1, -1};
  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail_wmeta_at(
      factory.get(), fi.get(), nullptr, record, sizeof(record)));
  ASSERT_TRUE(made);
  // The 160x120 preview suits 128x128 as it is.
  EXPECT_EQ(gdk_pixbuf_get_width(made.get()), 160);
  EXPECT_EQ(gdk_pixbuf_get_height(made.get()), 120);
  // Green exists only in the preview, so this pixel proves that the red photo was not decoded.
  EXPECT_TRUE(near(pixel(made.get(), 80, 60), kGreen));
  // The record describes the photo itself, 800x600, even though the picture returned is the
  // 160x120 preview.
  EXPECT_EQ(record[0], 800);
  EXPECT_EQ(record[1], 600);
  EXPECT_EQ(record[2], 3);
  EXPECT_EQ(record[3], 8);
  EXPECT_EQ(record[4], 0);

  const std::string thumb = cache_file("normal", file);
  EXPECT_EQ(mode_of(thumb), 0600);
  auto stored = load(thumb);
  ASSERT_TRUE(stored);
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(file));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::MTime"), std::to_string(fi->mtime));
  EXPECT_EQ(option(stored.get(), "tEXt::Thumb::Mimetype"), "image/jpeg");
  EXPECT_TRUE(near(pixel(stored.get(), 80, 60), kGreen));
  // Exactly one file: neither a temporary one nor a second thumbnail stays in the folder.
  EXPECT_EQ(names_in(home() + "/.cache/thumbnails/normal").size(), 1u);
  kal::GChars found(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), fi.get()));
  EXPECT_STREQ(found.get(), thumb.c_str());

  // After an edit the photo is thumbnailed again.
  touch(file, fi->mtime + 100);
  // The file information has to be read anew, because the old one still carries the earlier
  // modification time, the very time stored in the thumbnail.
  auto edited = info(file);
  // The thumbnail is still on disk, but its stored time is now 100 seconds behind the photo's, so
  // the lookup must not return it.
  EXPECT_EQ(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), edited.get()), nullptr);
  auto again = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), edited.get()));
  ASSERT_TRUE(again);
  // Loaded from the same path as before: the new thumbnail replaces the stale one.
  auto restored = load(thumb);
  EXPECT_EQ(option(restored.get(), "tEXt::Thumb::MTime"), std::to_string(edited->mtime));
}

TEST_F(ThumbJpegTest, SmallPreviewIsKeptForTheNormalSizeWhileLargeDecodesThePhoto) {
  const std::string file = photo_with_preview("cam.jpg", 800, 600, kRed, 160, 120, kGreen);
  auto fi = info(file);
  auto large = kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_LARGE));
  auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(large.get(), fi.get()));
  ASSERT_TRUE(made);
  // The 160x120 preview is too small for 256x256, so the photo is scaled instead: 256/800 is 0.32,
  // and 600 times 0.32 gives 192. Red confirms the source.
  EXPECT_EQ(gdk_pixbuf_get_width(made.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(made.get()), 192);
  EXPECT_TRUE(near(pixel(made.get(), 128, 96), kRed));
  auto big = load(cache_file("large", file));
  ASSERT_TRUE(big);
  EXPECT_TRUE(near(pixel(big.get(), 128, 96), kRed));
  EXPECT_EQ(option(big.get(), "tEXt::Thumb::URI"), uri_of(file));
  // The preview went to the normal size on the way.
  auto small = load(cache_file("normal", file));
  ASSERT_TRUE(small);
  EXPECT_EQ(gdk_pixbuf_get_width(small.get()), 160);
  EXPECT_TRUE(near(pixel(small.get(), 80, 60), kGreen));
  EXPECT_EQ(option(small.get(), "tEXt::Thumb::MTime"), std::to_string(fi->mtime));
}

TEST_F(ThumbJpegTest, EveryOrientationComesOutUpright) {
  auto factory = kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_NORMAL));
  for (bool with_preview : {true, false}) {
    for (int o = 1; o <= 8; ++o) {
      SCOPED_TRACE((with_preview ? "preview, orientation " : "photo, orientation ") + std::to_string(o));
      // The "p" keeps the two rounds apart. With one name for both, the second round would
      // overwrite the first round's photos and the count of thumbnails at the end would be wrong.
      const std::string file = oriented("o" + std::to_string(o) + (with_preview ? "p" : "") + ".jpg", o, with_preview);
      auto fi = info(file);
      auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), fi.get()));
      ASSERT_TRUE(made);
      expect_upright(made.get());
      auto stored = load(cache_file("normal", file));
      ASSERT_TRUE(stored);
      expect_upright(stored.get());
      // An upright preview is stored at its own 160x120, while a photo without one is scaled from
      // 400x300 to 128x96. The width thus tells which of the two was used, also where the stored
      // file lies on its side.
      EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), with_preview ? 160 : 128);
      EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(file));
    }
  }
  // No temporary or preview file is left over.
  for (const std::string& name : names_in(home() + "/.cache/thumbnails/normal"))
    EXPECT_TRUE(g_str_has_suffix(name.c_str(), ".png")) << name;
  // Two kinds of photo times eight orientations, with one thumbnail for each.
  EXPECT_EQ(names_in(home() + "/.cache/thumbnails/normal").size(), 16u);
}

// The internal factory decodes a photo only as large as the wanted size
// needs, at the JPEG library's eighths; what an eighth gives beyond twice
// that is kept, at the largest extra size it suits.
TEST_F(ThumbJpegTest, InternalFactoryStoresTheLargestExtraSize) {
  auto internal = kal::adopt(dravik_vfs_thumb_factory_new_at_size(128, 128, TRUE));
  const std::string out = path("out.png");
  struct Case {
    const char* name;
    int w, h;             // the photo
    int made_w, made_h;   // what the wanted size gets
    const char* folder;   // the extra copy's, or none
    int extra_w, extra_h;
  };
  // The third photo shows how the scale is chosen: an eighth of 600x500 would be 75x63, too small
  // for 128 pixels, whereas a quarter is 150x125 and covers it. The height made is 500 * 128 / 600
  // = 106.7, rounded to 107.
  const Case cases[] = {
      // An eighth is 500x375: unscaled into "x-large".
      {"camera.jpg", 4000, 3000, 128, 96, "x-large", 500, 375},
      // 350x263 suits only 160x120, in "normal".
      {"smaller.jpg", 2800, 2100, 128, 96, "normal", 160, 120},
      // Decoded at a quarter (150x125) and scaled: nothing else is kept.
      {"mid.jpg", 600, 500, 128, 107, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = image(c.name, c.w, c.h, kBlue, "jpeg");
    auto fi = info(file);
    auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail_at(internal.get(), fi.get(), out.c_str()));
    ASSERT_TRUE(made);
    EXPECT_EQ(gdk_pixbuf_get_width(made.get()), c.made_w);
    EXPECT_EQ(gdk_pixbuf_get_height(made.get()), c.made_h);
    auto written = load(out);
    ASSERT_TRUE(written);
    EXPECT_EQ(gdk_pixbuf_get_width(written.get()), c.made_w);
    // The output path is shared by all cases, so the URI also shows that this file was written for
    // the current photo and is not left from the one before.
    EXPECT_EQ(option(written.get(), "tEXt::Thumb::URI"), uri_of(file));
    EXPECT_TRUE(near(pixel(written.get(), c.made_w / 2, c.made_h / 2), kBlue));
    for (const char* folder : {"normal", "large", "x-large", "1920x1080"}) {
      SCOPED_TRACE(folder);
      auto extra = load(cache_file(folder, file));
      // Folders other than the expected one must hold nothing for this photo. The null test has to
      // come first, as strcmp may not be given a null pointer.
      if (c.folder == nullptr || strcmp(folder, c.folder) != 0) {
        EXPECT_FALSE(extra);
        continue;
      }
      ASSERT_TRUE(extra);
      EXPECT_EQ(gdk_pixbuf_get_width(extra.get()), c.extra_w);
      EXPECT_EQ(gdk_pixbuf_get_height(extra.get()), c.extra_h);
      EXPECT_EQ(option(extra.get(), "tEXt::Thumb::MTime"), std::to_string(fi->mtime));
      EXPECT_TRUE(near(pixel(extra.get(), c.extra_w / 2, c.extra_h / 2), kBlue));
    }
  }
}

// The internal factory decodes photos at a reduced scale itself: what it
// keeps must be the picture the image library would give, for colour,
// grey and CMYK photos, turned by their orientation, and damaged photos
// must fare as they do there.
TEST_F(ThumbJpegTest, ReducedDecodingKeepsThePicture) {
  // A screen-sized copy comes from the JPEG library's scaled decoding (at
  // five eighths, then scaled), a small one from the DC coefficients alone
  // (at an eighth) or, for CMYK, from the image library's loader.
  auto screen = kal::adopt(dravik_vfs_thumb_factory_new_at_size(1920, 1080, TRUE));
  // Both factories fit the photo inside their box. From 2800x2100 the screen size is bound by the
  // height: 1080 / 2100 * 2800 = 1440. Four eighths would be only 1400 wide, hence the five
  // eighths, 1750 wide, for an upright photo. An eighth, 350x263, is ample for 128x96.
  auto small = kal::adopt(dravik_vfs_thumb_factory_new_at_size(128, 128, TRUE));
  const std::string out = path("out.png");
  struct Case {
    const char* name;
    std::vector<std::string> extra;  // ImageMagick options before the output
    int orientation;
    int w, h;              // the screen-sized copy
    int small_w, small_h;  // the small one
  };
  // With orientation 6 the upright photo is 2100x2800, so the height bounds both copies: 810x1080
  // and 96x128.
  const Case cases[] = {
      {"colour.jpg", {}, 1, 1440, 1080, 128, 96},
      {"grey.jpg", {"-colorspace", "Gray"}, 1, 1440, 1080, 128, 96},
      {"cmyk.jpg", {"-colorspace", "CMYK"}, 1, 1440, 1080, 128, 96},
      {"turned.jpg", {}, 6, 810, 1080, 96, 128},
      {"subsampled.jpg", {"-sampling-factor", "2x2"}, 1, 1440, 1080, 128, 96},
  };
  g_mkdir_with_parents(path("photos").c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = photos(c.name);
    // Gradients and a sharp corner: shifts, flips and swapped channels show.
    std::vector<std::string> args = {"-size", "2800x2100", "gradient:rgb(250,20,20)-rgb(20,20,250)",
                                     "(", "-size", "2800x2100", "gradient:rgb(0,0,0)-rgb(0,230,0)",
                                     "-rotate", "90", "-resize", "2800x2100!", ")",
                                     "-compose", "plus", "-composite",
                                     "-fill", "white", "-draw", "rectangle 0,0 699,524"};
    // The extra options follow the drawing, so they act on the finished picture, not on one of its
    // layers. The white corner covers 700x525 pixels, a quarter of each side, and so stays visible
    // in the small copy too.
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.insert(args.end(), {"-quality", "92", file});
    convert(args);
    if (c.orientation != 1) exiftool({"-Orientation=" + std::to_string(c.orientation), file});
    auto fi = info(file);

    // The image library's own decoding of the whole photo, turned the same
    // way.
    auto whole = kal::adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
    ASSERT_TRUE(whole);
    // gdk_pixbuf_new_from_file leaves the orientation tag unapplied, so the reference is turned
    // here by hand. Without this it would lie on its side against the upright thumbnail.
    if (c.orientation == 6)
      whole = kal::adopt(gdk_pixbuf_rotate_simple(whole.get(), GDK_PIXBUF_ROTATE_CLOCKWISE));

    for (DravikVfsThumbFactory* factory : {screen.get(), small.get()}) {
      const bool large = factory == screen.get();
      SCOPED_TRACE(large ? "screen size" : "small");
      auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail_at(factory, fi.get(), out.c_str()));
      ASSERT_TRUE(made);
      auto stored = load(out);
      ASSERT_TRUE(stored);
      const int w = large ? c.w : c.small_w, h = large ? c.h : c.small_h;
      // The sizes must agree before pixels are compared, since the loops below read both pictures
      // at the same coordinates.
      ASSERT_EQ(gdk_pixbuf_get_width(stored.get()), w);
      ASSERT_EQ(gdk_pixbuf_get_height(stored.get()), h);
      auto expected = kal::adopt(gdk_pixbuf_scale_simple(whole.get(), w, h, GDK_INTERP_BILINEAR));
      // The large copy is sampled at every seventh pixel in both directions to keep the test
      // quick; the small one is compared in full.
      const int step = large ? 7 : 1;
      double total = 0;
      for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step) {
          Rgb a = pixel(stored.get(), x, y), b = pixel(expected.get(), x, y);
          for (int i = 0; i < 3; ++i) total += std::abs(a[i] - b[i]);
        }
      // Rounds up to match the number of loop steps: for 1440x1080 at step 7 that is 206 columns
      // and 155 rows, times three channels, 95790 samples. Plain division would drop the last
      // partial step and overstate the mean.
      const double samples = 3.0 * ((h + step - 1) / step) * ((w + step - 1) / step);
      // The limit is a mean difference per channel on the 0 to 255 scale. It leaves room for
      // different scaling filters and rounding, while a flip or swapped channels would shift large
      // areas by far more.
      EXPECT_LT(total / samples, 4.0);
    }
  }
}

// A photo whose multi-picture segment points at a second, smaller JPEG
// appended after the first.
std::string multi_picture(const std::string& main_jpeg, const std::string& preview_jpeg, bool big_endian) {
  using kal::test::ByteWriter;
  // Builds the whole segment for a given preview offset. The offset is always written as four
  // bytes, so the segment's length does not depend on its value; the two calls below rely on that.
  auto app2_for = [&](uint32_t preview_offset) {
    ByteWriter entries(big_endian);
    // Each entry takes 16 bytes: three 32-bit values and two 16-bit ones. The two together make
    // the 32 bytes declared for tag 0xB002 below. The main picture's entry has offset 0, and only
    // the preview's offset varies.
    entries.u32(0x20030000).u32(uint32_t(main_jpeg.size())).u32(0).u16(0).u16(0);
    entries.u32(0x00010001).u32(uint32_t(preview_jpeg.size())).u32(preview_offset).u16(0).u16(0);
    kal::test::Bytes tiff = kal::test::tiff_block(
        big_endian, {{0xB000, 7, 4, {'0', '1', '0', '0'}},
                     {0xB001, 4, 1, kal::test::long_value(big_endian, 2)},
                     {0xB002, 7, 32, entries.bytes()}});
    std::string payload = std::string("MPF\0", 4) + std::string(tiff.begin(), tiff.end());
    // A JPEG segment length counts its own two bytes but not the marker. It is written high byte
    // first even when the TIFF block inside is little-endian.
    size_t length = payload.size() + 2;
    return std::string("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload;
  };
  // A first build with a placeholder offset, needed only for its length: the offset depends on
  // where the preview lands, which in turn depends on the size of this segment.
  std::string app2 = app2_for(0);
  // Offsets count from the TIFF header inside the segment, not from the start of the file. Before
  // it come the start-of-image marker (2 bytes), the segment's marker and length (4) and "MPF"
  // with its zero byte (4), so it lies at byte 10.
  const size_t header_position = 2 + 4 + 4;
  // Inserting the segment pushes the end of the main picture back by the segment's length. With a
  // main picture of 1000 bytes and a segment of 100, the preview starts at 1100 and the offset
  // written is 1090.
  const size_t preview_position = main_jpeg.size() + app2.size();
  app2 = app2_for(uint32_t(preview_position - header_position));
  // The segment goes right after the two bytes of the start-of-image marker, where header_position
  // assumes it to be.
  return main_jpeg.substr(0, 2) + app2 + main_jpeg.substr(2) + preview_jpeg;
}

TEST_F(ThumbJpegTest, MultiPicturePreviewServesTheLargeSize) {
  // Both byte orders of the TIFF block, "MM" being big-endian and "II" little-endian.
  for (bool be : {true, false}) {
    SCOPED_TRACE(be ? "MM" : "II");
    const std::string main = read_file(image("main.jpg", 1600, 1200, kRed, "jpeg"));
    const std::string preview = read_file(image("vga.jpg", 320, 240, kGreen, "jpeg"));
    const std::string file = write_file(std::string("photos/mpo-") + (be ? "mm" : "ii") + ".jpg",
                                        multi_picture(main, preview, be));
    auto fi = info(file);
    auto large = kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_LARGE));
    auto made = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(large.get(), fi.get()));
    ASSERT_TRUE(made);
    EXPECT_EQ(gdk_pixbuf_get_width(made.get()), 320);
    EXPECT_TRUE(near(pixel(made.get(), 160, 120), kGreen));
    auto stored = load(cache_file("large", file));
    ASSERT_TRUE(stored);
    EXPECT_EQ(option(stored.get(), "tEXt::Thumb::URI"), uri_of(file));
    // The normal size does not look at multi-picture previews.
    auto normal = kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_NORMAL));
    auto small = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(normal.get(), fi.get()));
    ASSERT_TRUE(small);
    // Red means that the photo itself was decoded, although the same file has just given a green
    // thumbnail at the large size.
    EXPECT_TRUE(near(pixel(small.get(), 64, 48), kRed));
  }
}

TEST_F(ThumbJpegTest, ImageInformation) {
  const std::string file = image("info.jpg", 333, 222, kRed, "jpeg");
  // Filled with 9 so that an unwritten field would show. The record has one element more than the
  // five used elsewhere, and the last one is expected to come back as 0.
  gint32 record[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_TRUE(_dravik_vfs_thumb_jpeg_read_info(file.c_str(), record, sizeof(record)));
  EXPECT_EQ(std::vector<gint32>(record, record + 6), (std::vector<gint32>{333, 222, 3, 8, 0, 0}));
  // A shorter record is accepted as well: the byte size passed tells the function how much room
  // there is.
  gint32 short_record[3] = {9, 9, 9};
  EXPECT_TRUE(_dravik_vfs_thumb_jpeg_read_info(file.c_str(), short_record, sizeof(short_record)));
  EXPECT_EQ(short_record[2], 3);
  const std::string text = write_file("photos/not.jpg", "no image here");
  EXPECT_FALSE(_dravik_vfs_thumb_jpeg_read_info(text.c_str(), record, sizeof(record)));
  // The record still held 333 from the first call, so the 0 shows that a failed read clears the
  // old width. The 3 was there before too, so the next check only says that this field does not
  // become 0.
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[2], 3);
}

TEST_F(ThumbJpegTest, IdentitySegments) {
  const std::string file = image("id.jpg", 32, 24, kRed, "jpeg");
  const std::string before = read_file(file);
  ASSERT_TRUE(_dravik_vfs_thumb_jpeg_write_identity(file.c_str(), "file:///a.jpg", "1234", "1700000000"));
  const std::string after = read_file(file);
  // Everything before this position and everything from it on must survive the insertion
  // unchanged, so it serves as the dividing point for the comparisons below.
  const size_t dqt = before.find("\xFF\xDB");
  ASSERT_NE(dqt, std::string::npos);
  // Inserted whole right before the first quantization table.
  EXPECT_EQ(after.substr(0, dqt), before.substr(0, dqt));
  EXPECT_EQ(after.substr(dqt, 2), "\xFF\xE1");
  // The length is stored high byte first. The casts to guchar keep bytes of 0x80 and above from
  // turning negative where char is signed.
  EXPECT_EQ((guchar(after[dqt + 2]) << 8) | guchar(after[dqt + 3]), 84);
  // The length 84 includes its own two bytes, so with the marker the segment takes 86 bytes, after
  // which the original data goes on.
  EXPECT_EQ(after.substr(dqt + 2 + 84), before.substr(dqt));
  EXPECT_TRUE(load(file));

  DravikVfsThumbMeta meta{nullptr, "file:///a.jpg", "1234", "1700000000", nullptr};
  EXPECT_TRUE(_dravik_vfs_thumb_jpeg_identity_matches(file.c_str(), &meta));
  // Differs from the stored identity only in the last digit of its last string, which is enough
  // for a mismatch.
  DravikVfsThumbMeta edited{nullptr, "file:///a.jpg", "1234", "1700000001", nullptr};
  EXPECT_FALSE(_dravik_vfs_thumb_jpeg_identity_matches(file.c_str(), &edited));
  const std::string plain = image("plain.jpg", 32, 24, kRed, "jpeg");
  // A JPEG that carries no identity counts as a match for any: the function returns FALSE for a
  // contradiction, not for missing information.
  EXPECT_TRUE(_dravik_vfs_thumb_jpeg_identity_matches(plain.c_str(), &edited));

  // Without a quantization table there is nowhere to put the segment.
  const kal::test::Bytes no_dqt = kal::test::jpeg_with_segments({{0xE0, kal::test::Bytes(10, 0)}});
  const std::string bare = write_file("photos/bare.jpg", std::string(no_dqt.begin(), no_dqt.end()));
  EXPECT_FALSE(_dravik_vfs_thumb_jpeg_write_identity(bare.c_str(), "u", "1", "2"));

  auto pb = load(plain);
  const std::string saved = path("saved.jpeg");
  kal::Error error;
  // Saving writes the identity in the same go, so no separate call to write it is needed before
  // the check below.
  EXPECT_TRUE(_dravik_vfs_thumb_jpeg_save(pb.get(), saved.c_str(), error.out(), "file:///b.jpg", "9", "8"));
  DravikVfsThumbMeta saved_meta{nullptr, "file:///b.jpg", "9", "8", nullptr};
  EXPECT_TRUE(_dravik_vfs_thumb_jpeg_identity_matches(saved.c_str(), &saved_meta));
}

TEST_F(ThumbJpegTest, BrokenPhotosNeverCrash) {
  using kal::test::Bytes;
  using kal::test::exif_payload;
  using kal::test::long_value;
  using kal::test::short_value;
  using kal::test::tiff_block;
  const std::string good = read_file(photo_with_preview("good.jpg", 320, 240, kRed, 160, 120, kGreen));
  // Every broken file below borrows the file information of this intact photo, since the meta
  // record needs some.
  auto fi = info(photos("good.jpg"));
  std::vector<std::pair<std::string, std::string>> cases;
  // Wraps a hand-made second directory, the one that describes the preview, in an otherwise plain
  // JPEG. The first directory holds only orientation 6, so any preview accepted would have to be
  // turned as well. In the second one, tag 0x0201 gives the preview's offset and 0x0202 its
  // length.
  auto crafted = [&](const std::string& name, std::vector<kal::test::TiffEntry> ifd1) {
    Bytes jpeg = kal::test::jpeg_with_segments(
        {{0xE1, exif_payload(tiff_block(false, {{0x0112, 3, 1, short_value(false, 6)}}, ifd1))}});
    cases.push_back({name, std::string(jpeg.begin(), jpeg.end())});
  };
  // A JPEG segment cannot exceed 65535 bytes, so offset 100000 lies outside whatever the block's
  // size.
  crafted("offset past the end", {{0x0103, 3, 1, short_value(false, 6)},
                                  {0x0201, 4, 1, long_value(false, 100000)},
                                  {0x0202, 4, 1, long_value(false, 500)}});
  // Offset and length add up to 0xFFFFFFFA, just below the 32-bit limit. Adding the block's own
  // position in 32 bits could wrap round to a small number, so this case tests the range check and
  // not only the plain comparison.
  crafted("length past the end", {{0x0103, 3, 1, short_value(false, 6)},
                                  {0x0201, 4, 1, long_value(false, 10)},
                                  {0x0202, 4, 1, long_value(false, 0xFFFFFFF0)}});
  crafted("zero length", {{0x0103, 3, 1, short_value(false, 6)},
                          {0x0201, 4, 1, long_value(false, 10)},
                          {0x0202, 4, 1, long_value(false, 0)}});
  // Offset and length are in range here, but the bytes right after the eight-byte TIFF header are
  // directory data and do not begin with a start-of-image marker.
  crafted("preview that is no JPEG", {{0x0103, 3, 1, short_value(false, 6)},
                                      {0x0201, 4, 1, long_value(false, 8)},
                                      {0x0202, 4, 1, long_value(false, 30)}});
  // Directory cycle: IFD0's next pointer to itself.
  {
    kal::test::ByteWriter w(false);
    // The directory starts at byte 8 and has one 12-byte entry; the last value written is its next
    // pointer, again 8. A reader that follows it without a limit would never finish.
    w.str("II").u16(42).u32(8).u16(1).u16(0x0112).u16(3).u32(1).u32(3).u32(8);
    Bytes jpeg = kal::test::jpeg_with_segments({{0xE1, exif_payload(w.bytes())}});
    cases.push_back({"cycle", std::string(jpeg.begin(), jpeg.end())});
  }
  {
    std::string zero = good;
    // Bytes 0 and 1 are the start of image, 2 and 3 the first segment's marker, 4 and 5 its
    // length. A valid length is at least 2, as it counts itself; stepping ahead by 0 could leave a
    // reader in the same place.
    zero[4] = 0;
    zero[5] = 0;
    cases.push_back({"zero segment length", zero});
  }
  // The step is a little over a 23rd of the file, so there are at most 23 cuts, spread from just
  // after the start-of-image marker through the headers into the coded data.
  for (size_t cut = 2; cut < good.size(); cut += good.size() / 23 + 1)
    cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
  // The fixed seed makes each run test the same damage, so a failure can be repeated from the name
  // of its case.
  std::mt19937 random(8);
  for (int i = 0; i < 40; ++i) {
    std::string mutated = good;
    // Hits only the first 600 bytes, where segment headers and Exif data lie, since damage there
    // reaches more of the parsing than changed picture data would. The good file must be at least
    // that long.
    for (int j = 0; j < 6; ++j) mutated[random() % 600] = char(random());
    cases.push_back({"mutated " + std::to_string(i), mutated});
  }
  std::string noise(5000, 0);
  for (char& c : noise) c = char(random());
  cases.push_back({"noise", noise});
  cases.push_back({"noise after start of image", "\xFF\xD8" + noise});

  const std::string out = path("out.png");
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    const std::string file = write_file("photos/broken.jpg", data);
    // Each file is tried both with and without leave to use an embedded preview. The casts give
    // the two values the single type that the braced list needs.
    for (gboolean embedded : {gboolean(TRUE), gboolean(FALSE)}) {
      DravikVfsThumbMeta meta{out.c_str(), "file:///broken.jpg", "1", "2", fi.get()};
      GdkPixbuf* pb = _dravik_vfs_thumb_jpeg_generate(file.c_str(), 128, 128, embedded, &meta);
      // Either outcome is fine, a picture or none; the test is that the call returns. A picture
      // belongs to the caller and is released here.
      if (pb) g_object_unref(pb);
    }
    gint32 record[5];
    _dravik_vfs_thumb_jpeg_read_info(file.c_str(), record, sizeof(record));
  }

  // A named pipe is refused at once.
  const std::string fifo = path("photos/pipe.jpg");
  // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody does
  // here. Without the refusal the test would hang instead of failing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  DravikVfsThumbMeta meta{out.c_str(), "file:///pipe.jpg", "1", "2", fi.get()};
  EXPECT_EQ(_dravik_vfs_thumb_jpeg_generate(fifo.c_str(), 128, 128, TRUE, &meta), nullptr);
  EXPECT_EQ(_dravik_vfs_thumb_jpeg_generate(fifo.c_str(), 128, 128, FALSE, &meta), nullptr);
}

}  // namespace
}  // namespace kal::test
