/*
 * Draws a cell either from a volume or, when the "volume" property is NULL, by handing the whole
 * call to the parent class. The property setter and the finalizer both go through set_volume,
 * which keeps the one reference the renderer holds. For a volume, the render method loads the
 * themed icon, fits it to the cell, dims it if needed, centres it and paints the part that lies in
 * the exposed area.
 */
#include "app/window/dravik-shortcuts-icon-renderer.h"

#include "app/core/dravik-icon-factory.h"
#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-paint-context.h"
#include "widgets/ruk-pixbuf.h"

namespace {

enum { PROP_0, PROP_VOLUME };

}  // namespace

G_DEFINE_TYPE(DravikShortcutsIconRenderer, dravik_shortcuts_icon_renderer, DRAVIK_TYPE_ICON_RENDERER)

static void dravik_shortcuts_icon_renderer_init(DravikShortcutsIconRenderer* renderer) {
  ruk_cell_renderer_set_padding(GTK_CELL_RENDERER(renderer), 0, 0);
}

static void set_volume(DravikShortcutsIconRenderer* renderer, DravikVfsVolume* volume) {
  // Setting the same volume again leaves the reference count alone. Past this check the two
  // pointers differ, so the old reference can be dropped before the new one is taken.
  if (renderer->volume == volume) return;
  if (renderer->volume != nullptr) g_object_unref(renderer->volume);
  renderer->volume = volume != nullptr ? DRAVIK_VFS_VOLUME(g_object_ref(volume)) : nullptr;
}

static void dravik_shortcuts_icon_renderer_finalize(GObject* object) {
  // Clearing through set_volume releases the reference, if there is one, before the parent class
  // finalizes the object.
  set_volume(DRAVIK_SHORTCUTS_ICON_RENDERER(object), nullptr);
  G_OBJECT_CLASS(dravik_shortcuts_icon_renderer_parent_class)->finalize(object);
}

static void dravik_shortcuts_icon_renderer_get_property(GObject* object, guint id, GValue* value,
                                                        GParamSpec* pspec) {
  switch (id) {
    case PROP_VOLUME: g_value_set_object(value, DRAVIK_SHORTCUTS_ICON_RENDERER(object)->volume); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_shortcuts_icon_renderer_set_property(GObject* object, guint id, const GValue* value,
                                                        GParamSpec* pspec) {
  switch (id) {
    case PROP_VOLUME:
      set_volume(DRAVIK_SHORTCUTS_ICON_RENDERER(object), static_cast<DravikVfsVolume*>(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_shortcuts_icon_renderer_render(GtkCellRenderer* cell, GdkWindow* window, GtkWidget* widget,
                                                  GdkRectangle* background_area, GdkRectangle* cell_area,
                                                  GdkRectangle* expose_area, GtkCellRendererState flags) {
  auto* renderer = DRAVIK_SHORTCUTS_ICON_RENDERER(cell);
  if (renderer->volume == nullptr) {
    GTK_CELL_RENDERER_CLASS(dravik_shortcuts_icon_renderer_parent_class)
        ->render(cell, window, widget, background_area, cell_area, expose_area, flags);
    return;
  }
  // The theme comes from the screen being drawn on, so the icon name and the icon itself are
  // looked up in the same theme.
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(ruk_drawable_get_screen(window));
  auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(icon_theme));
  const gchar* name = dravik_vfs_volume_lookup_icon_name(renderer->volume, icon_theme);
  auto icon = kal::adopt(dravik_icon_factory_load_icon(factory.get(), name, DRAVIK_ICON_RENDERER(cell)->size, FALSE));
  // Without an icon the cell stays empty; the parent's drawing is not used as a fallback for a
  // volume.
  if (!icon) return;

  // Shrunk into the cell, never enlarged.
  if (gdk_pixbuf_get_width(icon.get()) > cell_area->width || gdk_pixbuf_get_height(icon.get()) > cell_area->height)
    icon = kal::adopt(ruk_gdk_pixbuf_scale_down(icon.get(), TRUE, cell_area->width, cell_area->height));
  // Dimming comes after the scaling, so it works on the pixbuf that is really painted. Each step
  // makes a new pixbuf, and the holder lets go of the previous one.
  if (!dravik_vfs_volume_is_mounted(renderer->volume)) icon = kal::adopt(ruk_gdk_pixbuf_lucent(icon.get(), 50));

  GdkRectangle icon_area;
  icon_area.width = gdk_pixbuf_get_width(icon.get());
  icon_area.height = gdk_pixbuf_get_height(icon.get());
  // Spare room is split evenly: a 16 pixel icon in a 24 pixel cell at x 10 starts at 10 + (24 -
  // 16) / 2 = 14.
  icon_area.x = cell_area->x + (cell_area->width - icon_area.width) / 2;
  icon_area.y = cell_area->y + (cell_area->height - icon_area.height) / 2;
  GdkRectangle draw;
  // Nothing is painted when the exposed area misses the icon. Otherwise the source offset is the
  // distance from the icon's corner: with the icon at x 14 and exposure from x 18, painting starts
  // at pixbuf column 4.
  if (!gdk_rectangle_intersect(expose_area, &icon_area, &draw)) return;
  RukPaintContext* context = ruk_paint_context_new_for_drawable(widget, window);
  ruk_paint_context_draw_pixbuf(context, icon.get(), draw.x - icon_area.x, draw.y - icon_area.y, draw.x, draw.y,
                                draw.width, draw.height);
  ruk_paint_context_free(context);
}

static void dravik_shortcuts_icon_renderer_class_init(DravikShortcutsIconRendererClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_shortcuts_icon_renderer_finalize;
  gobject_class->get_property = dravik_shortcuts_icon_renderer_get_property;
  gobject_class->set_property = dravik_shortcuts_icon_renderer_set_property;
  GTK_CELL_RENDERER_CLASS(klass)->render = dravik_shortcuts_icon_renderer_render;
  g_object_class_install_property(
      gobject_class, PROP_VOLUME,
      g_param_spec_object("volume", "volume", "volume", DRAVIK_VFS_TYPE_VOLUME,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

GtkCellRenderer* dravik_shortcuts_icon_renderer_new(void) {
  return GTK_CELL_RENDERER(g_object_new(DRAVIK_TYPE_SHORTCUTS_ICON_RENDERER, nullptr));
}
