// A GTK module the end-to-end tests load into the real program
// (GTK_MODULES=/path/libkal-window-spy.so, KAL_SPY_LOG=FILE): it writes
// what each window shows when it maps, and what every window shows when
// the program gets SIGUSR1, so that a test driving the program with
// xdotool can read the texts of its dialogs, which no X property holds.
//
// Records, one per line, fields separated by a tab (tabs, newlines and
// backslashes in texts written as \t, \n and \\):
//   map|dump  TITLE  TYPE-NAME  XID   a window that mapped, or one of a dump
//   label     TEXT
//   entry     TEXT  editable|read-only  sensitive|insensitive
//   check     LABEL  on|off  sensitive|insensitive
//   button    LABEL  default|-  sensitive|insensitive
//   end                            after each window
// Only visible widgets are written; a button's own label is not repeated
// as a label record.
#include <glib-unix.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdio.h>

#include <string>

namespace {

std::string log_file;

std::string escaped(const gchar* text) {
  std::string out;
  for (const gchar* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    switch (*p) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default: out += *p; break;
    }
  }
  return out;
}

const char* sensitivity(GtkWidget* widget) { return gtk_widget_is_sensitive(widget) ? "sensitive" : "insensitive"; }

// The text a button shows: its label, the stock item's label, or the
// first label inside it.
std::string button_text(GtkWidget* button);

void find_label(GtkWidget* widget, gpointer data) {
  auto* text = static_cast<std::string*>(data);
  if (!text->empty()) return;
  if (GTK_IS_LABEL(widget)) {
    *text = gtk_label_get_text(GTK_LABEL(widget));
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), find_label, data);
  }
}

std::string button_text(GtkWidget* button) {
  std::string text;
  gtk_container_forall(GTK_CONTAINER(button), find_label, &text);
  if (!text.empty()) return text;
  const gchar* label = gtk_button_get_label(GTK_BUTTON(button));
  return label != nullptr ? label : "";
}

void walk(GtkWidget* widget, gpointer data) {
  auto* out = static_cast<std::string*>(data);
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_CHECK_BUTTON(widget)) {
    *out += "check\t" + escaped(button_text(widget).c_str()) + "\t" +
            (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "on" : "off") + "\t" + sensitivity(widget) + "\n";
    return;
  }
  if (GTK_IS_BUTTON(widget)) {
    *out += "button\t" + escaped(button_text(widget).c_str()) + "\t" + (gtk_widget_has_default(widget) ? "default" : "-") +
            "\t" + sensitivity(widget) + "\n";
    return;
  }
  if (GTK_IS_LABEL(widget)) {
    *out += "label\t" + escaped(gtk_label_get_text(GTK_LABEL(widget))) + "\n";
    return;
  }
  if (GTK_IS_ENTRY(widget)) {
    *out += "entry\t" + escaped(gtk_entry_get_text(GTK_ENTRY(widget))) + "\t" +
            (gtk_editable_get_editable(GTK_EDITABLE(widget)) ? "editable" : "read-only") + "\t" +
            sensitivity(widget) + "\n";
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), walk, data);
}

void write_window(GtkWindow* window, const char* kind) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  gulong xid = gdk_window != nullptr ? GDK_WINDOW_XID(gdk_window) : 0;
  std::string out = std::string(kind) + "\t" + escaped(gtk_window_get_title(window)) + "\t" +
                    G_OBJECT_TYPE_NAME(window) + "\t" + std::to_string(xid) + "\n";
  gtk_container_forall(GTK_CONTAINER(window), walk, &out);
  out += "end\n";
  FILE* file = fopen(log_file.c_str(), "a");
  if (file == nullptr) return;
  fputs(out.c_str(), file);
  fclose(file);
}

gboolean on_map(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  // Popup menus and tooltips are windows too; only the user's windows count.
  if (GTK_IS_WINDOW(widget) && gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL)
    write_window(GTK_WINDOW(widget), "map");
  return TRUE;
}

gboolean on_dump(gpointer) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l != nullptr; l = l->next) {
    auto* window = GTK_WINDOW(l->data);
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL)
      write_window(window, "dump");
  }
  g_list_free(windows);
  FILE* file = fopen(log_file.c_str(), "a");
  if (file != nullptr) {
    fputs("dumped\n", file);
    fclose(file);
  }
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  const gchar* file = g_getenv("KAL_SPY_LOG");
  if (file == nullptr) return;
  log_file = file;
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));  // registers its signals
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, nullptr, nullptr);
  g_unix_signal_add(SIGUSR1, on_dump, nullptr);
}
