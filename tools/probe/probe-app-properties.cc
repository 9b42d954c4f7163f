// Probe commands of the properties dialog and its size and emblem pages:
// each shows the real widget on the display and prints what it shows, so
// that scripts (and xdotool) can check it on real files.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-stock.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-emblem-chooser.h"
#include "app/dialogs/dravik-properties-dialog.h"
#include "app/dialogs/dravik-size-label-private.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

using kal::probe::file_argument;
using kal::probe::print_record;

std::string field(const char* text) { return kal::probe::escape_field(text); }

// Each command calls this after its arguments are parsed and before it makes a widget. The display
// is opened first; if that fails, nothing is registered and the command ends with status 1.
bool init_display() {
  if (!kal::probe::open_display()) return false;
  dravik_register_value_transforms();
  dravik_stock_init();
  return true;
}

// "[OPTIONS] FILE": the one file argument, each other argument handed to
// OPTION, which takes it or refuses it; NULL for a refused option, a
// second file or none.
const char* target_argument(int argc, char** argv, const std::function<bool(const char*)>& option) {
  // Only the first argument without a leading "-" becomes the target; a later one goes to the
  // option callback, which refuses it. For "--once a b", "--once" is taken, "a" is the target and
  // "b" is refused, so the result is NULL. A file whose name starts with "-" has to be given as
  // "./-name".
  const char* target = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (target == nullptr && argv[i][0] != '-')
      target = argv[i];
    else if (!option(argv[i]))
      return nullptr;
  }
  return target;
}

// Walks depth first and adds a widget before its children, so the front of the result is the
// outermost and earliest match. Internal children are not visited: a notebook yields its pages but
// not its tab labels.
void collect(GtkWidget* widget, GType type, std::vector<GtkWidget*>* found) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found->push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l != nullptr; l = l->next) collect(GTK_WIDGET(l->data), type, found);
  // Only the list cells belong to the caller; the widgets stay with their container.
  g_list_free(children);
}

// The cast is unchecked: T has to be the instance struct of TYPE or of one of its parents. NULL if
// the tree holds no such widget.
template <typename T>
T* first_of(GtkWidget* widget, GType type) {
  std::vector<GtkWidget*> found;
  collect(widget, type, &found);
  return found.empty() ? nullptr : reinterpret_cast<T*>(found.front());
}

// What a value widget shows: an entry's text, else the text of its first
// shown label.
std::string value_text(GtkWidget* value) {
  if (GTK_IS_ENTRY(value)) return gtk_entry_get_text(GTK_ENTRY(value));
  std::vector<GtkWidget*> labels;
  collect(value, GTK_TYPE_LABEL, &labels);
  // Hidden labels are passed over, so a value widget that holds several labels and shows one of
  // them gives the text on display.
  for (GtkWidget* label : labels)
    if (gtk_widget_get_visible(label)) return gtk_label_get_text(GTK_LABEL(label));
  return "";
}

// Takes a bare label as well as a box with a label somewhere inside, since it serves both the
// table's captions and the notebook's tabs.
std::string caption_text(GtkWidget* caption) {
  GtkLabel* label = GTK_IS_LABEL(caption) ? GTK_LABEL(caption) : first_of<GtkLabel>(caption, GTK_TYPE_LABEL);
  return label != nullptr ? gtk_label_get_text(label) : "";
}

// ---- properties ----------------------------------------------------------------

struct PropertiesRun {
  GtkWidget* dialog = nullptr;
  bool once = false;
  // Set while a print is queued; queue_print() relies on this to keep at most one pending.
  kal::Source idle;
};

GtkNotebook* notebook_of(GtkWidget* dialog) { return first_of<GtkNotebook>(dialog, GTK_TYPE_NOTEBOOK); }

