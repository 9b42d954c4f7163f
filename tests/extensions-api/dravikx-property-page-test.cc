/*
 * Exercises the property page widget: the link between its label text and its label widget, the
 * property notifications, refused arguments, and the margin it keeps round its child. Each test
 * gets a new page from the fixture and is skipped when GTK cannot be started. The text is a view
 * of the label widget: a page made with a text has a GtkLabel there, and another kind of widget
 * leaves no text, which is why one change can notify two properties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "extensions-api/dravikx-property-page.h"
#include "tests/extensions-api/test-file-info.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;
using kal::test::ref_count;
using kal::test::Watch;

class PropertyPage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    // g_object_ref_sink turns the floating reference of a new widget into one that the fixture
    // owns, so page_ stays valid even after a test destroys the page.
    page_ = DRAVIKX_PROPERTY_PAGE(g_object_ref_sink(dravikx_property_page_new("General")));
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there is no page.
    if (page_ != nullptr) {
      gtk_widget_destroy(GTK_WIDGET(page_));
      g_object_unref(page_);
    }
  }

  // g_object_get hands out a copy of the string, which has to be freed here once it is in the
  // result.
  std::string label_property() {
    gchar* text = nullptr;
    g_object_get(page_, "label", &text, nullptr);
    std::string r = text != nullptr ? text : "(null)";
    g_free(text);
    return r;
  }

  DravikxPropertyPage* page_ = nullptr;
};

TEST_F(PropertyPage, LabelTextAndLabelWidget) {
  EXPECT_STREQ(g_type_name(DRAVIKX_TYPE_PROPERTY_PAGE), "DravikxPropertyPage");
  EXPECT_TRUE(g_type_is_a(DRAVIKX_TYPE_PROPERTY_PAGE, GTK_TYPE_BIN));

  EXPECT_STREQ(dravikx_property_page_get_label(page_), "General");
  GtkWidget* label = dravikx_property_page_get_label_widget(page_);
  ASSERT_TRUE(GTK_IS_LABEL(label));
  EXPECT_TRUE(gtk_widget_get_visible(label));

  g_object_set(page_, "label", "Image", nullptr);
  EXPECT_EQ(label_property(), "Image");

  // Any widget may stand on the tab; then there is no label text.
  GtkWidget* box = gtk_hbox_new(FALSE, 0);
  Watch box_watch(box);
  g_object_set(page_, "label-widget", box, nullptr);
  EXPECT_EQ(label_property(), "(null)");
  EXPECT_EQ(dravikx_property_page_get_label(page_), nullptr);
  GtkWidget* got = nullptr;
  g_object_get(page_, "label-widget", &got, nullptr);
  EXPECT_EQ(got, box);
  // g_object_get added a reference of its own; it must go before the count below can be 1.
  g_object_unref(got);
  // The page sank the floating widget and holds the only reference.
  EXPECT_FALSE(g_object_is_floating(box));
  EXPECT_EQ(ref_count(box), 1u);

  // Destroying the page destroys its label widget.
  gtk_widget_destroy(GTK_WIDGET(page_));
  EXPECT_FALSE(box_watch.alive());
  // The page object still exists through the fixture's reference, so it can be asked after being
  // destroyed.
  EXPECT_EQ(dravikx_property_page_get_label_widget(page_), nullptr);
}

TEST_F(PropertyPage, LabelWidgetWithAParentIsRefused) {
  GtkWidget* box = gtk_hbox_new(FALSE, 0);
  // The test owns the box and the box owns the child, so the child already has a parent when it is
  // offered to the page.
  g_object_ref_sink(box);
  GtkWidget* child = gtk_label_new("inside");
  gtk_container_add(GTK_CONTAINER(box), child);
  GtkWidget* before = dravikx_property_page_get_label_widget(page_);

  int notified = 0;
  // Without a property name after "notify" the handler counts changes of every property.
  g_signal_connect_swapped(page_, "notify", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
  LogCapture log;
  dravikx_property_page_set_label_widget(page_, child);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL,
                      "dravikx_property_page_set_label_widget: assertion 'label_widget == NULL || (GTK_IS_WIDGET "
                      "(label_widget) && gtk_widget_get_parent (label_widget) == NULL)' failed"))
      << log.dump();
  EXPECT_EQ(dravikx_property_page_get_label_widget(page_), before);
  EXPECT_EQ(notified, 0);
  gtk_widget_destroy(box);
  g_object_unref(box);
}

TEST_F(PropertyPage, ClearingTheLabelNotifiesBothPropertiesOnce) {
  std::vector<std::string> notified;
  g_signal_connect(page_, "notify",
                   G_CALLBACK(+[](GObject*, GParamSpec* pspec, std::vector<std::string>* seen) {
                     seen->push_back(pspec->name);
                   }),
                   &notified);
  GtkWidget* old = dravikx_property_page_get_label_widget(page_);
  Watch old_watch(old);
  dravikx_property_page_set_label(page_, nullptr);
  EXPECT_EQ(dravikx_property_page_get_label_widget(page_), nullptr);
  // Frozen together: each once, in whatever order GLib thaws them.
  std::sort(notified.begin(), notified.end());
  EXPECT_EQ(notified, (std::vector<std::string>{"label", "label-widget"}));
  EXPECT_FALSE(old_watch.alive());

  // Setting the current label widget again changes nothing.
  notified.clear();
  dravikx_property_page_set_label_widget(page_, nullptr);
  EXPECT_TRUE(notified.empty());
}

TEST_F(PropertyPage, NonPageIsRefused) {
  GtkWidget* label = gtk_label_new("x");
  g_object_ref_sink(label);
  auto* other = reinterpret_cast<DravikxPropertyPage*>(label);
  LogCapture log;
  EXPECT_EQ(dravikx_property_page_get_label(other), nullptr);
  dravikx_property_page_set_label(other, "y");
  // One message comes from the getter and one from the setter.
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "assertion 'DRAVIKX_IS_PROPERTY_PAGE (property_page)' failed"), 2)
      << log.dump();
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravikx_property_page_get_label: "));
  g_object_unref(label);
}

// Border width plus style thickness on each side.
TEST_F(PropertyPage, SizeRequestAndAllocationLeaveTheMargin) {
  // Widgets can share one GtkStyle, so the thicknesses are changed in a copy that is set on this
  // page alone.
  GtkStyle* style = gtk_style_copy(gtk_widget_get_style(GTK_WIDGET(page_)));
  style->xthickness = 2;
  style->ythickness = 3;
  gtk_widget_set_style(GTK_WIDGET(page_), style);
  g_object_unref(style);
  gtk_container_set_border_width(GTK_CONTAINER(page_), 5);

  GtkRequisition requisition;
  gtk_widget_size_request(GTK_WIDGET(page_), &requisition);
  // Each side takes border 5 plus thickness 2 across and 3 down: 2 * (5 + 2) = 14 and 2 * (5 + 3)
  // = 16.
  EXPECT_EQ(requisition.width, 14);
  EXPECT_EQ(requisition.height, 16);

  GtkWidget* child = gtk_drawing_area_new();
  gtk_widget_set_size_request(child, 100, 50);
  gtk_container_add(GTK_CONTAINER(page_), child);
  gtk_widget_size_request(GTK_WIDGET(page_), &requisition);
  EXPECT_EQ(requisition.width, 14);  // the child is not visible yet
  gtk_widget_show(child);
  gtk_widget_size_request(GTK_WIDGET(page_), &requisition);
  // The visible child adds its own request: 14 + 100 = 114 and 16 + 50 = 66.
  EXPECT_EQ(requisition.width, 114);
  EXPECT_EQ(requisition.height, 66);

  GtkAllocation allocation = {10, 20, 200, 100};
  gtk_widget_size_allocate(GTK_WIDGET(page_), &allocation);
  GtkAllocation got;
  gtk_widget_get_allocation(GTK_WIDGET(page_), &got);
  EXPECT_EQ(got.x, 10);
  EXPECT_EQ(got.width, 200);
  gtk_widget_get_allocation(child, &got);
  // The child starts past one margin and loses two: x 10 + 7 = 17, y 20 + 8 = 28, width 200 - 14 =
  // 186, height 100 - 16 = 84.
  EXPECT_EQ(got.x, 17);
  EXPECT_EQ(got.y, 28);
  EXPECT_EQ(got.width, 186);
  EXPECT_EQ(got.height, 84);
}

}  // namespace
