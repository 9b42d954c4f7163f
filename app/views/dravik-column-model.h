// DravikColumnModel: how the details view lays out its ten columns (the
// DravikColumn values 0 to 9): their display order, which are shown and the
// width of each. One shared record, kept in the three
// "last-details-view-*" preferences; it follows their changes by others
// and tells its users through "columns-changed" (order or visibility
// changed, never for a width).
//
// It also is a ten-row list GtkTreeModel, one row per column in display
// order, with the columns of DravikColumnModelColumn, which the column
// editor shows and edits.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-enum-types.h"

G_BEGIN_DECLS

typedef struct _DravikColumnModelClass DravikColumnModelClass;
typedef struct _DravikColumnModel DravikColumnModel;
typedef struct _DravikColumnModelPrivate DravikColumnModelPrivate;

#define DRAVIK_TYPE_COLUMN_MODEL (dravik_column_model_get_type())
#define DRAVIK_COLUMN_MODEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_COLUMN_MODEL, DravikColumnModel))
#define DRAVIK_COLUMN_MODEL_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_COLUMN_MODEL, DravikColumnModelClass))
#define DRAVIK_IS_COLUMN_MODEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_COLUMN_MODEL))
#define DRAVIK_IS_COLUMN_MODEL_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_COLUMN_MODEL))
#define DRAVIK_COLUMN_MODEL_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_COLUMN_MODEL, DravikColumnModelClass))

// The number of columns of a details view (DravikColumn 0 to 9).
#define DRAVIK_N_VISIBLE_COLUMNS 10

// The tree model's columns.
typedef enum {
  DRAVIK_COLUMN_MODEL_COLUMN_NAME,     // string: the translated name
  DRAVIK_COLUMN_MODEL_COLUMN_MUTABLE,  // boolean: FALSE only for the Name column
  DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE,  // boolean
  DRAVIK_COLUMN_MODEL_N_COLUMNS,
} DravikColumnModelColumn;

struct _DravikColumnModelClass {
  GObjectClass parent_class;

  // signals
  void (*columns_changed)(DravikColumnModel* model);
};

struct _DravikColumnModel {
  GObject parent;
  DravikColumnModelPrivate* priv;
};

GType dravik_column_model_get_type(void) G_GNUC_CONST;

// The shared model with a new reference.
DravikColumnModel* dravik_column_model_get_default(void);

// Ten column ids in display order; owned by the model.
const DravikColumn* dravik_column_model_get_column_order(DravikColumnModel* model);
DravikColumn dravik_column_model_get_column_for_iter(DravikColumnModel* model, GtkTreeIter* iter);
const gchar* dravik_column_model_get_column_name(DravikColumnModel* model, DravikColumn column);
gboolean dravik_column_model_get_column_visible(DravikColumnModel* model, DravikColumn column);
void dravik_column_model_set_column_visible(DravikColumnModel* model, DravikColumn column, gboolean visible);
gint dravik_column_model_get_column_width(DravikColumnModel* model, DravikColumn column);
void dravik_column_model_set_column_width(DravikColumnModel* model, DravikColumn column, gint width);
// Swaps the columns of the two rows.
void dravik_column_model_exchange(DravikColumnModel* model, GtkTreeIter* first, GtkTreeIter* second);

G_END_DECLS
