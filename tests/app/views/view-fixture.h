// The fixture of folder-view tests: a throw-away home with the file-system
// layer up, GTK on the test X server, and a folder view of a small folder
// in a window of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-preferences.h"
#include "app/views/dravik-compact-view.h"
#include "app/views/dravik-icon-view.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-standard-view.h"
#include "app/views/dravik-thumbnails-view.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"

namespace kal::test {

class ViewTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    preferences_ = adopt(dravik_preferences_get_default());
  }

  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    window_ = nullptr;
    view_ = nullptr;
    run_until_idle();
    preferences_.reset();
    // The preferences were written: the file monitor holds the news of it
    // for 200 ms, and the file-system layer must not go before.
    run_until_idle(300);
    FileTest::TearDown();
  }

  // The folder "dir" below home with the files of NAMES ("x/" is a
  // folder); returns its absolute name.
  std::string make_folder(const std::vector<std::string>& names, const std::string& dir = "dir") {
    std::string folder = make_dir(dir);
    for (const std::string& name : names) {
      if (!name.empty() && name.back() == '/') make_dir(dir + "/" + name.substr(0, name.size() - 1));
      else make_file(dir + "/" + name, name);
    }
    return folder;
  }

  // A view of TYPE in a window showing FOLDER.
  DravikStandardView* show_view(GType type, const std::string& folder, int width = 640, int height = 480) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    view_ = DRAVIK_STANDARD_VIEW(g_object_new(type, nullptr));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    auto directory = file_for(folder);
    dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(view_), directory.get());
    show_and_focus(window_);
    run_until_idle(50);
    return view_;
  }

  GtkWidget* child() const { return gtk_bin_get_child(GTK_BIN(view_)); }
  RukIconView* icon_view() const { return RUK_ICON_VIEW(child()); }

  // The display names of the rows, in order.
  std::vector<std::string> rows() const {
    std::vector<std::string> names;
    GtkTreeModel* model = GTK_TREE_MODEL(view_->model);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      auto file = adopt(dravik_list_model_get_file(view_->model, &iter));
      names.push_back(file->info->display_name);
    }
    return names;
  }

  // The display names of the selected files, in selection order.
  std::vector<std::string> selected() const {
    std::vector<std::string> names;
    for (GList* lp = dravik_component_get_selected_files(DRAVIK_COMPONENT(view_)); lp; lp = lp->next)
      names.push_back(DRAVIK_FILE(lp->data)->info->display_name);
    return names;
  }

  // The path of the row that shows NAME.
  GtkTreePath* path_of(const std::string& name) const {
    auto list = rows();
    for (size_t i = 0; i < list.size(); i++)
      if (list[i] == name) return gtk_tree_path_new_from_indices(gint(i), -1);
    ADD_FAILURE() << "no row " << name;
    return gtk_tree_path_new_first();
  }

  GtkAction* action(const char* name) const { return gtk_action_group_get_action(view_->action_group, name); }

  Ref<DravikPreferences> preferences_;
  GtkWidget* window_ = nullptr;
  DravikStandardView* view_ = nullptr;
};

// The window's open actions as the launcher provides them, recording what
// was asked.
struct OpenActions {
  explicit OpenActions(DravikStandardView* view) {
    ui_manager = adopt(gtk_ui_manager_new());
    group = adopt(gtk_action_group_new("launcher"));
    for (const char* name : {"open", "open-in-same-window", "open-in-new-window"}) {
      GtkAction* action = gtk_action_new(name, name, nullptr, nullptr);
      g_signal_connect(action, "activate", G_CALLBACK(+[](GtkAction* a, gpointer data) {
                         static_cast<OpenActions*>(data)->activated.push_back(gtk_action_get_name(a));
                       }),
                       this);
      gtk_action_group_add_action(group.get(), action);
      g_object_unref(action);
    }
    gtk_ui_manager_insert_action_group(ui_manager.get(), group.get(), 0);
    dravik_component_set_ui_manager(DRAVIK_COMPONENT(view), ui_manager.get());
  }
  Ref<GtkUIManager> ui_manager;
  Ref<GtkActionGroup> group;
  std::vector<std::string> activated;
};

// Whether the file menu is up after the press, and again after the
// release; the menu is closed from a timeout, since it runs a main loop of
// its own.
struct MenuWatch {
  explicit MenuWatch(GtkWidget* menu) : menu(menu) {
    handler = g_signal_connect_swapped(menu, "map", G_CALLBACK(+[](MenuWatch* self) {
                                         self->maps++;
                                         g_timeout_add(50, [](gpointer m) -> gboolean {
                                           gtk_menu_shell_deactivate(GTK_MENU_SHELL(m));
                                           return FALSE;
                                         }, self->menu);
                                       }),
                                       this);
  }
  ~MenuWatch() { g_signal_handler_disconnect(menu, handler); }
  GtkWidget* menu;
  gulong handler;
  int maps = 0;
};

}  // namespace kal::test
