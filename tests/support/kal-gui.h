// GUI test support: GTK under a test X server with the fixture icon theme,
// running the main loop, focusing toplevels, answering modal dialogs,
// synthesising pointer and key input and taking screenshots.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <string>
#include <vector>

namespace kal::test {

// Initialises GTK once for the process with the fixture gtkrc, which selects
// the fixture icon theme ("kaltest"). Each test process gets an X server of
// its own (Xvfb), so pointer position and keyboard focus are never fought
// over by tests running in parallel; set KAL_TEST_SHARED_DISPLAY=1 to use
// $DISPLAY instead. Returns false (and the test should GTEST_SKIP) when
// there is no display.
bool ensure_gtk();

// Runs the main loop until nothing is pending, then for the given extra time.
void run_until_idle(int extra_ms = 0);

// Shows a toplevel, waits until it is mapped and gives it the keyboard focus.
// There is no window manager under the test X server, so the focus has to be
// set explicitly with gdk_window_focus.
void show_and_focus(GtkWidget* toplevel);

// Pointer input goes through the XTest extension: the server moves its
// pointer and produces the events (crossing events, implicit grabs, real
// time stamps, and double clicks recognised by GDK itself). All functions
// answer false when XTest is not available (tests should GTEST_SKIP then).
bool have_xtest();

// Moves the pointer to (x, y) in the coordinates of a GDK window.
bool move_pointer(GdkWindow* window, int x, int y);
// Moves the pointer to (x, y) relative to the widget's allocation (also for
// widgets without a window of their own).
bool move_pointer(GtkWidget* widget, int x, int y);
// Presses or releases a button where the pointer is.
bool press_button(int button = 1);
bool release_button(int button = 1);
// Move, press and release. A click is never taken for the second half of a
// double click: when the previous press was too recent, it first waits for
// the double-click time to pass.
bool click(GdkWindow* window, int x, int y, int button = 1);
bool click(GtkWidget* widget, int x, int y, int button = 1);
// Two clicks in quick succession at one place (GDK reports press, release,
// press, double press, release).
bool double_click(GdkWindow* window, int x, int y, int button = 1);
bool double_click(GtkWidget* widget, int x, int y, int button = 1);
// Holds or lets go of a key (e.g. GDK_Control_L, GDK_Shift_L) on the
// server, so it shows in the state of the pointer events that follow.
bool key_down(guint keyval);
bool key_up(guint keyval);

// Presses and releases a key with the modifiers in the widget's toplevel,
// which hands it to its focus widget: through XTest when available (the
// toplevel gets the input focus first), else as a sent event
// (gdk_test_simulate_key).
bool press_key(GtkWidget* widget, guint keyval, GdkModifierType modifiers = GdkModifierType(0));

// The pixels of the widget's area as they are on the screen (the widget
// must be mapped and not covered), or NULL. The caller owns the result.
GdkPixbuf* grab_pixbuf(GtkWidget* widget);
// Saves the widget's area as a PNG file, for inspection.
bool save_screenshot(GtkWidget* widget, const std::string& png_path);

// Answers modal dialogs as they appear: each dialog that maps takes the next
// queued response. Records what each dialog said so that tests can assert it.
class DialogAnswerer {
 public:
  struct Seen {
    std::string title;
    std::string text;            // the primary text of a message dialog
    std::string secondary_text;  // its secondary text
    int response = GTK_RESPONSE_NONE;
  };

  explicit DialogAnswerer(std::vector<int> responses = {});
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  void push(int response) { responses_.push_back(response); }
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  static gboolean on_map(GSignalInvocationHint*, guint, const GValue*, gpointer);
  std::deque<int> responses_;
  std::vector<Seen> seen_;
  gulong hook_ = 0;
  guint signal_id_ = 0;
};

}  // namespace kal::test
