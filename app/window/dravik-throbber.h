// DravikThrobber: the 16 x 16 busy indicator of the menu bar and the size
// label. Its pictures come from the icon "process-working": a grid of
// 16 x 16 tiles read row by row, tile 0 the resting picture and the others
// the animation, one tile every 25 ms while "animated" is set. The program
// carries a picture of its own for themes without one.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikThrobberClass DravikThrobberClass;
typedef struct _DravikThrobber DravikThrobber;
typedef struct _DravikThrobberPrivate DravikThrobberPrivate;

#define DRAVIK_TYPE_THROBBER (dravik_throbber_get_type())
#define DRAVIK_THROBBER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_THROBBER, DravikThrobber))
#define DRAVIK_THROBBER_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_THROBBER, DravikThrobberClass))
#define DRAVIK_IS_THROBBER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_THROBBER))
#define DRAVIK_IS_THROBBER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_THROBBER))
#define DRAVIK_THROBBER_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_THROBBER, DravikThrobberClass))

struct _DravikThrobberClass {
  GtkWidgetClass parent_class;
};

struct _DravikThrobber {
  GtkWidget parent;
  DravikThrobberPrivate* priv;
};

GType dravik_throbber_get_type(void) G_GNUC_CONST;

// Not animated.
GtkWidget* dravik_throbber_new(void);
gboolean dravik_throbber_get_animated(DravikThrobber* throbber);
void dravik_throbber_set_animated(DravikThrobber* throbber, gboolean animated);

G_END_DECLS
