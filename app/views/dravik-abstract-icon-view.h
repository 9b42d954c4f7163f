// DravikAbstractIconView: the base of the folder views that show files as a
// grid of items (icon, thumbnails and compact views). It puts a RukIconView
// inside the standard view, adds the arrange-items menu, type-ahead on file
// names, the keys and buttons that open items and menus, middle-button
// gestures, and keeps the middle item in the middle when zooming.
#pragma once

#include "app/views/dravik-standard-view.h"
#include "widgets/ruk-icon-view.h"

G_BEGIN_DECLS

typedef struct _DravikAbstractIconViewPrivate DravikAbstractIconViewPrivate;
typedef struct _DravikAbstractIconViewClass DravikAbstractIconViewClass;
typedef struct _DravikAbstractIconView DravikAbstractIconView;

#define DRAVIK_TYPE_ABSTRACT_ICON_VIEW (dravik_abstract_icon_view_get_type())
#define DRAVIK_ABSTRACT_ICON_VIEW(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_ABSTRACT_ICON_VIEW, DravikAbstractIconView))
#define DRAVIK_ABSTRACT_ICON_VIEW_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_ABSTRACT_ICON_VIEW, DravikAbstractIconViewClass))
#define DRAVIK_IS_ABSTRACT_ICON_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_ABSTRACT_ICON_VIEW))
#define DRAVIK_IS_ABSTRACT_ICON_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_ABSTRACT_ICON_VIEW))
#define DRAVIK_ABSTRACT_ICON_VIEW_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_ABSTRACT_ICON_VIEW, DravikAbstractIconViewClass))

struct _DravikAbstractIconViewClass {
  DravikStandardViewClass parent_class;
};

struct _DravikAbstractIconView {
  DravikStandardView parent;
  DravikAbstractIconViewPrivate* priv;
};

GType dravik_abstract_icon_view_get_type(void) G_GNUC_CONST;

// The type-ahead comparison, as the icon view calls it: FALSE when the row's
// name in COLUMN matches KEY, TRUE when it does not. A key with a capital
// letter matches case-sensitively, one without ignores case; the key is a
// glob that must match the start of the name.
gboolean _dravik_abstract_icon_view_search_equal(GtkTreeModel* model, gint column, const gchar* key,
                                                 GtkTreeIter* iter, gpointer view);

// The action a gesture of (dx, dy) pixels stands for, as a path in the
// user-interface manager, or NULL.
const gchar* _dravik_abstract_icon_view_gesture_action(gint dx, gint dy);

G_END_DECLS
