// The GUI harness itself: pointer and key input, screenshots, and the
// answerer of modal dialogs (a GUI test must never hang on one).
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

// Drives the kal::test input, screenshot and dialog helpers against real GTK widgets and checks
// what arrives. The fixture builds one 200x120 toplevel holding a vertical box; a test packs its
// widget into the box and calls show_and_focus before it sends input or grabs pixels. Signal
// handlers write into locals of the test through their user data, and the checks read those locals
// once the helper has returned. The dialog test stands outside the fixture and runs its own modal
// dialogs.
class GuiHarness : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The skip returns from SetUp with window_ still null, and TearDown runs all the same.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 200, 120);
    box_ = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box_);
  }
  void TearDown() override {
    // Destroying the toplevel takes the box and the widgets packed into it along, so tests destroy
    // none of them.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    HomeTest::TearDown();
  }
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
};

TEST_F(GuiHarness, KeysReachTheFocusWidget) {
  GtkWidget* entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(box_), entry, FALSE, FALSE, 0);
  kal::test::show_and_focus(window_);
  gtk_widget_grab_focus(entry);
  for (guint key : {GDK_k, GDK_a, GDK_l}) ASSERT_TRUE(kal::test::press_key(entry, key));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "kal");
  kal::test::press_key(entry, GDK_a, GDK_CONTROL_MASK);  // select all
  // One BackSpace is enough because it deletes the whole selection; without Ctrl+A before it, "ka"
  // would remain.
  kal::test::press_key(entry, GDK_BackSpace);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
}

TEST_F(GuiHarness, ClicksAndDoubleClicks) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  GtkWidget* events = gtk_event_box_new();
  gtk_widget_set_size_request(events, 200, 100);
  // GDK delivers only the events a window has selected, so without this mask the motion handler
  // below would not run.
  gtk_widget_add_events(events, GDK_POINTER_MOTION_MASK);
  gtk_box_pack_start(GTK_BOX(box_), events, FALSE, FALSE, 0);
  std::vector<int> seen;
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast. It
  // must return FALSE: TRUE would end the emission, and the second press handler connected further
  // down would never see the event.
  g_signal_connect(events, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer data) {
                     static_cast<std::vector<int>*>(data)->push_back(e->type);
                     return FALSE;
                   }),
                   &seen);
  kal::test::show_and_focus(window_);

  // Two clicks in a row stay two single clicks.
  ASSERT_TRUE(kal::test::click(events, 20, 20));
  ASSERT_TRUE(kal::test::click(events, 20, 20));
  EXPECT_EQ(seen, (std::vector<int>{GDK_BUTTON_PRESS, GDK_BUTTON_PRESS}));
  seen.clear();
  ASSERT_TRUE(kal::test::double_click(events, 30, 30));
  // GDK reports a double click as both ordinary presses followed by an extra GDK_2BUTTON_PRESS,
  // hence three entries for two clicks.
  EXPECT_EQ(seen, (std::vector<int>{GDK_BUTTON_PRESS, GDK_BUTTON_PRESS, GDK_2BUTTON_PRESS}));

  // Held modifiers show in the events' state.
  guint state = 0;
  g_signal_connect(events, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer data) {
                     *static_cast<guint*>(data) = e->state;
                     return FALSE;
                   }),
                   &state);
  kal::test::key_down(GDK_Shift_L);
  kal::test::click(events, 40, 40);
  // The key is released before the check, so that Shift does not stay down for the steps and tests
  // that follow.
  kal::test::key_up(GDK_Shift_L);
  // Only the Shift bit is tested, since the state may carry other modifiers such as a lock key.
  EXPECT_NE(state & GDK_SHIFT_MASK, 0u);

  // Motion in widget coordinates.
  gint xy[2] = {-1, -1};
  g_signal_connect(events, "motion-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventMotion* e, gpointer data) {
                     auto* p = static_cast<gint*>(data);
                     // Event coordinates are doubles relative to the event box's own window; the
                     // start value -1 shows whether the handler ran at all.
                     p[0] = gint(e->x);
                     p[1] = gint(e->y);
                     return FALSE;
                   }),
                   xy);
  kal::test::move_pointer(events, 77, 33);
  EXPECT_EQ(xy[0], 77);
  EXPECT_EQ(xy[1], 33);
}

TEST_F(GuiHarness, ScreenshotOfAWidget) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, 64, 32);
  // The first member is the pixel value, then come 16-bit channels: 0xffff here reads back as 0xff
  // from the 8-bit pixbuf.
  GdkColor red = {0, 0xffff, 0, 0};
  gtk_widget_modify_bg(area, GTK_STATE_NORMAL, &red);
  gtk_box_pack_start(GTK_BOX(box_), area, FALSE, FALSE, 0);
  kal::test::show_and_focus(window_);
  GdkPixbuf* pixels = kal::test::grab_pixbuf(area);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pixels), 200);  // the box gives it the window's width
  EXPECT_EQ(gdk_pixbuf_get_height(pixels), 32);
  // Points at the pixel in row 10, column 10, at three bytes a pixel. Rows are stepped by the
  // rowstride because they may be padded.
  const guchar* p = gdk_pixbuf_get_pixels(pixels) + 10 * gdk_pixbuf_get_rowstride(pixels) + 10 * 3;
  EXPECT_EQ(p[0], 0xff);
  EXPECT_EQ(p[1], 0x00);
  g_object_unref(pixels);

  std::string file = path("shot.png");
  ASSERT_TRUE(kal::test::save_screenshot(window_, file));
  GdkPixbuf* saved = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(saved), 200);
  g_object_unref(saved);
}

TEST(TestSupportGui, DialogAnswererAnswersModalDialogsInTurn) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_YES, GTK_RESPONSE_CANCEL});
  // Should the answerer fail, the dialog goes away after a while instead of
  // hanging the test.
  auto run = [](const char* title, const char* text, const char* secondary) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                               "%s", text);
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary);
    kal::Source guard(g_timeout_add_seconds(20, [](gpointer d) -> gboolean {
      // The response ends gtk_dialog_run with a value neither expectation accepts, so a missing
      // answer fails the test.
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
      // TRUE keeps the source installed, so the id held by guard is still valid when it is removed
      // below.
      return TRUE;
    }, dialog));
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // The timeout has to go before the dialog does, as its callback uses the dialog pointer.
    guard.remove();
    gtk_widget_destroy(dialog);
    return response;
  };
  EXPECT_EQ(run("First", "Replace the file?", "It exists."), GTK_RESPONSE_YES);
  EXPECT_EQ(run("Second", "Delete it?", "For good."), GTK_RESPONSE_CANCEL);
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].title, "First");
  EXPECT_EQ(answerer.seen()[0].text, "Replace the file?");
  EXPECT_EQ(answerer.seen()[0].secondary_text, "It exists.");
  EXPECT_EQ(answerer.seen()[0].response, GTK_RESPONSE_YES);
  EXPECT_EQ(answerer.seen()[1].title, "Second");
  EXPECT_EQ(answerer.seen()[1].response, GTK_RESPONSE_CANCEL);
}

}  // namespace
