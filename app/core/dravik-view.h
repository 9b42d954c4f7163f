// DravikView: a folder view as the window sees it (loading state, status
// bar text, hidden files, zoom level, reload, visible range, scrolling).
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-component.h"
#include "app/core/dravik-enum-types.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_VIEW (dravik_view_get_type())
#define DRAVIK_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_VIEW, DravikView))
#define DRAVIK_IS_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_VIEW))
#define DRAVIK_VIEW_GET_IFACE(obj) (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIK_TYPE_VIEW, DravikViewIface))

typedef struct _DravikView DravikView;
typedef struct _DravikViewIface DravikViewIface;

// Every implementer fills all ten operations.
struct _DravikViewIface {
  GTypeInterface g_iface;

  gboolean (*get_loading)(DravikView* view);
  const gchar* (*get_statusbar_text)(DravikView* view);
  gboolean (*get_show_hidden)(DravikView* view);
  void (*set_show_hidden)(DravikView* view, gboolean show_hidden);
  DravikZoomLevel (*get_zoom_level)(DravikView* view);
  void (*set_zoom_level)(DravikView* view, DravikZoomLevel zoom_level);
  void (*reset_zoom_level)(DravikView* view);
  void (*reload)(DravikView* view);
  gboolean (*get_visible_range)(DravikView* view, DravikFile** start_file, DravikFile** end_file);
  void (*scroll_to_file)(DravikView* view, DravikFile* file, gboolean select, gboolean use_align,
                         gfloat row_align, gfloat col_align);
};

GType dravik_view_get_type(void) G_GNUC_CONST;

gboolean dravik_view_get_loading(DravikView* view);
// Owned by the view.
const gchar* dravik_view_get_statusbar_text(DravikView* view);
gboolean dravik_view_get_show_hidden(DravikView* view);
void dravik_view_set_show_hidden(DravikView* view, gboolean show_hidden);
DravikZoomLevel dravik_view_get_zoom_level(DravikView* view);
void dravik_view_set_zoom_level(DravikView* view, DravikZoomLevel zoom_level);
// Back to the default of the view's "zoom-level" property.
void dravik_view_reset_zoom_level(DravikView* view);
void dravik_view_reload(DravikView* view);
// FALSE when no file is visible, and then the outputs are left alone;
// otherwise each output that is not NULL gets a file with a reference for
// the caller.
gboolean dravik_view_get_visible_range(DravikView* view, DravikFile** start_file, DravikFile** end_file);
// Alignments run from 0 to 1.
void dravik_view_scroll_to_file(DravikView* view, DravikFile* file, gboolean select, gboolean use_align,
                                gfloat row_align, gfloat col_align);

G_END_DECLS
