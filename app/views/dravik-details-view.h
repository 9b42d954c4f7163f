// DravikDetailsView: the detailed list. A tree view with one column per
// column of the shared column model (name with icon, size, type, dates,
// owner, group, permissions, MIME type, natural order), kept in the model's
// order, visibility and widths in every open view at once; a header click
// sorts, the font follows the zoom level, and "Configure _Columns..." opens
// the column editor.
//
// Property "fixed-columns" (boolean, follows the preference
// "last-details-view-fixed-columns"): the columns keep their widths and the
// rows a fixed height instead of growing with their contents.
#pragma once

#include "app/views/dravik-standard-view.h"

G_BEGIN_DECLS

typedef struct _DravikDetailsViewClass DravikDetailsViewClass;
typedef struct _DravikDetailsView DravikDetailsView;
typedef struct _DravikDetailsViewPrivate DravikDetailsViewPrivate;

#define DRAVIK_TYPE_DETAILS_VIEW (dravik_details_view_get_type())
#define DRAVIK_DETAILS_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_DETAILS_VIEW, DravikDetailsView))
#define DRAVIK_DETAILS_VIEW_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_DETAILS_VIEW, DravikDetailsViewClass))
#define DRAVIK_IS_DETAILS_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_DETAILS_VIEW))
#define DRAVIK_IS_DETAILS_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_DETAILS_VIEW))
#define DRAVIK_DETAILS_VIEW_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_DETAILS_VIEW, DravikDetailsViewClass))

struct _DravikDetailsViewClass {
  DravikStandardViewClass parent_class;
};

struct _DravikDetailsView {
  DravikStandardView parent;
  DravikDetailsViewPrivate* priv;
};

GType dravik_details_view_get_type(void) G_GNUC_CONST;

gboolean dravik_details_view_get_fixed_columns(DravikDetailsView* view);
void dravik_details_view_set_fixed_columns(DravikDetailsView* view, gboolean fixed_columns);

G_END_DECLS
