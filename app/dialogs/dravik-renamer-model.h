// DravikRenamerModel: the files of the bulk renamer with the new name the
// active renamer gives each of them, as a flat GtkTreeModel. New names are
// computed in a low-priority idle, one visible change per run, and files
// whose targets would collide in one folder are marked; "can-rename" says
// whether a run may start now.
//
// DravikRenamerPair: one {file, new name} of a run, handed to the rename
// progress.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-file.h"
#include "extensions-api/dravikx-renamer.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_RENAMER_MODEL (dravik_renamer_model_get_type())
#define DRAVIK_RENAMER_MODEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_RENAMER_MODEL, DravikRenamerModel))
#define DRAVIK_IS_RENAMER_MODEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_RENAMER_MODEL))

typedef struct _DravikRenamerModel DravikRenamerModel;
typedef struct _DravikRenamerModelClass DravikRenamerModelClass;
typedef struct _DravikRenamerModelPrivate DravikRenamerModelPrivate;

typedef enum {
  DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT,
  DRAVIK_RENAMER_MODEL_COLUMN_FILE,
  DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME,
  DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME,
  DRAVIK_RENAMER_MODEL_N_COLUMNS,
} DravikRenamerModelColumn;

struct _DravikRenamerModel {
  GObject parent_instance;
  DravikRenamerModelPrivate* priv;
};

struct _DravikRenamerModelClass {
  GObjectClass parent_class;
};

GType dravik_renamer_model_get_type(void) G_GNUC_CONST;

DravikRenamerModel* dravik_renamer_model_new(void) G_GNUC_MALLOC;

gboolean dravik_renamer_model_get_can_rename(DravikRenamerModel* model);
gboolean dravik_renamer_model_get_frozen(DravikRenamerModel* model);
void dravik_renamer_model_set_frozen(DravikRenamerModel* model, gboolean frozen);
DravikRenamerMode dravik_renamer_model_get_mode(DravikRenamerModel* model);
void dravik_renamer_model_set_mode(DravikRenamerModel* model, DravikRenamerMode mode);
DravikxRenamer* dravik_renamer_model_get_renamer(DravikRenamerModel* model);
void dravik_renamer_model_set_renamer(DravikRenamerModel* model, DravikxRenamer* renamer);

// Before the row at POSITION; a negative position or one at or past the
// end appends. A file already listed is left where it is.
void dravik_renamer_model_insert(DravikRenamerModel* model, DravikFile* file, gint position);
#define dravik_renamer_model_append(model, file) dravik_renamer_model_insert((model), (file), -1)
// Moves the rows of ROW_PATHS, in their old relative order, before the row
// that was at POSITION (-1: to the end).
void dravik_renamer_model_reorder(DravikRenamerModel* model, GList* row_paths, gint position);
void dravik_renamer_model_clear(DravikRenamerModel* model);
void dravik_renamer_model_remove(DravikRenamerModel* model, GtkTreePath* path);

// Internal, shared with the dialog, the tests and the probe: whether new
// names are still being computed, and the renames a run would carry out
// (a DravikRenamerPair for every row, in row order, with a new name that is
// not empty; free with dravik_renamer_pair_list_free).
gboolean _dravik_renamer_model_is_updating(DravikRenamerModel* model);
GList* _dravik_renamer_model_get_pairs(DravikRenamerModel* model) G_GNUC_MALLOC;

#define DRAVIK_TYPE_RENAMER_PAIR (dravik_renamer_pair_get_type())

typedef struct _DravikRenamerPair DravikRenamerPair;
struct _DravikRenamerPair {
  DravikFile* file;  // one reference
  gchar* name;       // owned
};

GType dravik_renamer_pair_get_type(void) G_GNUC_CONST;
DravikRenamerPair* dravik_renamer_pair_new(DravikFile* file, const gchar* name) G_GNUC_MALLOC;
DravikRenamerPair* dravik_renamer_pair_copy(DravikRenamerPair* pair) G_GNUC_MALLOC;
void dravik_renamer_pair_free(gpointer pair);
GList* dravik_renamer_pair_list_copy(GList* pair_list) G_GNUC_MALLOC;
void dravik_renamer_pair_list_free(GList* pair_list);

G_END_DECLS
