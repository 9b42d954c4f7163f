// DravikStatusbar: the window's status bar. It shows one text at a time,
// the one last given through "text" (the window binds its view's
// "statusbar-text" to it), and a resize grip.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikStatusbarClass DravikStatusbarClass;
typedef struct _DravikStatusbar DravikStatusbar;

#define DRAVIK_TYPE_STATUSBAR (dravik_statusbar_get_type())
#define DRAVIK_STATUSBAR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_STATUSBAR, DravikStatusbar))
#define DRAVIK_STATUSBAR_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_STATUSBAR, DravikStatusbarClass))
#define DRAVIK_IS_STATUSBAR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_STATUSBAR))
#define DRAVIK_IS_STATUSBAR_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_STATUSBAR))
#define DRAVIK_STATUSBAR_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_STATUSBAR, DravikStatusbarClass))

struct _DravikStatusbarClass {
  GtkStatusbarClass parent_class;
};

struct _DravikStatusbar {
  GtkStatusbar parent;
  // The context of the one text ("Main text").
  guint context_id;
};

GType dravik_statusbar_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_statusbar_new(void);
// Replaces the shown text; NULL leaves the bar empty.
void dravik_statusbar_set_text(DravikStatusbar* statusbar, const gchar* text);

G_END_DECLS
