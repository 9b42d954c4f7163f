// DravikPermissionsChooser: the Permissions page of the file properties
// dialog. It shows the owner of one file, offers the groups the owner may
// give it and the access of owner, group and others, lets a program or
// script run, and repairs a folder whose read and enter rights disagree.
// Every change runs at once as a background job; for a folder the user is
// asked whether it reaches everything below it, unless the preferences
// already say so.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_PERMISSIONS_CHOOSER (dravik_permissions_chooser_get_type())
#define DRAVIK_PERMISSIONS_CHOOSER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_PERMISSIONS_CHOOSER, DravikPermissionsChooser))
#define DRAVIK_PERMISSIONS_CHOOSER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_PERMISSIONS_CHOOSER, DravikPermissionsChooserClass))
#define DRAVIK_IS_PERMISSIONS_CHOOSER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_PERMISSIONS_CHOOSER))
#define DRAVIK_IS_PERMISSIONS_CHOOSER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_PERMISSIONS_CHOOSER))
#define DRAVIK_PERMISSIONS_CHOOSER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_PERMISSIONS_CHOOSER, DravikPermissionsChooserClass))

typedef struct _DravikPermissionsChooser DravikPermissionsChooser;
typedef struct _DravikPermissionsChooserClass DravikPermissionsChooserClass;
typedef struct _DravikPermissionsChooserPrivate DravikPermissionsChooserPrivate;

struct _DravikPermissionsChooserClass {
  GtkVBoxClass parent_class;
};

struct _DravikPermissionsChooser {
  GtkVBox parent_instance;
  DravikPermissionsChooserPrivate* priv;
};

GType dravik_permissions_chooser_get_type(void) G_GNUC_CONST;

// A chooser showing no file; set its "file" property (a DravikFile, read
// and write). Its read-only "mutable" tells whether the current user may
// change the shown file's permissions.
GtkWidget* dravik_permissions_chooser_new(void);

G_END_DECLS
