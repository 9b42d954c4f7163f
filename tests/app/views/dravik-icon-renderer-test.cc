// The icon renderer: box sizes, the picture fitted into the cell, fading of
// hidden and cut files, the selected, prelit and drop states, and the
// emblems at the corners, drawn into pixmaps with a small theme of solid
// icons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/dravik-folder.h"
#include "app/core/dravik-icon-factory.h"
#include "app/views/dravik-icon-renderer.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-meta-renderer.h"
#include "app/views/dravik-views-seams.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/widgets/kal-widget-test-util.h"

namespace {

using kal::test::changed_box;
using kal::test::pixel_at;
using kal::test::rgb_of;

// Colours are plain 0xRRGGBB values without alpha. White is what render() fills the pixmap with
// and what changed_box() is told to take as untouched, so a picture drawn in pure white would
// count as not drawn at all.
constexpr guint32 kWhite = 0xffffff;
constexpr guint32 kIcon = 0x206080;
// As light as the document icons of current themes: brightened, white.
constexpr guint32 kLightIcon = 0xe4e4e4;
// One colour for each emblem, all different from the icon colours, so that a single pixel tells
// which emblem covers it.
constexpr guint32 kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00, kSmall = 0x800080;

// Channels of an opaque colour drawn at ALPHA (0 to 255) over white.
guint32 over_white(guint32 rgb, int alpha) {
  // Each channel is mixed by itself, and the 127 added before the division by 255 rounds to the
  // nearest value. At alpha 127 the icon colour 0x206080 gives 0x90b0c0: for the first channel (32
  // * 127 + 255 * 128 + 127) / 255 = 144.
  guint32 result = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    int c = (rgb >> shift) & 0xff;
    result |= guint32((c * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
  }
  return result;
}

// Compares channel by channel with a slack of 2, because scaling the alpha and blending may each
// round differently from over_white(). Comparing the whole numbers instead would let a small step
// in red count as a huge one.
bool near(guint32 a, guint32 b) {
  for (int shift = 16; shift >= 0; shift -= 8)
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2) return false;
  return true;
}

// Holds one renderer that sits in no column, and a focused window with the view it draws for.
// Tests set properties on cell_, call render() and look at pixels of the result. The button other_
// is there to take the focus away from the view.
class IconRendererTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    // A skip here leaves the widget members null, and TearDown() still runs afterwards, which is
    // why it tests them before use. The base SetUp() has to come first, since install_theme()
    // writes below root().
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    install_theme();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view_ = gtk_tree_view_new();
    other_ = gtk_button_new_with_label("elsewhere");
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), other_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    kal::test::show_and_focus(window_);
    // A new cell renderer has a floating reference and no column will claim it, so the fixture
    // sinks it and owns it until TearDown().
    cell_ = GTK_CELL_RENDERER(g_object_ref_sink(dravik_icon_renderer_new()));
    file_ = file_for(make_file("notes.txt", "some text"));
  }
  void TearDown() override {
    // The list of cut files lives outside the fixture. It is emptied first, so that no later test
    // finds one of these files still marked as cut and faded.
    _dravik_views_seam_set_cut_files(nullptr);
    file_ = nullptr;
    if (cell_ != nullptr) g_object_unref(cell_);
    if (window_ != nullptr) gtk_widget_destroy(window_);
    FileTest::TearDown();
  }

  // Icons scaled to any size for the text files, emblems of one colour
  // each, and one emblem that only comes at 16 pixels.
  void install_theme() {
    // The theme has to be complete on disk, pictures and index, before the icon theme is pointed
    // at it below. The scalable directories cover requests from 8 to 1024 pixels, while the fixed
    // one offers its picture at 16 only.
    std::string theme = root() + "/icons/kalrender";
    std::string index =
        "[Icon Theme]\nName=kalrender\nDirectories=scalable/mimetypes,scalable/emblems,16x16/emblems\n"
        "[scalable/mimetypes]\nSize=48\nMinSize=8\nMaxSize=1024\nType=Scalable\n"
        "[scalable/emblems]\nSize=48\nMinSize=8\nMaxSize=1024\nType=Scalable\n"
        "[16x16/emblems]\nSize=16\nType=Fixed\n";
    // The same picture goes under several names, so the expected colour stays the same whichever
    // of them is looked up for a text file.
    for (const char* name : {"text-plain", "text-x-generic", "gnome-mime-text-plain", "gnome-mime-text",
                             "gnome-fs-regular"})
      kal::test::write_solid_png(theme + "/scalable/mimetypes/" + name + ".png", 48, 48, kIcon);
    kal::test::write_solid_png(theme + "/scalable/mimetypes/image-x-generic.png", 48, 48, kLightIcon);
    const std::pair<const char*, guint32> emblems[] = {
        {"emblem-red", kRed}, {"emblem-green", kGreen}, {"emblem-blue", kBlue}, {"emblem-yellow", kYellow}};
    for (const auto& [name, colour] : emblems)
      kal::test::write_solid_png(theme + "/scalable/emblems/" + name + ".png", 48, 48, colour);
    kal::test::write_solid_png(theme + "/16x16/emblems/emblem-small.png", 16, 16, kSmall);
    g_file_set_contents((theme + "/index.theme").c_str(), index.c_str(), -1, nullptr);
    GtkIconTheme* icon_theme = gtk_icon_theme_get_default();
    // The search path is put in front and only then is the theme name switched, so that the name
    // resolves to the directory just written. Running the main loop until it is idle lets the
    // change take effect before anything is drawn.
    gtk_icon_theme_prepend_search_path(icon_theme, (root() + "/icons").c_str());
    gtk_settings_set_string_property(gtk_settings_get_default(), "gtk-icon-theme-name", "kalrender", "test");
    kal::test::run_until_idle();
  }

  void set_emblems(DravikFile* file, const std::vector<const char*>& names) {
    GList* list = nullptr;
    // The list borrows the callers' string literals, so only its cells are freed below. The order
    // matters: it decides which corner an emblem gets. Calling this again replaces the names set
    // before.
    for (const char* name : names) list = g_list_append(list, const_cast<char*>(name));
    dravik_file_set_emblem_names(file, list);
    g_list_free(list);
  }

  // Renders into a white pixmap of WIDTH x HEIGHT; the cell covers it all
  // and the expose area is EXPOSE (default all).
  GdkPixbuf* render(int width, int height, GtkCellRendererState flags = GtkCellRendererState(0),
                    const GdkRectangle* expose = nullptr) {
    // In GTK 2 a pixmap and a window are both drawables, so the renderer can draw off screen into
    // a pixmap passed as its window. Background and cell area are the same rectangle. The caller
    // owns the returned pixbuf and has to unref it.
    GdkPixmap* pixmap = kal::test::new_filled_pixmap(width, height, kWhite);
    GdkRectangle area = {0, 0, width, height};
    gtk_cell_renderer_render(cell_, reinterpret_cast<GdkWindow*>(pixmap), view_, &area, &area,
                             const_cast<GdkRectangle*>(expose != nullptr ? expose : &area), flags);
    GdkPixbuf* pixels = kal::test::read_pixmap(pixmap);
    g_object_unref(pixmap);
    return pixels;
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkWidget* other_ = nullptr;
  GtkCellRenderer* cell_ = nullptr;
  kal::Ref<DravikFile> file_;
};

