/*
 * Starts an X server for the test process, brings GTK up on it, and feeds it pointer and key input
 * through XTest while pumping the main loop. ensure_gtk has to come first, because the input
 * helpers work on GDK's default display. Widget coordinates are turned into window coordinates and
 * then root coordinates before the server gets them, and settle() then handles the resulting
 * events, so callers see their effects on return. The clicking functions share the time of the
 * last press to keep separate clicks apart. Dialogs are answered separately, by a hook on the
 * "map" signal that replies from an idle callback.
 */
#include "tests/support/kal-gui.h"

#include "tests/support/kal-test-env.h"

#include <fcntl.h>
#include <gdk/gdkkeysyms.h>
#include <gmodule.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

// Last: Xlib's macros (None, Status, ...) would break the C++ headers above.
#include <gdk/gdkx.h>

namespace kal::test {

namespace {

// Stays 0 until a server has reported its display number. The check before kill() matters, since
// kill(0, ...) would signal this process's whole group.
pid_t private_server = 0;

void stop_private_server() {
  if (private_server > 0) kill(private_server, SIGTERM);
}

// Starts an Xvfb for this process and points DISPLAY at it. The server
// ends with its last client (-terminate), and with this process should it
// die before connecting.
bool start_private_server() {
  // Without it every window test would only be skipped: fail instead.
  std::string found = require_program("Xvfb");
  if (found.empty()) return false;
  gchar* xvfb = g_strdup(found.c_str());
  int fds[2];
  if (pipe(fds) != 0) {
    g_free(xvfb);
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    char fd[16];
    // The write end is passed by number: the pipe is made without close-on-exec, so the descriptor
    // survives execl and Xvfb can write its chosen display number to it.
    g_snprintf(fd, sizeof fd, "%d", fds[1]);
    execl(xvfb, "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
          "-terminate", static_cast<char*>(nullptr));
    _exit(127);
  }
  g_free(xvfb);
  // With the parent's copy of the write end closed, read() meets end of file as soon as Xvfb
  // exits, instead of waiting out the timeout.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  std::string number;
  gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  for (;;) {
    // The 20 seconds cover the whole number, not each byte: if the first byte takes 500 ms, poll
    // gets at most 19500 ms for the next.
    gint64 left = (end - g_get_monotonic_time()) / 1000;
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, int(left)) <= 0) break;
    char c;
    // The newline ends the number: "99\n" gives "99", and DISPLAY becomes ":99".
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    return false;
  }
  private_server = pid;
  atexit(stop_private_server);
  g_setenv("DISPLAY", (":" + number).c_str(), TRUE);
  return true;
}

// XTest, loaded at run time so that the test programs need no extra
// development package to build.
struct XTest {
  int (*fake_motion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*fake_button)(Display*, unsigned int, int, unsigned long) = nullptr;
  int (*fake_key)(Display*, unsigned int, int, unsigned long) = nullptr;
  int (*query)(Display*, int*, int*, int*, int*) = nullptr;
  // True only when the four functions were found and the server has the extension; callers check
  // it before using the pointers above.
  bool usable = false;
};

XTest& xtest() {
  static XTest x;
  static bool loaded = false;
  // The attempt is marked as done only once a display exists, so asking too early does not fix the
  // answer at "not usable". The module is never closed, because the function pointers lead into
  // it.
  if (!loaded && gdk_display_get_default() != nullptr) {
    loaded = true;
    GModule* module = g_module_open("libXtst.so.6", G_MODULE_BIND_LAZY);
    if (module != nullptr && g_module_symbol(module, "XTestFakeMotionEvent", (gpointer*)&x.fake_motion) &&
        g_module_symbol(module, "XTestFakeButtonEvent", (gpointer*)&x.fake_button) &&
        g_module_symbol(module, "XTestFakeKeyEvent", (gpointer*)&x.fake_key) &&
        g_module_symbol(module, "XTestQueryExtension", (gpointer*)&x.query)) {
      int a, b, c, d;
      x.usable = x.query(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), &a, &b, &c, &d) != 0;
    }
  }
  return x;
}

Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Lets the server deliver what the fake input produced and handles it.
void settle() {
  // The round trip makes sure the server has processed the fake input, so its events have reached
  // this client before the loop runs.
  gdk_display_sync(gdk_display_get_default());
  run_until_idle(10);
}

