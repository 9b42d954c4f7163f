// The text renderer: sizes from the character count, wrapping, the
// selection box and underline it draws, and editing a name in place.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <gdk/gdkkeysyms.h>

#include "app/views/dravik-text-renderer.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"

namespace {

using kal::test::changed_box;
using kal::test::pixel_at;
using kal::test::rgb_of;

// Every pixmap starts in this colour, so whatever differs from it counts as drawn.
constexpr guint32 kWhite = 0xffffff;

struct Size {
  gint x, y, width, height;
};

// Each test gets a one-row tree view and a button that can take the focus away from it. Properties
// set on cell_ last until the end of the test, so the order of g_object_set calls within a test
// matters.
class TextRendererTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The skip returns from here with all members still null, which is why TearDown checks each
    // one before releasing it.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 300, 200);
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    store_ = gtk_list_store_new(1, G_TYPE_STRING);
    gtk_list_store_insert_with_values(store_, nullptr, -1, 0, "photo.jpeg", -1);
    view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_));
    // A new renderer has a floating reference. Sinking it gives the fixture a reference of its
    // own, so cell_ outlives the column and the window.
    cell_ = GTK_CELL_RENDERER(g_object_ref_sink(dravik_text_renderer_new()));
    column_ = gtk_tree_view_column_new_with_attributes("Name", cell_, "text", 0, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view_), column_);
    gtk_box_pack_start(GTK_BOX(box), view_, TRUE, TRUE, 0);
    other_ = gtk_button_new_with_label("elsewhere");
    gtk_box_pack_start(GTK_BOX(box), other_, FALSE, FALSE, 0);
    kal::test::show_and_focus(window_);
    gtk_widget_grab_focus(view_);
  }
  void TearDown() override {
    // Destroying the window takes the view, the column and the button with it. The renderer and
    // the store are still held by the fixture's own references, which are dropped next.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (cell_ != nullptr) g_object_unref(cell_);
    if (store_ != nullptr) g_object_unref(store_);
    HomeTest::TearDown();
  }

  // Leaves TEXT set on the renderer. Without AREA only the width and height are of interest; the
  // offsets need a cell to be placed in.
  Size size_of(const char* text, const GdkRectangle* area = nullptr) {
    g_object_set(cell_, "text", text, nullptr);
    Size s = {-1, -1, -1, -1};
    // Calls the class method directly, because gtk_cell_renderer_get_size prefers a fixed size set
    // on the renderer to the computed one, and this renderer does set a fixed height.
    GTK_CELL_RENDERER_GET_CLASS(cell_)->get_size(cell_, view_, const_cast<GdkRectangle*>(area), &s.x, &s.y,
                                                 &s.width, &s.height);
    return s;
  }

  // The room the focus frame takes on one side, so a framed cell grows by twice this in each
  // direction.
  gint focus_width() {
    gint padding = 0, line = 0;
    gtk_widget_style_get(view_, "focus-padding", &padding, "focus-line-width", &line, nullptr);
    return padding + line;
  }

  // Draws off screen into a white pixmap, with the same rectangle as background, cell and exposed
  // area. The caller owns the returned pixbuf and must unref it.
  GdkPixbuf* render(const char* text, int width, int height, GtkCellRendererState flags) {
    g_object_set(cell_, "text", text, nullptr);
    GdkPixmap* pixmap = kal::test::new_filled_pixmap(width, height, kWhite);
    GdkRectangle area = {0, 0, width, height};
    gtk_cell_renderer_render(cell_, reinterpret_cast<GdkWindow*>(pixmap), view_, &area, &area, &area, flags);
    GdkPixbuf* pixels = kal::test::read_pixmap(pixmap);
    g_object_unref(pixmap);
    return pixels;
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkWidget* other_ = nullptr;
  GtkListStore* store_ = nullptr;
  GtkTreeViewColumn* column_ = nullptr;
  GtkCellRenderer* cell_ = nullptr;
};

