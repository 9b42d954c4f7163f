// The chooser button: its label with and without a default application,
// the menu (the default first and once, names as they are), a choice that
// relabels it at once and that other programs read, a failed choice, and
// the chooser dialog for a type without default.
#include "app/dialogs/dravik-chooser-button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/dravik-util.h"
#include "app/dialogs/dravik-chooser-dialog.h"
#include "tests/app/dialogs/chooser-fixture.h"

namespace {

using kal::test::find_widgets;

class ChooserButtonTest : public kal::test::ChooserTest {
 protected:
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    file_.reset();
    ChooserTest::TearDown();
  }

  DravikChooserButton* button_for(const std::string& name) {
    kal::Error error;
    file_ = kal::adopt(dravik_file_get_for_uri(write_file("home/" + name, "x").c_str(), error.out()));
    EXPECT_TRUE(file_) << error.message();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_set_border_width(GTK_CONTAINER(window_), 12);
    gtk_window_set_default_size(GTK_WINDOW(window_), 280, -1);
    GtkWidget* button = dravik_chooser_button_new();
    gtk_container_add(GTK_CONTAINER(window_), button);
    dravik_chooser_button_set_file(DRAVIK_CHOOSER_BUTTON(button), file_.get());
    kal::test::show_and_focus(window_);
    return DRAVIK_CHOOSER_BUTTON(button);
  }
  static GtkLabel* label_of(DravikChooserButton* button) {
    return GTK_LABEL(find_widgets(GTK_WIDGET(button), GTK_TYPE_LABEL).at(0));
  }
  static GtkButton* inner_button(DravikChooserButton* button) {
    return GTK_BUTTON(find_widgets(GTK_WIDGET(button), GTK_TYPE_BUTTON).at(0));
  }

  // Presses the button; the menu that shows is recorded (item labels, "-"
  // for the separator, and whether the label reads mnemonics) and then
  // CHOOSE (an item's label) is activated, or the menu closed.
  std::vector<std::string> press(DravikChooserButton* button, const std::string& choose = "") {
    struct Seen {
      std::vector<std::string> items;
      std::string choose;
    } seen{{}, choose};
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    guint map_id = g_signal_lookup("map", GTK_TYPE_WIDGET);
    gulong hook = g_signal_add_emission_hook(
        map_id, 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
          auto* s = static_cast<Seen*>(data);
          GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
          if (!GTK_IS_MENU(object)) return TRUE;
          GtkWidget* chosen = nullptr;
          GList* items = gtk_container_get_children(GTK_CONTAINER(object));
          for (GList* l = items; l != nullptr; l = l->next) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
            if (child == nullptr || !GTK_IS_LABEL(child)) {
              s->items.push_back("-");
              continue;
            }
            std::string text = gtk_label_get_label(GTK_LABEL(child));
            if (gtk_label_get_use_underline(GTK_LABEL(child))) text += " (mnemonic)";
            s->items.push_back(text);
            if (gtk_label_get_label(GTK_LABEL(child)) == s->choose) chosen = GTK_WIDGET(l->data);
          }
          g_list_free(items);
          struct Act {
            GtkMenuShell* menu;
            GtkWidget* item;
          };
          g_idle_add(
              [](gpointer d) -> gboolean {
                auto* a = static_cast<Act*>(d);
                if (a->item != nullptr)
                  gtk_menu_shell_activate_item(a->menu, a->item, TRUE);
                else
                  gtk_menu_shell_deactivate(a->menu);
                delete a;
                return FALSE;
              },
              new Act{GTK_MENU_SHELL(object), chosen});
          return TRUE;
        },
        &seen, nullptr);
    g_signal_emit_by_name(inner_button(button), "pressed");
    g_signal_remove_emission_hook(map_id, hook);
    return seen.items;
  }

  kal::Ref<DravikFile> file_;
  GtkWidget* window_ = nullptr;
};

TEST_F(ChooserButtonTest, WithoutDefaultTheChooserOpensAtOnce) {
  DravikChooserButton* button = button_for("doc.kdoc");
  GtkLabel* label = label_of(button);
  EXPECT_STREQ(gtk_label_get_text(label), "No application selected");
  EXPECT_EQ(gtk_label_get_attributes(label), dravik_pango_attr_list_italic());
  kal::test::screenshot_if_asked(window_, "chooser-button-none");

  kal::test::DialogAnswerer answerer({GTK_RESPONSE_CANCEL});
  EXPECT_TRUE(press(button).empty()) << "no menu";
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Open With");
  EXPECT_STREQ(gtk_label_get_text(label), "No application selected");
}

TEST_F(ChooserButtonTest, TheDefaultFirstAndOnceThenAChoice) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-doc;");
  desktop_file(system_apps(), "editor.desktop", "My_Editor", "application/x-kaltest-doc;");
  update_caches();
  write_file("home/.local/share/applications/defaults.list",
             "[Default Applications]\napplication/x-kaltest-doc=editor.desktop\n");
  DravikChooserButton* button = button_for("doc.kdoc");
  GtkLabel* label = label_of(button);
  EXPECT_STREQ(gtk_label_get_text(label), "My_Editor");
  EXPECT_EQ(gtk_label_get_attributes(label), nullptr);
  EXPECT_EQ(dravik_chooser_button_get_file(button), file_.get());
  kal::test::screenshot_if_asked(window_, "chooser-button");

  std::vector<std::string> items = press(button);
  // The machine's own applications may follow ours; ours come in order.
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0], "My_Editor");
  EXPECT_EQ(std::count(items.begin(), items.end(), "My_Editor"), 1);
  EXPECT_NE(std::find(items.begin(), items.end(), "Viewer"), items.end());
  EXPECT_EQ(items[items.size() - 2], "-");
  EXPECT_EQ(items.back(), "_Other Application... (mnemonic)");

  // A choice relabels the button at once; the peers read the new default.
  press(button, "Viewer");
  EXPECT_STREQ(gtk_label_get_text(label), "Viewer");
  auto gio = kal::test::run_command({"gio", "mime", "application/x-kaltest-doc"});
  std::string first_line = gio.out.substr(0, gio.out.find('\n'));
  EXPECT_TRUE(g_str_has_suffix(first_line.c_str(), ": viewer.desktop")) << gio.out << gio.err;
  items = press(button);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], "Viewer");
  EXPECT_EQ(std::count(items.begin(), items.end(), "Viewer"), 1);

  // Setting no file keeps the last application on the button.
  dravik_chooser_button_set_file(button, nullptr);
  EXPECT_STREQ(gtk_label_get_text(label), "Viewer");
}

// The default cannot be written: the error, and the label as it was.
TEST_F(ChooserButtonTest, AFailedChoiceKeepsTheLabel) {
  desktop_file(system_apps(), "viewer.desktop", "Viewer", "application/x-kaltest-doc;");
  desktop_file(system_apps(), "editor.desktop", "Editor", "application/x-kaltest-doc;");
  update_caches();
  DravikChooserButton* button = button_for("doc.kdoc");
  GtkLabel* label = label_of(button);
  std::string before = gtk_label_get_text(label);
  ASSERT_NE(before, "No application selected");
  std::string other = before == "Viewer" ? "Editor" : "Viewer";
  // A folder where the list file goes cannot be replaced, also not by root.
  g_mkdir_with_parents(path("home/.config/mimeapps.list").c_str(), 0755);
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  press(button, other);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to set default application for \"doc.kdoc\".");
  EXPECT_EQ(gtk_label_get_text(label), before);
}

}  // namespace