// The rows are read from the notebook's first page, which must be a table with attach child
// properties. They are gathered first and printed afterwards, because the order of the container's
// children need not be the order on screen.
void print_dialog(GtkWidget* dialog) {
  print_record("title\t" + field(gtk_window_get_title(GTK_WINDOW(dialog))));
  GtkNotebook* notebook = notebook_of(dialog);
  GtkWidget* table = gtk_notebook_get_nth_page(notebook, 0);
  // The table's children by row: column 0 the caption, column 1 the value.
  struct Row {
    GtkWidget* caption = nullptr;
    GtkWidget* value = nullptr;
  };
  std::vector<Row> rows;
  GList* children = gtk_container_get_children(GTK_CONTAINER(table));
  for (GList* l = children; l != nullptr; l = l->next) {
    guint top = 0, left = 0, right = 0;
    gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "top-attach", &top, "left-attach", &left,
                            "right-attach", &right, nullptr);
    // Rows are indexed by their top edge, and gaps stay empty. With two rows known, a child at top
    // 4 grows the vector to five; rows 2 and 3 keep NULL widgets unless a later child fills them.
    if (rows.size() <= top) rows.resize(top + 1);
    // A child that spans both columns has left 0 and right 2, so it is no caption and its row is
    // not printed.
    if (left == 0 && right == 1) rows[top].caption = GTK_WIDGET(l->data);
    if (left == 1) rows[top].value = GTK_WIDGET(l->data);
  }
  g_list_free(children);
  for (const Row& row : rows) {
    if (row.caption == nullptr || row.value == nullptr) continue;
    // The dialog's hidden rows are left out, so the output matches what a user sees.
    if (!gtk_widget_get_visible(row.caption) || !gtk_widget_get_visible(row.value)) continue;
    print_record("row\t" + field(caption_text(row.caption).c_str()) + "\t" + field(value_text(row.value).c_str()));
  }
  for (gint n = 0; n < gtk_notebook_get_n_pages(notebook); ++n) {
    GtkWidget* page = gtk_notebook_get_nth_page(notebook, n);
    if (!gtk_widget_get_visible(page)) continue;
    GtkWidget* tab = gtk_notebook_get_tab_label(notebook, page);
    print_record("tab\t" + field(tab != nullptr ? caption_text(tab).c_str() : ""));
  }
  print_record("end");
}

DravikSizeLabel* size_label_of(GtkWidget* dialog) {
  return first_of<DravikSizeLabel>(dialog, DRAVIK_TYPE_SIZE_LABEL);
}

// Timeout callback: TRUE keeps the source, so the test is repeated every 20 ms while the first
// total is awaited; FALSE ends it after one print. Without --once it prints at the first call,
// whatever the count's state.
gboolean print_when_settled(gpointer data) {
  auto* run = static_cast<PropertiesRun*>(data);
  // A folder's first total comes from its count; print it rather than the
  // "Calculating..." that stands before it.
  if (run->once && _dravik_size_label_is_counting(size_label_of(run->dialog)) &&
      std::strcmp(gtk_label_get_text(_dravik_size_label_get_label(size_label_of(run->dialog))),
                  "Calculating...") == 0)
    return TRUE;
  // Returning FALSE ends this source, so its id is dropped first. A change signalled during the
  // print can then queue a new one, and the later remove() meets no finished id.
  run->idle.forget();
  print_dialog(run->dialog);
  // Destroying the dialog also ends the main loop, through the "destroy" handler in
  // cmd_properties().
  if (run->once) gtk_widget_destroy(run->dialog);
  return FALSE;
}

// Joins a burst of "changed" signals into one print, 20 ms or more after the first of them. The
// low priority lets the dialog's own pending work go ahead.
void queue_print(PropertiesRun* run) {
  if (!run->idle) run->idle = kal::Source(g_timeout_add_full(G_PRIORITY_LOW, 20, print_when_settled, run, nullptr));
}

int cmd_properties(int argc, char** argv) {
  PropertiesRun run;
  const char* target = target_argument(argc, argv, [&](const char* option) {
    if (std::strcmp(option, "--once") != 0) return false;
    run.once = true;
    return true;
  });
  if (target == nullptr) return kal::probe::usage_error(argv[0]);
  if (!init_display()) return 1;
  kal::probe::VfsLayer layer;
  auto file = file_argument(target);
  if (!file) return 1;

  run.dialog = dravik_properties_dialog_new();
  // Both ways out pass here: the user closing the dialog and the --once print destroying it.
  g_signal_connect(run.dialog, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(run.dialog), file.get());
  g_signal_connect_swapped(file.get(), "changed", G_CALLBACK(queue_print), &run);
  g_signal_connect_swapped(file.get(), "renamed", G_CALLBACK(+[](DravikFile* f) {
                             print_record("renamed\t" + field(f->info->display_name));
                           }),
                           file.get());
  gtk_widget_show(run.dialog);
  // The first print takes the queued path too, so that --once can wait for a folder's total.
  queue_print(&run);
  gtk_main();
  // The run lives on this stack frame and its dialog is gone by now, so neither the file's signal
  // nor a queued print may reach it any more.
  g_signal_handlers_disconnect_by_data(file.get(), &run);
  run.idle.remove();
  return 0;
}

