// The fixture of the side-pane tests: a pane in a window of its own under
// the test X server, rows found by their names, the context menu read and
// used as the user would, and a second window that drags URIs.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/dravik-navigator.h"
#include "app/core/dravik-stock.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/window/window-fixture.h"

namespace kal::test {

class SidePaneTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xtest()) GTEST_SKIP() << "no XTest";
    dravik_stock_init();
  }
  void TearDown() override {
    for (GtkWidget* window : windows_) gtk_widget_destroy(window);
    windows_.clear();
    run_until_idle(50);
    WindowPartTest::TearDown();
  }

  // PANE in a window of its own, shown and focused.
  GtkWidget* show_in_window(GtkWidget* pane, int width = 280, int height = 460) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_container_add(GTK_CONTAINER(window), pane);
    windows_.push_back(window);
    show_and_focus(window);
    run_until_idle(50);
    return window;
  }
  static GtkTreeView* view_of(GtkWidget* pane) { return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(pane))); }

  // The path of the row reached through NAMES, one level each (NAME_COLUMN
  // holds the names); NULL when there is none.
  static GtkTreePath* find_row(GtkTreeView* view, gint name_column, const std::vector<std::string>& names) {
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter parent;
    GtkTreeIter iter;
    bool top = true;
    for (const std::string& name : names) {
      bool found = false;
      for (gboolean valid = gtk_tree_model_iter_children(model, &iter, top ? nullptr : &parent); valid && !found;
           valid = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, name_column, &text, -1);
        found = text != nullptr && name == text;
        g_free(text);
        if (found) parent = iter;
      }
      if (!found) return nullptr;
      top = false;
    }
    return gtk_tree_model_get_path(model, &parent);
  }
  static std::vector<std::string> names_below(GtkTreeView* view, gint name_column, GtkTreePath* path) {
    std::vector<std::string> names;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter parent;
    GtkTreeIter iter;
    bool top = path == nullptr || !gtk_tree_model_get_iter(model, &parent, path);
    for (gboolean valid = gtk_tree_model_iter_children(model, &iter, top ? nullptr : &parent); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
      gchar* text = nullptr;
      gtk_tree_model_get(model, &iter, name_column, &text, -1);
      names.push_back(text != nullptr ? text : "");
      g_free(text);
    }
    return names;
  }
  // The row's background area in the view's bin window.
  static GdkRectangle row_area(GtkTreeView* view, GtkTreePath* path) {
    GdkRectangle area;
    gtk_tree_view_get_background_area(view, path, gtk_tree_view_get_column(view, 0), &area);
    return area;
  }
  static GdkWindow* bin(GtkTreeView* view) { return gtk_tree_view_get_bin_window(view); }
  // Clicks into the row: BUTTON, at DY pixels below its top (-1: the
  // middle), at x 60.
  static void click_row(GtkTreeView* view, GtkTreePath* path, int button = 1, int dy = -1) {
    GdkRectangle area = row_area(view, path);
    click(bin(view), 60, area.y + (dy < 0 ? area.height / 2 : dy), button);
    run_until_idle(50);
  }

  // The items of the context menu of the view's selected row, as
  // "LABEL=1" (sensitive) or "LABEL=0", "-" for separators. With CHOOSE,
  // that item is activated while the menu is up.
  static std::vector<std::string> context_menu(GtkWidget* view, const std::string& choose = "") {
    struct Menu {
      std::vector<std::string> items;
      std::string choose;
      bool done = false;
    } menu{{}, choose};
    guint source = g_timeout_add(
        100,
        [](gpointer data) -> gboolean {
          auto* m = static_cast<Menu*>(data);
          GList* toplevels = gtk_window_list_toplevels();
          for (GList* lp = toplevels; lp != nullptr && !m->done; lp = lp->next) {
            GtkWidget* child = GTK_IS_BIN(lp->data) ? gtk_bin_get_child(GTK_BIN(lp->data)) : nullptr;
            if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_visible(GTK_WIDGET(lp->data))) continue;
            m->done = true;
            GtkWidget* chosen = nullptr;
            GList* items = gtk_container_get_children(GTK_CONTAINER(child));
            for (GList* ip = items; ip != nullptr; ip = ip->next) {
              GtkWidget* item = GTK_WIDGET(ip->data);
              GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
              if (GTK_IS_SEPARATOR_MENU_ITEM(item) || label == nullptr || !GTK_IS_LABEL(label)) {
                m->items.push_back("-");
                continue;
              }
              std::string text = gtk_label_get_label(GTK_LABEL(label));
              m->items.push_back(text + "=" + (gtk_widget_is_sensitive(item) ? "1" : "0"));
              if (text == m->choose) chosen = item;
            }
            g_list_free(items);
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(child));
            if (chosen != nullptr) gtk_menu_item_activate(GTK_MENU_ITEM(chosen));
          }
          g_list_free(toplevels);
          return !m->done;
        },
        &menu);
    gboolean handled = FALSE;
    g_signal_emit_by_name(view, "popup-menu", &handled);
    if (!menu.done) g_source_remove(source);
    return menu.items;
  }

  // A window whose label drags URIS (text/uri-list) with the actions
  // offered.
  GtkWidget* drag_source(const std::vector<std::string>& uris,
                         GdkDragAction actions = GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK)) {
    uris_.clear();
    for (const std::string& uri : uris) uris_ += uri + "\r\n";
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 60);
    gtk_window_move(GTK_WINDOW(window), 600, 20);
    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, actions);
    g_signal_connect(box, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                                    std::string* text) {
                       gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                              reinterpret_cast<const guchar*>(text->data()), gint(text->size()));
                     }),
                     &uris_);
    windows_.push_back(window);
    show_and_focus(window);
    run_until_idle(50);
    drag_box_ = box;
    return box;
  }

  // Presses on the drag source, moves to (X, Y) of WINDOW in small steps,
  // runs WHILE_HELD (if any) there, and lets go.
  void drag_to(GdkWindow* window, int x, int y, const std::function<void()>& while_held = {}) {
    drag_from_to(gtk_widget_get_window(drag_box_), 20, 20, window, x, y, while_held);
  }
  static void drag_from_to(GdkWindow* from, int fx, int fy, GdkWindow* to, int x, int y,
                           const std::function<void()>& while_held = {}) {
    // Far enough from the last press that this one is no double click.
    gint double_click_ms = 250;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms, nullptr);
    run_until_idle(double_click_ms + 100);
    move_pointer(from, fx, fy);
    run_until_idle(30);
    press_button(1);
    for (int step = 1; step <= 6; ++step) {
      move_pointer(from, fx + step * 4, fy + step * 4);
      run_until_idle(20);
    }
    for (int step = 0; step < 4; ++step) {
      move_pointer(to, x, y + (step % 2));
      run_until_idle(40);
    }
    if (while_held) while_held();
    release_button(1);
    run_until_idle(300);
  }

  std::vector<GtkWidget*> windows_;
  std::string uris_;
  GtkWidget* drag_box_ = nullptr;
};

}  // namespace kal::test
