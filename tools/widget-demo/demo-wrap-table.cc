// Page "wrap-table": children on a grid that wraps to the width.
#include <string>

#include "tools/widget-demo/demo.h"
#include "widgets/ruk-wrap-table.h"

namespace {

// Fills a wrap table with buttons and can print where each child ends up. The build function
// creates the children and, with --report-layout, connects this handler to the table's size
// allocation. The handler does not print at once but queues an idle callback, which reads the
// children's allocations and prints index, position and size.
void report_layout(GtkWidget* table, GtkAllocation*, gpointer) {
  // After the table has placed its children.
  g_idle_add(
      [](gpointer data) -> gboolean {
        GList* children = gtk_container_get_children(GTK_CONTAINER(data));
        int i = 0;
        for (GList* node = children; node != nullptr; node = node->next, ++i) {
          GtkAllocation a;
          gtk_widget_get_allocation(GTK_WIDGET(node->data), &a);
          kal::demo::report("child\t%d\t%d\t%d\t%d\t%d", i, a.x, a.y, a.width, a.height);
        }
        g_list_free(children);
        // Balances the reference taken when the idle was queued, which keeps the table's memory
        // valid even if the window is closed before the callback runs.
        g_object_unref(data);
        // Removes the idle source, so each size allocation gives one report.
        return FALSE;
      },
      g_object_ref(table));
}

GtkWidget* build(const kal::demo::Options& options) {
  GtkWidget* table = ruk_wrap_table_new(options.get_bool("homogeneous"));
  ruk_wrap_table_set_col_spacing(RUK_WRAP_TABLE(table), guint(options.get_int("col-spacing", 6)));
  ruk_wrap_table_set_row_spacing(RUK_WRAP_TABLE(table), guint(options.get_int("row-spacing", 6)));
  gtk_container_set_border_width(GTK_CONTAINER(table), guint(options.get_int("border", 6)));
  int width = 0, height = 0;
  // "80x24" sets both numbers, while "80" leaves the height at 0. Text that does not start with a
  // number leaves the width at 0, and the check buttons below are used instead.
  if (options.has("child-size")) sscanf(options.get("child-size").c_str(), "%dx%d", &width, &height);
  int n = options.get_int("children", 14);
  static const char* const emblems[] = {"Important", "Favourite", "Photos", "Work", "Urgent", "Music", "Draft"};
  for (int i = 0; i < n; ++i) {
    GtkWidget* child;
    if (width > 0) {
      child = gtk_button_new_with_label(std::to_string(i).c_str());
      gtk_widget_set_size_request(child, width, height);
    } else {
      // Like the emblem chooser: check buttons of different widths.
      child = gtk_check_button_new_with_label(emblems[i % 7]);
    }
    gtk_container_add(GTK_CONTAINER(table), child);
  }
  if (options.get_bool("report-layout")) g_signal_connect_after(table, "size-allocate", G_CALLBACK(report_layout), nullptr);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // Without horizontal scrolling the table has to wrap to the window's width; rows that do not fit
  // are reached by scrolling down.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), table);
  return scrolled;
}

}  // namespace

KAL_DEMO_PAGE("wrap-table",
              "[--children=N] [--child-size=WxH] [--col-spacing=N] [--row-spacing=N] [--border=N] "
              "[--homogeneous] [--report-layout]",
              build);
