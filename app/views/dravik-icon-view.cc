/*
 * Lays out an icon grid to suit the zoom level and the side on which its text stands. Two
 * triggers, a changed zoom level and a write of the text-beside-icons property, end in the same
 * layout step, which reads orientation and level afresh and sets font size, spacings and wrap
 * widths from them. As that step remembers nothing, the orientation must be in place before it
 * runs.
 */
#include "app/views/dravik-icon-view.h"

#include <glib/gi18n-lib.h>

#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

enum { PROP_0, PROP_TEXT_BESIDE_ICONS };

// The bin must already hold its icon view. Init gets here through the layout step, which works
// because GObject sets up the parent types first.
RukIconView* icon_view_of(gpointer view) { return RUK_ICON_VIEW(gtk_bin_get_child(GTK_BIN(view))); }

struct Layout {
  gint font;
  gint margin, column_spacing, row_spacing;
  gint wrap_width;
};

// Text below the icons: small type up to level 2, 10 points to level 6,
// then twice the level; the wrap width grows with the icon from level 6.
Layout layout_below(DravikZoomLevel level) {
  // One width for each level from 0 to 2. Only tight layouts index the table, so moving the tight
  // limit up needs more entries here.
  static const gint small_widths[] = {48, 64, 72};
  Layout layout;
  // Level 1 gives 8 points, level 4 gives 10 and level 7 gives 14.
  layout.font = level <= DRAVIK_ZOOM_LEVEL_SMALL ? 8 : level <= DRAVIK_ZOOM_LEVEL_LARGEST ? 10 : 2 * level;
  bool tight = level <= DRAVIK_ZOOM_LEVEL_SMALL;
  layout.margin = tight ? 1 : 2;
  layout.column_spacing = tight ? 1 : 2;
  layout.row_spacing = tight ? 0 : 1;
  layout.wrap_width = tight ? small_widths[level]
                      : level <= DRAVIK_ZOOM_LEVEL_LARGER ? 112
                                                           : gint(dravik_zoom_level_to_icon_size(level));
  return layout;
}

void apply_zoom_layout(DravikIconView* self) {
  auto* view = DRAVIK_STANDARD_VIEW(self);
  RukIconView* icon_view = icon_view_of(self);
  DravikZoomLevel level = dravik_view_get_zoom_level(DRAVIK_VIEW(self));
  gint wrap_width = 0;
  // Horizontal means text beside the icon. Level 3 then gives 16 points and a wrap width of 208.
  if (ruk_icon_view_get_orientation(icon_view) == GTK_ORIENTATION_HORIZONTAL) {
    dravik_standard_view_set_font_size(view, 2 * level + 10);
    wrap_width = 26 * level + 130;
  } else {
    Layout layout = layout_below(level);
    dravik_standard_view_set_font_size(view, layout.font);
    ruk_icon_view_set_margin(icon_view, layout.margin);
    ruk_icon_view_set_column_spacing(icon_view, layout.column_spacing);
    ruk_icon_view_set_row_spacing(icon_view, layout.row_spacing);
    wrap_width = layout.wrap_width;
  }
  g_object_set(view->name_renderer, "wrap-width", wrap_width, nullptr);
  g_object_set(view->meta_renderer, "wrap-width", wrap_width, nullptr);
}

}  // namespace

G_DEFINE_TYPE(DravikIconView, dravik_icon_view, DRAVIK_TYPE_ABSTRACT_ICON_VIEW)

static void dravik_icon_view_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_ICON_VIEW(object);
  auto* view = DRAVIK_STANDARD_VIEW(object);
  switch (id) {
    case PROP_TEXT_BESIDE_ICONS: {
      gboolean beside = g_value_get_boolean(value);
      // Comes before the layout step, which asks the icon view for its orientation.
      ruk_icon_view_set_orientation(icon_view_of(self), beside ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
      // 0.5 centres the text against the icon beside it; 0 keeps it at the top of its cell, next
      // to the icon above.
      g_object_set(view->name_renderer, "yalign", beside ? 0.5f : 0.0f, nullptr);
      g_object_set(view->meta_renderer, "yalign", beside ? 0.5f : 0.0f, nullptr);
      apply_zoom_layout(self);
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_icon_view_init(DravikIconView* self) {
  auto* view = DRAVIK_STANDARD_VIEW(self);
  // The property is unsigned and travels through variable arguments, hence the 3u.
  g_object_set(view->icon_renderer, "ypad", 3u, nullptr);
  g_object_set(view->name_renderer, "wrap-mode", PANGO_WRAP_WORD_CHAR, nullptr);
  g_object_set(view->meta_renderer, "wrap-mode", PANGO_WRAP_WORD_CHAR, nullptr);
  ruk_binding_new(view->preferences, "misc-text-beside-icons", self, "text-beside-icons");
  g_signal_connect(self, "notify::zoom-level",
                   G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer) { apply_zoom_layout(DRAVIK_ICON_VIEW(object)); }),
                   nullptr);
  // No zoom change has been notified yet, so the first layout is made by hand.
  apply_zoom_layout(self);
}

static AtkObject* dravik_icon_view_get_accessible(GtkWidget* widget) {
  AtkObject* object = GTK_WIDGET_CLASS(dravik_icon_view_parent_class)->get_accessible(widget);
  // The data key marks a widget whose accessible is already described, so the texts and the role
  // are set once and not on each request.
  if (object && !g_object_get_data(G_OBJECT(widget), "dravik-icon-view-accessible")) {
    atk_object_set_name(object, _("Icon view"));
    atk_object_set_description(object, _("Icon based directory listing"));
    atk_object_set_role(object, ATK_ROLE_DIRECTORY_PANE);
    g_object_set_data(G_OBJECT(widget), "dravik-icon-view-accessible", object);
  }
  return object;
}

static void dravik_icon_view_class_init(DravikIconViewClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  // No getter is needed, as the one property is write-only.
  gobject_class->set_property = dravik_icon_view_set_property;
  GTK_WIDGET_CLASS(klass)->get_accessible = dravik_icon_view_get_accessible;
  DRAVIK_STANDARD_VIEW_CLASS(klass)->zoom_level_property_name = "last-icon-view-zoom-level";
  g_object_class_install_property(
      gobject_class, PROP_TEXT_BESIDE_ICONS,
      g_param_spec_boolean("text-beside-icons", "text-beside-icons", "text-beside-icons", FALSE,
                           GParamFlags(G_PARAM_WRITABLE | G_PARAM_STATIC_STRINGS)));
}
