// Dialogs with a heading: construction, the heading kept in step with the
// window, the subtitle and closing with Ctrl+W.
#include "app/dialogs/velk-titled-dialog.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/velk-heading.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// Keeps no window of its own: each test destroys the dialogs it makes.
class TitledDialogTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }

  // Finds the heading by its type, so tests need not know where it sits. An ASSERT cannot be used
  // in a function that returns a value, so an empty result is handled by returning null.
  static VelkHeading* heading_of(GtkWidget* dialog) {
    auto headings = kal::test::find_widgets(dialog, VELK_TYPE_HEADING);
    EXPECT_EQ(headings.size(), 1u);
    return headings.empty() ? nullptr : VELK_HEADING(headings[0]);
  }
};

TEST_F(TitledDialogTest, NewWithButtons) {
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* dialog = velk_titled_dialog_new_with_buttons(
      "Kalmora Preferences", GTK_WINDOW(parent), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_STOCK_HELP, GTK_RESPONSE_HELP, GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE, nullptr);
  ASSERT_TRUE(VELK_IS_TITLED_DIALOG(dialog));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Kalmora Preferences");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(parent));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_TRUE(gtk_window_get_destroy_with_parent(GTK_WINDOW(dialog)));
  // The dialog's built-in separator is off; the one below the heading, checked further down, is a
  // widget of its own.
  EXPECT_FALSE(gtk_dialog_get_has_separator(GTK_DIALOG(dialog)));
  EXPECT_STREQ(velk_heading_get_title(heading_of(dialog)), "Kalmora Preferences");

  // The buttons as GTK's own dialog adds them from the same list.
  GtkWidget* plain = gtk_dialog_new_with_buttons("Kalmora Preferences", nullptr, GtkDialogFlags(0), GTK_STOCK_HELP,
                                                 GTK_RESPONSE_HELP, GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE, nullptr);
  // Lists label and response of each button in the order of the action area's children. Comparing
  // two such lists covers labels, responses and order at once.
  auto buttons = [](GtkWidget* d) {
    std::vector<std::pair<std::string, int>> found;
    GList* children = gtk_container_get_children(GTK_CONTAINER(ruk_dialog_get_action_area(GTK_DIALOG(d))));
    for (GList* lp = children; lp != nullptr; lp = lp->next)
      found.emplace_back(gtk_button_get_label(GTK_BUTTON(lp->data)),
                         gtk_dialog_get_response_for_widget(GTK_DIALOG(d), GTK_WIDGET(lp->data)));
    g_list_free(children);
    return found;
  };
  // Checked on its own, because two empty lists would also be equal.
  EXPECT_EQ(buttons(dialog).size(), 2u);
  EXPECT_EQ(buttons(dialog), buttons(plain));
  gtk_widget_destroy(plain);

  // Heading, separator, then the dialog's own box with content and buttons.
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(dialog));
  ASSERT_TRUE(GTK_IS_VBOX(box));
  GList* rows = gtk_container_get_children(GTK_CONTAINER(box));
  // ASSERT, as the checks below pick the rows by position.
  ASSERT_EQ(g_list_length(rows), 3u);
  EXPECT_TRUE(VELK_IS_HEADING(g_list_nth_data(rows, 0)));
  EXPECT_TRUE(GTK_IS_HSEPARATOR(g_list_nth_data(rows, 1)));
  // The box that GTK code knows as the dialog's vbox is nested as the third row, so content packed
  // into it lands below the heading.
  EXPECT_EQ(g_list_nth_data(rows, 2), ruk_dialog_get_vbox(GTK_DIALOG(dialog)));
  gboolean expand = FALSE;
  gtk_box_query_child_packing(GTK_BOX(box), ruk_dialog_get_vbox(GTK_DIALOG(dialog)), &expand, nullptr, nullptr,
                              nullptr);
  // Extra height has to go to the content and not to the heading or the separator.
  EXPECT_TRUE(expand);
  g_list_free(rows);

  // Destroyed with its parent.
  GtkWidget* watched = dialog;
  // GObject sets the pointer to null when the dialog is disposed of, so it can be tested without
  // touching a dead object.
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&watched));
  // Only the parent is destroyed here; the dialog must go through the destroy-with-parent flag.
  gtk_widget_destroy(parent);
  EXPECT_EQ(watched, nullptr);
}

