// DravikEmblemChooser: the Emblems page of the properties dialog. One check
// button per emblem of the icon theme, checked where the shown file has
// that emblem; toggling one stores the file's new emblem list in the
// metadata store. The emblems the file object sets by itself (link, no
// read, no write, desktop) are never offered.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikEmblemChooserClass DravikEmblemChooserClass;
typedef struct _DravikEmblemChooser DravikEmblemChooser;
typedef struct _DravikEmblemChooserPrivate DravikEmblemChooserPrivate;

#define DRAVIK_TYPE_EMBLEM_CHOOSER (dravik_emblem_chooser_get_type())
#define DRAVIK_EMBLEM_CHOOSER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_EMBLEM_CHOOSER, DravikEmblemChooser))
#define DRAVIK_EMBLEM_CHOOSER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_EMBLEM_CHOOSER, DravikEmblemChooserClass))
#define DRAVIK_IS_EMBLEM_CHOOSER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_EMBLEM_CHOOSER))
#define DRAVIK_IS_EMBLEM_CHOOSER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_EMBLEM_CHOOSER))
#define DRAVIK_EMBLEM_CHOOSER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_EMBLEM_CHOOSER, DravikEmblemChooserClass))

struct _DravikEmblemChooserClass {
  GtkScrolledWindowClass parent_class;
};

struct _DravikEmblemChooser {
  GtkScrolledWindow parent;
  DravikEmblemChooserPrivate* priv;
};

GType dravik_emblem_chooser_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_emblem_chooser_new(void);
// No new reference.
DravikFile* dravik_emblem_chooser_get_file(DravikEmblemChooser* chooser);
void dravik_emblem_chooser_set_file(DravikEmblemChooser* chooser, DravikFile* file);

G_END_DECLS
