// Helpers of the widget tests: solid test images, drawing targets and
// reading pixels back.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace kal::test {

// Writes a PNG of one colour (0xRRGGBB, opaque) and answers its path.
inline std::string write_solid_png(const std::string& path, int width, int height, guint32 rgb) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, (rgb << 8) | 0xff);
  gchar* dir = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(dir, 0755);
  g_free(dir);
  gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return path;
}

// A pixmap for the screen's default visual, filled with one colour.
inline GdkPixmap* new_filled_pixmap(int width, int height, guint32 rgb) {
  GdkScreen* screen = gdk_screen_get_default();
  GdkPixmap* pixmap = gdk_pixmap_new(gdk_screen_get_root_window(screen), width, height, -1);
  gdk_drawable_set_colormap(pixmap, gdk_screen_get_system_colormap(screen));
  GdkGC* gc = gdk_gc_new(pixmap);
  GdkColor color = {0, guint16(((rgb >> 16) & 0xff) * 257), guint16(((rgb >> 8) & 0xff) * 257),
                    guint16((rgb & 0xff) * 257)};
  gdk_gc_set_rgb_fg_color(gc, &color);
  gdk_draw_rectangle(pixmap, gc, TRUE, 0, 0, width, height);
  g_object_unref(gc);
  return pixmap;
}

inline GdkPixbuf* read_pixmap(GdkPixmap* pixmap) {
  gint width, height;
  gdk_drawable_get_size(pixmap, &width, &height);
  return gdk_pixbuf_get_from_drawable(nullptr, pixmap, gdk_screen_get_system_colormap(gdk_screen_get_default()), 0,
                                      0, 0, 0, width, height);
}

inline guint32 pixel_at(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return (guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2];
}

inline guint32 rgb_of(const GdkColor& color) {
  return (guint32(color.red >> 8) << 16) | (guint32(color.green >> 8) << 8) | guint32(color.blue >> 8);
}

// The bounding box of the pixels that differ from the background colour.
inline GdkRectangle changed_box(GdkPixbuf* pixbuf, guint32 background) {
  int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixel_at(pixbuf, x, y) != background) {
        x0 = MIN(x0, x);
        y0 = MIN(y0, y);
        x1 = MAX(x1, x);
        y1 = MAX(y1, y);
      }
  if (x1 < 0) return GdkRectangle{0, 0, 0, 0};
  return GdkRectangle{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Calls the class's own get_property (or set_property) with an id it never
// installed, passing the pspec of PROPERTY: the class must warn about the
// invalid id, which names its source file.
inline void call_with_unknown_property_id(gpointer object, const char* property, guint id, bool set) {
  GObjectClass* klass = G_OBJECT_GET_CLASS(object);
  GParamSpec* pspec = g_object_class_find_property(klass, property);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_PARAM_SPEC_VALUE_TYPE(pspec));
  if (set)
    klass->set_property(G_OBJECT(object), id, &value, pspec);
  else
    klass->get_property(G_OBJECT(object), id, &value, pspec);
  g_value_unset(&value);
}

}  // namespace kal::test