TEST_F(TextRendererTest, WithoutWrapWidthTheSizeCountsCharacters) {
  g_object_set(cell_, "xpad", 3, "ypad", 1, nullptr);
  const Size three = size_of("abc");
  const Size five = size_of("abcde");
  // The texts differ by two characters, so the padding and any constant part cancel out in the
  // subtraction.
  const gint char_width = (five.width - three.width) / 2;
  ASSERT_GT(char_width, 0);
  // Three characters plus room for two more, plus xpad on both sides: with a character width of 8
  // that is 5 * 8 + 6 = 46.
  EXPECT_EQ(three.width, 5 * char_width + 6);
  // Any three characters, narrow, wide or not ASCII, take as much room.
  for (const char* text : {"iii", "WWW", "äöü", "a b"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(size_of(text).width, three.width);
  }
  // A null text counts as no characters, which leaves the two extra ones and the padding: 22 for a
  // character width of 8.
  EXPECT_EQ(size_of(nullptr).width, 2 * char_width + 6);

  // The height is the font's: fixed for the renderer once it knows the widget.
  PangoContext* context = gtk_widget_get_pango_context(view_);
  PangoFontMetrics* metrics =
      pango_context_get_metrics(context, gtk_widget_get_style(view_)->font_desc, pango_context_get_language(context));
  // Pango measures in 1024ths of a pixel, and adding 512 rounds to the nearest. An ascent of 12800
  // and a descent of 3072 make 15.5 pixels, which gives 16384 / 1024 = 16.
  const gint char_height =
      (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics) + 512) / 1024;
  pango_font_metrics_unref(metrics);
  EXPECT_EQ(three.height, char_height + 2);
  gint fixed_width = 0, fixed_height = 0;
  gtk_cell_renderer_get_fixed_size(cell_, &fixed_width, &fixed_height);
  // -1 means not fixed: the width still depends on the text. The fixed height is the bare font
  // height, without the ypad that get_size adds.
  EXPECT_EQ(fixed_width, -1);
  EXPECT_EQ(fixed_height, char_height);

  // Following the state adds the focus frame on every side.
  g_object_set(cell_, "follow-state", TRUE, nullptr);
  const Size framed = size_of("abc");
  EXPECT_EQ(framed.width, three.width + 2 * focus_width());
  EXPECT_EQ(framed.height, three.height + 2 * focus_width());
}

// g_object_set lends its strings for the call only: the renderer keeps a
// copy, whatever the caller does with its own afterwards.
TEST_F(TextRendererTest, ATextSetThroughGObjectSetIsKeptAsItWas) {
  gchar* text = g_strdup("kept.txt");
  g_object_set(cell_, "text", text, nullptr);
  // Overwrites all eight characters but not the terminator, so a renderer that had merely kept the
  // pointer would show up as a changed text.
  memset(text, 'x', 8);
  g_free(text);
  gchar* kept = nullptr;
  g_object_get(cell_, "text", &kept, nullptr);
  EXPECT_STREQ(kept, "kept.txt");
  g_free(kept);
  // A null text is accepted and reads back as an empty string, not as null.
  g_object_set(cell_, "text", nullptr, nullptr);
  g_object_get(cell_, "text", &kept, nullptr);
  EXPECT_STREQ(kept, "");
  g_free(kept);
}

TEST_F(TextRendererTest, OffsetsFollowTheAlignmentAndTheTextDirection) {
  g_object_set(cell_, "xpad", 2, "ypad", 2, "xalign", 0.25f, "yalign", 1.0f, nullptr);
  const GdkRectangle area = {10, 10, 200, 40};
  const Size s = size_of("abcd", &area);
  // Takes off the padding of 2 on each side, since the alignment shares out only the space that
  // text and padding leave free.
  const gint text_width = s.width - 4, text_height = s.height - 4;
  // The offset is relative to the cell, so the area's own x of 10 does not appear in it. A text 36
  // wide leaves 160 free, which gives 40 here and, mirrored for right-to-left, 120 below.
  EXPECT_EQ(s.x, gint(0.25f * (200 - 4 - text_width)));
  EXPECT_EQ(s.y, 40 - 4 - text_height);
  gtk_widget_set_direction(view_, GTK_TEXT_DIR_RTL);
  EXPECT_EQ(size_of("abcd", &area).x, gint(0.75f * (200 - 4 - text_width)));
  // Never negative when the cell is too small.
  const GdkRectangle tiny = {0, 0, 4, 4};
  const Size cramped = size_of("a much longer text", &tiny);
  EXPECT_EQ(cramped.x, 0);
  EXPECT_EQ(cramped.y, 0);
}

TEST_F(TextRendererTest, AWrapWidthLaysTheTextOutInLines) {
  // Measured before the wrap width is set, so this is the height of a single line.
  const Size line = size_of("word");
  g_object_set(cell_, "wrap-width", 60, "wrap-mode", PANGO_WRAP_WORD, nullptr);
  gint fixed_width = 0, fixed_height = 0;
  gtk_cell_renderer_get_fixed_size(cell_, &fixed_width, &fixed_height);
  // Wrapping must give up the fixed height, because the height now depends on how many lines the
  // text takes.
  EXPECT_EQ(fixed_height, -1);
  const Size wrapped = size_of("word word word word word word");
  EXPECT_LE(wrapped.width, 60);
  // Six words in 60 pixels need at least three lines. One pixel per line is allowed for rounding:
  // a line height of 16 asks for 45, not 48.
  EXPECT_GE(wrapped.height, 3 * (line.height - 1));
  gint wrap_width = 0;
  g_object_get(cell_, "wrap-width", &wrap_width, nullptr);
  EXPECT_EQ(wrap_width, 60);
}

