/*
 * Draws a file's icon in a cell, with its emblems on the corners. Setting the size property fixes
 * a box, from which the cell's requested size and the size asked of the icon factory are both
 * taken. Rendering loads the picture for the file's state, shrinks it to the cell, passes it
 * through the effects for cut, hidden, selected, hovered and insensitive items, and then paints
 * the exposed part. Each effect yields a new pixbuf that takes the place of the previous one, so
 * one reference is carried through to the end.
 */
#include "app/views/dravik-icon-renderer.h"

#include "app/core/dravik-icon-factory.h"
#include "app/views/dravik-views-seams.h"
#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-paint-context.h"
#include "widgets/ruk-pixbuf.h"

namespace {

enum { PROP_0, PROP_DROP_FILE, PROP_FILE, PROP_EMBLEMS, PROP_FOLLOW_STATE, PROP_SIZE };

void set_size(DravikIconRenderer* renderer, DravikIconSize size) {
  renderer->size = size;
  // Small sizes get a square box and larger ones a 4:3 box: 48 gives 48 by 48, 128 gives 160 by
  // 120, and 256 gives 256 by 192. The size 128 is the one case whose box is wider than its
  // number.
  if (size < 128) {
    renderer->box_width = renderer->box_height = size;
  } else if (size == 128) {
    renderer->box_width = 160;
    renderer->box_height = 120;
  } else {
    renderer->box_width = size;
    renderer->box_height = size * 3 / 4;
  }
}

void replace_file(DravikFile** slot, DravikFile* file) {
  // The new file is referenced before the old one is released, so assigning the file already held
  // cannot destroy it in between. A null file empties the slot.
  if (file != nullptr) g_object_ref(file);
  if (*slot != nullptr) g_object_unref(*slot);
  *slot = file;
}

// Replaces *pixbuf by result (a new reference) when there is one.
void replace(GdkPixbuf** pixbuf, GdkPixbuf* result) {
  // An effect that yields nothing leaves the earlier picture in place, so the icon is drawn
  // without that effect instead of disappearing.
  if (result == nullptr) return;
  g_object_unref(*pixbuf);
  *pixbuf = result;
}

// Whether every visible pixel is next to white, so that nothing of the
// picture would show on a light background.
bool washed_out(GdkPixbuf* pixbuf) {
  // Other pixel layouts cannot be read by the loop below and count as not washed out.
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return false;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
      // Rows may be padded, so the row offset uses the stride and not the width times the
      // channels.
      const guchar* p = pixels + y * stride + x * channels;
      // Pixels less than about a quarter opaque count as invisible. A picture made up of nothing
      // else passes the whole loop and is reported as washed out.
      if (alpha && p[3] < 64) continue;
      // The darkest channel decides: 250, 245, 240 still counts as near white, while 255, 255,
      // 200, a pale yellow, ends the search.
      if (MIN(p[0], MIN(p[1], p[2])) < 240) return false;
    }
  return true;
}

// About how many items fit on the screen: what the icon factory's
// thumbnail queue needs to hold.
gint queue_hint(GtkWidget* widget, const GdkRectangle* background_area) {
  // These values stand when the widget has no parent window to measure.
  gint width = 1920, height = 1080;
  if (GdkWindow* parent = gtk_widget_get_parent_window(widget)) ruk_drawable_get_size(parent, &width, &height);
  gint item_area = background_area->width * background_area->height;
  // The lower bound keeps an empty area from causing a division by zero and a tiny one from
  // inflating the result. With 1920 by 1080 and cells of 200 by 40, the hint is 2073600 / 8000,
  // which is 259.
  if (item_area < 256) item_area = 256;
  return MAX(8, width * height / item_area);
}

GdkPixbuf* render_insensitive(GtkWidget* widget, GdkPixbuf* pixbuf) {
  GtkIconSource* source = gtk_icon_source_new();
  gtk_icon_source_set_pixbuf(source, pixbuf);
  gtk_icon_source_set_size(source, GTK_ICON_SIZE_SMALL_TOOLBAR);
  // With the size not wildcarded, and -1 passed as the size below, GTK leaves the picture's
  // dimensions alone. The state is still wildcarded by default, and that lets the style apply its
  // insensitive look.
  gtk_icon_source_set_size_wildcarded(source, FALSE);
  GdkPixbuf* result = gtk_style_render_icon(ruk_widget_get_style(widget), source, gtk_widget_get_direction(widget),
                                            GTK_STATE_INSENSITIVE, GtkIconSize(-1), widget, "gtkcellrendererpixbuf");
  gtk_icon_source_free(source);
  return result;
}

