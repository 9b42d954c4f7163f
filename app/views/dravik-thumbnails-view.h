// DravikThumbnailsView: an icon view with a zoom level of its own, so that
// it opens large enough for thumbnails to be of use.
#pragma once

#include "app/views/dravik-icon-view.h"

G_BEGIN_DECLS

typedef struct _DravikThumbnailsViewClass DravikThumbnailsViewClass;
typedef struct _DravikThumbnailsView DravikThumbnailsView;

#define DRAVIK_TYPE_THUMBNAILS_VIEW (dravik_thumbnails_view_get_type())
#define DRAVIK_THUMBNAILS_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_THUMBNAILS_VIEW, DravikThumbnailsView))
#define DRAVIK_THUMBNAILS_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_THUMBNAILS_VIEW, DravikThumbnailsViewClass))
#define DRAVIK_IS_THUMBNAILS_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_THUMBNAILS_VIEW))
#define DRAVIK_IS_THUMBNAILS_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_THUMBNAILS_VIEW))
#define DRAVIK_THUMBNAILS_VIEW_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_THUMBNAILS_VIEW, DravikThumbnailsViewClass))

struct _DravikThumbnailsViewClass {
  DravikIconViewClass parent_class;
};

struct _DravikThumbnailsView {
  DravikIconView parent;
};

GType dravik_thumbnails_view_get_type(void) G_GNUC_CONST;

G_END_DECLS
