// DravikIconView: the icon view of the window. Items show the text below
// or beside their icons; fonts, spacings and text widths follow the zoom
// level.
#pragma once

#include "app/views/dravik-abstract-icon-view.h"

G_BEGIN_DECLS

typedef struct _DravikIconViewClass DravikIconViewClass;
typedef struct _DravikIconView DravikIconView;

#define DRAVIK_TYPE_ICON_VIEW (dravik_icon_view_get_type())
#define DRAVIK_ICON_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_ICON_VIEW, DravikIconView))
#define DRAVIK_ICON_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_ICON_VIEW, DravikIconViewClass))
#define DRAVIK_IS_ICON_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_ICON_VIEW))
#define DRAVIK_IS_ICON_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_ICON_VIEW))
#define DRAVIK_ICON_VIEW_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_ICON_VIEW, DravikIconViewClass))

struct _DravikIconViewClass {
  DravikAbstractIconViewClass parent_class;
};

struct _DravikIconView {
  DravikAbstractIconView parent;
};

GType dravik_icon_view_get_type(void) G_GNUC_CONST;

G_END_DECLS