// ---- size-label ----------------------------------------------------------------

struct SizeRun {
  DravikSizeLabel* label = nullptr;
  // check_end() is called from idle callbacks and from the poll; this flag keeps "end" and the
  // quit to a single time.
  bool ended = false;
  kal::Source stop;
};

void check_end(SizeRun* run) {
  if (run->ended || _dravik_size_label_is_counting(run->label)) return;
  run->ended = true;
  print_record("end");
  gtk_main_quit();
}

int cmd_size_label(int argc, char** argv) {
  long stop_after = -1;
  const char* target = target_argument(argc, argv, [&](const char* option) {
    if (std::strncmp(option, "--stop-after=", 13) != 0) return false;
    char* end = nullptr;
    stop_after = std::strtol(option + 13, &end, 10);
    // Refuses an empty number, trailing characters and negatives: "250" passes, "", "5x" and "-1"
    // do not. -1 stays free to mean that no stop was asked for.
    return end != option + 13 && *end == '\0' && stop_after >= 0;
  });
  if (target == nullptr) return kal::probe::usage_error(argv[0]);
  if (!init_display()) return 1;
  kal::probe::VfsLayer layer;
  auto file = file_argument(target);
  if (!file) return 1;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 360, -1);
  SizeRun run;
  run.label = DRAVIK_SIZE_LABEL(dravik_size_label_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(run.label));
  gtk_widget_show_all(window);
  GtkLabel* text = _dravik_size_label_get_label(run.label);
  // Connected before the file is set, so texts that setting it produces are printed as well.
  g_signal_connect(text, "notify::label", G_CALLBACK(+[](GtkLabel* l, GParamSpec*, SizeRun* r) {
                     print_record("text\t" + field(gtk_label_get_text(l)));
                     // The label changes before the job says it finished.
                     g_idle_add([](gpointer data) -> gboolean {
                       check_end(static_cast<SizeRun*>(data));
                       return FALSE;
                     }, r);
                   }),
                   &run);
  GtkWidget* box = _dravik_size_label_get_throbber_box(run.label);
  g_signal_connect(box, "notify::visible", G_CALLBACK(+[](GtkWidget* w, GParamSpec*, SizeRun*) {
                     print_record(std::string("throbber\t") + (gtk_widget_get_visible(w) ? "shown" : "hidden"));
                   }),
                   &run);
  dravik_size_label_set_file(run.label, file.get());
  // No count was started, so there is nothing to wait for and the main loop is never entered.
  if (!_dravik_size_label_is_counting(run.label)) {
    print_record("end");
    gtk_widget_destroy(window);
    return 0;
  }
  // The finished job ends the count without a change of the text when the
  // last total was shown already.
  kal::Source poll(g_timeout_add(50, [](gpointer data) -> gboolean {
    check_end(static_cast<SizeRun*>(data));
    return TRUE;
  }, &run));
  if (stop_after >= 0)
    run.stop = kal::Source(g_timeout_add(static_cast<guint>(stop_after), [](gpointer data) -> gboolean {
      auto* r = static_cast<SizeRun*>(data);
      // Both returns below end this one-shot source, so its id is dropped before either.
      r->stop.forget();
      GtkWidget* b = _dravik_size_label_get_throbber_box(r->label);
      if (!gtk_widget_get_visible(b)) {
        print_record("click\tno throbber");
        return FALSE;
      }
      print_record("click");
      // A press on the throbber, as the pointer gives it.
      GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
      // gdk_event_free() releases the event's window, so the event needs a reference of its own.
      event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(b)));
      event->button.button = 1;
      event->button.send_event = TRUE;
      event->button.time = GDK_CURRENT_TIME;
      gtk_widget_event(b, event);
      gdk_event_free(event);
      return FALSE;
    }, &run));
  gtk_main();
  run.stop.remove();
  // Disconnected before the window is destroyed, so that changes during teardown print no further
  // records.
  g_signal_handlers_disconnect_by_data(text, &run);
  g_signal_handlers_disconnect_by_data(box, &run);
  gtk_widget_destroy(window);
  return 0;
}

