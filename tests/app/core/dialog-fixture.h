// What dialog tests need beside the dialog answerer: a look inside each
// dialog as it maps (its buttons, labels and entry), and a screenshot of
// it once drawn when KAL_TEST_SHOTS_DIR names a folder to put them in.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/kal-gui.h"

namespace kal::test {

// Calls a function with every dialog that maps while it lives, before the
// answerer's reply arrives (that comes from an idle).
class DialogInspector {
 public:
  explicit DialogInspector(std::function<void(GtkDialog*)> look) : look_(std::move(look)) {
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    signal_id_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
    hook_ = g_signal_add_emission_hook(signal_id_, 0, &DialogInspector::on_map, this, nullptr);
  }
  ~DialogInspector() { g_signal_remove_emission_hook(signal_id_, hook_); }
  DialogInspector(const DialogInspector&) = delete;
  DialogInspector& operator=(const DialogInspector&) = delete;

 private:
  static gboolean on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
    GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
    if (object != nullptr && GTK_IS_DIALOG(object)) static_cast<DialogInspector*>(data)->look_(GTK_DIALOG(object));
    return TRUE;
  }
  std::function<void(GtkDialog*)> look_;
  guint signal_id_ = 0;
  gulong hook_ = 0;
};

// The buttons of a dialog's action area, left to right as the button box
// lays them out (in the order of their positions, which the box's child
// list gives in another order for buttons packed at the end).
struct ButtonSeen {
  std::string label;
  int response;
  bool is_default;
};

inline std::vector<ButtonSeen> dialog_buttons(GtkDialog* dialog) {
  GtkWidget* area = gtk_dialog_get_action_area(dialog);
  std::vector<std::pair<int, ButtonSeen>> placed;
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* l = children; l != nullptr; l = l->next) {
    if (!GTK_IS_BUTTON(l->data)) continue;
    GtkWidget* button = GTK_WIDGET(l->data);
    const char* label = gtk_button_get_label(GTK_BUTTON(button));
    int position = 0;
    gtk_container_child_get(GTK_CONTAINER(area), button, "position", &position, nullptr);
    placed.push_back({position, {label ? label : "", gtk_dialog_get_response_for_widget(dialog, button),
                                 gtk_widget_has_default(button) != FALSE}});
  }
  g_list_free(children);
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ButtonSeen> seen;
  for (auto& p : placed) seen.push_back(p.second);
  return seen;
}

// Every descendant of a container of the given type, in depth-first order.
inline void collect_widgets(GtkWidget* widget, GType type, std::vector<GtkWidget*>* found) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found->push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l != nullptr; l = l->next) collect_widgets(GTK_WIDGET(l->data), type, found);
    g_list_free(children);
  }
}

// The widgets of a type in the dialog's content, not those inside its
// buttons; table cells in reading order (row, then column).
inline std::vector<GtkWidget*> dialog_content(GtkDialog* dialog, GType type) {
  std::vector<GtkWidget*> all;
  collect_widgets(gtk_dialog_get_content_area(dialog), type, &all);
  std::vector<std::pair<std::pair<guint, guint>, GtkWidget*>> placed;
  for (GtkWidget* w : all) {
    if (gtk_widget_get_ancestor(w, GTK_TYPE_BUTTON) != nullptr) continue;
    guint top = 0, left = 0;
    GtkWidget* parent = gtk_widget_get_parent(w);
    if (GTK_IS_TABLE(parent))
      gtk_container_child_get(GTK_CONTAINER(parent), w, "top-attach", &top, "left-attach", &left, nullptr);
    placed.push_back({{top, left}, w});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<GtkWidget*> found;
  for (auto& p : placed) found.push_back(p.second);
  return found;
}

inline std::vector<std::string> dialog_label_texts(GtkDialog* dialog) {
  std::vector<std::string> texts;
  for (GtkWidget* label : dialog_content(dialog, GTK_TYPE_LABEL)) texts.push_back(gtk_label_get_text(GTK_LABEL(label)));
  return texts;
}

inline GtkEntry* dialog_entry(GtkDialog* dialog) {
  std::vector<GtkWidget*> entries;
  collect_widgets(GTK_WIDGET(dialog), GTK_TYPE_ENTRY, &entries);
  return entries.empty() ? nullptr : GTK_ENTRY(entries.front());
}

// With KAL_TEST_SHOTS_DIR set: NAME.png of the dialog there, once it is
// drawn, after which the dialog gets RESPONSE. Without it: RESPONSE from
// an idle, as the answerer gives it.
inline void shoot_then_answer(GtkDialog* dialog, const std::string& name, int response) {
  struct Shot {
    GtkDialog* dialog;
    std::string file;
    int response;
  };
  const char* dir = g_getenv("KAL_TEST_SHOTS_DIR");
  auto* shot = new Shot{GTK_DIALOG(g_object_ref(dialog)), dir ? std::string(dir) + "/" + name + ".png" : "", response};
  g_timeout_add(dir ? 600 : 0, [](gpointer data) -> gboolean {
    auto* s = static_cast<Shot*>(data);
    if (!s->file.empty()) {
      EXPECT_TRUE(save_screenshot(GTK_WIDGET(s->dialog), s->file)) << s->file;
    }
    gtk_dialog_response(s->dialog, s->response);
    g_object_unref(s->dialog);
    delete s;
    return FALSE;
  }, shot);
}

}  // namespace kal::test
