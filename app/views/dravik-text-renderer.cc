#include "app/views/dravik-text-renderer.h"

#include <string.h>

#include "app/core/dravik-util.h"
#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-utils.h"

namespace {

enum {
  PROP_0,
  PROP_FOLLOW_PRELIT,
  PROP_FOLLOW_STATE,
  PROP_TEXT,
  PROP_WRAP_MODE,
  PROP_WRAP_WIDTH,
};

enum { EDITED, LAST_SIGNAL };

guint renderer_signals[LAST_SIGNAL];

const char kPathKey[] = "dravik-text-renderer-path";

// Pango units to pixels, rounded.
gint to_pixels(gint units) { return (units + 512) >> 10; }

void let_go_of_widget(DravikTextRenderer* renderer);

void on_widget_gone(GtkWidget*, gpointer renderer) { let_go_of_widget(DRAVIK_TEXT_RENDERER(renderer)); }

void on_widget_style_set(GtkWidget*, GtkStyle*, gpointer renderer) {
  // The next request measures the new font.
  let_go_of_widget(DRAVIK_TEXT_RENDERER(renderer));
}

void let_go_of_widget(DravikTextRenderer* renderer) {
  if (renderer->widget == nullptr) return;
  g_signal_handlers_disconnect_by_func(renderer->widget, gpointer(on_widget_gone), renderer);
  g_signal_handlers_disconnect_by_func(renderer->widget, gpointer(on_widget_style_set), renderer);
  g_object_unref(renderer->layout);
  renderer->layout = nullptr;
  g_object_unref(renderer->widget);
  renderer->widget = nullptr;
  renderer->char_width = 0;
  renderer->char_height = 0;
}

// The layout and the font metrics belong to one widget and its style.
void bind_widget(DravikTextRenderer* renderer, GtkWidget* widget) {
  if (widget == renderer->widget) return;
  let_go_of_widget(renderer);
  if (widget == nullptr) return;

  renderer->widget = GTK_WIDGET(g_object_ref(widget));
  g_signal_connect(widget, "destroy", G_CALLBACK(on_widget_gone), renderer);
  g_signal_connect(widget, "style-set", G_CALLBACK(on_widget_style_set), renderer);

  PangoContext* context = gtk_widget_get_pango_context(widget);
  renderer->layout = pango_layout_new(context);
  pango_layout_set_auto_dir(renderer->layout, FALSE);
  pango_layout_set_single_paragraph_mode(renderer->layout, TRUE);

  PangoFontMetrics* metrics =
      pango_context_get_metrics(context, ruk_widget_get_style(widget)->font_desc, pango_context_get_language(context));
  renderer->char_width = to_pixels(pango_font_metrics_get_approximate_char_width(metrics));
  renderer->char_height =
      to_pixels(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);

  if (renderer->wrap_width < 0) gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(renderer), -1, renderer->char_height);

  gint focus_padding = 0, focus_line_width = 0;
  gtk_widget_style_get(widget, "focus-padding", &focus_padding, "focus-line-width", &focus_line_width, nullptr);
  renderer->focus_width = focus_padding + focus_line_width;
}

// The size of the text box: without a wrap width estimated from the number
// of characters, with one laid out.
void measure_text(DravikTextRenderer* renderer, gint* width, gint* height) {
  if (renderer->wrap_width < 0) {
    *width = (gint(g_utf8_strlen(renderer->text, -1)) + 2) * renderer->char_width;
    *height = renderer->char_height;
  } else {
    pango_layout_set_width(renderer->layout, renderer->wrap_width * PANGO_SCALE);
    pango_layout_set_wrap(renderer->layout, renderer->wrap_mode);
    pango_layout_set_text(renderer->layout, renderer->text, -1);
    pango_layout_get_pixel_size(renderer->layout, width, height);
  }
  if (renderer->follow_state) {
    *width += 2 * renderer->focus_width;
    *height += 2 * renderer->focus_width;
  }
}

