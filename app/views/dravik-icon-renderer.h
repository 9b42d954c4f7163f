// DravikIconRenderer: the cell renderer of a file's icon or thumbnail.
//
// Asks the icon factory of the widget's screen for the file's picture at
// the box of its "size", shrinks it into the cell, fades cut and hidden
// files, follows the selected and prelit states when asked to, and puts up
// to four of the file's emblems at the corners of the drawn picture. Views
// set "file" (and "drop-file" during drags) before each row is drawn.
//
// Properties: "drop-file", "file" (DravikFile), "emblems" (default TRUE),
// "follow-state" (default FALSE), "size" (DravikIconSize, default 36).
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikIconRendererClass DravikIconRendererClass;
typedef struct _DravikIconRenderer DravikIconRenderer;

#define DRAVIK_TYPE_ICON_RENDERER (dravik_icon_renderer_get_type())
#define DRAVIK_ICON_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_ICON_RENDERER, DravikIconRenderer))
#define DRAVIK_ICON_RENDERER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_ICON_RENDERER, DravikIconRendererClass))
#define DRAVIK_IS_ICON_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_ICON_RENDERER))
#define DRAVIK_IS_ICON_RENDERER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_ICON_RENDERER))
#define DRAVIK_ICON_RENDERER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_ICON_RENDERER, DravikIconRendererClass))

struct _DravikIconRendererClass {
  GtkCellRendererClass parent_class;
};

struct _DravikIconRenderer {
  GtkCellRenderer parent;

  DravikFile* drop_file;  // referenced, or NULL: the current drop target
  DravikFile* file;       // referenced, or NULL: the row being drawn
  gboolean emblems;
  gboolean follow_state;
  DravikIconSize size;
  // The box the picture must fit, from the size: square below 128, 160 by
  // 120 at 128, the size wide and three quarters of it high above.
  gint box_width;
  gint box_height;
};

GType dravik_icon_renderer_get_type(void) G_GNUC_CONST;

GtkCellRenderer* dravik_icon_renderer_new(void) G_GNUC_MALLOC;

G_END_DECLS
