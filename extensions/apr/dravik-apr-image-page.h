// DravikAprImagePage: the read-only "Image" page of a local image file: its
// format, its size in pixels and the camera data of its Exif block.
#pragma once

#include "extensions/apr/dravik-apr-abstract-page.h"

G_BEGIN_DECLS

#define DRAVIK_APR_TYPE_IMAGE_PAGE (dravik_apr_image_page_get_type())
#define DRAVIK_APR_IMAGE_PAGE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_APR_TYPE_IMAGE_PAGE, DravikAprImagePage))
#define DRAVIK_APR_IS_IMAGE_PAGE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_APR_TYPE_IMAGE_PAGE))

typedef struct _DravikAprImagePage DravikAprImagePage;
typedef struct _DravikAprImagePageClass DravikAprImagePageClass;

struct _DravikAprImagePageClass {
  DravikAprAbstractPageClass parent_class;
};

struct _DravikAprImagePage {
  DravikAprAbstractPage parent_instance;

  GtkWidget* type_label;
  GtkWidget* dimensions_label;
  GtkWidget* exif_labels[12];
};

GType dravik_apr_image_page_get_type(void) G_GNUC_CONST;
void dravik_apr_image_page_register_type(DravikxProviderPlugin* plugin);

G_END_DECLS
