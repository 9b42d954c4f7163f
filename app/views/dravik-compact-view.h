// DravikCompactView: the compact list. Names beside small icons, laid out
// in columns, with a font that follows the zoom level.
#pragma once

#include "app/views/dravik-abstract-icon-view.h"

G_BEGIN_DECLS

typedef struct _DravikCompactViewClass DravikCompactViewClass;
typedef struct _DravikCompactView DravikCompactView;

#define DRAVIK_TYPE_COMPACT_VIEW (dravik_compact_view_get_type())
#define DRAVIK_COMPACT_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_COMPACT_VIEW, DravikCompactView))
#define DRAVIK_COMPACT_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_COMPACT_VIEW, DravikCompactViewClass))
#define DRAVIK_IS_COMPACT_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_COMPACT_VIEW))
#define DRAVIK_IS_COMPACT_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_COMPACT_VIEW))
#define DRAVIK_COMPACT_VIEW_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_COMPACT_VIEW, DravikCompactViewClass))

struct _DravikCompactViewClass {
  DravikAbstractIconViewClass parent_class;
};

struct _DravikCompactView {
  DravikAbstractIconView parent;
};

GType dravik_compact_view_get_type(void) G_GNUC_CONST;

G_END_DECLS