void offsets(GtkCellRenderer* cell, GtkWidget* widget, const GdkRectangle* cell_area, gint text_width,
             gint text_height, gint* x_offset, gint* y_offset) {
  gfloat xalign = ruk_cell_renderer_get_xalign(cell);
  if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL) xalign = 1.0f - xalign;
  const gint xpad = ruk_cell_renderer_get_xpad(cell);
  const gint ypad = ruk_cell_renderer_get_ypad(cell);
  if (x_offset != nullptr) *x_offset = MAX(0, gint(xalign * gfloat(cell_area->width - 2 * xpad - text_width)));
  if (y_offset != nullptr)
    *y_offset = MAX(0, gint(ruk_cell_renderer_get_yalign(cell) * gfloat(cell_area->height - 2 * ypad - text_height)));
}

void set_text(DravikTextRenderer* renderer, const GValue* value) {
  if (!renderer->text_static) g_free(renderer->text);
  const gchar* text = g_value_get_string(value);
  // Always a copy: g_object_set hands every string over without one
  // (G_VALUE_NOCOPY_CONTENTS), for the length of the call only, so a
  // pointer kept from such a value would outlive its text.
  if (text == nullptr) {
    renderer->text = const_cast<gchar*>("");
    renderer->text_static = TRUE;
  } else {
    // A name from a file may be megabytes long; laying it out would hold
    // up the window for as long.
    renderer->text = ruk_str_ellipsize(text, RUK_NAME_MAX_CHARS);
    if (renderer->text == nullptr) renderer->text = g_strdup(text);
    renderer->text_static = FALSE;
  }
}

// In-place editing

void finish_editing(GtkCellEditable* editable, DravikTextRenderer* renderer);

void on_editing_done(GtkCellEditable* editable, gpointer renderer) {
  finish_editing(editable, DRAVIK_TEXT_RENDERER(renderer));
}

gboolean on_focus_out(GtkWidget* entry, GdkEventFocus*, gpointer user_data) {
  auto* renderer = DRAVIK_TEXT_RENDERER(user_data);
  if (renderer->entry_menu_active) return FALSE;
  // Leaving the entry takes what was typed.
  gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(entry));
  gtk_cell_editable_remove_widget(GTK_CELL_EDITABLE(entry));
  return FALSE;
}

gboolean on_popdown_timeout(gpointer user_data) {
  auto* renderer = DRAVIK_TEXT_RENDERER(user_data);
  gdk_threads_enter();
  renderer->entry_menu_popdown_timer = 0;
  GtkWidget* entry = renderer->entry;
  if (entry != nullptr && !ruk_widget_has_focus(entry)) {
    gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(entry));
    gtk_cell_editable_remove_widget(GTK_CELL_EDITABLE(entry));
  }
  gdk_threads_leave();
  return FALSE;
}

void on_menu_unmap(GtkWidget* menu, gpointer user_data) {
  auto* renderer = DRAVIK_TEXT_RENDERER(user_data);
  g_signal_handlers_disconnect_by_func(menu, gpointer(on_menu_unmap), renderer);
  renderer->entry_menu_active = FALSE;
  // The menu gives the focus back to the entry when the user returns to
  // it; otherwise editing ends a moment later.
  if (renderer->entry_menu_popdown_timer != 0) g_source_remove(renderer->entry_menu_popdown_timer);
  renderer->entry_menu_popdown_timer =
      g_timeout_add_full(300, 500, on_popdown_timeout, g_object_ref(renderer), g_object_unref);
}

void on_populate_popup(GtkEntry*, GtkMenu* menu, gpointer user_data) {
  auto* renderer = DRAVIK_TEXT_RENDERER(user_data);
  if (renderer->entry_menu_popdown_timer != 0) {
    g_source_remove(renderer->entry_menu_popdown_timer);
    renderer->entry_menu_popdown_timer = 0;
  }
  renderer->entry_menu_active = TRUE;
  g_signal_connect(menu, "unmap", G_CALLBACK(on_menu_unmap), renderer);
}

// The name without its extension is what a rename usually changes.
void on_grab_focus(GtkWidget* entry, gpointer user_data) {
  g_signal_handlers_disconnect_by_func(entry, gpointer(on_grab_focus), user_data);
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(entry));
  const gchar* dot = strrchr(text, '.');
  if (dot != nullptr && dot != text)
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, gint(g_utf8_pointer_to_offset(text, dot)));
}

