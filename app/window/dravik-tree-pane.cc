#include "app/window/dravik-tree-pane.h"

#include "app/core/dravik-component.h"
#include "app/core/dravik-side-pane.h"
#include "app/window/dravik-tree-view.h"
#include "widgets/ruk-binding.h"

namespace {

enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SELECTED_FILES, PROP_SHOW_HIDDEN, PROP_UI_MANAGER };

}  // namespace

struct _DravikTreePane {
  GtkScrolledWindow parent;

  DravikFile* current_directory;  // referenced, or NULL
  GtkWidget* view;
  gboolean show_hidden;
};

static void dravik_tree_pane_navigator_init(DravikNavigatorIface* iface);
static void dravik_tree_pane_component_init(DravikComponentIface* iface);
static void dravik_tree_pane_side_pane_init(DravikSidePaneIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikTreePane, dravik_tree_pane, GTK_TYPE_SCROLLED_WINDOW,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_tree_pane_navigator_init)
                            G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_COMPONENT, dravik_tree_pane_component_init)
                                G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_SIDE_PANE, dravik_tree_pane_side_pane_init))

static void dravik_tree_pane_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = [](DravikNavigator* navigator) -> DravikFile* {
    return DRAVIK_TREE_PANE(navigator)->current_directory;
  };
  iface->set_current_directory = [](DravikNavigator* navigator, DravikFile* directory) {
    auto* pane = DRAVIK_TREE_PANE(navigator);
    if (directory != nullptr) g_object_ref(directory);
    if (pane->current_directory != nullptr) g_object_unref(pane->current_directory);
    pane->current_directory = directory;
    g_object_notify(G_OBJECT(pane), "current-directory");
  };
}

static void dravik_tree_pane_component_init(DravikComponentIface* iface) {
  iface->get_selected_files = [](DravikComponent*) -> GList* { return nullptr; };
  iface->set_selected_files = [](DravikComponent*, GList*) {};
  iface->get_ui_manager = [](DravikComponent*) -> GtkUIManager* { return nullptr; };
  iface->set_ui_manager = [](DravikComponent*, GtkUIManager*) {};
}

static void dravik_tree_pane_side_pane_init(DravikSidePaneIface* iface) {
  iface->get_show_hidden = [](DravikSidePane* side_pane) -> gboolean {
    return DRAVIK_TREE_PANE(side_pane)->show_hidden;
  };
  iface->set_show_hidden = [](DravikSidePane* side_pane, gboolean show_hidden) {
    auto* pane = DRAVIK_TREE_PANE(side_pane);
    show_hidden = !!show_hidden;
    if (pane->show_hidden == show_hidden) return;
    pane->show_hidden = show_hidden;
    g_object_notify(G_OBJECT(pane), "show-hidden");
  };
}

static void dravik_tree_pane_init(DravikTreePane* pane) {
  // No adjustments of its own: the scrolled window makes them.
  gtk_scrolled_window_set_hadjustment(GTK_SCROLLED_WINDOW(pane), nullptr);
  gtk_scrolled_window_set_vadjustment(GTK_SCROLLED_WINDOW(pane), nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(pane), GTK_SHADOW_IN);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pane), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  pane->view = dravik_tree_view_new();
  g_signal_connect_swapped(pane->view, "change-directory", G_CALLBACK(dravik_navigator_change_directory), pane);
  ruk_binding_new(pane, "current-directory", pane->view, "current-directory");
  ruk_binding_new(pane, "show-hidden", pane->view, "show-hidden");
  gtk_container_add(GTK_CONTAINER(pane), pane->view);
  gtk_widget_show(pane->view);
}

static void dravik_tree_pane_dispose(GObject* object) {
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(object), nullptr);
  dravik_component_set_selected_files(DRAVIK_COMPONENT(object), nullptr);
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(object), nullptr);
  G_OBJECT_CLASS(dravik_tree_pane_parent_class)->dispose(object);
}

static void dravik_tree_pane_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* pane = DRAVIK_TREE_PANE(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, pane->current_directory); break;
    case PROP_SELECTED_FILES: g_value_set_boxed(value, nullptr); break;
    case PROP_SHOW_HIDDEN: g_value_set_boolean(value, pane->show_hidden); break;
    case PROP_UI_MANAGER: g_value_set_object(value, nullptr); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_tree_pane_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(object), DRAVIK_FILE(g_value_get_object(value)));
      break;
    case PROP_SHOW_HIDDEN:
      dravik_side_pane_set_show_hidden(DRAVIK_SIDE_PANE(object), g_value_get_boolean(value));
      break;
    case PROP_SELECTED_FILES:
    case PROP_UI_MANAGER: break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_tree_pane_class_init(DravikTreePaneClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_tree_pane_dispose;
  gobject_class->get_property = dravik_tree_pane_get_property;
  gobject_class->set_property = dravik_tree_pane_set_property;
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_SHOW_HIDDEN, "show-hidden");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");
}
