/*
 * Shows an icon beside a bold title and a subtitle, drawn by the widget in a window of its own
 * with the base colour behind them. The setters store a reference or a copy, queue a resize and
 * notify. Size request and expose each build the icon and the text layout afresh through the same
 * two helpers, so what is measured matches what is drawn. Nothing built there is kept, so a change
 * to the stored values needs no cache cleared.
 */
#include "app/dialogs/velk-heading.h"

#include <cstring>
#include <string>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_ICON, PROP_ICON_NAME, PROP_SUBTITLE, PROP_TITLE };

// The size asked of the icon theme, and also the least height of the content: with the border
// above and below, a heading requests at least 48 + 2 * 6 = 60 pixels.
constexpr gint kIconSize = 48;
constexpr gint kBorder = 6;
constexpr gint kIconSpacing = 12;

}  // namespace

// A set pixbuf wins over the icon name. NULL stands for unset in all four fields.
struct _VelkHeadingPrivate {
  kal::Ref<GdkPixbuf> icon;
  kal::GChars icon_name;
  kal::GChars subtitle;
  kal::GChars title;
};

G_DEFINE_TYPE_WITH_PRIVATE(VelkHeading, velk_heading, GTK_TYPE_WIDGET)

namespace {

// A new reference to what the heading shows as its icon, or NULL.
GdkPixbuf* heading_make_icon(VelkHeading* heading) {
  VelkHeadingPrivate* priv = heading->priv;
  // The extra reference makes this branch match the theme lookup, which returns a new one; callers
  // adopt the result and release it in either case.
  if (priv->icon) return GDK_PIXBUF(g_object_ref(priv->icon.get()));
  if (!priv->icon_name) return nullptr;
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(GTK_WIDGET(heading)));
  // The error is not asked for: an icon that cannot be loaded gives NULL, and the heading appears
  // without one. A theme may return another size than the one requested, so callers measure the
  // pixbuf.
  return gtk_icon_theme_load_icon(icon_theme, priv->icon_name.get(), kIconSize, GTK_ICON_LOOKUP_USE_BUILTIN,
                                  nullptr);
}

// The title in large bold letters; the subtitle, when there is one, on a
// line of its own in the widget's font.
PangoLayout* heading_make_text_layout(VelkHeading* heading) {
  VelkHeadingPrivate* priv = heading->priv;
  std::string text;
  if (priv->title) text = priv->title.get();
  // An empty subtitle counts as none, which avoids a blank second line. "Open" with the subtitle
  // "a.txt" becomes "Open", a newline and "a.txt".
  if (priv->subtitle && *priv->subtitle != '\0') {
    if (priv->title) text += '\n';
    text += priv->subtitle.get();
  }
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(heading), text.c_str());
  if (priv->title) {
    PangoAttrList* attr_list = pango_attr_list_new();
    // Pango counts attribute positions in bytes, not letters, so strlen() is the right measure:
    // "Öffnen" has 6 letters but ends at 7. The end is exclusive, which leaves the newline and the
    // subtitle in the plain font.
    guint end = guint(std::strlen(priv->title.get()));
    PangoAttribute* scale = pango_attr_scale_new(1.2);
    scale->start_index = 0;
    scale->end_index = end;
    // The list takes over the attribute, so only the list itself is released below, once the
    // layout holds its own reference.
    pango_attr_list_insert(attr_list, scale);
    PangoAttribute* weight = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
    weight->start_index = 0;
    weight->end_index = end;
    pango_attr_list_insert(attr_list, weight);
    pango_layout_set_attributes(layout, attr_list);
    pango_attr_list_unref(attr_list);
  }
  return layout;
}

// Needs a realized widget, since it works on the widget's window and on the colours of its
// attached style.
void set_window_background(GtkWidget* widget) {
  gdk_window_set_background(ruk_widget_get_window(widget), &ruk_widget_get_style(widget)->base[GTK_STATE_NORMAL]);
}

}  // namespace

static void velk_heading_init(VelkHeading* heading) {
  heading->priv = static_cast<VelkHeadingPrivate*>(velk_heading_get_instance_private(heading));
  // Constructs the C++ holders in memory that GObject allocated; finalize runs their destructor
  // explicitly before the parent frees the instance.
  new (heading->priv) VelkHeadingPrivate();
}

static void velk_heading_finalize(GObject* object) {
  VELK_HEADING(object)->priv->~VelkHeadingPrivate();
  G_OBJECT_CLASS(velk_heading_parent_class)->finalize(object);
}

