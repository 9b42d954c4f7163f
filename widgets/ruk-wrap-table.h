// A container that places its children on a grid of equal cells, left to
// right, wrapping to a new row at the right edge of its allocation, so the
// number of columns follows the width it is given.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define RUK_TYPE_WRAP_TABLE (ruk_wrap_table_get_type())
#define RUK_WRAP_TABLE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_WRAP_TABLE, RukWrapTable))
#define RUK_WRAP_TABLE_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_WRAP_TABLE, RukWrapTableClass))
#define RUK_IS_WRAP_TABLE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_WRAP_TABLE))
#define RUK_IS_WRAP_TABLE_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_WRAP_TABLE))
#define RUK_WRAP_TABLE_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_WRAP_TABLE, RukWrapTableClass))

typedef struct _RukWrapTable RukWrapTable;
typedef struct _RukWrapTableClass RukWrapTableClass;
typedef struct _RukWrapTablePrivate RukWrapTablePrivate;

struct _RukWrapTable {
  GtkContainer __parent__;
  RukWrapTablePrivate* priv;
};

struct _RukWrapTableClass {
  GtkContainerClass __parent__;
};

GType ruk_wrap_table_get_type(void) G_GNUC_CONST;

GtkWidget* ruk_wrap_table_new(gboolean homogeneous) G_GNUC_MALLOC;

guint ruk_wrap_table_get_col_spacing(const RukWrapTable* table);
void ruk_wrap_table_set_col_spacing(RukWrapTable* table, guint col_spacing);

guint ruk_wrap_table_get_row_spacing(const RukWrapTable* table);
void ruk_wrap_table_set_row_spacing(RukWrapTable* table, guint row_spacing);

gboolean ruk_wrap_table_get_homogeneous(const RukWrapTable* table);
void ruk_wrap_table_set_homogeneous(RukWrapTable* table, gboolean homogeneous);

// Columns of max_child_size that fit into the available width with the
// spacing between them: (max (available, 0) + spacing) / (max_child_size +
// spacing), at least 1; 0 for a negative spacing or a cell width below 1.
gint ruk_wrap_table_get_num_fitting(gint available, gint spacing, gint max_child_size);

G_END_DECLS
