// DravikChooserModel: the applications the "Open With" chooser offers for
// one MIME type, as a two-level tree: "Recommended Applications" (those the
// MIME database associates with the type, in its order) and "Other
// Applications" (every other installed application, by name).
//
// Reading every desktop entry of the system is slow, so a worker thread
// reads them from the moment the model is made; the tree stays empty and
// "loading" TRUE until the main loop sees the thread done and fills it.
#pragma once

#include <gtk/gtk.h>

#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/mime/dravik-vfs-mime-info.h"

G_BEGIN_DECLS

typedef struct _DravikChooserModelClass DravikChooserModelClass;
typedef struct _DravikChooserModel DravikChooserModel;

#define DRAVIK_TYPE_CHOOSER_MODEL (dravik_chooser_model_get_type())
#define DRAVIK_CHOOSER_MODEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_CHOOSER_MODEL, DravikChooserModel))
#define DRAVIK_IS_CHOOSER_MODEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_CHOOSER_MODEL))

typedef enum {
  DRAVIK_CHOOSER_MODEL_COLUMN_NAME,         // group title, application name or "None available"
  DRAVIK_CHOOSER_MODEL_COLUMN_ICON,         // icon name, or NULL
  DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION,  // DravikVfsMimeApplication; NULL on other rows
  DRAVIK_CHOOSER_MODEL_COLUMN_STYLE,        // PangoStyle: italic on the placeholder row
  DRAVIK_CHOOSER_MODEL_COLUMN_STYLE_SET,
  DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT,  // PangoWeight: semi-bold on group rows
  DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT_SET,
  DRAVIK_CHOOSER_MODEL_N_COLUMNS,
} DravikChooserModelColumn;

GType dravik_chooser_model_get_type(void) G_GNUC_CONST;

// Starts loading at once; the caller owns the model.
DravikChooserModel* dravik_chooser_model_new(DravikVfsMimeInfo* mime_info) G_GNUC_MALLOC;

gboolean dravik_chooser_model_get_loading(DravikChooserModel* model);
// Not referenced.
DravikVfsMimeInfo* dravik_chooser_model_get_mime_info(DravikChooserModel* model);

// Removes the user-created application of the row from the system and then
// the row; a row without application counts as success and stays. FALSE
// with the database's error when it cannot be removed (the row stays).
gboolean dravik_chooser_model_remove(DravikChooserModel* model, GtkTreeIter* iter, GError** error);

// For tests: makes the next loader threads fail to start.
void _dravik_chooser_model_fail_thread_start(gboolean fail);

G_END_DECLS