static void velk_heading_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  VelkHeading* heading = VELK_HEADING(object);
  switch (prop_id) {
    case PROP_ICON: g_value_set_object(value, velk_heading_get_icon(heading)); break;
    case PROP_ICON_NAME: g_value_set_string(value, velk_heading_get_icon_name(heading)); break;
    case PROP_SUBTITLE: g_value_set_string(value, velk_heading_get_subtitle(heading)); break;
    case PROP_TITLE: g_value_set_string(value, velk_heading_get_title(heading)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

// Values go through the public setters, so g_object_set() gets the same checks, resize and
// notification as a direct call.
static void velk_heading_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  VelkHeading* heading = VELK_HEADING(object);
  switch (prop_id) {
    case PROP_ICON: velk_heading_set_icon(heading, GDK_PIXBUF(g_value_get_object(value))); break;
    case PROP_ICON_NAME: velk_heading_set_icon_name(heading, g_value_get_string(value)); break;
    case PROP_SUBTITLE: velk_heading_set_subtitle(heading, g_value_get_string(value)); break;
    case PROP_TITLE: velk_heading_set_title(heading, g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

// Creates a child window at the allocation, so drawing in expose starts from 0, 0 at the heading's
// own corner and not at its parent's.
static void velk_heading_realize(GtkWidget* widget) {
  ruk_widget_set_realized(widget, TRUE);

  GtkAllocation allocation;
  ruk_widget_get_allocation(widget, &allocation);
  GdkWindowAttr attributes;
  attributes.x = allocation.x;
  attributes.y = allocation.y;
  attributes.width = allocation.width;
  attributes.height = allocation.height;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.window_type = GDK_WINDOW_CHILD;
  // Without the exposure mask the window would get no expose events and the heading would stay
  // unpainted.
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.colormap = gtk_widget_get_colormap(widget);
  // GDK reads the position, visual and colormap only when the mask names them.
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
                                     GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP);
  ruk_widget_set_window(widget, window);
  // GTK finds the widget for an event through the window's user data.
  gdk_window_set_user_data(window, widget);

  // Attaching may return a different style object, so the result is stored back. It also allocates
  // the colours for this window, so the background is set only afterwards.
  ruk_widget_set_style(widget, gtk_style_attach(ruk_widget_get_style(widget), window));
  set_window_background(widget);
}

// A 48 by 48 icon beside text of 200 by 40 asks for 48 + 200 + 12 + 12 = 272 by 60 pixels. Without
// an icon the gap goes as well, giving 212 by 60.
static void velk_heading_size_request(GtkWidget* widget, GtkRequisition* requisition) {
  VelkHeading* heading = VELK_HEADING(widget);
  gint icon_width = 0, icon_height = 0;
  if (auto icon = kal::adopt(heading_make_icon(heading))) {
    icon_width = gdk_pixbuf_get_width(icon.get());
    icon_height = gdk_pixbuf_get_height(icon.get());
  }
  auto layout = kal::adopt(heading_make_text_layout(heading));
  gint text_width, text_height;
  pango_layout_get_pixel_size(layout.get(), &text_width, &text_height);

  requisition->width = icon_width + text_width + 2 * kBorder + (icon_width > 0 ? kIconSpacing : 0);
  requisition->height = MAX(MAX(text_height, kIconSize), icon_height) + 2 * kBorder;
}

static void velk_heading_style_set(GtkWidget* widget, GtkStyle* previous_style) {
  // The widget's own handler paints windows in the style's bg colour; the
  // heading's is the base colour of text entries.
  auto* parent_style_set = GTK_WIDGET_CLASS(velk_heading_parent_class)->style_set;
  if (parent_style_set != nullptr) parent_style_set(widget, previous_style);
  // Before realization there is no window to colour; realize sets the background itself.
  if (ruk_widget_is_realized(widget)) set_window_background(widget);
}

static gboolean velk_heading_expose_event(GtkWidget* widget, GdkEventExpose* event) {
  VelkHeading* heading = VELK_HEADING(widget);
  gboolean rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
  GtkAllocation allocation;
  ruk_widget_get_allocation(widget, &allocation);
  GdkWindow* window = ruk_widget_get_window(widget);

  // x is the edge from which the next item is placed: the left one normally, the right one in
  // right-to-left text. In a right-to-left heading 300 wide, x starts at 294, a 48 pixel icon is
  // drawn at 246, x moves to 234, and text 100 wide starts at 134.
  gint x = rtl ? allocation.width - kBorder : kBorder;
  if (auto icon = kal::adopt(heading_make_icon(heading))) {
    gint width = gdk_pixbuf_get_width(icon.get());
    gint height = gdk_pixbuf_get_height(icon.get());
    // Icon and text are each centred on the full height, independently of one another.
    gint y = (allocation.height - height) / 2;
    gdk_draw_pixbuf(window, nullptr, icon.get(), 0, 0, rtl ? x - width : x, y, width, height, GDK_RGB_DITHER_NORMAL,
                    0, 0);
    x += rtl ? -(width + kIconSpacing) : width + kIconSpacing;
  }

  auto layout = kal::adopt(heading_make_text_layout(heading));
  gint text_width, text_height;
  pango_layout_get_pixel_size(layout.get(), &text_width, &text_height);
  gint y = (allocation.height - text_height) / 2;
  // TRUE selects the style's text colour, the partner of the base colour behind it. The event's
  // area clips the drawing to the part being exposed.
  gtk_paint_layout(ruk_widget_get_style(widget), window, ruk_widget_get_state(widget), TRUE, &event->area, widget,
                   "heading", rtl ? x - text_width : x, y, layout.get());
  return FALSE;
}

// The parent creates the accessible object; only its role is changed, so that assistive tools
// announce a header.
static AtkObject* velk_heading_get_accessible(GtkWidget* widget) {
  AtkObject* object = GTK_WIDGET_CLASS(velk_heading_parent_class)->get_accessible(widget);
  if (object != nullptr) atk_object_set_role(object, ATK_ROLE_HEADER);
  return object;
}

static void velk_heading_class_init(VelkHeadingClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = velk_heading_finalize;
  gobject_class->get_property = velk_heading_get_property;
  gobject_class->set_property = velk_heading_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = velk_heading_realize;
  ruk_widget_class_set_size_request(widget_class, velk_heading_size_request);
  widget_class->style_set = velk_heading_style_set;
  widget_class->expose_event = velk_heading_expose_event;
  widget_class->get_accessible = velk_heading_get_accessible;

  // The static flag spares GLib from copying the names, which works because they are string
  // literals.
  auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_ICON,
                                  g_param_spec_object("icon", "icon", "icon", GDK_TYPE_PIXBUF, flags));
  g_object_class_install_property(gobject_class, PROP_ICON_NAME,
                                  g_param_spec_string("icon-name", "icon-name", "icon-name", nullptr, flags));
  g_object_class_install_property(gobject_class, PROP_SUBTITLE,
                                  g_param_spec_string("subtitle", "subtitle", "subtitle", nullptr, flags));
  g_object_class_install_property(gobject_class, PROP_TITLE,
                                  g_param_spec_string("title", "title", "title", nullptr, flags));
}

GtkWidget* velk_heading_new(void) { return GTK_WIDGET(g_object_new(VELK_TYPE_HEADING, nullptr)); }

// Returns the pixbuf that was set, without a new reference. An icon found by name is not reported
// here, so NULL does not mean that no icon is shown.
GdkPixbuf* velk_heading_get_icon(VelkHeading* heading) {
  kal_return_val_if_fail(VELK_IS_HEADING (heading), NULL);
  return heading->priv->icon.get();
}

void velk_heading_set_icon(VelkHeading* heading, GdkPixbuf* icon) {
  kal_return_if_fail(VELK_IS_HEADING (heading));
  kal_return_if_fail(icon == NULL || GDK_IS_PIXBUF (icon));
  // Setting the same pixbuf again causes no resize and no notification; the string setters make no
  // such comparison.
  if (heading->priv->icon.get() == icon) return;
  heading->priv->icon = kal::ref(icon);
  gtk_widget_queue_resize(GTK_WIDGET(heading));
  g_object_notify(G_OBJECT(heading), "icon");
}

const gchar* velk_heading_get_icon_name(VelkHeading* heading) {
  kal_return_val_if_fail(VELK_IS_HEADING (heading), NULL);
  return heading->priv->icon_name.get();
}

void velk_heading_set_icon_name(VelkHeading* heading, const gchar* icon_name) {
  kal_return_if_fail(VELK_IS_HEADING (heading));
  // The copy is made before the old string is freed, so a pointer from the getter may be passed
  // back in. NULL is copied as NULL and clears the name.
  heading->priv->icon_name.reset(g_strdup(icon_name));
  gtk_widget_queue_resize(GTK_WIDGET(heading));
  g_object_notify(G_OBJECT(heading), "icon-name");
}

const gchar* velk_heading_get_subtitle(VelkHeading* heading) {
  kal_return_val_if_fail(VELK_IS_HEADING (heading), NULL);
  return heading->priv->subtitle.get();
}

void velk_heading_set_subtitle(VelkHeading* heading, const gchar* subtitle) {
  kal_return_if_fail(VELK_IS_HEADING (heading));
  // Pango expects valid UTF-8, so other text is refused and the old subtitle stays.
  kal_return_if_fail(subtitle == NULL || g_utf8_validate (subtitle, -1, NULL));
  heading->priv->subtitle.reset(g_strdup(subtitle));
  gtk_widget_queue_resize(GTK_WIDGET(heading));
  g_object_notify(G_OBJECT(heading), "subtitle");
}

const gchar* velk_heading_get_title(VelkHeading* heading) {
  kal_return_val_if_fail(VELK_IS_HEADING (heading), NULL);
  // The string belongs to the heading and lasts until the title is next set or the heading is
  // finalized.
  return heading->priv->title.get();
}

void velk_heading_set_title(VelkHeading* heading, const gchar* title) {
  kal_return_if_fail(VELK_IS_HEADING (heading));
  kal_return_if_fail(title == NULL || g_utf8_validate (title, -1, NULL));
  heading->priv->title.reset(g_strdup(title));
  // A longer title can need more room, so a new size is requested, not just a redraw.
  gtk_widget_queue_resize(GTK_WIDGET(heading));
  g_object_notify(G_OBJECT(heading), "title");
}
