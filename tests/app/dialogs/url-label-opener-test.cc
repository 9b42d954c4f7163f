// Links of the application's URL labels open through the application: a
// click, Return and "_Open Link" hand the preferred browser the address as
// one word, blanks and "&" included.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"
#include "widgets/ruk-url-label.h"

namespace {

class UrlLabelOpenerTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_vfs_init();
    // Set last, so that TearDown, which also runs after a skip, shuts the VFS down only if it was
    // started.
    vfs_up_ = true;
  }
  void TearDown() override {
    // Window first, then the application, then the VFS: the reverse of the order in which the test
    // brings them up.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    application_.reset();
    if (vfs_up_) dravik_vfs_shutdown();
    HomeTest::TearDown();
  }

  // The browser's runs: its arguments, one line each, "." after each run.
  std::vector<std::string> runs() {
    std::vector<std::string> out;
    gchar* text = nullptr;
    // No log yet means no run yet, so wait_until can poll from the start.
    if (!g_file_get_contents(log_.c_str(), &text, nullptr, nullptr)) return out;
    kal::GStrv lines(g_strsplit(text, "\n", -1));
    g_free(text);
    std::string run;
    for (gchar** l = lines.get(); *l != nullptr; ++l) {
      // A run counts once its "." line is there; one that is still being written is not taken for
      // a finished one.
      if (std::string(*l) == ".") {
        out.push_back(run);
        run.clear();
      } else if (**l != '\0') {
        // Arguments of one run are joined with "|", so an address cut at its blank would show as
        // "a|b" instead of "a b" and fail the comparison. Empty lines, such as the one after the
        // last newline, are skipped.
        run += (run.empty() ? "" : "|") + std::string(*l);
      }
    }
    return out;
  }

  kal::Ref<DravikApplication> application_;
  GtkWidget* window_ = nullptr;
  std::string log_;
  bool vfs_up_ = false;
};

TEST_F(UrlLabelOpenerTest, ClickReturnAndOpenLinkReachTheBrowser) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  log_ = record_web_browser();
  application_ = kal::adopt(dravik_application_get());

  // The markup below has to spell the ampersand as an entity, while the browser must receive the
  // plain character.
  const std::string address = "http://example.org/a b?x=1&y=2";
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_set_border_width(GTK_CONTAINER(window_), 10);
  GtkWidget* label = ruk_url_label_new();
  ruk_url_label_set_markup(RUK_URL_LABEL(label), "<a href=\"http://example.org/a b?x=1&amp;y=2\">the manual</a>");
  gtk_container_add(GTK_CONTAINER(window_), label);
  gtk_window_move(GTK_WINDOW(window_), 0, 0);
  kal::test::show_and_focus(window_);
  GdkRectangle area;
  ASSERT_TRUE(ruk_url_label_get_link_area(RUK_URL_LABEL(label), 0, &area));
  int x = area.x + area.width / 2, y = area.y + area.height / 2;

  ASSERT_TRUE(kal::test::click(label, x, y));
  // Each step waits for its own run before the next one starts, so the count tells which of them
  // did not reach the browser.
  ASSERT_TRUE(kal::test::wait_until([&] { return runs().size() == 1; }));
  ASSERT_TRUE(kal::test::press_key(label, GDK_Return));
  ASSERT_TRUE(kal::test::wait_until([&] { return runs().size() == 2; }));

  // "_Open Link" of the link's menu.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  // The lookup finds the signal only once the widget class is initialized, hence the class
  // reference taken just before.
  guint map_id = g_signal_lookup("map", GTK_TYPE_WIDGET);
  // The test has no pointer to the menu, so a hook on the "map" signal of all widgets catches it
  // as it appears.
  gulong hook = g_signal_add_emission_hook(
      map_id, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
        GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
        // TRUE keeps the hook installed while other widgets are passed over.
        if (!GTK_IS_MENU(object)) return TRUE;
        GList* items = gtk_container_get_children(GTK_CONTAINER(object));
        // The first child is taken as "_Open Link". The pair is on the heap because the timeout
        // uses it after this hook has returned, and deletes it there.
        auto* pair = new std::pair<GtkWidget*, GtkWidget*>(GTK_WIDGET(object), GTK_WIDGET(items->data));
        g_list_free(items);
        // Activating 100 ms later lets the map emission finish first; returning FALSE makes the
        // timeout run once.
        g_timeout_add(100, [](gpointer d) -> gboolean {
          auto* p = static_cast<std::pair<GtkWidget*, GtkWidget*>*>(d);
          gtk_menu_shell_activate_item(GTK_MENU_SHELL(p->first), p->second, TRUE);
          delete p;
          return FALSE;
        }, pair);
        return TRUE;
      },
      nullptr, nullptr);
  ASSERT_TRUE(kal::test::click(label, x, y, 3));
  // EXPECT rather than ASSERT, so that the hook is removed after a failure too.
  EXPECT_TRUE(kal::test::wait_until([&] { return runs().size() == 3; }));
  g_signal_remove_emission_hook(map_id, hook);

  EXPECT_EQ(runs(), (std::vector<std::string>{address, address, address})) << "one word each time";
}

}  // namespace
