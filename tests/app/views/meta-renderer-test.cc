// The meta renderer: a file's name or meta line, filled in by its worker.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "app/core/dravik-folder.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-meta-renderer.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/widgets/kal-widget-test-util.h"

namespace {

// Quarks are looked up by their text, so this equals the key under which the probe's result is
// stored only while both strings are spelled alike.
GQuark probed_quark() { return g_quark_from_static_string("dravik-vfs-image-meta-data"); }

// Any stored value counts as probed; a text file gets one as well, as the last test relies on.
bool probed(DravikFile* file) { return g_object_get_qdata(G_OBJECT(file), probed_quark()) != nullptr; }

// The property comes back as a copy to be freed. A missing text becomes "(null)", so it can't pass
// for the empty text that a stub is expected to show.
std::string text_of(GtkCellRenderer* cell) {
  gchar* text = nullptr;
  g_object_get(cell, "text", &text, nullptr);
  std::string result = text != nullptr ? text : "(null)";
  g_free(text);
  return result;
}

// Gives each test a shown tree view to render for and a small picture on disk, together with the
// size text that the meta line should end with.
class MetaRendererTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 300, 200);
    view_ = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(window_), view_);
    kal::test::show_and_focus(window_);

    // Width and height differ, so a swapped "2x3" would be noticed.
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
    gdk_pixbuf_fill(picture, 0x336699ff);
    picture_ = make_file("dir/pic.png");
    gdk_pixbuf_save(picture, picture_.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
    struct stat st;
    // The size is read back from the disk, because the length of the PNG depends on the encoder.
    // At 90 bytes, say, the meta line would read "3x2 90 B".
    stat(picture_.c_str(), &st);
    picture_size_ = std::to_string(st.st_size) + " B";
  }
  void TearDown() override {
    // The window is null when SetUp skipped for want of a display, and TearDown runs even then.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    FileTest::TearDown();
  }

  // Draws the cell into an off-screen pixmap. In these tests it is the drawing that asks the
  // worker for a probe; setting the file alone is not relied on for that.
  void render(GtkCellRenderer* cell) {
    GdkPixmap* pixmap = kal::test::new_filled_pixmap(100, 20, 0xffffff);
    GdkRectangle area = {0, 0, 100, 20};
    gtk_cell_renderer_render(cell, reinterpret_cast<GdkWindow*>(pixmap), view_, &area, &area, &area,
                             GtkCellRendererState(0));
    g_object_unref(pixmap);
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  std::string picture_, picture_size_;
};

TEST_F(MetaRendererTest, TheMetaLineFillsInOnceTheWorkerHasProbedThePicture) {
  auto cell = kal::sink(dravik_meta_renderer_new(TRUE));
  auto file = file_for(picture_);
  ASSERT_TRUE(file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST);
  g_object_set(cell.get(), "file", file.get(), nullptr);
  // A stub knows neither size nor dimensions yet.
  EXPECT_EQ(text_of(cell.get()), "");
  render(cell.get());
  ASSERT_TRUE(wait_for([&] { return probed(file.get()); }));
  // The same file is set again so that the cell can build its text from what the probe found.
  g_object_set(cell.get(), "file", file.get(), nullptr);
  EXPECT_EQ(text_of(cell.get()), "3x2 " + picture_size_);
  // Reading an object property yields a new reference, which is dropped below.
  DravikFile* held = nullptr;
  g_object_get(cell.get(), "file", &held, nullptr);
  EXPECT_EQ(held, file.get());
  g_object_unref(held);
}

TEST_F(MetaRendererTest, AViewShowsTheProbedSizeWithoutBeingAsked) {
  auto dir = file_for(home() + "/dir");
  auto folder = kal::adopt(dravik_folder_get_for_file(dir.get()));
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder.get()));
  gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(model.get()));
  // No holder is needed here: the column takes over the floating reference of the cell.
  GtkCellRenderer* cell = dravik_meta_renderer_new(TRUE);
  GtkTreeViewColumn* column =
      gtk_tree_view_column_new_with_attributes("Meta", cell, "file", DRAVIK_COLUMN_FILE, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view_), column);
  // The worker's result is a change of the file; the model tells the view,
  // which draws the row again.
  std::string expected = "3x2 " + picture_size_;
  // One cell serves all rows and keeps the file set last; the folder holds only the picture, so
  // its text is the one to wait for.
  EXPECT_TRUE(wait_for([&] {
    kal::test::run_until_idle();
    return text_of(cell) == expected;
  })) << text_of(cell);
  gtk_tree_view_set_model(GTK_TREE_VIEW(view_), nullptr);
}

TEST_F(MetaRendererTest, NameModeShowsTheNameAndAsksOnlyWhatMayChangeIt) {
  make_file("dir/plain.txt", "text");
  make_link("plain.txt", "dir/link");
  auto cell = kal::sink(dravik_meta_renderer_new(FALSE));

  auto plain = file_for(home() + "/dir/plain.txt");
  g_object_set(cell.get(), "file", plain.get(), nullptr);
  EXPECT_EQ(text_of(cell.get()), "plain.txt");
  // The plain file is drawn before the link, so had it been queued, the worker would have had it
  // first.
  render(cell.get());
  // A symbolic link's stub may turn out a folder or a program.
  auto link = file_for(home() + "/dir/link");
  g_object_set(cell.get(), "file", link.get(), nullptr);
  EXPECT_EQ(text_of(cell.get()), "link");
  render(cell.get());
  ASSERT_TRUE(wait_for([&] { return probed(link.get()); }));
  // The probe replaces the stub's information, which clears the fast flag, while the file is still
  // known to be a link.
  EXPECT_FALSE(link->info->flags & DRAVIK_VFS_INFO_FLAG_FAST);
  EXPECT_TRUE(link->info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK);
  // The plain file's name cannot change by reading it: it was not queued.
  kal::test::run_until_idle(100);
  EXPECT_FALSE(probed(plain.get()));
}

TEST_F(MetaRendererTest, AProbedFileIsNotQueuedAgain) {
  auto cell = kal::sink(dravik_meta_renderer_new(TRUE));
  auto notes = file_for(make_file("dir/notes.txt", "not a picture"));
  g_object_set(cell.get(), "file", notes.get(), nullptr);
  render(cell.get());
  ASSERT_TRUE(wait_for([&] { return probed(notes.get()); }));
  auto* generator = DRAVIK_META_RENDERER(cell.get())->generator;
  // This second drawing is the one under test: the file already carries a result, though not one
  // of a picture, so nothing may be queued.
  render(cell.get());
  DravikFile* in_progress = nullptr;
  // The list and the file in progress are both handed over with references, which are released
  // below.
  GList* waiting = _dravik_thumbnail_generator_list_waiting(generator, &in_progress);
  EXPECT_EQ(waiting, nullptr);
  EXPECT_EQ(in_progress, nullptr);
  dravik_file_list_free(waiting);
  if (in_progress != nullptr) g_object_unref(in_progress);
}

}  // namespace
