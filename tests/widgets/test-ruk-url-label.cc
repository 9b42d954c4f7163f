// The URL label: links read from its markup, activation by click, Return
// and the context menu (and what a handler that stops it prevents), the
// copied address as another program reads it, and an insensitive label.
#include "widgets/ruk-url-label.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

// Drives a URL label through its public calls and, in the interactive tests, through real pointer
// and key input on a shown window. The fixture swaps the label's opener for one that records
// addresses, so a test can compare what was opened with what "url-activated" reported. This
// pointer leads from the recorder, a plain function, to the running fixture's vector; it is set
// before the recorder goes in and cleared after it is taken out.
std::vector<std::string>* opened = nullptr;

class UrlLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    opened = &opened_;
    previous_ = ruk_url_label_set_open_func([](GtkWidget*, const gchar* url) { opened->push_back(url); });
  }
  void TearDown() override {
    // The window goes first, while the recorder and its vector are still in place. It is null when
    // a test made no window.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    ruk_url_label_set_open_func(previous_);
    opened = nullptr;
  }

  // The window owns the label, so the returned pointer is borrowed and lasts until TearDown. Call
  // it once per test: window_ holds one window, and a second call would lose the first.
  RukUrlLabel* shown(const char* markup) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_set_border_width(GTK_CONTAINER(window_), 10);
    GtkWidget* box = gtk_vbox_new(FALSE, 6);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_box_pack_start(GTK_BOX(box), gtk_button_new_with_label("other"), FALSE, FALSE, 0);
    GtkWidget* label = ruk_url_label_new();
    ruk_url_label_set_markup(RUK_URL_LABEL(label), markup);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    kal::test::show_and_focus(window_);
    return RUK_URL_LABEL(label);
  }
  // The middle of link N, in the label's coordinates.
  static std::pair<int, int> link_point(RukUrlLabel* label, guint n) {
    GdkRectangle area;
    EXPECT_TRUE(ruk_url_label_get_link_area(label, n, &area));
    return {area.x + area.width / 2, area.y + area.height / 2};
  }
  // Right-clicks link N and activates the menu item LABEL (with its
  // mnemonic) once the menu shows.
  static void menu_item(RukUrlLabel* label, guint n, const char* item) {
    static std::string wanted;
    // The hook below cannot capture, so the text it looks for is static. It is assigned apart from
    // the declaration because a static initialiser would run on the first call only.
    wanted = item;
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    guint map_id = g_signal_lookup("map", GTK_TYPE_WIDGET);
    // The label makes the menu itself and the test has no pointer to it, so the hook watches "map"
    // on all widgets and picks out the menu. Returning TRUE keeps the hook when other widgets map
    // first.
    gulong hook = g_signal_add_emission_hook(
        map_id, 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
          GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
          if (!GTK_IS_MENU(object)) return TRUE;
          GList* items = gtk_container_get_children(GTK_CONTAINER(object));
          for (GList* l = items; l != nullptr; l = l->next) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
            // gtk_label_get_label keeps the mnemonic's underscore, so the wanted text must have it
            // too: "_Open Link", not "Open Link".
            if (wanted == gtk_label_get_label(GTK_LABEL(child))) {
              auto* pair = new std::pair<GtkWidget*, GtkWidget*>(GTK_WIDGET(object), GTK_WIDGET(l->data));
              // Waiting 100 ms moves the activation out of the "map" emission that is still
              // showing the menu. The timer deletes the pair and returns FALSE, so it runs once.
              g_timeout_add(100, [](gpointer d) -> gboolean {
                auto* p = static_cast<std::pair<GtkWidget*, GtkWidget*>*>(d);
                gtk_menu_shell_activate_item(GTK_MENU_SHELL(p->first), p->second, TRUE);
                delete p;
                return FALSE;
              }, pair);
            }
          }
          g_list_free(items);
          return TRUE;
        },
        nullptr, nullptr);
    auto [x, y] = link_point(label, n);
    EXPECT_TRUE(kal::test::click(GTK_WIDGET(label), x, y, 3));
    kal::test::run_until_idle(400);
    // Left in place, the hook would also act on menus shown later in this process.
    g_signal_remove_emission_hook(map_id, hook);
  }

  std::vector<std::string> opened_;
  RukUrlLabelOpenFunc previous_ = nullptr;
  GtkWidget* window_ = nullptr;
};

// Entities are resolved in text and address alike: the second case must show "one & two" and give
// an address ending in "a=1&b=2". An anchor without an address still counts as a link.
TEST_F(UrlLabelTest, LinksOfTheMarkup) {
  struct Case {
    const char* markup;
    const char* text;
    std::vector<std::string> urls;
  } cases[] = {
      {"<a href=\"volman-config:\">Configure</a> the drives", "Configure the drives", {"volman-config:"}},
      {"<b>Bold</b> then <a href='http://x.org/?a=1&amp;b=2'>one &amp; <i>two</i></a> and <a href=\"mailto:me\">me</a>",
       "Bold then one & two and me", {"http://x.org/?a=1&b=2", "mailto:me"}},
      {"no links at all", "no links at all", {}},
      {"<a>no address</a>", "no address", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    GtkWidget* label = ruk_url_label_new();
    // No container takes this label, so the test sinks the floating reference and drops it itself
    // after the destroy.
    g_object_ref_sink(label);
    ruk_url_label_set_markup(RUK_URL_LABEL(label), c.markup);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), c.text);
    std::vector<std::string> urls;
    for (guint n = 0; n < ruk_url_label_get_n_links(RUK_URL_LABEL(label)); ++n)
      urls.push_back(ruk_url_label_get_link_url(RUK_URL_LABEL(label), n));
    EXPECT_EQ(urls, c.urls);
    EXPECT_EQ(ruk_url_label_get_link_url(RUK_URL_LABEL(label), guint(c.urls.size())), nullptr);
    EXPECT_EQ(gtk_widget_get_can_focus(label), !c.urls.empty()) << "focusable only with links";
    gtk_widget_destroy(label);
    g_object_unref(label);
  }

  // Markup that does not parse shows as it is, without links.
  kal::test::LogCapture log;
  GtkWidget* label = g_object_ref_sink(ruk_url_label_new());
  ruk_url_label_set_markup(RUK_URL_LABEL(label), "<a href=\"x\">open");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "<a href=\"x\">open");
  EXPECT_EQ(ruk_url_label_get_n_links(RUK_URL_LABEL(label)), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "Failed to parse the link markup"), 1);
  gtk_widget_destroy(label);
  g_object_unref(label);
}