TEST_F(TitledDialogTest, NoFlagsNoParent) {
  // Null for title and parent, no flags and an empty button list: the smallest call, in which
  // nothing may be set by accident.
  GtkWidget* dialog = velk_titled_dialog_new_with_buttons(nullptr, nullptr, GtkDialogFlags(0), nullptr, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), nullptr);
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_FALSE(gtk_window_get_destroy_with_parent(GTK_WINDOW(dialog)));
  // A window without a title gives the heading null, not an empty string.
  EXPECT_EQ(velk_heading_get_title(heading_of(dialog)), nullptr);
  gtk_widget_destroy(dialog);
}

// The heading follows the window's title, icon and icon name at once.
TEST_F(TitledDialogTest, HeadingFollowsTheWindow) {
  GtkWidget* dialog = velk_titled_dialog_new();
  VelkHeading* heading = heading_of(dialog);
  gtk_window_set_title(GTK_WINDOW(dialog), "File Properties");
  // Read straight after the setter, with no main loop run in between, so the heading must be
  // updated within the call itself.
  EXPECT_STREQ(velk_heading_get_title(heading), "File Properties");
  gtk_window_set_icon_name(GTK_WINDOW(dialog), "folder");
  EXPECT_STREQ(velk_heading_get_icon_name(heading), "folder");
  GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
  gtk_window_set_icon(GTK_WINDOW(dialog), icon);
  // Compares pointers: the heading shows the very pixbuf that was given to the window, not a copy.
  EXPECT_EQ(velk_heading_get_icon(heading), icon);
  g_object_unref(icon);

  std::vector<std::string> notified;
  g_signal_connect(dialog, "notify::subtitle", G_CALLBACK(+[](GObject*, GParamSpec*, std::vector<std::string>* n) {
                     n->push_back("subtitle");
                   }),
                   &notified);
  velk_titled_dialog_set_subtitle(VELK_TITLED_DIALOG(dialog), "Change how files are shown");
  EXPECT_STREQ(velk_titled_dialog_get_subtitle(VELK_TITLED_DIALOG(dialog)), "Change how files are shown");
  EXPECT_STREQ(velk_heading_get_subtitle(heading), "Change how files are shown");
  // Goes through the property this time, where the call above used the setter; both ways must
  // store the text and notify.
  g_object_set(dialog, "subtitle", "Views", nullptr);
  gchar* subtitle = nullptr;
  g_object_get(dialog, "subtitle", &subtitle, nullptr);
  EXPECT_STREQ(subtitle, "Views");
  g_free(subtitle);
  // One notification for the setter and one for g_object_set.
  EXPECT_EQ(notified.size(), 2u);

  // Text that is not UTF-8 is refused and the old subtitle stays.
  {
    // The block ends the capture before the next one starts.
    kal::test::LogCapture log;
    // A lone 0xe9 announces a three-byte sequence, but the string ends there, so validation fails.
    velk_titled_dialog_set_subtitle(VELK_TITLED_DIALOG(dialog), "caf\xe9");
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "velk_titled_dialog_set_subtitle: assertion 'subtitle == NULL || "
                                              "g_utf8_validate (subtitle, -1, NULL)' failed"),
              1)
        << log.dump();
  }
  EXPECT_STREQ(velk_titled_dialog_get_subtitle(VELK_TITLED_DIALOG(dialog)), "Views");
  EXPECT_STREQ(velk_heading_get_subtitle(heading), "Views");
  // Still 2: a refused text must not notify either.
  EXPECT_EQ(notified.size(), 2u);
  {
    kal::test::LogCapture log;
    GtkWidget* label = gtk_label_new("x");
    // The plain cast gets the label past the compiler, so that the getter's own type check has to
    // catch it and return null.
    EXPECT_EQ(velk_titled_dialog_get_subtitle(reinterpret_cast<VelkTitledDialog*>(label)), nullptr);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL,
                        "velk_titled_dialog_get_subtitle: assertion 'VELK_IS_TITLED_DIALOG (titled_dialog)' failed"),
              1)
        << log.dump();
    gtk_widget_destroy(label);
  }
  gtk_widget_destroy(dialog);
}