// Draws the part of the picture at AREA that lies inside the expose area.
void draw_clipped(RukPaintContext* context, GdkPixbuf* pixbuf, const GdkRectangle& area,
                  const GdkRectangle* expose_area) {
  GdkRectangle draw;
  // Nothing is drawn when the two areas do not meet. Otherwise the source offset is the distance
  // from the picture's corner: a picture at x 10, 48 wide, exposed from x 30 onwards, is drawn
  // from its column 20 with a width of 28.
  if (!gdk_rectangle_intersect(expose_area, &area, &draw)) return;
  ruk_paint_context_draw_pixbuf(context, pixbuf, draw.x - area.x, draw.y - area.y, draw.x, draw.y, draw.width,
                                draw.height);
}

// Up to four emblems at the corners of the drawn picture (two in small
// boxes): bottom right, bottom left, top left, top right, kept inside the
// cell.
void draw_emblems(DravikIconRenderer* renderer, DravikIconFactory* factory, RukPaintContext* context,
                  const GdkRectangle& icon_area, const GdkRectangle* cell_area, const GdkRectangle* expose_area) {
  GList* names = dravik_file_get_emblem_names(renderer->file);
  const gint max_emblems = renderer->box_width < 48 ? 2 : 4;
  // Emblems may take two thirds of the box width, up to 36 pixels: a box of 24 allows 16, 48
  // allows 32, and 64 is capped at 36.
  const gint limit = 2 * renderer->box_width > 107 ? 36 : (2 * renderer->box_width) / 3;
  gint n = 0;
  for (GList* lp = names; lp != nullptr && n < max_emblems; lp = lp->next) {
    GdkPixbuf* emblem = dravik_icon_factory_load_icon_at_size(factory, static_cast<const gchar*>(lp->data),
                                                              renderer->box_width, renderer->box_height, FALSE);
    // An emblem that fails to load does not advance n, so the next one takes its corner and no gap
    // is left.
    if (emblem == nullptr) continue;
    if (MAX(gdk_pixbuf_get_width(emblem), gdk_pixbuf_get_height(emblem)) > limit)
      replace(&emblem, ruk_gdk_pixbuf_scale_ratio(emblem, limit));

    const gint ew = gdk_pixbuf_get_width(emblem), eh = gdk_pixbuf_get_height(emblem);
    // Centres the emblem on the picture's corner, then pushes it back inside the cell. With the
    // picture at x 10, 48 wide, and an emblem of 16, the corner gives 50; a cell ending at 60
    // limits that to 44. The three lines below do the same for the other edges.
    const gint right = MIN(icon_area.x + icon_area.width - ew / 2, cell_area->x + cell_area->width - ew);
    const gint left = MAX(icon_area.x - ew / 2, cell_area->x);
    const gint bottom = MIN(icon_area.y + icon_area.height - eh / 2, cell_area->y + cell_area->height - eh);
    const gint top = MAX(icon_area.y - eh / 2, cell_area->y);
    GdkRectangle area = {0, 0, ew, eh};
    switch (n) {
      case 0: area.x = right, area.y = bottom; break;
      case 1: area.x = left, area.y = bottom; break;
      case 2: area.x = left, area.y = top; break;
      default: area.x = right, area.y = top; break;
    }
    draw_clipped(context, emblem, area, expose_area);
    g_object_unref(emblem);
    ++n;
  }
  g_list_free(names);
}

}  // namespace

G_DEFINE_TYPE(DravikIconRenderer, dravik_icon_renderer, GTK_TYPE_CELL_RENDERER)

static void dravik_icon_renderer_init(DravikIconRenderer* renderer) {
  ruk_cell_renderer_set_padding(GTK_CELL_RENDERER(renderer), 1, 1);
  set_size(renderer, DRAVIK_ICON_SIZE_SMALL);
  renderer->emblems = TRUE;
}

static void dravik_icon_renderer_finalize(GObject* object) {
  auto* renderer = DRAVIK_ICON_RENDERER(object);
  // Storing null releases the reference the slot holds.
  replace_file(&renderer->drop_file, nullptr);
  replace_file(&renderer->file, nullptr);
  G_OBJECT_CLASS(dravik_icon_renderer_parent_class)->finalize(object);
}

