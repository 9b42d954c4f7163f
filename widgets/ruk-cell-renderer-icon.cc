// Icon cell renderer: a themed icon name or an absolute image path, drawn
// centred at a pixel size.
#include "widgets/ruk-cell-renderer-icon.h"

#include <glib/gi18n-lib.h>

#include "config/kal-holders.h"

#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-paint-context.h"
#include "widgets/ruk-pixbuf.h"
#include "widgets/ruk-thumbnail-preview.h"
#include "widgets/ruk-utils.h"

namespace {

// Per-instance state that connects the property handlers with drawing. GObject zero-fills it, then
// the construct properties fill in follow_state and size while the object is being built, whereas
// icon stays NULL until someone sets it. Size requests need only size. Rendering turns icon into a
// pixbuf through load_icon on every call, fits and tints it, then paints it; no pixbuf is kept
// between calls.
struct RukCellRendererIconPrivate {
  gboolean follow_state;
  gboolean icon_static;  // the icon string is the caller's: never copied or freed
  // Owned by the renderer only while icon_static is FALSE; whoever replaces or frees it must check
  // that flag first.
  gchar* icon;
  gint size;
};

}  // namespace

// Needs the complete private struct above for its size. It also declares the init and class_init
// functions as file-level statics, which is why those two are defined outside the unnamed
// namespaces.
G_DEFINE_TYPE_WITH_PRIVATE(RukCellRendererIcon, ruk_cell_renderer_icon, GTK_TYPE_CELL_RENDERER)

