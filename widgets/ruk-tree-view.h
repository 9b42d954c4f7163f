// The toolkit's tree view with an optional single-click mode: one click of
// the first button activates a row, the pointer is a hand over rows, and a
// row under a resting pointer is selected after a timeout. A plain press
// on one of several selected rows keeps them all selected for a drag.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define RUK_TYPE_TREE_VIEW (ruk_tree_view_get_type())
#define RUK_TREE_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_TREE_VIEW, RukTreeView))
#define RUK_TREE_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_TREE_VIEW, RukTreeViewClass))
#define RUK_IS_TREE_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_TREE_VIEW))
#define RUK_IS_TREE_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_TREE_VIEW))
#define RUK_TREE_VIEW_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_TREE_VIEW, RukTreeViewClass))

typedef struct _RukTreeView RukTreeView;
typedef struct _RukTreeViewClass RukTreeViewClass;
typedef struct _RukTreeViewPrivate RukTreeViewPrivate;

struct _RukTreeView {
  GtkTreeView __parent__;
  RukTreeViewPrivate* priv;
};

struct _RukTreeViewClass {
  GtkTreeViewClass __parent__;
};

GType ruk_tree_view_get_type(void) G_GNUC_CONST;

GtkWidget* ruk_tree_view_new(void) G_GNUC_MALLOC;

gboolean ruk_tree_view_get_single_click(const RukTreeView* tree_view);
void ruk_tree_view_set_single_click(RukTreeView* tree_view, gboolean single_click);

guint ruk_tree_view_get_single_click_timeout(const RukTreeView* tree_view);
void ruk_tree_view_set_single_click_timeout(RukTreeView* tree_view, guint single_click_timeout);

G_END_DECLS
