// DravikTrashAction: the window's "open-trash" action. Its icon follows
// the trash: "dravik-trash-empty" while nothing is in it, else
// "dravik-trash-full".
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikTrashActionClass DravikTrashActionClass;
typedef struct _DravikTrashAction DravikTrashAction;

#define DRAVIK_TYPE_TRASH_ACTION (dravik_trash_action_get_type())
#define DRAVIK_TRASH_ACTION(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_TRASH_ACTION, DravikTrashAction))
#define DRAVIK_TRASH_ACTION_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_TRASH_ACTION, DravikTrashActionClass))
#define DRAVIK_IS_TRASH_ACTION(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_TRASH_ACTION))
#define DRAVIK_IS_TRASH_ACTION_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_TRASH_ACTION))
#define DRAVIK_TRASH_ACTION_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_TRASH_ACTION, DravikTrashActionClass))

GType dravik_trash_action_get_type(void) G_GNUC_CONST;

// The "open-trash" action ("T_rash"); the window connects "activate".
GtkAction* dravik_trash_action_new(void);

G_END_DECLS
