// Page "bindings": property bindings between ordinary widgets.
#include "tools/widget-demo/demo.h"
#include "widgets/ruk-binding.h"

namespace {

// Builds a page of spin buttons, a scale, check buttons and a label whose properties are tied
// together by bindings, and prints a line when one of the watched controls changes. The build step
// lays the widgets out in a table, sets the starting values, creates the bindings and connects the
// reporting handlers last. A change made to one widget travels through the bindings to its
// partners, and a partner that changes as a result reports itself through its own handler.
void report_value(GtkSpinButton* spin, gpointer name) {
  kal::demo::report("value\t%s\t%d", static_cast<const char*>(name), gtk_spin_button_get_value_as_int(spin));
}

void report_toggle(GtkToggleButton* toggle, gpointer name) {
  kal::demo::report("active\t%s\t%d", static_cast<const char*>(name), gtk_toggle_button_get_active(toggle));
}

// Returns the widget it was given rather than the label, so a caller can create, attach and keep a
// control in one expression.
GtkWidget* labelled(GtkWidget* table, int row, const char* text, GtkWidget* widget) {
  GtkWidget* label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), label, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 6, 3);
  // Only this column expands, so extra width goes to the controls. The cast is needed because C++
  // turns the combined flags into an integer.
  gtk_table_attach(GTK_TABLE(table), widget, 1, 2, row, row + 1, GtkAttachOptions(GTK_FILL | GTK_EXPAND), GTK_FILL,
                   6, 3);
  return widget;
}

GtkWidget* build(const kal::demo::Options& options) {
  GtkWidget* table = gtk_table_new(6, 2, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);

  // Two-way: either spin button drives the other.
  GtkWidget* first = labelled(table, 0, "First (two-way)", gtk_spin_button_new_with_range(0, 100, 1));
  GtkWidget* second = labelled(table, 1, "Second (two-way)", gtk_spin_button_new_with_range(0, 100, 1));
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(first), options.get_int("value", 42));
  ruk_mutual_binding_new(gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(first)), "value",
                         gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(second)), "value");

  // One-way: the scale follows the first spin button, not the other way.
  GtkWidget* follower = labelled(table, 2, "Follower (one-way)", gtk_hscale_new_with_range(0, 100, 1));
  // A scale keeps its number in its adjustment, so the adjustment is what gets bound.
  ruk_binding_new(gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(first)), "value",
                  gtk_range_get_adjustment(GTK_RANGE(follower)), "value");

  // Negation: two check buttons that always disagree.
  GtkWidget* on = labelled(table, 3, "Negated pair", gtk_check_button_new_with_label("Shown"));
  GtkWidget* off = labelled(table, 4, "", gtk_check_button_new_with_label("Hidden"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(on), options.get_bool("shown", true));
  ruk_mutual_binding_new_with_negation(on, "active", off, "active");

  // The label's sensitivity follows "Shown".
  GtkWidget* label = labelled(table, 5, "Follows \"Shown\"", gtk_label_new("sensitive while Shown is on"));
  ruk_binding_new(on, "active", label, "sensitive");

  // Connected after the starting values and bindings are in place, so changes made during setup
  // print nothing. The names are string literals, which outlive the widgets; the cast only
  // satisfies the non-const user data pointer.
  g_signal_connect(first, "value-changed", G_CALLBACK(report_value), const_cast<char*>("first"));
  g_signal_connect(second, "value-changed", G_CALLBACK(report_value), const_cast<char*>("second"));
  g_signal_connect(on, "toggled", G_CALLBACK(report_toggle), const_cast<char*>("shown"));
  g_signal_connect(off, "toggled", G_CALLBACK(report_toggle), const_cast<char*>("hidden"));
  return table;
}

}  // namespace

KAL_DEMO_PAGE("bindings", "[--value=N] [--shown=0|1]", build);
