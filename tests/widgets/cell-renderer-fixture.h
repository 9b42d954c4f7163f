// The fixture of the cell renderer tests: a shown tree view to render for,
// and the cell drawn into a white pixmap and read back.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"

namespace kal::test {

inline constexpr guint32 kWhite = 0xffffff;

// Defined once for both renderers' test files: a test suite has one fixture class.
class Renderer : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view_ = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(window_), view_);
    kal::test::show_and_focus(window_);
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (cell_ != nullptr) g_object_unref(cell_);
    HomeTest::TearDown();
  }

  GtkCellRenderer* make(GtkCellRenderer* cell) {
    cell_ = GTK_CELL_RENDERER(g_object_ref_sink(cell));
    return cell_;
  }

  // Renders the cell into a white pixmap of the cell's size and reads it back.
  GdkPixbuf* render(int width, int height, GtkCellRendererState flags = GtkCellRendererState(0)) {
    GdkPixmap* pixmap = kal::test::new_filled_pixmap(width, height, kWhite);
    GdkRectangle area = {0, 0, width, height};
    gtk_cell_renderer_render(cell_, reinterpret_cast<GdkWindow*>(pixmap), view_, &area, &area, &area, flags);
    GdkPixbuf* pixels = kal::test::read_pixmap(pixmap);
    g_object_unref(pixmap);
    return pixels;
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkCellRenderer* cell_ = nullptr;
};

}  // namespace kal::test