// The size asked for is that of the box for the icon size and not of a picture: no file is set
// here. The larger sizes are wider than high, 160 x 120 for the largest, and one pixel of padding
// on each side makes that 162 x 122.
TEST_F(IconRendererTest, DefaultsAndBoxSizes) {
  gboolean emblems = FALSE, follow_state = TRUE;
  gint size = 0, xpad = 0, ypad = 0;
  g_object_get(cell_, "emblems", &emblems, "follow-state", &follow_state, "size", &size, "xpad", &xpad, "ypad",
               &ypad, nullptr);
  EXPECT_TRUE(emblems);
  EXPECT_FALSE(follow_state);
  EXPECT_EQ(size, 36);
  EXPECT_EQ(xpad, 1);
  EXPECT_EQ(ypad, 1);

  struct Case {
    DravikIconSize size;
    gint box_width, box_height;
  } cases[] = {{DRAVIK_ICON_SIZE_SMALLEST, 16, 16}, {DRAVIK_ICON_SIZE_NORMAL, 48, 48},
               {DRAVIK_ICON_SIZE_LARGER, 96, 96},   {DRAVIK_ICON_SIZE_LARGEST, 160, 120},
               {DRAVIK_ICON_SIZE_WAV, 256, 192},    {DRAVIK_ICON_SIZE_WAV2, 384, 288},
               {DRAVIK_ICON_SIZE_WAV4, 1024, 768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    g_object_set(cell_, "size", c.size, nullptr);
    // The offsets start at -1 to show that the call writes them: without a cell area there is
    // nothing to align in, and both come back as 0.
    gint x = -1, y = -1, w = 0, h = 0;
    gtk_cell_renderer_get_size(cell_, view_, nullptr, &x, &y, &w, &h);
    EXPECT_EQ(w, c.box_width + 2);
    EXPECT_EQ(h, c.box_height + 2);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }

  // Offsets: the padding plus the aligned share of the free room.
  g_object_set(cell_, "size", DRAVIK_ICON_SIZE_NORMAL, "xalign", 0.25f, "yalign", 1.0f, nullptr);
  // The free room is counted against the bare box: 148 - 48 = 100, a quarter of which is 25, and
  // 60 - 48 = 12, all of it taken by yalign 1.0. The padding of 1 is added to each.
  GdkRectangle area = {0, 0, 148, 60};
  gint x = 0, y = 0;
  gtk_cell_renderer_get_size(cell_, view_, &area, &x, &y, nullptr, nullptr);
  EXPECT_EQ(x, 1 + 25);
  EXPECT_EQ(y, 1 + 12);
  // Right to left mirrors the horizontal alignment: 0.25 becomes 0.75, and 0.75 * 100 = 75 plus
  // the padding.
  gtk_widget_set_direction(view_, GTK_TEXT_DIR_RTL);
  gtk_cell_renderer_get_size(cell_, view_, &area, &x, &y, nullptr, nullptr);
  EXPECT_EQ(x, 1 + 75);
}

// A cell of 60 leaves (60 - 48) / 2 = 6 pixels on each side and one of 100 leaves 26, with the
// picture still at 48. In a cell of 30 it shrinks to 30 and fills the cell to its edges; the
// padding is not taken off here.
TEST_F(IconRendererTest, ThePictureIsCentredAndOnlyEverShrunk) {
  g_object_set(cell_, "file", file_.get(), "size", DRAVIK_ICON_SIZE_NORMAL, nullptr);
  struct Case {
    int cell;
    int drawn;
  } cases[] = {{60, 48}, {100, 48}, {30, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    GdkPixbuf* pixels = render(c.cell, c.cell);
    GdkRectangle box = changed_box(pixels, kWhite);
    EXPECT_EQ(box.width, c.drawn);
    EXPECT_EQ(box.height, c.drawn);
    EXPECT_EQ(box.x, (c.cell - c.drawn) / 2);
    EXPECT_EQ(pixel_at(pixels, c.cell / 2, c.cell / 2), kIcon);
    g_object_unref(pixels);
  }
  // Nothing without a file.
  g_object_set(cell_, "file", nullptr, nullptr);
  GdkPixbuf* empty = render(60, 60);
  EXPECT_EQ(changed_box(empty, kWhite).width, 0);
  g_object_unref(empty);
}

// The alphas are whole numbers: 255 * 75 / 100 is 191 and 255 * 50 / 100 is 127. For a file both
// hidden and cut the cut value holds alone. The two are not multiplied, which would come to about
// 95.
TEST_F(IconRendererTest, HiddenFilesFadeToThreeQuartersAndCutFilesToHalf) {
  auto hidden = file_for(make_file(".hidden.txt", "x"));
  auto plain = file_;
  auto both = hidden;
  struct Case {
    const char* name;
    // Borrowed from the references declared above, which have to outlive the loop.
    DravikFile* file;
    bool cut;
    int alpha;
  } cases[] = {
      {"plain", plain.get(), false, 255},
      {"hidden", hidden.get(), false, 255 * 75 / 100},
      {"cut", plain.get(), true, 255 * 50 / 100},
      {"cut and hidden", both.get(), true, 255 * 50 / 100},
  };
  g_object_set(cell_, "size", DRAVIK_ICON_SIZE_NORMAL, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GList* cut = c.cut ? g_list_append(nullptr, c.file) : nullptr;
    // Set anew in each round, with null for the files that are not cut, so that the mark of one
    // case does not carry over into the next.
    _dravik_views_seam_set_cut_files(cut);
    g_list_free(cut);
    g_object_set(cell_, "file", c.file, nullptr);
    GdkPixbuf* pixels = render(48, 48);
    EXPECT_TRUE(near(pixel_at(pixels, 24, 24), over_white(kIcon, c.alpha)))
        << std::hex << pixel_at(pixels, 24, 24) << " " << over_white(kIcon, c.alpha);
    g_object_unref(pixels);
  }
}

// Each state is read from the centre pixel and compared with the same arithmetic done here. The
// selection colours come from the view's own style, since they depend on the desktop theme the
// test runs under.
TEST_F(IconRendererTest, SelectedPrelitAndDropStatesWithFollowState) {
  g_object_set(cell_, "file", file_.get(), "size", DRAVIK_ICON_SIZE_NORMAL, nullptr);
  GtkStyle* style = gtk_widget_get_style(view_);
  auto colorized = [](guint32 rgb, const GdkColor& tint) {
    // Style colours have 16 bits a channel. Dividing by 255 turns a full 65535 into 257, and (c *
    // 257) >> 8 gives c back, so a white tint changes nothing. A component of 32768 becomes 128
    // and halves the channel.
    auto channel = [](int c, int component) { return (c * (component / 255)) >> 8; };
    return (guint32(channel((rgb >> 16) & 0xff, tint.red)) << 16) |
           (guint32(channel((rgb >> 8) & 0xff, tint.green)) << 8) | guint32(channel(rgb & 0xff, tint.blue));
  };
  auto brightened = [](guint32 rgb) {
    guint32 result = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
      int c = (rgb >> shift) & 0xff;
      // Adds an eighth and 24 more, capped at 255. The icon colour 0x206080 becomes 0x3c84a8: 32 +
      // 4 + 24 = 60, 96 + 12 + 24 = 132, 128 + 16 + 24 = 168.
      result |= guint32(MIN(255, c + c / 8 + 24)) << shift;
    }
    return result;
  };

  auto centre = [&](GtkCellRendererState flags) {
    GdkPixbuf* pixels = render(48, 48, flags);
    guint32 rgb = pixel_at(pixels, 24, 24);
    g_object_unref(pixels);
    return rgb;
  };
  // Without follow-state the states change nothing.
  EXPECT_EQ(centre(GTK_CELL_RENDERER_SELECTED), kIcon);
  EXPECT_EQ(centre(GTK_CELL_RENDERER_PRELIT), kIcon);

  g_object_set(cell_, "follow-state", TRUE, nullptr);
  // The same flag gives two colours, depending on the focus: the style's selected base while the
  // view has it, the active base once the button has taken it.
  gtk_widget_grab_focus(view_);
  EXPECT_EQ(centre(GTK_CELL_RENDERER_SELECTED), colorized(kIcon, style->base[GTK_STATE_SELECTED]));
  gtk_widget_grab_focus(other_);
  EXPECT_EQ(centre(GTK_CELL_RENDERER_SELECTED), colorized(kIcon, style->base[GTK_STATE_ACTIVE]));
  EXPECT_EQ(centre(GTK_CELL_RENDERER_PRELIT), brightened(kIcon));
  // The drop target is drawn as prelit.
  g_object_set(cell_, "drop-file", file_.get(), nullptr);
  EXPECT_EQ(centre(GtkCellRendererState(0)), brightened(kIcon));
  // Another file as the drop target leaves this cell plain, so it is the match with the cell's own
  // file that counts and not that some drop is going on.
  auto other = file_for(make_file("other.txt"));
  g_object_set(cell_, "drop-file", other.get(), nullptr);
  EXPECT_EQ(centre(GtkCellRendererState(0)), kIcon);
  g_object_set(cell_, "drop-file", nullptr, nullptr);

  // An insensitive widget draws the style's insensitive picture.
  gtk_widget_set_sensitive(view_, FALSE);
  // Only a difference is asked for, as the insensitive look is left to the style and has no fixed
  // colour to compare with.
  EXPECT_NE(centre(GtkCellRendererState(0)), kIcon);
}

// Under the pointer a light picture would be brightened into the white of
// the view and vanish: it is drawn as it is.
TEST_F(IconRendererTest, ALightPictureIsNotBrightenedIntoTheBackground) {
  const std::string picture = path("light.png");
  // The pixels of the file itself are dark and its icon in the theme is light, so drawing the
  // contents could not pass for the icon. Brightening would take the icon's 228 to 228 + 28 + 24 =
  // 280, capped at 255, which is the background.
  kal::test::write_solid_png(picture, 8, 8, 0x102030);
  auto light = file_for(picture);
  g_object_set(cell_, "file", light.get(), "size", DRAVIK_ICON_SIZE_NORMAL, "follow-state", TRUE, nullptr);
  for (GtkCellRendererState flags : {GtkCellRendererState(0), GTK_CELL_RENDERER_PRELIT}) {
    SCOPED_TRACE(flags);
    GdkPixbuf* pixels = render(48, 48, flags);
    EXPECT_EQ(pixel_at(pixels, 24, 24), kLightIcon);
    g_object_unref(pixels);
  }
}

TEST_F(IconRendererTest, EmblemsAtTheCornersOfThePicture) {
  // 48-pixel box in an 80-pixel cell: the picture at 16..64, emblems
  // scaled from 48 to two thirds of the box (32), put half outside the
  // picture: bottom right, bottom left, top left, top right. A name the
  // theme lacks is skipped and does not count; a fifth is not drawn.
  set_emblems(file_.get(), {"emblem-missing", "emblem-red", "emblem-green", "emblem-blue", "emblem-yellow",
                            "emblem-small"});
  g_object_set(cell_, "file", file_.get(), "size", DRAVIK_ICON_SIZE_NORMAL, nullptr);
  GdkPixbuf* pixels = render(80, 80);
  // The probes sit on both sides of the edges. The bottom right emblem is centred on the picture's
  // corner at 64 and covers 48..80, so pixel 48 is its first and 47 still belongs to the picture.
  EXPECT_EQ(pixel_at(pixels, 40, 40), kIcon);
  EXPECT_EQ(pixel_at(pixels, 48, 48), kRed);
  EXPECT_EQ(pixel_at(pixels, 79, 79), kRed);
  EXPECT_EQ(pixel_at(pixels, 47, 47), kIcon);
  EXPECT_EQ(pixel_at(pixels, 0, 79), kGreen);
  EXPECT_EQ(pixel_at(pixels, 31, 48), kGreen);
  EXPECT_EQ(pixel_at(pixels, 0, 0), kBlue);
  EXPECT_EQ(pixel_at(pixels, 31, 31), kBlue);
  EXPECT_EQ(pixel_at(pixels, 79, 0), kYellow);
  EXPECT_EQ(pixel_at(pixels, 48, 31), kYellow);
  EXPECT_EQ(changed_box(pixels, kWhite).width, 80);
  g_object_unref(pixels);

  // Off: the picture alone.
  g_object_set(cell_, "emblems", FALSE, nullptr);
  pixels = render(80, 80);
  GdkRectangle box = changed_box(pixels, kWhite);
  EXPECT_EQ(box.x, 16);
  EXPECT_EQ(box.width, 48);
  g_object_unref(pixels);
}

// The limit for an emblem is two thirds of the box, 24 for a box of 36 and 32 for one of 48.
// Larger emblems are shrunk to it, while smaller ones are not enlarged: the 16-pixel emblem
// reaches 8 pixels to each side of the corner.
TEST_F(IconRendererTest, SmallBoxesShowTwoEmblemsAndSmallEmblemsKeepTheirSize) {
  set_emblems(file_.get(), {"emblem-red", "emblem-green", "emblem-blue"});
  // A 36-pixel box: two emblems at most, each scaled to 24 pixels.
  g_object_set(cell_, "file", file_.get(), "size", DRAVIK_ICON_SIZE_SMALL, nullptr);
  GdkPixbuf* pixels = render(60, 60);
  // The picture at 12..48; the bottom-right emblem at 36..60, the
  // bottom-left one at 0..24.
  EXPECT_EQ(pixel_at(pixels, 36, 36), kRed);
  EXPECT_EQ(pixel_at(pixels, 59, 59), kRed);
  EXPECT_EQ(pixel_at(pixels, 35, 35), kIcon);
  EXPECT_EQ(pixel_at(pixels, 0, 59), kGreen);
  EXPECT_EQ(pixel_at(pixels, 23, 36), kGreen);
  EXPECT_EQ(pixel_at(pixels, 0, 0), kWhite);  // no third
  g_object_unref(pixels);

  // An emblem below the limit is drawn at its own size.
  set_emblems(file_.get(), {"emblem-small"});
  g_object_set(cell_, "size", DRAVIK_ICON_SIZE_NORMAL, nullptr);
  pixels = render(80, 80);
  // Bottom right of the picture (16..64): 56..72.
  EXPECT_EQ(pixel_at(pixels, 56, 56), kSmall);
  EXPECT_EQ(pixel_at(pixels, 71, 71), kSmall);
  EXPECT_EQ(pixel_at(pixels, 72, 72), kWhite);
  EXPECT_EQ(pixel_at(pixels, 55, 55), kIcon);
  g_object_unref(pixels);
}

TEST_F(IconRendererTest, OnlyWhatMeetsTheExposeAreaIsDrawn) {
  set_emblems(file_.get(), {"emblem-red", "emblem-green"});
  g_object_set(cell_, "file", file_.get(), "size", DRAVIK_ICON_SIZE_NORMAL, nullptr);
  const GdkRectangle left_half = {0, 0, 40, 80};
  GdkPixbuf* pixels = render(80, 80, GtkCellRendererState(0), &left_half);
  // Left edge plus width is the right edge of all that was drawn, and it has to stop where the
  // expose area does. The picture alone would go on to 64 and the red emblem to 80.
  EXPECT_EQ(changed_box(pixels, kWhite).x + changed_box(pixels, kWhite).width, 40);
  EXPECT_EQ(pixel_at(pixels, 20, 70), kGreen);
  EXPECT_EQ(pixel_at(pixels, 60, 70), kWhite);
  g_object_unref(pixels);
  // Wholly outside the picture: only the emblem's part in the area.
  const GdkRectangle corner = {64, 64, 16, 16};
  pixels = render(80, 80, GtkCellRendererState(0), &corner);
  GdkRectangle box = changed_box(pixels, kWhite);
  EXPECT_EQ(box.x, 64);
  EXPECT_EQ(box.width, 16);
  EXPECT_EQ(pixel_at(pixels, 70, 70), kRed);
  g_object_unref(pixels);
}

}  // namespace