namespace {

// GObject reserves property id 0, so PROP_0 only takes up that value.
enum { PROP_0, PROP_FOLLOW_STATE, PROP_ICON, PROP_SIZE };

// Takes a gpointer so that GObject and GtkCellRenderer pointers both work without a cast at the
// call. The cast is unchecked: the argument must really be a RukCellRendererIcon.
RukCellRendererIconPrivate* get_priv(gpointer renderer) {
  return static_cast<RukCellRendererIconPrivate*>(
      ruk_cell_renderer_icon_get_instance_private(static_cast<RukCellRendererIcon*>(renderer)));
}

void ruk_cell_renderer_icon_finalize(GObject* object) {
  RukCellRendererIconPrivate* priv = get_priv(object);
  if (!priv->icon_static) g_free(priv->icon);
  // Chaining up comes last because the parent's finalize ends the life of the instance, and the
  // private data goes with it.
  G_OBJECT_CLASS(ruk_cell_renderer_icon_parent_class)->finalize(object);
}

void ruk_cell_renderer_icon_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  RukCellRendererIconPrivate* priv = get_priv(object);
  switch (prop_id) {
    case PROP_FOLLOW_STATE:
      g_value_set_boolean(value, priv->follow_state);
      break;
    case PROP_ICON:
      // g_value_set_string copies, so the reader gets its own string even when the renderer merely
      // borrows one.
      g_value_set_string(value, priv->icon);
      break;
    case PROP_SIZE:
      g_value_set_int(value, priv->size);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void ruk_cell_renderer_icon_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  RukCellRendererIconPrivate* priv = get_priv(object);
  switch (prop_id) {
    case PROP_FOLLOW_STATE:
      priv->follow_state = g_value_get_boolean(value);
      break;
    case PROP_ICON: {
      // Must run before icon_static is overwritten: the flag still describes the old string here.
      if (!priv->icon_static) g_free(priv->icon);
      const gchar* icon = g_value_get_string(value);
      // Models hand out static strings (g_value_set_static_string) for
      // icon names; keeping the pointer saves a copy per cell and row.
      priv->icon_static = (value->data[1].v_uint & G_VALUE_NOCOPY_CONTENTS) != 0;
      // NULL is stored as a literal marked static, so neither a later set nor finalize tries to
      // free it.
      if (icon == nullptr) {
        priv->icon = const_cast<gchar*>("");
        priv->icon_static = TRUE;
      } else {
        // A borrowed pointer has to stay valid until the property is set again or the renderer is
        // finalized. The const_cast only fits the field type; the string is never written through
        // it.
        priv->icon = priv->icon_static ? const_cast<gchar*>(icon) : g_strdup(icon);
      }
      break;
    }
    case PROP_SIZE:
      priv->size = g_value_get_int(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void ruk_cell_renderer_icon_get_size(GtkCellRenderer* renderer,
                                     GtkWidget* widget,
                                     GdkRectangle* cell_area,
                                     gint* x_offset,
                                     gint* y_offset,
                                     gint* width,
                                     gint* height) {
  RukCellRendererIconPrivate* priv = get_priv(renderer);
  gint xpad = ruk_cell_renderer_get_xpad(renderer);
  gint ypad = ruk_cell_renderer_get_ypad(renderer);

  // Offsets are worked out only against a given cell area. Right-to-left widgets mirror xalign, so
  // 0.25 becomes 0.75. With width 100, size 48 and xalign 0.5 the share is 0.5 * 52 = 26, plus
  // xpad; an area smaller than the icon clamps the share to 0. Rendering does its own centring and
  // does not read these offsets.
  if (cell_area != nullptr) {
    gfloat xalign = ruk_cell_renderer_get_xalign(renderer);
    if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL) xalign = 1.0f - xalign;
    gfloat yalign = ruk_cell_renderer_get_yalign(renderer);
    if (x_offset != nullptr) *x_offset = xpad + MAX(0, gint(xalign * gfloat(cell_area->width - priv->size)));
    if (y_offset != nullptr) *y_offset = ypad + MAX(0, gint(yalign * gfloat(cell_area->height - priv->size)));
  } else {
    if (x_offset != nullptr) *x_offset = 0;
    if (y_offset != nullptr) *y_offset = 0;
  }
  if (width != nullptr) *width = 2 * xpad + priv->size;
  if (height != nullptr) *height = 2 * ypad + priv->size;
}

// The size at which to look a themed icon up: the largest size the theme
// has that does not exceed the requested one; the requested size itself
// for scalable icons or when the theme has only larger sizes (or none).
gint theme_lookup_size(GtkIconTheme* theme, const gchar* name, gint requested) {
  // The list from GTK ends with 0 and uses -1 for a scalable icon. With sizes 16, 24 and 48 and a
  // request of 32, best ends as 24; with only 48 and 64 it stays 0 and the request of 32 is
  // returned.
  kal::GMem<gint> sizes(gtk_icon_theme_get_icon_sizes(theme, name));
  gint best = 0;
  gboolean scalable = FALSE;
  for (gint* s = sizes.get(); s != nullptr && *s != 0; ++s) {
    if (*s == -1)
      scalable = TRUE;
    else if (*s <= requested && *s > best)
      best = *s;
  }
  return scalable || best == 0 ? requested : best;
}

// There are just two thumbnail sizes to choose from, so a request beyond the large one still gets
// the large one.
gint thumbnail_size_for(gint size) {
  return size <= RUK_THUMBNAIL_SIZE_NORMAL ? RUK_THUMBNAIL_SIZE_NORMAL : RUK_THUMBNAIL_SIZE_LARGE;
}

// Loads the image, or NULL without one (an unknown themed name) or on
// failure (error set).
GdkPixbuf* load_icon(RukCellRendererIconPrivate* priv, GtkWidget* widget, GError** error) {
  // The caller must have ruled out a NULL icon. An absolute path skips the icon theme altogether.
  if (g_path_is_absolute(priv->icon))
    return ruk_thumbnail_lookup_or_make_file(priv->icon, thumbnail_size_for(priv->size), error);

  // Icon themes belong to a screen, so the widget's own screen decides which one is searched.
  GtkIconTheme* theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(widget));
  gint lookup_size = theme_lookup_size(theme, priv->icon, priv->size);
  GtkIconInfo* info = gtk_icon_theme_lookup_icon(theme, priv->icon, lookup_size, GtkIconLookupFlags(0));
  // No error is set here, which is how the render function tells an unknown name from a failed
  // load and stays silent.
  if (info == nullptr) return nullptr;
  GdkPixbuf* icon;
  // The string belongs to info, so info may be freed only after the load below. It can be NULL for
  // an icon without a file, which then goes to gtk_icon_info_load_icon.
  const gchar* filename = gtk_icon_info_get_filename(info);
  // Vector icons come from the thumbnail cache at a fixed size instead of
  // being drawn from their source on every expose.
  if (filename != nullptr && g_str_has_suffix(filename, ".svg"))
    icon = ruk_thumbnail_lookup_or_make_file(filename, thumbnail_size_for(priv->size), error);
  else
    icon = gtk_icon_info_load_icon(info, error);
  gtk_icon_info_free(info);
  return icon;
}

// Replaces icon by result (a new reference), dropping the old one; a
// failed step keeps the icon as it was.
void replace(kal::Ref<GdkPixbuf>& icon, GdkPixbuf* result) {
  if (result != nullptr) icon = kal::adopt(result);
}

void ruk_cell_renderer_icon_render(GtkCellRenderer* renderer,
                                   GdkWindow* window,
                                   GtkWidget* widget,
                                   GdkRectangle* background_area,
                                   GdkRectangle* cell_area,
                                   GdkRectangle*,
                                   GtkCellRendererState flags) {
  RukCellRendererIconPrivate* priv = get_priv(renderer);
  // The icon property has no construct default, so a renderer can be drawn before it was ever set.
  if (priv->icon == nullptr) return;

  kal::Error error;
  auto icon = kal::adopt(load_icon(priv, widget, error.out()));
  if (!icon) {
    if (error) {
      // File names need not be UTF-8; the display name is a converted copy fit for the log.
      kal::GChars display_name(g_filename_display_name(priv->icon));
      g_warning("Failed to load \"%s\": %s", display_name.get(), error.message());
    }
    return;
  }

  // Fitting comes before the geometry below, which is taken from the final pixbuf size. Smaller
  // images are not enlarged.
  if (gdk_pixbuf_get_width(icon.get()) > cell_area->width || gdk_pixbuf_get_height(icon.get()) > cell_area->height)
    replace(icon, ruk_gdk_pixbuf_scale_down(icon.get(), TRUE, cell_area->width, cell_area->height));

  GdkRectangle icon_area;
  icon_area.width = gdk_pixbuf_get_width(icon.get());
  icon_area.height = gdk_pixbuf_get_height(icon.get());
  // For a cell at x 10 with width 100 and an icon 48 wide, x is 10 + 52 / 2 = 36.
  icon_area.x = cell_area->x + (cell_area->width - icon_area.width) / 2;
  icon_area.y = cell_area->y + (cell_area->height - icon_area.height) / 2;

  GdkRectangle draw_area;
  // Clips to the background area, which may be larger than the cell area; without any overlap
  // nothing is tinted or painted.
  if (gdk_rectangle_intersect(background_area, &icon_area, &draw_area)) {
    GtkStyle* style = ruk_widget_get_style(widget);
    if (priv->follow_state) {
      if ((flags & GTK_CELL_RENDERER_SELECTED) != 0) {
        // A selected row takes the style's active colour instead of the selected one when the
        // widget lacks focus.
        GtkStateType state = ruk_widget_has_focus(widget) ? GTK_STATE_SELECTED : GTK_STATE_ACTIVE;
        replace(icon, ruk_gdk_pixbuf_colorize(icon.get(), &style->base[state]));
      }
      if ((flags & GTK_CELL_RENDERER_PRELIT) != 0) replace(icon, ruk_gdk_pixbuf_brighten(icon.get()));
    }

    if (!ruk_widget_is_sensitive(widget) || !ruk_cell_renderer_get_sensitive(renderer)) {
      // The insensitive look is applied after the tints, on the pixbuf they produced. State
      // wildcarding stays at its default of on, which lets GTK derive the greyed image; size -1
      // with size wildcarding off keeps the dimensions, so icon_area still holds.
      GtkIconSource* source = gtk_icon_source_new();
      gtk_icon_source_set_pixbuf(source, icon.get());
      gtk_icon_source_set_size(source, GTK_ICON_SIZE_SMALL_TOOLBAR);
      gtk_icon_source_set_size_wildcarded(source, FALSE);
      replace(icon, gtk_style_render_icon(style, source, gtk_widget_get_direction(widget), GTK_STATE_INSENSITIVE,
                                           GtkIconSize(-1), widget, "gtkcellrendererpixbuf"));
      gtk_icon_source_free(source);
    }

    RukPaintContext* context = ruk_paint_context_new_for_drawable(widget, window);
    // The source offset skips the clipped part. If icon_area.x is 36 and the background starts at
    // 40, drawing starts 4 pixels into the icon, at x 40.
    ruk_paint_context_draw_pixbuf(context, icon.get(), draw_area.x - icon_area.x, draw_area.y - icon_area.y, draw_area.x,
                                  draw_area.y, draw_area.width, draw_area.height);
    ruk_paint_context_free(context);
  }
}

}  // namespace

// Nothing to set up: the zeroed private data and the construct properties supply the initial
// state.
static void ruk_cell_renderer_icon_init(RukCellRendererIcon*) {}

static void ruk_cell_renderer_icon_class_init(RukCellRendererIconClass* klass) {
  // Comes before the property strings below, which are translated once, as the properties are
  // installed.
  ruk_i18n_init();

  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->finalize = ruk_cell_renderer_icon_finalize;
  object_class->get_property = ruk_cell_renderer_icon_get_property;
  // The property handlers must be in place before any install call, since GObject checks for them
  // there.
  object_class->set_property = ruk_cell_renderer_icon_set_property;

  GtkCellRendererClass* renderer_class = GTK_CELL_RENDERER_CLASS(klass);
  renderer_class->get_size = ruk_cell_renderer_icon_get_size;
  renderer_class->render = ruk_cell_renderer_icon_render;

  g_object_class_install_property(
      object_class, PROP_FOLLOW_STATE,
      g_param_spec_boolean("follow-state", _("Follow state"), _("Render differently based on the selection state."),
                           TRUE, GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT)));
  g_object_class_install_property(
      object_class, PROP_ICON,
      g_param_spec_string("icon", _("Icon"), _("The icon to render."), nullptr, G_PARAM_READWRITE));
  // The construct flag applies the default of 48 during creation. The minimum of 1 makes GObject
  // refuse zero or negative sizes, so the size arithmetic can rely on a positive value.
  g_object_class_install_property(
      object_class, PROP_SIZE,
      g_param_spec_int("size", _("size"), _("The size of the icon to render in pixels."), 1, G_MAXINT, 48,
                       GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT)));
}

// The result carries a floating reference, which the cell layout or column it is packed into takes
// over.
GtkCellRenderer* ruk_cell_renderer_icon_new(void) {
  return GTK_CELL_RENDERER(g_object_new(RUK_TYPE_CELL_RENDERER_ICON, nullptr));
}
