#include "app/views/dravik-compact-view.h"

#include <glib/gi18n-lib.h>

G_DEFINE_TYPE(DravikCompactView, dravik_compact_view, DRAVIK_TYPE_ABSTRACT_ICON_VIEW)

namespace {

// Zoom levels 0 to 4 give 10 to 18 points; larger levels keep 18.
void apply_font(DravikCompactView* self) {
  gint level = dravik_view_get_zoom_level(DRAVIK_VIEW(self));
  dravik_standard_view_set_font_size(DRAVIK_STANDARD_VIEW(self), 2 * MIN(level, 4) + 10);
}

}  // namespace

static void dravik_compact_view_init(DravikCompactView* self) {
  auto* view = DRAVIK_STANDARD_VIEW(self);
  auto* icon_view = RUK_ICON_VIEW(gtk_bin_get_child(GTK_BIN(self)));
  ruk_icon_view_set_margin(icon_view, 3);
  ruk_icon_view_set_layout_mode(icon_view, RUK_ICON_VIEW_LAYOUT_COLS);
  ruk_icon_view_set_orientation(icon_view, GTK_ORIENTATION_HORIZONTAL);
  g_object_set(view->icon_renderer, "ypad", 2u, nullptr);
  g_object_set(view->name_renderer, "wrap-mode", PANGO_WRAP_WORD_CHAR, "wrap-width", 1280, "xalign", 0.0f, "yalign",
               0.0f, nullptr);
  g_object_set(view->meta_renderer, "wrap-mode", PANGO_WRAP_WORD_CHAR, "wrap-width", 256, "xalign", 1.0f, "yalign",
               0.0f, nullptr);
  g_signal_connect(self, "notify::zoom-level",
                   G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer) { apply_font(DRAVIK_COMPACT_VIEW(object)); }),
                   nullptr);
  apply_font(self);
}

static AtkObject* dravik_compact_view_get_accessible(GtkWidget* widget) {
  AtkObject* object = GTK_WIDGET_CLASS(dravik_compact_view_parent_class)->get_accessible(widget);
  if (object && !g_object_get_data(G_OBJECT(widget), "dravik-compact-view-accessible")) {
    atk_object_set_description(object, _("Compact directory listing"));
    atk_object_set_name(object, _("Compact view"));
    atk_object_set_role(object, ATK_ROLE_DIRECTORY_PANE);
    g_object_set_data(G_OBJECT(widget), "dravik-compact-view-accessible", object);
  }
  return object;
}

static void dravik_compact_view_class_init(DravikCompactViewClass* klass) {
  GTK_WIDGET_CLASS(klass)->get_accessible = dravik_compact_view_get_accessible;
  DRAVIK_STANDARD_VIEW_CLASS(klass)->zoom_level_property_name = "last-compact-view-zoom-level";
  // Compact views lay their rows out without spacing; other icon views keep
  // the default of 6.
  gtk_rc_parse_string(
      "style\"dravik-compact-view-style\"{DravikCompactView::row-spacing=0}\n"
      "class\"DravikCompactView\"style\"dravik-compact-view-style\"\n");
}
