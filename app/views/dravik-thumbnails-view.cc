#include "app/views/dravik-thumbnails-view.h"

G_DEFINE_TYPE(DravikThumbnailsView, dravik_thumbnails_view, DRAVIK_TYPE_ICON_VIEW)

static void dravik_thumbnails_view_init(DravikThumbnailsView*) {}

static void dravik_thumbnails_view_class_init(DravikThumbnailsViewClass* klass) {
  DRAVIK_STANDARD_VIEW_CLASS(klass)->zoom_level_property_name = "last-thumbnails-view-zoom-level";
}