void disconnect_entry(GtkWidget* entry, DravikTextRenderer* renderer) {
  g_signal_handlers_disconnect_by_func(entry, gpointer(on_editing_done), renderer);
  g_signal_handlers_disconnect_by_func(entry, gpointer(on_focus_out), renderer);
  g_signal_handlers_disconnect_by_func(entry, gpointer(on_populate_popup), renderer);
  g_signal_handlers_disconnect_by_func(entry, gpointer(on_grab_focus), renderer);
}

void on_entry_destroyed(gpointer user_data, GObject* entry) {
  auto* renderer = DRAVIK_TEXT_RENDERER(user_data);
  if (renderer->entry == reinterpret_cast<GtkWidget*>(entry)) renderer->entry = nullptr;
}

void forget_entry(DravikTextRenderer* renderer) {
  if (renderer->entry == nullptr) return;
  g_object_weak_unref(G_OBJECT(renderer->entry), on_entry_destroyed, renderer);
  renderer->entry = nullptr;
}

void finish_editing(GtkCellEditable* editable, DravikTextRenderer* renderer) {
  GtkWidget* entry = GTK_WIDGET(editable);
  const gboolean canceled = ruk_entry_get_editing_canceled(GTK_ENTRY(entry));
  disconnect_entry(entry, renderer);
  if (renderer->entry_menu_popdown_timer != 0) {
    g_source_remove(renderer->entry_menu_popdown_timer);
    renderer->entry_menu_popdown_timer = 0;
  }
  renderer->entry_menu_active = FALSE;
  if (renderer->entry == entry) forget_entry(renderer);

  gtk_cell_renderer_stop_editing(GTK_CELL_RENDERER(renderer), canceled);
  if (!canceled) {
    const gchar* path = static_cast<const gchar*>(g_object_get_data(G_OBJECT(entry), kPathKey));
    g_signal_emit(renderer, renderer_signals[EDITED], 0, path, gtk_entry_get_text(GTK_ENTRY(entry)));
  }
}

}  // namespace

G_DEFINE_TYPE(DravikTextRenderer, dravik_text_renderer, GTK_TYPE_CELL_RENDERER)

static void dravik_text_renderer_init(DravikTextRenderer* renderer) {
  renderer->text = const_cast<gchar*>("");
  renderer->text_static = TRUE;
  renderer->wrap_mode = PANGO_WRAP_CHAR;
  renderer->wrap_width = -1;
}

static void dravik_text_renderer_finalize(GObject* object) {
  auto* renderer = DRAVIK_TEXT_RENDERER(object);
  if (!renderer->text_static) g_free(renderer->text);
  let_go_of_widget(renderer);
  if (renderer->entry != nullptr) disconnect_entry(renderer->entry, renderer);
  forget_entry(renderer);
  G_OBJECT_CLASS(dravik_text_renderer_parent_class)->finalize(object);
}

