// The preview panel that file choosers show beside their file list (the
// file's thumbnail or icon, its name and its size), and the look-ups of the
// desktop's shared thumbnail cache behind it.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define RUK_TYPE_THUMBNAIL_PREVIEW (ruk_thumbnail_preview_get_type())
#define RUK_THUMBNAIL_PREVIEW(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_THUMBNAIL_PREVIEW, RukThumbnailPreview))
#define RUK_THUMBNAIL_PREVIEW_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_THUMBNAIL_PREVIEW, RukThumbnailPreviewClass))
#define RUK_IS_THUMBNAIL_PREVIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_THUMBNAIL_PREVIEW))
#define RUK_IS_THUMBNAIL_PREVIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_THUMBNAIL_PREVIEW))
#define RUK_THUMBNAIL_PREVIEW_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_THUMBNAIL_PREVIEW, RukThumbnailPreviewClass))

typedef struct _RukThumbnailPreview RukThumbnailPreview;
typedef struct _RukThumbnailPreviewClass RukThumbnailPreviewClass;

struct _RukThumbnailPreview {
  GtkFrame __parent__;
  GtkWidget* image;
  GtkWidget* name_label;
  GtkWidget* size_label;
};

struct _RukThumbnailPreviewClass {
  GtkFrameClass __parent__;
};

// The two sizes of the cache; any size other than 128 means 256.
#define RUK_THUMBNAIL_SIZE_NORMAL 128
#define RUK_THUMBNAIL_SIZE_LARGE 256

GType ruk_thumbnail_preview_get_type(void) G_GNUC_CONST;

GtkWidget* ruk_thumbnail_preview_new(void) G_GNUC_MALLOC;

// NULL shows that no file is selected.
void ruk_thumbnail_preview_set_uri(RukThumbnailPreview* preview, const gchar* uri);

// Installs a preview as the chooser's preview widget and keeps it updated.
void ruk_gtk_file_chooser_add_thumbnail_preview(GtkFileChooser* chooser);

// The cached thumbnail of the URI whose URI record matches, whatever its
// modification time says.
GdkPixbuf* ruk_thumbnail_lookup_uri(const gchar* uri, gint size, GError** error);

// The valid cached thumbnail of a local file, or a new one made from the
// file and stored in the cache (storing failures are only logged).
GdkPixbuf* ruk_thumbnail_lookup_or_make_file(const gchar* path, gint size, GError** error);

G_END_DECLS