// Ctrl+W closes a dialog on the screen as the window manager
// would (GTK's dialogs answer that with the delete-event response and go);
// one not realized yet stays as it is.
TEST_F(TitledDialogTest, ControlWCloses) {
  // The first case runs the key binding directly, the second sends a key press through the
  // display, which also covers focus and event delivery.
  struct Case {
    const char* name;
    guint keyval;
    GdkModifierType modifiers;
    bool real_key;
  } cases[] = {
      {"binding", GDK_w, GDK_CONTROL_MASK, false},
      {"w from the keyboard", GDK_w, GDK_CONTROL_MASK, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget* dialog = velk_titled_dialog_new_with_buttons("Closing", nullptr, GtkDialogFlags(0), GTK_STOCK_CLOSE,
                                                            GTK_RESPONSE_CLOSE, nullptr);
    std::vector<int> responses;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, std::vector<int>* out) {
                       out->push_back(response);
                     }),
                     &responses);
    // Becomes null once the dialog is gone, which tells closing apart from hiding.
    GtkWidget* watched = dialog;
    g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&watched));

    // Sent before the dialog is shown: there is no window to close yet, so neither a response nor
    // destruction may follow.
    g_signal_emit_by_name(dialog, "close");
    EXPECT_TRUE(responses.empty());
    // The rest of the case uses the dialog, so it has to stop here if the dialog is gone.
    ASSERT_NE(watched, nullptr);

    kal::test::show_and_focus(dialog);
    if (c.real_key) {
      ASSERT_TRUE(kal::test::press_key(dialog, c.keyval, c.modifiers));
      // A real key press comes back as an event, so the main loop must run until it has been
      // handled. The binding below acts within the call and needs no waiting.
      EXPECT_TRUE(kal::test::wait_until([&] { return watched == nullptr; }));
    } else {
      EXPECT_TRUE(gtk_bindings_activate(GTK_OBJECT(dialog), c.keyval, c.modifiers));
    }
    // Exactly one response, and it is the one for a closed window, not the Close button's.
    EXPECT_EQ(responses, std::vector<int>{GTK_RESPONSE_DELETE_EVENT});
    EXPECT_EQ(watched, nullptr);
    // After a failed check the dialog is still there; removing it keeps it from disturbing the
    // next case.
    if (watched != nullptr) gtk_widget_destroy(dialog);
  }
}

// For a look by eye.
TEST_F(TitledDialogTest, Screenshot) {
  GtkWidget* dialog = velk_titled_dialog_new_with_buttons("Kalmora Preferences", nullptr, GtkDialogFlags(0),
                                                          GTK_STOCK_HELP, GTK_RESPONSE_HELP, GTK_STOCK_CLOSE,
                                                          GTK_RESPONSE_CLOSE, nullptr);
  gtk_window_set_icon_name(GTK_WINDOW(dialog), "folder");
  velk_titled_dialog_set_subtitle(VELK_TITLED_DIALOG(dialog), "Change how files and folders are shown");
  GtkWidget* check = gtk_check_button_new_with_mnemonic("Sort _folders before files");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(check), 12);
  // Packed into the dialog's own box, as ordinary content would be, to show how it sits below the
  // heading.
  gtk_box_pack_start(GTK_BOX(ruk_dialog_get_vbox(GTK_DIALOG(dialog))), check, TRUE, TRUE, 0);
  // Fixes the width at 420 and leaves the height to the content.
  gtk_window_set_default_size(GTK_WINDOW(dialog), 420, -1);
  kal::test::show_and_focus(dialog);
  kal::test::screenshot_if_asked(dialog, "titled-dialog");
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(heading_of(dialog)), &allocation);
  EXPECT_EQ(allocation.y, 0);  // the heading is on top
  gtk_widget_destroy(dialog);
}

}  // namespace
