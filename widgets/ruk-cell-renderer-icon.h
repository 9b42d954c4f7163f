// A cell renderer that draws an icon given by a themed name or by an
// absolute image path (through the thumbnail cache), centred at a pixel
// size, optionally tinted for selection and brightened under the pointer.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define RUK_TYPE_CELL_RENDERER_ICON (ruk_cell_renderer_icon_get_type())
#define RUK_CELL_RENDERER_ICON(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_CELL_RENDERER_ICON, RukCellRendererIcon))
#define RUK_CELL_RENDERER_ICON_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_CELL_RENDERER_ICON, RukCellRendererIconClass))
#define RUK_IS_CELL_RENDERER_ICON(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_CELL_RENDERER_ICON))
#define RUK_IS_CELL_RENDERER_ICON_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_CELL_RENDERER_ICON))
#define RUK_CELL_RENDERER_ICON_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_CELL_RENDERER_ICON, RukCellRendererIconClass))

typedef struct _RukCellRendererIcon RukCellRendererIcon;
typedef struct _RukCellRendererIconClass RukCellRendererIconClass;

struct _RukCellRendererIcon {
  GtkCellRenderer __parent__;
};

struct _RukCellRendererIconClass {
  GtkCellRendererClass __parent__;
};

GType ruk_cell_renderer_icon_get_type(void) G_GNUC_CONST;

GtkCellRenderer* ruk_cell_renderer_icon_new(void) G_GNUC_MALLOC;

G_END_DECLS