static void dravik_text_renderer_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* renderer = DRAVIK_TEXT_RENDERER(object);
  switch (id) {
    case PROP_FOLLOW_PRELIT: g_value_set_boolean(value, renderer->follow_prelit); break;
    case PROP_FOLLOW_STATE: g_value_set_boolean(value, renderer->follow_state); break;
    case PROP_TEXT: g_value_set_string(value, renderer->text); break;
    case PROP_WRAP_MODE: g_value_set_enum(value, renderer->wrap_mode); break;
    case PROP_WRAP_WIDTH: g_value_set_int(value, renderer->wrap_width); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_text_renderer_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* renderer = DRAVIK_TEXT_RENDERER(object);
  switch (id) {
    case PROP_FOLLOW_PRELIT: renderer->follow_prelit = g_value_get_boolean(value); break;
    case PROP_FOLLOW_STATE: renderer->follow_state = g_value_get_boolean(value); break;
    case PROP_TEXT: set_text(renderer, value); break;
    case PROP_WRAP_MODE: renderer->wrap_mode = PangoWrapMode(g_value_get_enum(value)); break;
    case PROP_WRAP_WIDTH:
      renderer->wrap_width = g_value_get_int(value);
      // A wrapped text is as high as its lines.
      if (renderer->wrap_width >= 0) gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(renderer), -1, -1);
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_text_renderer_get_size(GtkCellRenderer* cell, GtkWidget* widget, GdkRectangle* cell_area,
                                          gint* x_offset, gint* y_offset, gint* width, gint* height) {
  auto* renderer = DRAVIK_TEXT_RENDERER(cell);
  bind_widget(renderer, widget);
  gint text_width = 0, text_height = 0;
  measure_text(renderer, &text_width, &text_height);
  if (width != nullptr) *width = text_width + 2 * ruk_cell_renderer_get_xpad(cell);
  if (height != nullptr) *height = text_height + 2 * ruk_cell_renderer_get_ypad(cell);
  if (cell_area != nullptr) {
    offsets(cell, widget, cell_area, text_width, text_height, x_offset, y_offset);
  } else {
    if (x_offset != nullptr) *x_offset = 0;
    if (y_offset != nullptr) *y_offset = 0;
  }
}

static void dravik_text_renderer_render(GtkCellRenderer* cell, GdkWindow* window, GtkWidget* widget,
                                        GdkRectangle*, GdkRectangle* cell_area, GdkRectangle* expose_area,
                                        GtkCellRendererState flags) {
  auto* renderer = DRAVIK_TEXT_RENDERER(cell);
  bind_widget(renderer, widget);

  GtkStateType state;
  if ((flags & GTK_CELL_RENDERER_SELECTED) != 0)
    state = ruk_widget_has_focus(widget) ? GTK_STATE_SELECTED : GTK_STATE_ACTIVE;
  else if ((flags & GTK_CELL_RENDERER_PRELIT) != 0 && ruk_widget_get_state(widget) == GTK_STATE_PRELIGHT)
    state = GTK_STATE_PRELIGHT;
  else
    state = ruk_widget_is_sensitive(widget) ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE;

  PangoLayout* layout = renderer->layout;
  const bool underline = renderer->follow_prelit && (flags & GTK_CELL_RENDERER_PRELIT) != 0;
  pango_layout_set_attributes(layout, underline ? dravik_pango_attr_list_underline_single() : nullptr);
  if (renderer->wrap_width < 0) {
    pango_layout_set_width(layout, -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
  } else {
    pango_layout_set_width(layout, renderer->wrap_width * PANGO_SCALE);
    pango_layout_set_wrap(layout, renderer->wrap_mode);
  }
  pango_layout_set_text(layout, renderer->text, -1);
  gint text_width = 0, text_height = 0;
  pango_layout_get_pixel_size(layout, &text_width, &text_height);
  if (renderer->follow_state) {
    text_width += 2 * renderer->focus_width;
    text_height += 2 * renderer->focus_width;
  }

  gint x_offset = 0, y_offset = 0;
  offsets(cell, widget, cell_area, text_width, text_height, &x_offset, &y_offset);
  GtkStyle* style = ruk_widget_get_style(widget);

  if (renderer->follow_state) {
    if ((flags & GTK_CELL_RENDERER_SELECTED) != 0) {
      // The selection box with its corners cut by two pixels.
      const gint x0 = cell_area->x + x_offset;
      const gint y0 = cell_area->y + y_offset;
      const gint x1 = x0 + text_width;
      const gint y1 = y0 + text_height;
      GdkPoint points[8] = {{x0 + 2, y0}, {x1 - 2, y0}, {x1, y0 + 2}, {x1, y1 - 2},
                            {x1 - 2, y1}, {x0 + 2, y1}, {x0, y1 - 2}, {x0, y0 + 2}};
      GdkGC* gc = gdk_gc_new(window);
      gdk_gc_set_rgb_fg_color(gc, &style->base[state]);
      gdk_draw_polygon(window, gc, TRUE, points, G_N_ELEMENTS(points));
      g_object_unref(gc);
    }
    if ((flags & GTK_CELL_RENDERER_FOCUSED) != 0)
      gtk_paint_focus(style, window, state, nullptr, widget, "icon_view",
                      cell_area->x + x_offset, cell_area->y + y_offset, text_width, text_height);
    x_offset += renderer->focus_width;
    y_offset += renderer->focus_width;
    text_width -= 2 * renderer->focus_width;
    text_height -= 2 * renderer->focus_width;
  }

  gtk_paint_layout(style, window, state, TRUE, expose_area, widget, "cellrenderertext",
                   cell_area->x + x_offset + ruk_cell_renderer_get_xpad(cell),
                   cell_area->y + y_offset + ruk_cell_renderer_get_ypad(cell), layout);
}

static GtkCellEditable* dravik_text_renderer_start_editing(GtkCellRenderer* cell, GdkEvent*, GtkWidget*,
                                                           const gchar* path, GdkRectangle*, GdkRectangle*,
                                                           GtkCellRendererState) {
  auto* renderer = DRAVIK_TEXT_RENDERER(cell);
  if (ruk_cell_renderer_get_mode(cell) != GTK_CELL_RENDERER_MODE_EDITABLE) return nullptr;

  if (renderer->entry != nullptr) {
    disconnect_entry(renderer->entry, renderer);
    forget_entry(renderer);
  }
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_text(GTK_ENTRY(entry), renderer->text);
  gtk_entry_set_alignment(GTK_ENTRY(entry), ruk_cell_renderer_get_xalign(cell));
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
  g_object_set_data_full(G_OBJECT(entry), kPathKey, g_strdup(path), g_free);
  gtk_widget_show(entry);

  g_signal_connect_after(entry, "grab-focus", G_CALLBACK(on_grab_focus), renderer);
  g_signal_connect(entry, "editing-done", G_CALLBACK(on_editing_done), renderer);
  g_signal_connect(entry, "focus-out-event", G_CALLBACK(on_focus_out), renderer);
  g_signal_connect(entry, "populate-popup", G_CALLBACK(on_populate_popup), renderer);
  renderer->entry = entry;
  g_object_weak_ref(G_OBJECT(entry), on_entry_destroyed, renderer);
  return GTK_CELL_EDITABLE(entry);
}

static void dravik_text_renderer_class_init(DravikTextRendererClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_text_renderer_finalize;
  gobject_class->get_property = dravik_text_renderer_get_property;
  gobject_class->set_property = dravik_text_renderer_set_property;

  GtkCellRendererClass* cell_class = GTK_CELL_RENDERER_CLASS(klass);
  cell_class->get_size = dravik_text_renderer_get_size;
  cell_class->render = dravik_text_renderer_render;
  cell_class->start_editing = dravik_text_renderer_start_editing;

  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(
      gobject_class, PROP_FOLLOW_PRELIT,
      g_param_spec_boolean("follow-prelit", "follow-prelit", "follow-prelit", FALSE, rw));
  g_object_class_install_property(gobject_class, PROP_FOLLOW_STATE,
                                  g_param_spec_boolean("follow-state", "follow-state", "follow-state", FALSE, rw));
  g_object_class_install_property(gobject_class, PROP_TEXT,
                                  g_param_spec_string("text", "text", "text", nullptr, rw));
  g_object_class_install_property(gobject_class, PROP_WRAP_MODE,
                                  g_param_spec_enum("wrap-mode", "wrap-mode", "wrap-mode", PANGO_TYPE_WRAP_MODE,
                                                    PANGO_WRAP_CHAR, rw));
  g_object_class_install_property(gobject_class, PROP_WRAP_WIDTH,
                                  g_param_spec_int("wrap-width", "wrap-width", "wrap-width", -1, G_MAXINT, -1, rw));

  renderer_signals[EDITED] =
      g_signal_new(g_intern_static_string("edited"), G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                   G_STRUCT_OFFSET(DravikTextRendererClass, edited), nullptr, nullptr, nullptr, G_TYPE_NONE, 2,
                   G_TYPE_STRING, G_TYPE_STRING);
}

GtkCellRenderer* dravik_text_renderer_new(void) {
  return GTK_CELL_RENDERER(g_object_new(DRAVIK_TYPE_TEXT_RENDERER, nullptr));
}
