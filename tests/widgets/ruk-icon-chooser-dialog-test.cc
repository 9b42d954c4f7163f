// The icon chooser dialog and the theme's icon model, on the fixture theme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-icon-chooser-dialog.h"
#include "widgets/ruk-icon-chooser-model-private.h"
#include "widgets/ruk-icon-view-private.h"
#include "widgets/ruk-icon-view.h"

namespace {

// One model row with its name copied, so it stays valid after the model has been rebuilt.
struct Row {
  guint context;
  std::string name;
};

// Reads the rows that the given model shows, in its order. Given a filter, it returns the visible
// rows; given the model behind it, all of them.
std::vector<Row> rows_of(GtkTreeModel* model) {
  std::vector<Row> rows;
  GtkTreeIter iter;
  // The loop below reads a row before it advances, so an empty model has to leave here.
  if (!gtk_tree_model_get_iter_first(model, &iter)) return rows;
  do {
    guint context = 0;
    gchar* name = nullptr;
    gtk_tree_model_get(model, &iter, RUK_ICON_CHOOSER_MODEL_COLUMN_CONTEXT, &context,
                       RUK_ICON_CHOOSER_MODEL_COLUMN_ICON_NAME, &name, -1);
    rows.push_back({context, name ? name : ""});
    // gtk_tree_model_get returns strings as new copies, which the caller frees.
    g_free(name);
  } while (gtk_tree_model_iter_next(model, &iter));
  return rows;
}

// The dialog's pieces, found by type.
void find_children(GtkWidget* widget, GType type, std::vector<GtkWidget*>* out) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) out->push_back(widget);
  // A file chooser is not searched, since it is built from widgets of its own, and a combo box in
  // there could be taken for the dialog's.
  if (GTK_IS_CONTAINER(widget) && !GTK_IS_FILE_CHOOSER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l; l = l->next) find_children(GTK_WIDGET(l->data), type, out);
    g_list_free(children);
  }
}

// Builds a fresh dialog for each test and keeps its icon view and context combo box, which are
// then driven directly, as a user would.
class IconChooser : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dialog_ = ruk_icon_chooser_dialog_new("Select an Icon", nullptr, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                                          GTK_STOCK_OK, GTK_RESPONSE_ACCEPT, nullptr);
    ASSERT_NE(dialog_, nullptr);
    std::vector<GtkWidget*> found;
    find_children(dialog_, RUK_TYPE_ICON_VIEW, &found);
    ASSERT_EQ(found.size(), 1u);
    view_ = RUK_ICON_VIEW(found[0]);
    found.clear();
    find_children(dialog_, GTK_TYPE_COMBO_BOX, &found);
    ASSERT_FALSE(found.empty());
    // The first match in depth-first order is taken, so the context combo has to come before any
    // other in the dialog.
    combo_ = GTK_COMBO_BOX(found[0]);
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when there may be no dialog.
    if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
    kal::test::run_until_idle();
    HomeTest::TearDown();
  }
  RukIconChooserDialog* dialog() { return RUK_ICON_CHOOSER_DIALOG(dialog_); }
  bool accept_sensitive() {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
    return button != nullptr && gtk_widget_get_sensitive(button);
  }
  // Returns an empty string when the dialog has no icon to offer, and frees the dialog's copy.
  std::string icon() {
    gchar* s = ruk_icon_chooser_dialog_get_icon(dialog());
    std::string out = s ? s : "";
    g_free(s);
    return out;
  }

  GtkWidget* dialog_ = nullptr;
  RukIconView* view_ = nullptr;
  GtkComboBox* combo_ = nullptr;
};

TEST_F(IconChooser, OpensOnTheApplicationIconsSortedWithoutCase) {
  gtk_widget_show(dialog_);
  kal::test::run_until_idle(150);
  EXPECT_EQ(gtk_combo_box_get_active(combo_), 2);
  EXPECT_FALSE(accept_sensitive());
  std::vector<Row> rows = rows_of(ruk_icon_view_get_model(view_));
  for (size_t i = 0; i < rows.size(); i++) {
    // The combo box index doubles as the context value: entry 2 shows rows of context 2, as entry
    // 11 does for 11 further down.
    EXPECT_EQ(rows[i].context, 2u) << rows[i].name;
    if (i > 0) {
      // Neighbours are compared in pairs, and names that differ just in case may stand in either
      // order.
      EXPECT_LE(g_ascii_strcasecmp(rows[i - 1].name.c_str(), rows[i].name.c_str()), 0);
    }
  }
  EXPECT_EQ(ruk_icon_view_get_search_column(view_), RUK_ICON_CHOOSER_MODEL_COLUMN_DISPLAY_NAME);
}

TEST_F(IconChooser, FindsAnIconByNameAndSwitchesToItsContext) {
  // Setting an icon by name also moves the combo box and the cursor, so all three are checked, and
  // the accept button follows.
  ASSERT_TRUE(ruk_icon_chooser_dialog_set_icon(dialog(), "user-trash"));
  EXPECT_EQ(gtk_combo_box_get_active(combo_), 9);  // "Location Icons"
  EXPECT_EQ(icon(), "user-trash");
  EXPECT_TRUE(accept_sensitive());
  GtkTreePath* path = nullptr;
  ASSERT_TRUE(ruk_icon_view_get_cursor(view_, &path, nullptr));
  gtk_tree_path_free(path);

  EXPECT_FALSE(ruk_icon_chooser_dialog_set_icon(dialog(), "no-such-icon-anywhere"));
  // A name that is not found must leave the earlier selection in place.
  EXPECT_EQ(icon(), "user-trash");

  kal::test::LogCapture log;
  EXPECT_FALSE(ruk_icon_chooser_dialog_set_icon(dialog(), nullptr));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "icon != NULL"));
}

