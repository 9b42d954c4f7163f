// DravikxRenamer: the abstract base of a renamer in the bulk renamer dialog.
// A vertical box for the subclass's controls, the new name of one file, the
// settings (saved and restored generically from the subclass's properties),
// extra actions and the "changed" signal that makes the dialog recompute.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-file-info.h"

G_BEGIN_DECLS

#define DRAVIKX_TYPE_RENAMER (dravikx_renamer_get_type())
#define DRAVIKX_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_RENAMER, DravikxRenamer))
#define DRAVIKX_RENAMER_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIKX_TYPE_RENAMER, DravikxRenamerClass))
#define DRAVIKX_IS_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_RENAMER))
#define DRAVIKX_IS_RENAMER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIKX_TYPE_RENAMER))
#define DRAVIKX_RENAMER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIKX_TYPE_RENAMER, DravikxRenamerClass))

typedef struct _DravikxRenamer DravikxRenamer;
typedef struct _DravikxRenamerClass DravikxRenamerClass;
typedef struct _DravikxRenamerPrivate DravikxRenamerPrivate;

struct _DravikxRenamerClass {
  GtkVBoxClass parent_class;

  // The new text for one file (a new string); default: a copy of text.
  gchar* (*process)(DravikxRenamer* renamer, DravikxFileInfo* file, const gchar* text, guint index);
  // Settings are a hash table of string keys to string values.
  void (*load)(DravikxRenamer* renamer, GHashTable* settings);
  void (*save)(DravikxRenamer* renamer, GHashTable* settings);
  // A list of GtkAction for the caller; default: none.
  GList* (*get_actions)(DravikxRenamer* renamer, GtkWindow* window, GList* files);

  // signals
  void (*changed)(DravikxRenamer* renamer);
};

struct _DravikxRenamer {
  GtkVBox parent_instance;
  DravikxRenamerPrivate* priv;
};

GType dravikx_renamer_get_type(void) G_GNUC_CONST;

const gchar* dravikx_renamer_get_help_url(DravikxRenamer* renamer);
void dravikx_renamer_set_help_url(DravikxRenamer* renamer, const gchar* help_url);
const gchar* dravikx_renamer_get_name(DravikxRenamer* renamer);
void dravikx_renamer_set_name(DravikxRenamer* renamer, const gchar* name);

// index: the file's position in the dialog's list, from 0.
gchar* dravikx_renamer_process(DravikxRenamer* renamer, DravikxFileInfo* file, const gchar* text, guint index);
void dravikx_renamer_load(DravikxRenamer* renamer, GHashTable* settings);
void dravikx_renamer_save(DravikxRenamer* renamer, GHashTable* settings);
// Every action returned holds a reference to the renamer.
GList* dravikx_renamer_get_actions(DravikxRenamer* renamer, GtkWindow* window, GList* files);
void dravikx_renamer_changed(DravikxRenamer* renamer);

G_END_DECLS