namespace {

// The renderers as a view uses them, over the list model of a small folder
// with the fixture icon theme: the rows are as high as the icon box, the
// picture gets its thumbnail and the meta line its image size, with
// nothing logged on the way.
class RenderersInAView : public kal::test::FileTest {
 protected:
  // The display is needed for the tree view and its renderers; without one the test is skipped
  // before it creates any widget.
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
};

TEST_F(RenderersInAView, IconNameAndMetaColumnsOverTheModel) {
  make_dir("shown/Documents");
  make_file("shown/notes.txt", "Some notes\n");
  make_file("shown/.hidden.txt", "hidden");
  make_file("shown/script.sh", "#!/bin/sh\necho hi\n", 0755);
  make_link("notes.txt", "shown/link.txt");
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 200, 150);
  gdk_pixbuf_fill(picture, 0xd06020ff);
  std::string photo_name = home() + "/shown/photo.png";
  ASSERT_TRUE(gdk_pixbuf_save(picture, photo_name.c_str(), "png", nullptr, nullptr));
  g_object_unref(picture);

  // Starts before the folder, the model and the view exist, so that a warning from any step of
  // building or drawing them counts in the check at the end.
  kal::test::LogCapture log;
  auto dir = file_for(home() + "/shown");
  auto folder = kal::adopt(dravik_folder_get_for_file(dir.get()));
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder.get()));
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model.get()), DRAVIK_COLUMN_NAME, GTK_SORT_ASCENDING);
  dravik_list_model_set_show_hidden(model.get(), TRUE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 400);
  GtkWidget* tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(model.get()));
  // The columns sink the floating renderers and own them, so none is released here. The pointer is
  // kept just to set the size before the first layout.
  GtkCellRenderer* icon = dravik_icon_renderer_new();
  g_object_set(icon, "size", DRAVIK_ICON_SIZE_NORMAL, "follow-state", TRUE, nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(tree_view), -1, "", icon, "file", DRAVIK_COLUMN_FILE,
                                              nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(tree_view), -1, "Name", dravik_meta_renderer_new(FALSE),
                                              "file", DRAVIK_COLUMN_FILE, nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(tree_view), -1, "Meta", dravik_meta_renderer_new(TRUE),
                                              "file", DRAVIK_COLUMN_FILE, nullptr);
  gtk_container_add(GTK_CONTAINER(window), tree_view);
  auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(gtk_icon_theme_get_default()));
  g_object_set(factory.get(), "show-thumbnails", TRUE, nullptr);
  kal::test::show_and_focus(window);

  auto photo = file_for(photo_name);
  GQuark probed = g_quark_from_static_string("dravik-vfs-image-meta-data");
  // Thumbnail and image data arrive while the main loop runs, so each round turns it and then
  // looks. The data only has to be there, whatever its value, and the thumbnail may be in any
  // state but loading.
  EXPECT_TRUE(wait_for([&] {
    kal::test::run_until_idle();
    return g_object_get_qdata(G_OBJECT(photo.get()), probed) != nullptr &&
           dravik_file_get_thumb_state(photo.get()) != DRAVIK_FILE_THUMB_STATE_LOADING;
  }));
  GtkTreePath* first = gtk_tree_path_new_first();
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(tree_view), first, nullptr, FALSE);
  GdkRectangle row = {0, 0, 0, 0};
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(tree_view), first, nullptr, &row);
  gtk_tree_path_free(first);
  // The icon box of 48 plus one pixel of padding above and below is the least a row may be high.
  EXPECT_GE(row.height, 48 + 2);
  kal::test::screenshot_if_asked(window, "renderers-in-a-tree-view");
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL) + log.count(G_LOG_LEVEL_WARNING), 0) << log.dump();
  gtk_widget_destroy(window);
}

}  // namespace