// Monotonic microseconds, 0 before the first press. press_button and double_click set it; click
// reads it to decide how long to wait.
gint64 last_press_us = 0;

int double_click_time_ms() {
  gint ms = 250;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &ms, nullptr);
  return ms;
}

// Where (x, y) of the widget's allocation lies in the widget's window.
void widget_origin(GtkWidget* widget, int* x, int* y) {
  *x = 0;
  *y = 0;
  // A widget without its own window draws into an ancestor's, so its allocation is the offset:
  // with an allocation at (40, 12), the widget point (5, 5) is (45, 17) in that window. A widget
  // with its own window counts from (0, 0).
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    *x = allocation.x;
    *y = allocation.y;
  }
}

}  // namespace

bool ensure_gtk() {
  // -1 means not tried yet; afterwards 0 or 1 holds the outcome, so a failed start is not
  // repeated. The environment is set before gtk_init_check, which reads it.
  static int state = -1;
  if (state < 0) {
    std::string rc = data_dir() + "/gtkrc";
    g_setenv("GTK2_RC_FILES", rc.c_str(), TRUE);
    std::string share = data_dir() + "/share";
    const char* old = g_getenv("XDG_DATA_DIRS");
    // The fixture folder comes first so that it wins over the system's data. The usual defaults
    // are spelled out because setting the variable replaces them.
    std::string dirs = share + ":" + (old && *old ? old : "/usr/local/share:/usr/share");
    g_setenv("XDG_DATA_DIRS", dirs.c_str(), TRUE);
    const char* shared = g_getenv("KAL_TEST_SHARED_DISPLAY");
    // An unset or empty variable, or "0", asks for a private server. If that fails DISPLAY stays
    // as it was, and gtk_init_check decides the result.
    if (!(shared && *shared && g_strcmp0(shared, "0") != 0)) start_private_server();
    state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  }
  return state == 1;
}