// opened_ builds up through the test: one entry after the click, two after Return, three after the
// menu, and still three at the end. signalled is cleared halfway, so the later checks on it start
// from nothing.
TEST_F(UrlLabelTest, ClickReturnAndMenuOpenTheLink) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  RukUrlLabel* label = shown("See <a href=\"http://a.example/x y\">first</a> or <a href=\"http://b.example/\">second</a>");
  std::vector<std::string> signalled;
  g_signal_connect(label, "url-activated", G_CALLBACK(+[](RukUrlLabel*, const gchar* url, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back(url);
                   }),
                   &signalled);

  auto [x, y] = link_point(label, 1);
  ASSERT_TRUE(kal::test::click(GTK_WIDGET(label), x, y));
  kal::test::run_until_idle(100);
  EXPECT_EQ(signalled, (std::vector<std::string>{"http://b.example/"}));
  EXPECT_EQ(opened_, signalled);
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(label))) << "a click gives it the focus";

  // Return: the link last pointed at.
  ASSERT_TRUE(kal::test::press_key(GTK_WIDGET(label), GDK_Return));
  kal::test::run_until_idle(100);
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://b.example/", "http://b.example/"}));

  // The earlier click was on link 1, so opening link 0 shows that the menu goes by the link under
  // the right click.
  menu_item(label, 0, "_Open Link");
  EXPECT_EQ(opened_.back(), "http://a.example/x y");
  EXPECT_EQ(opened_.size(), 3u);

  // A click off the links, or a press on one link released on the other,
  // opens nothing.
  signalled.clear();
  GtkAllocation a;
  gtk_widget_get_allocation(GTK_WIDGET(label), &a);
  ASSERT_TRUE(kal::test::click(GTK_WIDGET(label), 3, a.height / 2));
  auto [x0, y0] = link_point(label, 0);
  ASSERT_TRUE(kal::test::move_pointer(GTK_WIDGET(label), x0, y0));
  ASSERT_TRUE(kal::test::press_button(1));
  ASSERT_TRUE(kal::test::move_pointer(GTK_WIDGET(label), x, y));
  ASSERT_TRUE(kal::test::release_button(1));
  kal::test::run_until_idle(100);
  EXPECT_TRUE(signalled.empty());

  // A handler that stops the emission keeps the address from the opener.
  g_signal_connect(label, "url-activated", G_CALLBACK(+[](RukUrlLabel* l, const gchar*, gpointer) {
                     g_signal_stop_emission_by_name(l, "url-activated");
                   }),
                   nullptr);
  ASSERT_TRUE(kal::test::click(GTK_WIDGET(label), x, y));
  kal::test::run_until_idle(100);
  EXPECT_EQ(signalled, (std::vector<std::string>{"http://b.example/"}));
  EXPECT_EQ(opened_.size(), 3u);
}

TEST_F(UrlLabelTest, CopyLinkAddressReachesOtherPrograms) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  KAL_REQUIRE_PROGRAM("xclip");
  RukUrlLabel* label = shown("<a href=\"http://example.org/a b?x=1&amp;y=2\">link</a>");
  menu_item(label, 0, "Copy _Link Address");
  EXPECT_TRUE(opened_.empty());

  // xclip asks while the main loop serves the selection.
  gchar* argv[] = {const_cast<gchar*>("xclip"), const_cast<gchar*>("-o"), const_cast<gchar*>("-selection"),
                   const_cast<gchar*>("clipboard"), nullptr};
  GPid pid = 0;
  gint out_fd = -1;
  // This process owns the clipboard and answers xclip from its main loop, so a blocking spawn
  // would wait on itself. G_SPAWN_DO_NOT_REAP_CHILD leaves the child for the watch below to
  // collect.
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                                       nullptr, &pid, nullptr, &out_fd, nullptr, nullptr));
  bool done = false;
  g_child_watch_add(pid, [](GPid, gint, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  ASSERT_TRUE(done);
  // xclip has exited by now, so the reads stop at end of file. The short address fits in the pipe,
  // which lets xclip exit before anything is read.
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(out_fd, buffer, sizeof(buffer))) > 0) text.append(buffer, size_t(n));
  close(out_fd);
  g_spawn_close_pid(pid);
  EXPECT_EQ(text, "http://example.org/a b?x=1&y=2");
}

TEST_F(UrlLabelTest, AnInsensitiveLabelOpensNothing) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  RukUrlLabel* label = shown("<a href=\"http://example.org/\">link</a>");
  gtk_widget_set_sensitive(GTK_WIDGET(label), FALSE);
  auto [x, y] = link_point(label, 0);
  ASSERT_TRUE(kal::test::click(GTK_WIDGET(label), x, y));
  kal::test::run_until_idle(100);
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