TEST_F(TextRendererTest, FollowStateDrawsTheSelectionAsABoxWithCutCorners) {
  g_object_set(cell_, "follow-state", TRUE, "xalign", 0.0f, "yalign", 0.0f, nullptr);
  const gint fw = focus_width();
  ASSERT_GE(fw, 1);
  GtkStyle* style = gtk_widget_get_style(view_);
  struct Case {
    const char* name;
    bool focused;
    GtkStateType state;
  } cases[] = {{"focused view", true, GTK_STATE_SELECTED}, {"view without focus", false, GTK_STATE_ACTIVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags passed to render are the same in both cases. Only the focus of the view decides
    // between the selected and the active base colour.
    gtk_widget_grab_focus(c.focused ? view_ : other_);
    GdkPixbuf* pixels = render("ab", 80, 40, GTK_CELL_RENDERER_SELECTED);
    const guint32 box = rgb_of(style->base[c.state]);
    const GdkRectangle drawn = changed_box(pixels, kWhite);
    EXPECT_EQ(drawn.x, 0);
    EXPECT_EQ(drawn.y, 0);
    EXPECT_EQ(pixel_at(pixels, 0, 0), kWhite);  // the corner is cut
    // Two pixels along the top edge the box has already begun, so the cut takes off no more than
    // the corner.
    EXPECT_EQ(pixel_at(pixels, 2, 0), box);
    EXPECT_EQ(pixel_at(pixels, 0, drawn.height / 2), box);
    EXPECT_EQ(pixel_at(pixels, drawn.width - 1, drawn.height - 1), kWhite);
    g_object_unref(pixels);
  }

  // Selected without following the state: no box.
  g_object_set(cell_, "follow-state", FALSE, nullptr);
  GdkPixbuf* plain = render("ab", 80, 40, GTK_CELL_RENDERER_SELECTED);
  EXPECT_EQ(pixel_at(plain, 2, 0), kWhite);
  EXPECT_EQ(pixel_at(plain, 0, 5), kWhite);
  g_object_unref(plain);
}

TEST_F(TextRendererTest, FollowPrelitUnderlinesWhilePrelit) {
  auto inked_rows = [](GdkPixbuf* pixels) { return changed_box(pixels, kWhite).height; };
  // Rendered prelit too, but before follow-prelit is set, so the property is the only difference
  // from the second picture. The third differs from the second only in the flag.
  GdkPixbuf* normal = render("xxxx", 80, 30, GTK_CELL_RENDERER_PRELIT);
  g_object_set(cell_, "follow-prelit", TRUE, nullptr);
  GdkPixbuf* underlined = render("xxxx", 80, 30, GTK_CELL_RENDERER_PRELIT);
  GdkPixbuf* not_prelit = render("xxxx", 80, 30, GtkCellRendererState(0));
  // "x" has no descender: the underline adds rows below the letters.
  EXPECT_GT(inked_rows(underlined), inked_rows(normal));
  EXPECT_EQ(inked_rows(not_prelit), inked_rows(normal));
  g_object_unref(normal);
  g_object_unref(underlined);
  g_object_unref(not_prelit);
}

// Records what the renderer reports: entry_ is the entry now being edited, and edits_ collects
// each accepted text as "path:text".
class EditTest : public TextRendererTest {
 protected:
  void SetUp() override {
    TextRendererTest::SetUp();
    // A skip in the base SetUp only returns from that function. Without this check the code below
    // would use a null cell_.
    if (IsSkipped()) return;
    g_object_set(cell_, "mode", GTK_CELL_RENDERER_MODE_EDITABLE, nullptr);
    g_signal_connect(cell_, "editing-started", G_CALLBACK(+[](GtkCellRenderer*, GtkCellEditable* editable,
                                                                 const gchar*, EditTest* self) {
                       self->entry_ = GTK_WIDGET(editable);
                       // Sets entry_ back to null when the entry is finalized, so a test can tell
                       // that nobody holds it any more.
                       g_object_add_weak_pointer(G_OBJECT(editable), reinterpret_cast<gpointer*>(&self->entry_));
                     }),
                     this);
    g_signal_connect(cell_, "edited", G_CALLBACK(+[](GtkCellRenderer*, const gchar* path, const gchar* text,
                                                      EditTest* self) {
                       self->edits_.push_back(std::string(path) + ":" + text);
                     }),
                     this);
  }

  // Starts editing the first row showing NAME; answers the selected part.
  std::string start(const char* name) {
    GtkTreeIter iter;
    gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store_), &iter);
    gtk_list_store_set(store_, &iter, 0, name, -1);
    // The weak pointer must go before entry_ is reused; otherwise the old entry, finalized later,
    // would clear the pointer to the new one.
    if (entry_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(entry_), reinterpret_cast<gpointer*>(&entry_));
    entry_ = nullptr;
    GtkTreePath* path = gtk_tree_path_new_first();
    // TRUE starts editing at once, and the editing-started handler then fills entry_.
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view_), path, column_, TRUE);
    gtk_tree_path_free(path);
    kal::test::run_until_idle();
    if (entry_ == nullptr) return "(not editing)";
    EXPECT_TRUE(gtk_widget_has_focus(entry_));
    EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(entry_), "dravik-text-renderer-path")), "0");
    gint start = 0, end = 0;
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end)) return "(nothing)";
    gchar* selected = gtk_editable_get_chars(GTK_EDITABLE(entry_), start, end);
    // Offset and text together, such as "0:photo". The bounds count characters, not bytes, so
    // "Résumé" comes out whole.
    std::string result = std::to_string(start) + ":" + selected;
    g_free(selected);
    return result;
  }

  GtkWidget* entry_ = nullptr;
  std::vector<std::string> edits_;
};

