// DravikTemplatesAction: the "Create Document" entry of the folder views'
// menus.
//
// Every menu item made for the action carries a submenu that is rebuilt
// each time it is shown from the user's templates folder ("Templates" in
// the home folder): one item per template file (its name without the
// extension), one submenu per sub-folder that holds templates, then
// "Empty File". Choosing an entry only emits a signal; the view creates the
// file.
//
// Signals (run last):
//   "create-empty-file" ()
//   "create-template"   (DravikVfsInfo* of the template)
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "vfs/paths/dravik-vfs-info.h"

G_BEGIN_DECLS

typedef struct _DravikTemplatesActionClass DravikTemplatesActionClass;
typedef struct _DravikTemplatesAction DravikTemplatesAction;

#define DRAVIK_TYPE_TEMPLATES_ACTION (dravik_templates_action_get_type())
#define DRAVIK_TEMPLATES_ACTION(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_TEMPLATES_ACTION, DravikTemplatesAction))
#define DRAVIK_TEMPLATES_ACTION_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_TEMPLATES_ACTION, DravikTemplatesActionClass))
#define DRAVIK_IS_TEMPLATES_ACTION(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_TEMPLATES_ACTION))
#define DRAVIK_IS_TEMPLATES_ACTION_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_TEMPLATES_ACTION))
#define DRAVIK_TEMPLATES_ACTION_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_TEMPLATES_ACTION, DravikTemplatesActionClass))

struct _DravikTemplatesActionClass {
  GtkActionClass parent_class;

  // signals
  void (*create_empty_file)(DravikTemplatesAction* action);
  void (*create_template)(DravikTemplatesAction* action, const DravikVfsInfo* info);
};

struct _DravikTemplatesAction {
  GtkAction parent;
};

GType dravik_templates_action_get_type(void) G_GNUC_CONST;

// A new action with "hide-if-empty" off.
GtkAction* dravik_templates_action_new(const gchar* name, const gchar* label) G_GNUC_MALLOC;

G_END_DECLS