void run_until_idle(int extra_ms) {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (extra_ms > 0) {
    // Polls with 1 ms sleeps rather than blocking in the main loop, so the deadline holds even
    // when no event arrives.
    gint64 end = g_get_monotonic_time() + gint64(extra_ms) * 1000;
    while (g_get_monotonic_time() < end) {
      if (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
      else
        g_usleep(1000);
    }
  }
  // Sends requests still buffered on this side, then handles what has become pending meanwhile.
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void show_and_focus(GtkWidget* toplevel) {
  gtk_widget_show_all(toplevel);
  // The iterations do not block, so a window that never maps ends the wait after 5 seconds.
  gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!GTK_WIDGET_MAPPED(toplevel) && g_get_monotonic_time() < end) gtk_main_iteration_do(FALSE);
  gdk_window_focus(toplevel->window, GDK_CURRENT_TIME);
  gdk_display_sync(gtk_widget_get_display(toplevel));
  run_until_idle(50);
}

bool have_xtest() { return xtest().usable; }

bool move_pointer(GdkWindow* window, int x, int y) {
  if (!have_xtest() || window == nullptr) return false;
  gint ox = 0, oy = 0;
  // XTest takes root coordinates: with the window's origin at (100, 50), the point (5, 5) becomes
  // (105, 55).
  gdk_window_get_origin(window, &ox, &oy);
  xtest().fake_motion(xdisplay(), gdk_screen_get_number(gdk_drawable_get_screen(window)), ox + x, oy + y, 0);
  settle();
  return true;
}

bool move_pointer(GtkWidget* widget, int x, int y) {
  int dx, dy;
  widget_origin(widget, &dx, &dy);
  return move_pointer(gtk_widget_get_window(widget), x + dx, y + dy);
}

bool press_button(int button) {
  if (!have_xtest()) return false;
  xtest().fake_button(xdisplay(), unsigned(button), 1, 0);
  last_press_us = g_get_monotonic_time();
  settle();
  return true;
}

bool release_button(int button) {
  if (!have_xtest()) return false;
  xtest().fake_button(xdisplay(), unsigned(button), 0, 0);
  settle();
  return true;
}

bool click(GdkWindow* window, int x, int y, int button) {
  if (!have_xtest()) return false;
  // The 100 ms are a margin on top of the double-click time. With 250 ms the quiet time is 350 ms,
  // so a press 200 ms ago leads to a wait of 151 ms; the extra 1 makes up for the division
  // rounding down.
  gint64 quiet_us = gint64(double_click_time_ms() + 100) * 1000;
  gint64 since = g_get_monotonic_time() - last_press_us;
  if (since < quiet_us) run_until_idle(int((quiet_us - since) / 1000) + 1);
  return move_pointer(window, x, y) && press_button(button) && release_button(button);
}

bool click(GtkWidget* widget, int x, int y, int button) {
  int dx, dy;
  widget_origin(widget, &dx, &dy);
  return click(gtk_widget_get_window(widget), x + dx, y + dy, button);
}

bool double_click(GdkWindow* window, int x, int y, int button) {
  if (!click(window, x, y, button)) return false;
  // The second press has to follow within the double-click time, so the
  // two halves are sent without letting the main loop run in between.
  xtest().fake_button(xdisplay(), unsigned(button), 1, 0);
  xtest().fake_button(xdisplay(), unsigned(button), 0, 0);
  // Stamped again for the second press, so that a following click waits from here.
  last_press_us = g_get_monotonic_time();
  settle();
  return true;
}

bool double_click(GtkWidget* widget, int x, int y, int button) {
  int dx, dy;
  widget_origin(widget, &dx, &dy);
  return double_click(gtk_widget_get_window(widget), x + dx, y + dy, button);
}

namespace {

bool fake_key(guint keyval, bool down) {
  if (!have_xtest()) return false;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n) || n == 0) return false;
  // Only the key code of the first match is used; its level is ignored, so no Shift is added here,
  // unlike in press_key.
  guint keycode = keys[0].keycode;
  g_free(keys);
  xtest().fake_key(xdisplay(), keycode, down ? 1 : 0, 0);
  settle();
  return true;
}

}  // namespace

bool key_down(guint keyval) { return fake_key(keyval, true); }
bool key_up(guint keyval) { return fake_key(keyval, false); }

bool press_key(GtkWidget* widget, guint keyval, GdkModifierType modifiers) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (window == nullptr) return false;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (have_xtest() && gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n) && n > 0) {
    // Real key events through the server: gdk_test_simulate_key would
    // also warp the pointer onto the window, which shows up as motion.
    guint keycode = keys[0].keycode;
    // Level 1 is the shifted level of a key. On a US layout "A" shares its key code with "a", so
    // without the added Shift the widget would receive "a".
    if (keys[0].level == 1) modifiers = GdkModifierType(modifiers | GDK_SHIFT_MASK);
    g_free(keys);
    const struct {
      GdkModifierType mask;
      guint keyval;
    } modifier_keys[] = {{GDK_SHIFT_MASK, GDK_Shift_L}, {GDK_CONTROL_MASK, GDK_Control_L}, {GDK_MOD1_MASK, GDK_Alt_L}};
    if (gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN) return false;
    gdk_window_focus(window, GDK_CURRENT_TIME);
    for (const auto& m : modifier_keys)
      if (modifiers & m.mask) key_down(m.keyval);
    xtest().fake_key(xdisplay(), keycode, 1, 0);
    xtest().fake_key(xdisplay(), keycode, 0, 0);
    // The modifiers are held on the server, so leaving one down would alter the input that
    // follows.
    for (const auto& m : modifier_keys)
      if (modifiers & m.mask) key_up(m.keyval);
    settle();
    return true;
  }
  // Also reached when XTest works but no key produces the keyval; g_free accepts the null pointer
  // left when no lookup was made.
  g_free(keys);
  // Without XTest: a sent event at the pointer's place (GDK warps the
  // pointer to the position it is given).
  gint x = -1, y = -1;
  gdk_window_get_pointer(window, &x, &y, nullptr);
  bool ok = gdk_test_simulate_key(window, x, y, keyval, modifiers, GDK_KEY_PRESS) &&
            gdk_test_simulate_key(window, x, y, keyval, modifiers, GDK_KEY_RELEASE);
  settle();
  return ok;
}