TEST_F(IconChooser, AllAndUncategorizedPages) {
  gtk_combo_box_set_active(combo_, 13);
  // Switching pages changes what this filter lets through and does not replace it, so the pointer
  // is fetched once and read after each switch.
  GtkTreeModel* filter = ruk_icon_view_get_model(view_);
  GtkTreeModel* model = gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(filter));
  std::vector<Row> all = rows_of(filter);
  // Entry 13 hides nothing, so the filter has as many rows as the model beneath it.
  EXPECT_EQ(all.size(), rows_of(model).size());
  bool has_folder = false;
  for (const Row& r : all) has_folder |= r.name == "folder";
  EXPECT_TRUE(has_folder);

  gtk_combo_box_set_active(combo_, 11);
  for (const Row& r : rows_of(filter)) EXPECT_EQ(r.context, 11u) << r.name;
  gtk_combo_box_set_active(combo_, 8);
  bool has_text = false;
  for (const Row& r : rows_of(filter)) has_text |= r.name == "text-x-generic";
  EXPECT_TRUE(has_text);
}

TEST_F(IconChooser, AcceptsAnImageFileOnlyWhenItLoads) {
  std::string image = path("pictures/dot.png");
  // Written before the image because gdk_pixbuf_save does not create directories, so pictures has
  // to exist by then.
  write_file("pictures/readme.txt", "not an image\n");
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  gdk_pixbuf_fill(pixbuf, 0x336699ff);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, image.c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
  gtk_widget_show(dialog_);

  ASSERT_TRUE(ruk_icon_chooser_dialog_set_icon(dialog(), image.c_str()));
  EXPECT_EQ(gtk_combo_box_get_active(combo_), 15);
  // The file page takes up a selection while the main loop runs, so the icon is polled for up to
  // 50 rounds and the loop ends as soon as it appears.
  for (int i = 0; i < 50 && icon().empty(); i++) kal::test::run_until_idle(40);
  EXPECT_EQ(icon(), image);
  EXPECT_TRUE(accept_sensitive());

  ruk_icon_chooser_dialog_set_icon(dialog(), path("pictures/readme.txt").c_str());
  // Here the icon is expected to stay empty, so there is nothing to poll for and the loop gets one
  // longer run instead.
  kal::test::run_until_idle(300);
  EXPECT_EQ(icon(), "");
  EXPECT_FALSE(accept_sensitive());
}

TEST_F(IconChooser, ParentMustBeAWindow) {
  kal::test::LogCapture log;
  GtkWidget* label = gtk_label_new("x");
  g_object_ref_sink(label);
  // The plain cast lets the label reach the constructor's own check without a warning from the
  // GTK_WINDOW macro.
  EXPECT_EQ(ruk_icon_chooser_dialog_new("t", reinterpret_cast<GtkWindow*>(label), nullptr, nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "parent == NULL || GTK_IS_WINDOW (parent)"));
  g_object_unref(label);
}

TEST_F(IconChooser, ThemeChangeRebuildsTheSharedModel) {
  GtkIconTheme* theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(dialog_));
  RukIconChooserModel* model = _ruk_icon_chooser_model_get_for_icon_theme(theme);
  GtkTreeModel* filter = ruk_icon_view_get_model(view_);
  // The same pointer on both sides shows that the dialog uses the model kept for the theme and not
  // a private one.
  EXPECT_EQ(gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(filter)), GTK_TREE_MODEL(model));
  size_t before = rows_of(GTK_TREE_MODEL(model)).size();
  int deleted = 0, inserted = 0;
  g_signal_connect(model, "row-deleted", G_CALLBACK(+[](GtkTreeModel*, GtkTreePath*, gpointer d) { ++*static_cast<int*>(d); }),
                   &deleted);
  g_signal_connect(model, "row-inserted",
                   G_CALLBACK(+[](GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer d) { ++*static_cast<int*>(d); }),
                   &inserted);
  // The emission runs its handlers before it returns, so the counts can be checked at once. The
  // theme's icons are the same as before, so each row is removed and inserted once.
  g_signal_emit_by_name(theme, "changed");
  EXPECT_EQ(size_t(deleted), before);
  EXPECT_EQ(size_t(inserted), before);
  EXPECT_EQ(rows_of(GTK_TREE_MODEL(model)).size(), before);
  GtkTreeIter iter;
  EXPECT_TRUE(_ruk_icon_chooser_model_get_iter_for_icon_name(model, &iter, "folder"));
  // The counters are local variables while the dialog keeps the model alive after this test body,
  // so the handlers have to go first. Matching by data address finds each one without a stored
  // handler id.
  g_signal_handlers_disconnect_matched(model, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &deleted);
  g_signal_handlers_disconnect_matched(model, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &inserted);
  // Drops the reference that the lookup at the top gave to the test; the dialog holds its own.
  g_object_unref(model);
}

}  // namespace