// ---- emblems --------------------------------------------------------------------

std::string emblem_list(DravikFile* file) {
  std::string names;
  GList* emblems = dravik_file_get_emblem_names(file);
  for (GList* l = emblems; l != nullptr; l = l->next) {
    if (!names.empty()) names += ";";
    names += static_cast<const char*>(l->data);
  }
  // Frees the list cells alone; the name strings are not released here.
  g_list_free(emblems);
  return names;
}

int cmd_emblems(int argc, char** argv) {
  std::vector<std::string> toggles;
  const char* target = target_argument(argc, argv, [&](const char* option) {
    if (std::strncmp(option, "--toggle=", 9) != 0 || option[9] == '\0') return false;
    // Toggles are kept in the order given, and repeats count: the same name twice clicks its
    // button twice.
    toggles.push_back(option + 9);
    return true;
  });
  if (target == nullptr) return kal::probe::usage_error(argv[0]);
  if (!init_display()) return 1;
  kal::probe::VfsLayer layer;
  auto file = file_argument(target);
  if (!file) return 1;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 360);
  GtkWidget* chooser = dravik_emblem_chooser_new();
  gtk_container_add(GTK_CONTAINER(window), chooser);
  dravik_emblem_chooser_set_file(DRAVIK_EMBLEM_CHOOSER(chooser), file.get());
  gtk_widget_show_all(window);
  while (gtk_events_pending()) gtk_main_iteration();

  std::vector<GtkWidget*> buttons;
  // Collected once, after the pending events have run. The pointers are used for every toggle
  // below, so the chooser has to keep its buttons through the clicks.
  collect(chooser, GTK_TYPE_CHECK_BUTTON, &buttons);
  auto name_of = [](GtkWidget* button) {
    // Every check button in the chooser must carry this name; toggles are matched against it and
    // not against the visible label.
    return static_cast<const char*>(g_object_get_data(G_OBJECT(button), "dravik-emblem"));
  };
  for (GtkWidget* button : buttons) {
    GtkLabel* label = first_of<GtkLabel>(button, GTK_TYPE_LABEL);
    print_record("emblem\t" + field(name_of(button)) + "\t" + field(label ? gtk_label_get_text(label) : "") + "\t" +
                 (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) ? "on" : "off"));
  }
  int status = 0;
  for (const std::string& toggle : toggles) {
    GtkWidget* found = nullptr;
    for (GtkWidget* button : buttons)
      if (toggle == name_of(button)) found = button;
    // An unknown name makes the exit status 1, but the remaining toggles are still carried out.
    if (found == nullptr) {
      std::fprintf(stderr, "kalmora-probe: no emblem button \"%s\"\n", toggle.c_str());
      status = 1;
      continue;
    }
    // Emits the button's click as a user's press would, so the chooser's own handlers run; the
    // pending events are then worked off before the new state is printed.
    gtk_button_clicked(GTK_BUTTON(found));
    while (gtk_events_pending()) gtk_main_iteration();
    print_record("toggled\t" + field(toggle.c_str()) + "\t" +
                 (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(found)) ? "on" : "off"));
  }
  // Read from the file rather than from the buttons, so the record shows what the toggles did to
  // the file itself.
  print_record("emblems\t" + field(emblem_list(file.get()).c_str()));
  gtk_widget_destroy(window);
  return status;
}

}  // namespace

KAL_PROBE_COMMAND("properties", "[--once] PATH", cmd_properties);
KAL_PROBE_COMMAND("size-label", "[--stop-after=MS] PATH", cmd_size_label);
KAL_PROBE_COMMAND("emblems", "[--toggle=NAME]... PATH", cmd_emblems);