static void dravik_icon_renderer_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* renderer = DRAVIK_ICON_RENDERER(object);
  switch (id) {
    case PROP_DROP_FILE: g_value_set_object(value, renderer->drop_file); break;
    case PROP_FILE: g_value_set_object(value, renderer->file); break;
    case PROP_EMBLEMS: g_value_set_boolean(value, renderer->emblems); break;
    case PROP_FOLLOW_STATE: g_value_set_boolean(value, renderer->follow_state); break;
    case PROP_SIZE: g_value_set_enum(value, renderer->size); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_icon_renderer_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* renderer = DRAVIK_ICON_RENDERER(object);
  switch (id) {
    case PROP_DROP_FILE: replace_file(&renderer->drop_file, DRAVIK_FILE(g_value_get_object(value))); break;
    case PROP_FILE: replace_file(&renderer->file, DRAVIK_FILE(g_value_get_object(value))); break;
    case PROP_EMBLEMS: renderer->emblems = g_value_get_boolean(value); break;
    case PROP_FOLLOW_STATE: renderer->follow_state = g_value_get_boolean(value); break;
    case PROP_SIZE: set_size(renderer, DravikIconSize(g_value_get_enum(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_icon_renderer_get_size(GtkCellRenderer* cell, GtkWidget* widget, GdkRectangle* cell_area,
                                          gint* x_offset, gint* y_offset, gint* width, gint* height) {
  auto* renderer = DRAVIK_ICON_RENDERER(cell);
  const gint xpad = ruk_cell_renderer_get_xpad(cell);
  const gint ypad = ruk_cell_renderer_get_ypad(cell);
  if (cell_area != nullptr) {
    gfloat xalign = ruk_cell_renderer_get_xalign(cell);
    // Right-to-left text mirrors the alignment, so an icon at the start of the cell moves to the
    // right edge.
    if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL) xalign = 1.0f - xalign;
    const gfloat yalign = ruk_cell_renderer_get_yalign(cell);
    if (x_offset != nullptr)
      *x_offset = xpad + MAX(0, gint(xalign * gfloat(cell_area->width - renderer->box_width)));
    if (y_offset != nullptr)
      *y_offset = ypad + MAX(0, gint(yalign * gfloat(cell_area->height - renderer->box_height)));
  } else {
    if (x_offset != nullptr) *x_offset = 0;
    if (y_offset != nullptr) *y_offset = 0;
  }
  // The request depends on the box and the padding, never on the loaded picture, so the file shown
  // does not affect the cell's size and nothing needs loading to measure it.
  if (width != nullptr) *width = renderer->box_width + 2 * xpad;
  if (height != nullptr) *height = renderer->box_height + 2 * ypad;
}

static void dravik_icon_renderer_render(GtkCellRenderer* cell, GdkWindow* window, GtkWidget* widget,
                                        GdkRectangle* background_area, GdkRectangle* cell_area,
                                        GdkRectangle* expose_area, GtkCellRendererState flags) {
  auto* renderer = DRAVIK_ICON_RENDERER(cell);
  DravikFile* file = renderer->file;
  if (file == nullptr) return;

  const gint limit = queue_hint(widget, background_area);
  DravikFileIconState icon_state;
  // Compares pointers, so the drop look applies to the very object set as drop-file. It wins over
  // the expanded state.
  if (file == renderer->drop_file)
    icon_state = DRAVIK_FILE_ICON_STATE_DROP;
  else if (ruk_cell_renderer_get_is_expanded(cell))
    icon_state = DRAVIK_FILE_ICON_STATE_OPEN;
  else
    icon_state = DRAVIK_FILE_ICON_STATE_DEFAULT;

  GdkScreen* screen = ruk_drawable_get_screen(window);
  auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(gtk_icon_theme_get_for_screen(screen)));
  GdkPixbuf* icon = dravik_icon_factory_load_file_icon_at_size(factory.get(), file, icon_state, renderer->box_width,
                                                               renderer->box_height, limit);
  if (icon == nullptr) return;

  // A drop target is treated as hovered. This shows only with follow_state set, as the flag is
  // read inside that branch.
  if (icon_state == DRAVIK_FILE_ICON_STATE_DROP) flags = GtkCellRendererState(flags | GTK_CELL_RENDERER_PRELIT);

  // Shrunk into the cell, never enlarged.
  if (gdk_pixbuf_get_width(icon) > cell_area->width || gdk_pixbuf_get_height(icon) > cell_area->height)
    replace(&icon, ruk_gdk_pixbuf_scale_down(icon, TRUE, cell_area->width, cell_area->height));

  GdkRectangle icon_area;
  icon_area.width = gdk_pixbuf_get_width(icon);
  icon_area.height = gdk_pixbuf_get_height(icon);
  // Centred from the size left after shrinking: a picture of 48 in a cell of 60 starts 6 pixels
  // in. The alignment properties play no part here.
  icon_area.x = cell_area->x + (cell_area->width - icon_area.width) / 2;
  icon_area.y = cell_area->y + (cell_area->height - icon_area.height) / 2;

  RukPaintContext* context = ruk_paint_context_new_for_drawable(widget, window);
  GdkRectangle ignored;
  // The effects create new pixbufs, so they are skipped when no part of the picture is exposed.
  // Emblems can reach past the picture's edge and are therefore handled outside this block, with
  // their own clipping.
  if (gdk_rectangle_intersect(expose_area, &icon_area, &ignored)) {
    // Cut wins over hidden: a hidden file that has been cut gets the value 50 and not 75, and the
    // two are not combined.
    if (_dravik_views_seam_file_is_cut(gdk_screen_get_display(screen), file))
      replace(&icon, ruk_gdk_pixbuf_lucent(icon, 50));
    else if ((file->info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN) != 0)
      replace(&icon, ruk_gdk_pixbuf_lucent(icon, 75));

    if (renderer->follow_state && (flags & (GTK_CELL_RENDERER_SELECTED | GTK_CELL_RENDERER_PRELIT)) != 0) {
      GtkStyle* style = ruk_widget_get_style(widget);
      if ((flags & GTK_CELL_RENDERER_SELECTED) != 0) {
        // The tint tells a selection in the focused widget from one in a widget without focus.
        GtkStateType state = ruk_widget_has_focus(widget) ? GTK_STATE_SELECTED : GTK_STATE_ACTIVE;
        replace(&icon, ruk_gdk_pixbuf_colorize(icon, &style->base[state]));
      }
      // Not an alternative to the branch above: an item both selected and hovered is tinted first,
      // and the tinted picture is then brightened.
      if ((flags & GTK_CELL_RENDERER_PRELIT) != 0) {
        // A light picture (current themes draw documents near white) would
        // be brightened into the background: it stays as it is.
        GdkPixbuf* bright = ruk_gdk_pixbuf_brighten(icon);
        if (washed_out(bright))
          g_object_unref(bright);
        else
          replace(&icon, bright);
      }
    }

    // Comes after the other effects so that it works on their result. Either the widget or this
    // single cell being insensitive is enough.
    if (!ruk_widget_is_sensitive(widget) || !ruk_cell_renderer_get_sensitive(cell))
      replace(&icon, render_insensitive(widget, icon));

    draw_clipped(context, icon, icon_area, expose_area);
  }
  g_object_unref(icon);

  // Uses icon_area, which stays valid after the picture itself has been released.
  if (renderer->emblems) draw_emblems(renderer, factory.get(), context, icon_area, cell_area, expose_area);
  ruk_paint_context_free(context);
}

static void dravik_icon_renderer_class_init(DravikIconRendererClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_icon_renderer_finalize;
  gobject_class->get_property = dravik_icon_renderer_get_property;
  gobject_class->set_property = dravik_icon_renderer_set_property;

  GtkCellRendererClass* cell_class = GTK_CELL_RENDERER_CLASS(klass);
  cell_class->get_size = dravik_icon_renderer_get_size;
  cell_class->render = dravik_icon_renderer_render;

  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  // Construct properties are set while the object is being created, so their defaults pass through
  // set_property and the box is computed there as well. follow-state lacks the flag and starts as
  // FALSE from the zeroed instance.
  const auto rwc = GParamFlags(rw | G_PARAM_CONSTRUCT);
  g_object_class_install_property(
      gobject_class, PROP_DROP_FILE,
      g_param_spec_object("drop-file", "drop-file", "drop-file", DRAVIK_TYPE_FILE, rw));
  g_object_class_install_property(gobject_class, PROP_FILE,
                                  g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE, rw));
  g_object_class_install_property(gobject_class, PROP_EMBLEMS,
                                  g_param_spec_boolean("emblems", "emblems", "emblems", TRUE, rwc));
  g_object_class_install_property(gobject_class, PROP_FOLLOW_STATE,
                                  g_param_spec_boolean("follow-state", "follow-state", "follow-state", FALSE, rw));
  g_object_class_install_property(gobject_class, PROP_SIZE,
                                  g_param_spec_enum("size", "size", "size", DRAVIK_TYPE_ICON_SIZE,
                                                    DRAVIK_ICON_SIZE_SMALL, rwc));
}

GtkCellRenderer* dravik_icon_renderer_new(void) {
  return GTK_CELL_RENDERER(g_object_new(DRAVIK_TYPE_ICON_RENDERER, nullptr));
}