GdkPixbuf* grab_pixbuf(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !gtk_widget_get_mapped(widget)) return nullptr;
  // Draws pending changes now, and settle() lets the server finish them, so the pixels read below
  // are not stale.
  gdk_window_process_all_updates();
  settle();
  int x, y;
  widget_origin(widget, &x, &y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  return gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, x, y, 0, 0, allocation.width, allocation.height);
}

bool save_screenshot(GtkWidget* widget, const std::string& png_path) {
  GdkPixbuf* pixbuf = grab_pixbuf(widget);
  if (pixbuf == nullptr) return false;
  bool ok = gdk_pixbuf_save(pixbuf, png_path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return ok;
}

DialogAnswerer::DialogAnswerer(std::vector<int> responses)
    : responses_(responses.begin(), responses.end()) {
  // Signals exist once their class does; the answerer may come before the
  // first widget of the process.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  signal_id_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
  // The hook keeps a raw pointer to this object, which is why the class cannot be copied and the
  // destructor has to remove the hook.
  hook_ = g_signal_add_emission_hook(signal_id_, 0, &DialogAnswerer::on_map, this, nullptr);
}

DialogAnswerer::~DialogAnswerer() { g_signal_remove_emission_hook(signal_id_, hook_); }

gboolean DialogAnswerer::on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
  auto* self = static_cast<DialogAnswerer*>(data);
  // Returning TRUE keeps the hook installed; FALSE would remove it and later dialogs would go
  // unnoticed.
  if (n_values < 1) return TRUE;
  GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (!GTK_IS_DIALOG(object)) return TRUE;
  Seen seen;
  if (const char* title = gtk_window_get_title(GTK_WINDOW(object))) seen.title = title;
  if (GTK_IS_MESSAGE_DIALOG(object)) {
    gchar* text = nullptr;
    gchar* secondary = nullptr;
    g_object_get(object, "text", &text, "secondary-text", &secondary, nullptr);
    seen.text = text ? text : "";
    seen.secondary_text = secondary ? secondary : "";
    g_free(text);
    g_free(secondary);
  }
  // With no response queued, the dialog is still recorded, with GTK_RESPONSE_NONE, but stays open
  // until something else answers it.
  if (!self->responses_.empty()) {
    seen.response = self->responses_.front();
    self->responses_.pop_front();
    // Answer from an idle so the dialog's own run loop is already waiting.
    struct Answer {
      GtkDialog* dialog;
      int response;
    };
    // The reference keeps the dialog alive until the idle runs, and the response is copied, so the
    // callback does not need the answerer any more.
    auto* answer = new Answer{GTK_DIALOG(g_object_ref(object)), seen.response};
    g_idle_add([](gpointer p) -> gboolean {
      auto* a = static_cast<Answer*>(p);
      gtk_dialog_response(a->dialog, a->response);
      g_object_unref(a->dialog);
      delete a;
      // FALSE removes the idle source, so the freed Answer is not used a second time.
      return FALSE;
    }, answer);
  }
  self->seen_.push_back(seen);
  return TRUE;
}

}  // namespace kal::test
