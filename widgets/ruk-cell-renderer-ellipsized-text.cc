// Text cell renderer that, following the state, draws the selection and
// the focus tightly around the text.
#include "widgets/ruk-cell-renderer-ellipsized-text.h"

#include <glib/gi18n-lib.h>

#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-paint-context.h"
#include "widgets/ruk-utils.h"

namespace {

// GObject zero-fills private data, so follow_state starts as FALSE, matching the default declared
// for the property.
struct RukCellRendererEllipsizedTextPrivate {
  gboolean follow_state;
};

}  // namespace

// Supplies the parent class pointer and the private data accessor used below. It also declares the
// init and class_init functions as file-level statics, so these are defined outside the unnamed
// namespace.
G_DEFINE_TYPE_WITH_PRIVATE(RukCellRendererEllipsizedText, ruk_cell_renderer_ellipsized_text, GTK_TYPE_CELL_RENDERER_TEXT)

namespace {

// GObject property ids must be greater than zero, so PROP_0 only takes up that value.
enum { PROP_0, PROP_FOLLOW_STATE };

RukCellRendererEllipsizedTextPrivate* get_priv(gpointer renderer) {
  return static_cast<RukCellRendererEllipsizedTextPrivate*>(
      ruk_cell_renderer_ellipsized_text_get_instance_private(static_cast<RukCellRendererEllipsizedText*>(renderer)));
}

GtkCellRendererClass* parent_renderer_class() {
  return GTK_CELL_RENDERER_CLASS(ruk_cell_renderer_ellipsized_text_parent_class);
}

// Zeroes the requested outputs first, so callers read defined numbers even where the parent leaves
// one unset. Null outputs are allowed.
void parent_get_size(GtkCellRenderer* renderer,
                     GtkWidget* widget,
                     GdkRectangle* cell_area,
                     gint* x_offset,
                     gint* y_offset,
                     gint* width,
                     gint* height) {
  if (x_offset != nullptr) *x_offset = 0;
  if (y_offset != nullptr) *y_offset = 0;
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  // g_error ends the program, so the call below never goes through a null pointer.
  if (parent_renderer_class()->get_size == nullptr)
    g_error(
        "Internal error: RukCellRendererEllipsizedText: Parent class GtkCellRenderClass doesn't have get_size or "
        "get_preferred_size function");
  parent_renderer_class()->get_size(renderer, widget, cell_area, x_offset, y_offset, width, height);
}

// Focus padding plus focus line width of the widget's style.
gint focus_extent(GtkWidget* widget) {
  gint focus_padding = 0;
  gint focus_line_width = 0;
  gtk_widget_style_get(widget, "focus-padding", &focus_padding, "focus-line-width", &focus_line_width, nullptr);
  return focus_padding + focus_line_width;
}

void ruk_cell_renderer_ellipsized_text_get_property(GObject* object,
                                                    guint prop_id,
                                                    GValue* value,
                                                    GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_FOLLOW_STATE:
      g_value_set_boolean(value, get_priv(object)->follow_state);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void ruk_cell_renderer_ellipsized_text_set_property(GObject* object,
                                                    guint prop_id,
                                                    const GValue* value,
                                                    GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_FOLLOW_STATE:
      // Takes effect the next time the cell is measured or drawn.
      get_priv(object)->follow_state = g_value_get_boolean(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

// Takes the text size from the parent, but works out the offsets itself, since they must account
// for the room added around the text.
void ruk_cell_renderer_ellipsized_text_get_size(GtkCellRenderer* renderer,
                                                GtkWidget* widget,
                                                GdkRectangle* cell_area,
                                                gint* x_offset,
                                                gint* y_offset,
                                                gint* width,
                                                gint* height) {
  gint text_width, text_height;
  // No cell area is passed, so this measures the text on its own and leaves alignment for later.
  parent_get_size(renderer, widget, nullptr, nullptr, nullptr, &text_width, &text_height);
  gint extent = focus_extent(widget);
  // Reserves room on both sides for the focus frame. With padding 1 and line width 1 the extent is
  // 2, and a 50 by 16 text asks for 54 by 20.
  if (get_priv(renderer)->follow_state) {
    text_width += 2 * extent;
    text_height += 2 * extent;
  }
  if (width != nullptr) *width = text_width;
  if (height != nullptr) *height = text_height;

  if (cell_area != nullptr) {
    gfloat xalign = ruk_cell_renderer_get_xalign(renderer);
    // Mirrors the alignment for right-to-left widgets: 0.0, the left edge, becomes 1.0, the right
    // edge.
    if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL) xalign = 1.0f - xalign;
    gfloat yalign = ruk_cell_renderer_get_yalign(renderer);
    // Shares out the spare width. A 54 wide text centred at 0.5 in a 100 wide cell starts at 23;
    // in a 40 wide cell the sum gives -7, which is raised to 0.
    if (x_offset != nullptr) *x_offset = MAX(0, gint(xalign * gfloat(cell_area->width - text_width)));
    if (y_offset != nullptr) *y_offset = MAX(0, gint(yalign * gfloat(cell_area->height - text_height)));
  } else {
    if (x_offset != nullptr) *x_offset = 0;
    if (y_offset != nullptr) *y_offset = 0;
  }
}

// Without follow_state the parent draws everything. Otherwise the selection shape, the focus frame
// and the text are painted in that order, so the text ends up on top.
void ruk_cell_renderer_ellipsized_text_render(GtkCellRenderer* renderer,
                                              GdkWindow* window,
                                              GtkWidget* widget,
                                              GdkRectangle* background_area,
                                              GdkRectangle* cell_area,
                                              GdkRectangle* expose_area,
                                              GtkCellRendererState flags) {
  if (!get_priv(renderer)->follow_state) {
    parent_renderer_class()->render(renderer, window, widget, background_area, cell_area, expose_area, flags);
    return;
  }

  gint extent = focus_extent(widget);
  // Takes off the same extent that get_size added: a 54 by 20 cell with extent 2 leaves 50 by 16
  // for the text.
  GdkRectangle text_area = {cell_area->x + extent, cell_area->y + extent, cell_area->width - 2 * extent,
                            cell_area->height - 2 * extent};

  // Created after the early return above, so the single free at the end matches it.
  RukPaintContext* context = ruk_paint_context_new_for_drawable(widget, window);
  if ((flags & (GTK_CELL_RENDERER_SELECTED | GTK_CELL_RENDERER_FOCUSED)) != 0) {
    gint x_offset, y_offset, w, h;
    // Asks where the text falls inside the reduced area; the selection and focus then hug that
    // rectangle instead of filling the cell.
    parent_get_size(renderer, widget, &text_area, &x_offset, &y_offset, &w, &h);
    gint x = text_area.x + x_offset;
    gint y = text_area.y + y_offset;
    GtkStyle* style = ruk_widget_get_style(widget);

    if ((flags & GTK_CELL_RENDERER_SELECTED) != 0) {
      // A rectangle with its corners cut by 2 pixels, listed clockwise from the top left. For x
      // 10, y 5, w 50 and h 16 it starts (12,5), (58,5), (60,7), (60,19).
      GdkPoint points[8] = {
          {x + 2, y},     {x + w - 2, y}, {x + w, y + 2}, {x + w, y + h - 2},
          {x + w - 2, y + h}, {x + 2, y + h}, {x, y + h - 2}, {x, y + 2},
      };
      // A widget without the keyboard focus shows its selection in the active colour, which sets
      // it apart from the focused one.
      GtkStateType state = ruk_widget_has_focus(widget) ? GTK_STATE_SELECTED : GTK_STATE_ACTIVE;
      gdk_draw_polygon(ruk_paint_context_get_drawable(context), style->base_gc[state], TRUE, points, 8);
    }

    if ((flags & GTK_CELL_RENDERER_FOCUSED) != 0) {
      gtk_paint_focus(style, window, ruk_widget_get_state(widget), nullptr, widget, "icon_view", x, y, w, h);
      // The parent must not draw a second focus of its own.
      flags = GtkCellRendererState(flags & ~GTK_CELL_RENDERER_FOCUSED);
    }
  }
  // The selected flag is still passed on, so the parent can pick a text colour that suits the
  // highlight; the area is the reduced one, in line with the shapes above.
  parent_renderer_class()->render(renderer, window, widget, background_area, &text_area, expose_area, flags);
  ruk_paint_context_free(context);
}

}  // namespace

static void ruk_cell_renderer_ellipsized_text_init(RukCellRendererEllipsizedText*) {}

static void ruk_cell_renderer_ellipsized_text_class_init(RukCellRendererEllipsizedTextClass* klass) {
  // Comes before the property is installed because its translated name and description are looked
  // up at that moment.
  ruk_i18n_init();

  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->get_property = ruk_cell_renderer_ellipsized_text_get_property;
  object_class->set_property = ruk_cell_renderer_ellipsized_text_set_property;

  GtkCellRendererClass* renderer_class = GTK_CELL_RENDERER_CLASS(klass);
  renderer_class->get_size = ruk_cell_renderer_ellipsized_text_get_size;
  renderer_class->render = ruk_cell_renderer_ellipsized_text_render;

  g_object_class_install_property(
      object_class, PROP_FOLLOW_STATE,
      g_param_spec_boolean("follow-state", _("Follow state"), _("Render differently based on the selection state."),
                           FALSE, G_PARAM_READWRITE));
}

// GtkCellRenderer derives from GInitiallyUnowned, so the new object carries a floating reference
// that the column or layout it is packed into takes over.
GtkCellRenderer* ruk_cell_renderer_ellipsized_text_new(void) {
  return GTK_CELL_RENDERER(g_object_new(RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT, nullptr));
}
