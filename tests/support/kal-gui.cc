#include "tests/support/kal-gui.h"

#include "tests/support/kal-test-env.h"

namespace kal::test {

bool ensure_gtk() {
  static int state = -1;
  if (state < 0) {
    std::string rc = data_dir() + "/gtkrc";
    g_setenv("GTK2_RC_FILES", rc.c_str(), TRUE);
    std::string share = data_dir() + "/share";
    const char* old = g_getenv("XDG_DATA_DIRS");
    std::string dirs = share + ":" + (old && *old ? old : "/usr/local/share:/usr/share");
    g_setenv("XDG_DATA_DIRS", dirs.c_str(), TRUE);
    state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  }
  return state == 1;
}

void run_until_idle(int extra_ms) {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (extra_ms > 0) {
    gint64 end = g_get_monotonic_time() + gint64(extra_ms) * 1000;
    while (g_get_monotonic_time() < end) {
      if (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
      else
        g_usleep(1000);
    }
  }
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void show_and_focus(GtkWidget* toplevel) {
  gtk_widget_show_all(toplevel);
  gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!GTK_WIDGET_MAPPED(toplevel) && g_get_monotonic_time() < end) gtk_main_iteration_do(FALSE);
  gdk_window_focus(toplevel->window, GDK_CURRENT_TIME);
  gdk_display_sync(gtk_widget_get_display(toplevel));
  run_until_idle(50);
}

DialogAnswerer::DialogAnswerer(std::vector<int> responses)
    : responses_(responses.begin(), responses.end()) {
  signal_id_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
  hook_ = g_signal_add_emission_hook(signal_id_, 0, &DialogAnswerer::on_map, this, nullptr);
}

DialogAnswerer::~DialogAnswerer() { g_signal_remove_emission_hook(signal_id_, hook_); }

gboolean DialogAnswerer::on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
  auto* self = static_cast<DialogAnswerer*>(data);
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
  if (!self->responses_.empty()) {
    seen.response = self->responses_.front();
    self->responses_.pop_front();
    // Answer from an idle so the dialog's own run loop is already waiting.
    struct Answer {
      GtkDialog* dialog;
      int response;
    };
    auto* answer = new Answer{GTK_DIALOG(g_object_ref(object)), seen.response};
    g_idle_add([](gpointer p) -> gboolean {
      auto* a = static_cast<Answer*>(p);
      gtk_dialog_response(a->dialog, a->response);
      g_object_unref(a->dialog);
      delete a;
      return FALSE;
    }, answer);
  }
  self->seen_.push_back(seen);
  return TRUE;
}

}  // namespace kal::test
