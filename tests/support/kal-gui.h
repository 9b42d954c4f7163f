// GUI test support: GTK under the test X server with the fixture icon theme,
// running the main loop, focusing toplevels and answering modal dialogs.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <string>
#include <vector>

namespace kal::test {

// Initialises GTK once for the process with the fixture gtkrc, which selects
// the fixture icon theme ("kaltest"). Returns false (and the test should
// GTEST_SKIP) when there is no display.
bool ensure_gtk();

// Runs the main loop until nothing is pending, then for the given extra time.
void run_until_idle(int extra_ms = 0);

// Shows a toplevel, waits until it is mapped and gives it the keyboard focus.
// There is no window manager under the test X server, so the focus has to be
// set explicitly with gdk_window_focus.
void show_and_focus(GtkWidget* toplevel);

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
