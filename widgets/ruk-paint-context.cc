// One drawing pass: drawable, graphics context and expose clip region.
#include "widgets/ruk-paint-context.h"

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"

// Everything here is held by the context itself and released in ruk_paint_context_free, so it
// stays usable after the caller drops its own drawable or the expose event ends.
struct _RukPaintContext {
  GdkDrawable* drawable;  // referenced
  GdkGC* gc;              // owned
  GdkRegion* region;      // copy of the expose region, or NULL (unbounded)
};

RukPaintContext* ruk_paint_context_new(GtkWidget* widget,
                                       GdkDrawable* drawable,
                                       GdkDrawable* drawable2,
                                       GdkEventExpose* event) {
  GdkDrawable* target = drawable;
  if (target == nullptr) target = drawable2;
  if (target == nullptr && event != nullptr) target = event->window;
  if (target == nullptr && widget != nullptr) target = ruk_widget_get_window(widget);
  // Checked before anything is allocated, so a call without any target returns NULL and leaves
  // nothing to release.
  kal_return_val_if_fail(target != NULL, nullptr);

  // Zeroed memory leaves region NULL, which the query functions read as "no clip" when the event
  // brings no region.
  auto* context = g_new0(RukPaintContext, 1);
  context->drawable = GDK_DRAWABLE(g_object_ref(target));
  context->gc = gdk_gc_new(target);

  // The region is used twice: the graphics context clips the drawing, and the copy answers
  // ruk_paint_context_intersects and ruk_paint_context_get_clip_box. Both must describe the same
  // area, or callers would skip cells that are visible.
  if (event != nullptr && event->region != nullptr) {
    gdk_gc_set_clip_region(context->gc, event->region);
    context->region = gdk_region_copy(event->region);
  }

  // Filled rectangles drawn without a further colour take the background
  // of entries and lists in the widget's state.
  if (widget != nullptr) {
    GtkStyle* style = ruk_widget_get_style(widget);
    if (style != nullptr) gdk_gc_set_rgb_fg_color(context->gc, &style->base[ruk_widget_get_state(widget)]);
  }
  return context;
}

// Without an event the region stays NULL, so every rectangle counts as intersecting. The widget
// still supplies the starting colour, and its window if the drawable is NULL.
RukPaintContext* ruk_paint_context_new_for_drawable(GtkWidget* widget, GdkDrawable* drawable) {
  return ruk_paint_context_new(widget, drawable, nullptr, nullptr);
}

void ruk_paint_context_free(RukPaintContext* context) {
  if (context == nullptr) return;
  g_object_unref(context->drawable);
  g_object_unref(context->gc);
  if (context->region != nullptr) gdk_region_destroy(context->region);
  g_free(context);
}

// The pointer is borrowed: it is valid while the context lives, and a caller that keeps it longer
// must take its own reference.
GdkDrawable* ruk_paint_context_get_drawable(RukPaintContext* context) {
  kal_return_val_if_fail(context != NULL, nullptr);
  return context->drawable;
}

// The colour stays in force for all later drawing through this context until it is set again. GDK
// looks up the pixel value from the RGB fields, so the caller need not allocate the colour first.
void ruk_paint_context_set_fg_color(RukPaintContext* context, const GdkColor* color) {
  kal_return_if_fail(context != NULL);
  kal_return_if_fail(color != NULL);
  gdk_gc_set_rgb_fg_color(context->gc, color);
}

void ruk_paint_context_set_bg_color(RukPaintContext* context, const GdkColor* color) {
  kal_return_if_fail(context != NULL);
  kal_return_if_fail(color != NULL);
  gdk_gc_set_rgb_bg_color(context->gc, color);
}

void ruk_paint_context_draw_rectangle(RukPaintContext* context,
                                      gboolean filled,
                                      gint x,
                                      gint y,
                                      gint width,
                                      gint height) {
  kal_return_if_fail(context != NULL);
  // GDK draws an outline one pixel larger than a filled rectangle: with 10 x 5, filled covers 10 x
  // 5 pixels and the outline 11 x 6.
  gdk_draw_rectangle(context->drawable, context->gc, filled, x, y, width, height);
}

void ruk_paint_context_draw_pixbuf(RukPaintContext* context,
                                   GdkPixbuf* pixbuf,
                                   gint src_x,
                                   gint src_y,
                                   gint dest_x,
                                   gint dest_y,
                                   gint width,
                                   gint height) {
  kal_return_if_fail(context != NULL);
  kal_return_if_fail(GDK_IS_PIXBUF(pixbuf));
  gdk_draw_pixbuf(context->drawable, context->gc, pixbuf, src_x, src_y, dest_x, dest_y, width, height,
                  GDK_RGB_DITHER_NORMAL, 0, 0);
}

gboolean ruk_paint_context_intersects(RukPaintContext* context, const GdkRectangle* rectangle) {
  kal_return_val_if_fail(context != NULL, FALSE);
  kal_return_val_if_fail(rectangle != NULL, FALSE);
  if (context->region == nullptr) return TRUE;
  // A partial overlap counts as intersecting, so a caller may skip drawing only on FALSE. The cast
  // just fits GDK's non-const parameter; the rectangle is only read.
  return gdk_region_rect_in(context->region, const_cast<GdkRectangle*>(rectangle)) != GDK_OVERLAP_RECTANGLE_OUT;
}

void ruk_paint_context_get_clip_box(RukPaintContext* context, GdkRectangle* rectangle) {
  kal_return_if_fail(context != NULL);
  kal_return_if_fail(rectangle != NULL);
  // Starting at 0 keeps x + width at exactly G_MAXINT; moving this box to a positive x without
  // shrinking it would overflow.
  if (context->region == nullptr) {
    rectangle->x = 0;
    rectangle->y = 0;
    rectangle->width = G_MAXINT;
    rectangle->height = G_MAXINT;
    return;
  }
  gdk_region_get_clipbox(context->region, rectangle);
}

void ruk_paint_context_render_cell(GtkCellRenderer* cell,
                                   RukPaintContext* context,
                                   GtkWidget* widget,
                                   const GdkRectangle* rectangle,
                                   GtkCellRendererState flags) {
  kal_return_if_fail(GTK_IS_CELL_RENDERER(cell));
  kal_return_if_fail(context != NULL);
  kal_return_if_fail(rectangle != NULL);
  // A local copy keeps the caller's rectangle out of the renderer's reach. The renderer gets the
  // drawable but not the graphics context, so the colours and clip region set there do not apply
  // to what it draws.
  GdkRectangle area = *rectangle;
  // The drawable may be a pixmap (drag icons); renderers only draw into it.
  gtk_cell_renderer_render(cell, reinterpret_cast<GdkWindow*>(context->drawable), widget, &area, &area, &area, flags);
}
