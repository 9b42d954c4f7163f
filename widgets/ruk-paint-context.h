// One drawing pass of a widget or cell renderer: the target drawable, a
// graphics context made for it and the clip region of the expose event
// being handled.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _RukPaintContext RukPaintContext;

// The target is the first present of drawable, drawable2, the expose
// event's window and the widget's window. With a widget, the foreground
// starts as the style's base colour of the widget's current state. With an
// expose event that has a region, drawing is clipped to that region.
RukPaintContext* ruk_paint_context_new(GtkWidget* widget,
                                       GdkDrawable* drawable,
                                       GdkDrawable* drawable2,
                                       GdkEventExpose* event);

// For cell renderers, which draw into the window they are given; unclipped.
RukPaintContext* ruk_paint_context_new_for_drawable(GtkWidget* widget,
                                                    GdkDrawable* drawable);

// NULL is ignored.
void ruk_paint_context_free(RukPaintContext* context);

GdkDrawable* ruk_paint_context_get_drawable(RukPaintContext* context);

void ruk_paint_context_set_fg_color(RukPaintContext* context, const GdkColor* color);
void ruk_paint_context_set_bg_color(RukPaintContext* context, const GdkColor* color);

void ruk_paint_context_draw_rectangle(RukPaintContext* context,
                                      gboolean filled,
                                      gint x,
                                      gint y,
                                      gint width,
                                      gint height);

// Draws that part of the image with normal dithering and no dither offset.
void ruk_paint_context_draw_pixbuf(RukPaintContext* context,
                                   GdkPixbuf* pixbuf,
                                   gint src_x,
                                   gint src_y,
                                   gint dest_x,
                                   gint dest_y,
                                   gint width,
                                   gint height);

// FALSE only when the rectangle lies wholly outside the clip region; TRUE
// always for a context without one.
gboolean ruk_paint_context_intersects(RukPaintContext* context, const GdkRectangle* rectangle);

// The clip region's bounding box, or (0, 0, G_MAXINT, G_MAXINT) without one.
void ruk_paint_context_get_clip_box(RukPaintContext* context, GdkRectangle* rectangle);

// Renders the cell into the context's drawable with the rectangle as
// background, cell and expose area.
void ruk_paint_context_render_cell(GtkCellRenderer* cell,
                                   RukPaintContext* context,
                                   GtkWidget* widget,
                                   const GdkRectangle* rectangle,
                                   GtkCellRendererState flags);

G_END_DECLS
