// DravikSizeLabel: the "Size:" value of the properties dialog. A file shows
// its size in bytes, grouped as the locale groups digits, after a short
// human-readable form; a folder is counted in the background, the running
// total of items and bytes shown as it grows, with a throbber that stops
// the count when clicked.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikSizeLabelClass DravikSizeLabelClass;
typedef struct _DravikSizeLabel DravikSizeLabel;
typedef struct _DravikSizeLabelPrivate DravikSizeLabelPrivate;

#define DRAVIK_TYPE_SIZE_LABEL (dravik_size_label_get_type())
#define DRAVIK_SIZE_LABEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_SIZE_LABEL, DravikSizeLabel))
#define DRAVIK_SIZE_LABEL_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_SIZE_LABEL, DravikSizeLabelClass))
#define DRAVIK_IS_SIZE_LABEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_SIZE_LABEL))
#define DRAVIK_IS_SIZE_LABEL_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_SIZE_LABEL))
#define DRAVIK_SIZE_LABEL_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_SIZE_LABEL, DravikSizeLabelClass))

struct _DravikSizeLabelClass {
  GtkHBoxClass parent_class;
};

struct _DravikSizeLabel {
  GtkHBox parent;
  DravikSizeLabelPrivate* priv;
};

GType dravik_size_label_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_size_label_new(void);
// No new reference.
DravikFile* dravik_size_label_get_file(DravikSizeLabel* size_label);
void dravik_size_label_set_file(DravikSizeLabel* size_label, DravikFile* file);

// The text of a size: "N Bytes" with the digits of N grouped by GROUPING
// (the locale's grouping string: group sizes from the last digit on, a 0
// repeating the last size, 127 ending the grouping) and joined by
// SEPARATOR; above 1024 bytes the human-readable size comes first, the
// byte text after it in parentheses. A new string.
gchar* dravik_size_label_format_size(guint64 size, const gchar* grouping, const gchar* separator) G_GNUC_MALLOC;

G_END_DECLS
