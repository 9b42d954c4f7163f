// DravikUcaModel: the user's custom actions as one flat tree model, read
// from and written to "Dravik/uca.xml"; which actions fit a selection and
// the /bin/sh command line an action stands for.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_UCA_MODEL (dravik_uca_model_get_type())
#define DRAVIK_UCA_MODEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_UCA_MODEL, DravikUcaModel))
#define DRAVIK_IS_UCA_MODEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_UCA_MODEL))

typedef struct _DravikUcaModel DravikUcaModel;
typedef struct _DravikUcaModelClass DravikUcaModelClass;

typedef enum {
  DRAVIK_UCA_MODEL_COLUMN_NAME,
  DRAVIK_UCA_MODEL_COLUMN_DESCRIPTION,
  DRAVIK_UCA_MODEL_COLUMN_ICON,
  DRAVIK_UCA_MODEL_COLUMN_COMMAND,
  DRAVIK_UCA_MODEL_COLUMN_PATTERNS,
  DRAVIK_UCA_MODEL_COLUMN_TYPES,
  DRAVIK_UCA_MODEL_COLUMN_STOCK_ID,
  DRAVIK_UCA_MODEL_COLUMN_STOCK_LABEL,
  DRAVIK_UCA_MODEL_N_COLUMNS,
} DravikUcaModelColumn;

typedef enum {
  DRAVIK_UCA_TYPE_DIRECTORIES = 1 << 0,
  DRAVIK_UCA_TYPE_AUDIO_FILES = 1 << 1,
  DRAVIK_UCA_TYPE_IMAGE_FILES = 1 << 2,
  DRAVIK_UCA_TYPE_OTHER_FILES = 1 << 3,
  DRAVIK_UCA_TYPE_TEXT_FILES = 1 << 4,
  DRAVIK_UCA_TYPE_VIDEO_FILES = 1 << 5,
} DravikUcaTypes;

GType dravik_uca_model_get_type(void) G_GNUC_CONST;
void dravik_uca_model_register_type(DravikxProviderPlugin* plugin);

// The shared model, a new reference; the first call (and the first after
// the last reference went) reads the file.
DravikUcaModel* dravik_uca_model_get_default(void);

// Paths (depth 1) of the rows that fit every file of the list, in model
// order; NULL when none fits or a file lies in the trash. Caller frees.
GList* dravik_uca_model_match(DravikUcaModel* model, GList* file_infos);

void dravik_uca_model_append(DravikUcaModel* model, GtkTreeIter* iter);
void dravik_uca_model_exchange(DravikUcaModel* model, GtkTreeIter* iter_a, GtkTreeIter* iter_b);
void dravik_uca_model_remove(DravikUcaModel* model, GtkTreeIter* iter);
void dravik_uca_model_update(DravikUcaModel* model, GtkTreeIter* iter, const gchar* name, const gchar* description,
                             const gchar* icon, const gchar* command, const gchar* patterns, DravikUcaTypes types);
gboolean dravik_uca_model_save(DravikUcaModel* model, GError** error);

// {"/bin/sh", "-c", line} for the row's command and the files (a list of
// DravikxFileInfo, or NULL).
gboolean dravik_uca_model_parse_argv(DravikUcaModel* model, GtkTreeIter* iter, GList* file_infos, gint* argc,
                                     gchar*** argv, GError** error);

G_END_DECLS