// The last dot ends the selected part, unless it is the first character: ".bashrc" is selected
// whole, while in "..double" the last dot is the second character and leaves ".".
TEST_F(EditTest, TheNameWithoutItsExtensionIsSelectedFirst) {
  struct Case {
    const char* name;
    const char* selected;
  } cases[] = {
      {"photo.jpeg", "0:photo"},           {".bashrc", "0:.bashrc"},     {"archive.tar.gz", "0:archive.tar"},
      {"README", "0:README"},              {"Résumé.odt", "0:Résumé"},   {"..double", "0:."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(start(c.name), c.selected);
    if (entry_ != nullptr) kal::test::press_key(entry_, GDK_Escape);
    kal::test::run_until_idle();
  }
  EXPECT_TRUE(edits_.empty());
}

TEST_F(EditTest, EscapeCancelsEnterAndLeavingTakeTheText) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  ASSERT_EQ(start("photo.jpeg"), "0:photo");
  gtk_entry_set_text(GTK_ENTRY(entry_), "cancelled.jpeg");
  kal::test::press_key(entry_, GDK_Escape);
  kal::test::run_until_idle();
  EXPECT_TRUE(edits_.empty());

  ASSERT_EQ(start("photo.jpeg"), "0:photo");
  gtk_entry_set_text(GTK_ENTRY(entry_), "picture.jpeg");
  kal::test::press_key(entry_, GDK_Return);
  kal::test::run_until_idle();
  EXPECT_EQ(edits_, std::vector<std::string>{"0:picture.jpeg"});

  // The edited handler only records and leaves the store alone, so start writes the new name into
  // the row itself.
  ASSERT_EQ(start("picture.jpeg"), "0:picture");
  gtk_entry_set_text(GTK_ENTRY(entry_), "image.jpeg");
  gtk_widget_grab_focus(other_);
  kal::test::run_until_idle();
  EXPECT_EQ(edits_, (std::vector<std::string>{"0:picture.jpeg", "0:image.jpeg"}));
  // The view let go of the entry.
  EXPECT_EQ(entry_, nullptr);
}

TEST_F(EditTest, TheEntrysContextMenuDoesNotEndEditingButClosingItAwayDoes) {
  ASSERT_EQ(start("photo.jpeg"), "0:photo");
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  g_signal_emit_by_name(entry_, "populate-popup", menu);
  gtk_widget_show(menu);
  gtk_widget_map(menu);
  // The menu takes the focus from the entry: editing goes on.
  gtk_widget_grab_focus(other_);
  // Waits longer than the half second after which editing would end, so a pending end would show
  // up here.
  kal::test::run_until_idle(700);
  EXPECT_TRUE(edits_.empty());
  ASSERT_NE(entry_, nullptr);

  // Closed while the entry has the focus back: still editing.
  gtk_widget_grab_focus(entry_);
  gtk_widget_unmap(menu);
  kal::test::run_until_idle(700);
  EXPECT_TRUE(edits_.empty());

  // Closed with the focus elsewhere: editing ends half a second later.
  g_signal_emit_by_name(entry_, "populate-popup", menu);
  gtk_widget_map(menu);
  gtk_widget_grab_focus(other_);
  gtk_widget_unmap(menu);
  // Still within the half second, so nothing is reported yet. The next wait brings the total to
  // about 700 ms, and the unchanged text is then reported like any other edit.
  kal::test::run_until_idle(100);
  EXPECT_TRUE(edits_.empty());
  kal::test::run_until_idle(600);
  EXPECT_EQ(edits_, std::vector<std::string>{"0:photo.jpeg"});
  gtk_widget_destroy(menu);
  g_object_unref(menu);
}

}  // namespace
