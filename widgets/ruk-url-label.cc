// A label with links in its markup.
#include "widgets/ruk-url-label.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

// LAST_SIGNAL counts the entries before it and so sizes the array of signal ids; a new signal goes
// in front of it.
enum { URL_ACTIVATED, LAST_SIGNAL };

guint url_label_signals[LAST_SIGNAL];

RukUrlLabelOpenFunc open_func = nullptr;

// One link: its address and the bytes of the label's text it covers.
struct Link {
  std::string url;
  gint start;
  gint end;
};

}  // namespace

// State of one label, a C++ object made in ruk_url_label_init and deleted in
// ruk_url_label_finalize. The four link numbers index the links vector, with -1 for none. They
// mean nothing once that vector is replaced, which is why apply_markup resets them together.
struct _RukUrlLabelPrivate {
  std::string markup;  // as the caller gave it
  std::vector<Link> links;
  gint hover = -1;    // the link under the pointer
  gint pressed = -1;  // the link button 1 went down on
  gint current = -1;  // the link Return and the menu key act on
  // An input-only window laid over the label to receive pointer events. It exists from realize to
  // unrealize and is null outside that time, so code that uses it tests it first.
  GdkWindow* event_window = nullptr;
  GtkWidget* menu = nullptr;  // attached to the label, made on first use
  gint menu_link = -1;        // the link the shown menu is for
  bool applying = false;      // inside apply_markup
};

G_DEFINE_TYPE(RukUrlLabel, ruk_url_label, GTK_TYPE_LABEL)

namespace {

// ---- Markup ------------------------------------------------------------------

// Turns the label's markup into Pango markup while counting the bytes of
// plain text, so that each link's range in the label's text is known.
struct Converter {
  std::string out;
  std::vector<Link> links;
  // Bytes and not characters, because Pango's layout indexes are byte offsets into the text. An
  // "é" adds 2.
  gint text_bytes = 0;
  gint depth = 0;
  gint link_depth = -1;  // depth of the open <a>, -1 outside one
  std::string colour;
};

// The parser hands over text and attribute values with entities already decoded, so they must be
// escaped again before they go into the new markup. A bare "&" would make Pango refuse it.
void append_escaped(std::string& out, const gchar* text, gssize length) {
  kal::GChars escaped(g_markup_escape_text(text, length));
  out += escaped.get();
}

// Copies the element to the output, except that a link becomes a coloured, underlined span. Depth
// counts open elements with the wrapper as 1: in "<b><a href="x">hi</a></b>" the b is at depth 2
// and the link at 3, so link_depth becomes 3 until that link closes.
void on_start_element(GMarkupParseContext*, const gchar* name, const gchar** attribute_names,
                      const gchar** attribute_values, gpointer data, GError**) {
  auto* c = static_cast<Converter*>(data);
  ++c->depth;
  if (c->depth == 1) return;  // the wrapper
  if (g_strcmp0(name, "a") == 0 && c->link_depth < 0) {
    // A link without an href is still recorded, with an empty address.
    const gchar* href = "";
    for (gint n = 0; attribute_names[n] != nullptr; ++n)
      if (g_strcmp0(attribute_names[n], "href") == 0) href = attribute_values[n];
    // The range starts out empty and on_end_element fills in its end. A link with no text keeps
    // start equal to end, so link_at cannot hit it.
    c->links.push_back({href, c->text_bytes, c->text_bytes});
    c->link_depth = c->depth;
    c->out += "<span underline=\"single\" foreground=\"" + c->colour + "\">";
    return;
  }
  if (g_strcmp0(name, "a") == 0) {
    // A link inside a link stays part of the outer one.
    c->out += "<span>";
    return;
  }
  c->out += '<';
  c->out += name;
  for (gint n = 0; attribute_names[n] != nullptr; ++n) {
    c->out += ' ';
    c->out += attribute_names[n];
    c->out += "=\"";
    append_escaped(c->out, attribute_values[n], -1);
    c->out += '"';
  }
  c->out += '>';
}

// Closes what on_start_element opened. Since links were written as spans, the closing tag depends
// on the depth as well as the name: the element at link_depth ends the recorded link, and an inner
// "a" just closes its plain span.
void on_end_element(GMarkupParseContext*, const gchar* name, gpointer data, GError**) {
  auto* c = static_cast<Converter*>(data);
  if (c->depth == 1) {
    --c->depth;
    return;
  }
  if (c->depth == c->link_depth) {
    c->links.back().end = c->text_bytes;
    c->link_depth = -1;
    c->out += "</span>";
  } else if (g_strcmp0(name, "a") == 0) {
    c->out += "</span>";
  } else {
    c->out += "</";
    c->out += name;
    c->out += '>';
  }
  --c->depth;
}

// Writes the escaped form but counts the decoded one: "&amp;" in the source adds 5 bytes to the
// output and 1 to text_bytes. The link ranges match the label's text because of this difference.
void on_text(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
  auto* c = static_cast<Converter*>(data);
  append_escaped(c->out, text, gssize(length));
  c->text_bytes += gint(length);
}

// Gives the theme's link colour as "#rrggbb", or a blue when the theme sets none. GdkColor
// channels have 16 bits, so the shift keeps the high byte: 0xeeee becomes 0xee and the fallback
// reads "#0000ee".
std::string link_colour(GtkWidget* widget) {
  GdkColor* colour = nullptr;
  gtk_widget_style_get(widget, "link-color", &colour, nullptr);
  GdkColor blue = {0, 0, 0, 0xeeee};
  const GdkColor* use = colour != nullptr ? colour : &blue;
  kal::GChars text(g_strdup_printf("#%02x%02x%02x", use->red >> 8, use->green >> 8, use->blue >> 8));
  // The style lookup returned a copy that belongs to the caller; the local fallback must not be
  // freed.
  if (colour != nullptr) gdk_color_free(colour);
  return text.get();
}

// Runs the parser over the markup and then lets Pango check the result, so a true return means
// gtk_label_set_markup can take c->out. On false the converter may be half filled and its links
// must not be used.
bool convert(GtkWidget* widget, const std::string& markup, Converter* c, GError** error) {
  static const GMarkupParser parser = {on_start_element, on_end_element, on_text, nullptr, nullptr};
  c->colour = link_colour(widget);
  // GMarkup expects a single root element, while label markup may be bare text or several elements
  // side by side. The wrapper supplies that root, and the callbacks leave it out of the output at
  // depth 1.
  std::string wrapped = "<markup>" + markup + "</markup>";
  GMarkupParseContext* context = g_markup_parse_context_new(&parser, GMarkupParseFlags(0), c, nullptr);
  bool ok = g_markup_parse_context_parse(context, wrapped.data(), gssize(wrapped.size()), error) &&
            g_markup_parse_context_end_parse(context, error);
  g_markup_parse_context_free(context);
  // What Pango refuses (an unknown element or attribute) shows as plain text.
  return ok && pango_parse_markup(c->out.c_str(), -1, 0, nullptr, nullptr, nullptr, error);
}

// Shows the hand or goes back to the cursor inherited from the parent window, which is what a null
// cursor means. Before realize there is no window to set it on and the call does nothing.
void set_cursor(RukUrlLabel* self, bool hand) {
  RukUrlLabelPrivate* priv = self->priv;
  if (priv->event_window == nullptr) return;
  if (!hand) {
    gdk_window_set_cursor(priv->event_window, nullptr);
    return;
  }
  GdkCursor* cursor = gdk_cursor_new_for_display(gtk_widget_get_display(GTK_WIDGET(self)), GDK_HAND2);
  gdk_window_set_cursor(priv->event_window, cursor);
  // The window holds its own reference to the cursor, so the one from its creation is given up
  // here.
  gdk_cursor_unref(cursor);
}

// Rebuilds the links and the shown text from priv->markup. It runs for new markup and again on a
// style change, because the link colour is written into the converted markup and cannot be changed
// afterwards.
void apply_markup(RukUrlLabel* self) {
  RukUrlLabelPrivate* priv = self->priv;
  // The label's first style arrives while it sets its markup; markup set
  // again from in there would free the text the label is still reading.
  if (priv->applying) return;
  priv->applying = true;
  // Attaching the style may run ruk_url_label_style_set, whose nested call returns at the flag
  // above. Done here, the style is in place before link_colour asks for it.
  gtk_widget_ensure_style(GTK_WIDGET(self));
  Converter c;
  kal::Error error;
  if (convert(GTK_WIDGET(self), priv->markup, &c, error.out())) {
    priv->links = std::move(c.links);
    gtk_label_set_markup(GTK_LABEL(self), c.out.c_str());
  } else {
    g_warning("Failed to parse the link markup \"%s\": %s", priv->markup.c_str(), error.message());
    priv->links.clear();
    gtk_label_set_text(GTK_LABEL(self), priv->markup.c_str());
  }
  // These numbers belong to the old links. Cleared, a press made before the change cannot activate
  // a different link on release, and a menu still open has no link to act on.
  priv->hover = priv->pressed = priv->current = -1;
  priv->menu_link = -1;
  set_cursor(self, false);
  // Without links there is nothing for the keyboard to act on, so the label leaves the focus
  // chain.
  gtk_widget_set_can_focus(GTK_WIDGET(self), !priv->links.empty());
  priv->applying = false;
}

// ---- Hit testing -------------------------------------------------------------

// The link at a point of the label's window (for a label without a window
// of its own, its parent's), or -1.
gint link_at(RukUrlLabel* self, gint x, gint y) {
  RukUrlLabelPrivate* priv = self->priv;
  if (priv->links.empty()) return -1;
  gint layout_x = 0, layout_y = 0;
  gtk_label_get_layout_offsets(GTK_LABEL(self), &layout_x, &layout_y);
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(self));
  gint index = 0, trailing = 0;
  if (!pango_layout_xy_to_index(layout, (x - layout_x) * PANGO_SCALE, (y - layout_y) * PANGO_SCALE, &index,
                                &trailing))
    return -1;
  for (size_t n = 0; n < priv->links.size(); ++n)
    if (index >= priv->links[n].start && index < priv->links[n].end) return gint(n);
  return -1;
}

// Event positions are relative to the input window over the allocation.
gint link_at_event(RukUrlLabel* self, gdouble x, gdouble y) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(self), &allocation);
  // An event at x 5 in a label allocated at x 12 is point 17 of the parent's window, the
  // coordinates link_at works in.
  return link_at(self, gint(x) + allocation.x, gint(y) + allocation.y);
}

// ---- Activation and the menu -------------------------------------------------

void activate_link(RukUrlLabel* self, gint n) {
  if (n < 0 || n >= gint(self->priv->links.size())) return;
  // A copy: a handler may set new markup.
  std::string url = self->priv->links[size_t(n)].url;
  // A handler may drop the last outside reference to the label; this one keeps it alive until the
  // emission is over.
  auto hold = kal::ref(self);
  g_signal_emit(self, url_label_signals[URL_ACTIVATED], 0, url.c_str());
}

// The link Return and the menu key act on.
gint keyboard_link(RukUrlLabel* self) {
  RukUrlLabelPrivate* priv = self->priv;
  if (priv->current >= 0 && priv->current < gint(priv->links.size())) return priv->current;
  return priv->links.empty() ? -1 : 0;
}

// Reads menu_link and not current, since current follows the pointer and may differ from the link
// the menu was opened on.
void on_open_link(GtkMenuItem*, gpointer data) {
  auto* self = RUK_URL_LABEL(data);
  activate_link(self, self->priv->menu_link);
}

void on_copy_link(GtkMenuItem*, gpointer data) {
  auto* self = RUK_URL_LABEL(data);
  RukUrlLabelPrivate* priv = self->priv;
  if (priv->menu_link < 0 || priv->menu_link >= gint(priv->links.size())) return;
  const std::string& url = priv->links[size_t(priv->menu_link)].url;
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(gtk_widget_get_display(GTK_WIDGET(self)),
                                                          GDK_SELECTION_CLIPBOARD);
  // The clipboard makes its own copy of the text, so the address may change or go away later.
  gtk_clipboard_set_text(clipboard, url.c_str(), gint(url.size()));
}

// GTK calls this when the menu is detached from the label. Clearing the pointer makes popup_menu
// build a new menu next time instead of using the old one.
void menu_detached(GtkWidget* widget, GtkMenu*) { RUK_URL_LABEL(widget)->priv->menu = nullptr; }

// Puts the menu right below the label when there is no pointer position to use. A label's window
// is its parent's, so the allocation is added to the window's origin: origin (100, 200) with an
// allocation at (10, 20) of height 16 gives (110, 236).
void position_menu(GtkMenu*, gint* x, gint* y, gboolean* push_in, gpointer data) {
  GtkWidget* widget = GTK_WIDGET(data);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  gdk_window_get_origin(gtk_widget_get_window(widget), x, y);
  *x += allocation.x;
  *y += allocation.y + allocation.height;
  *push_in = TRUE;
}

// Shows the context menu for one link. Button 0 stands for the keyboard: the menu is then placed
// by position_menu and its first item selected, so that Return works at once. For a mouse button
// GTK places it at the pointer.
void popup_menu(RukUrlLabel* self, gint link, guint button, guint32 time) {
  RukUrlLabelPrivate* priv = self->priv;
  if (link < 0) return;
  if (priv->menu == nullptr) {
    priv->menu = gtk_menu_new();
    GtkWidget* open = gtk_menu_item_new_with_mnemonic(_("_Open Link"));
    g_signal_connect(open, "activate", G_CALLBACK(on_open_link), self);
    gtk_menu_shell_append(GTK_MENU_SHELL(priv->menu), open);
    GtkWidget* copy = gtk_menu_item_new_with_mnemonic(_("Copy _Link Address"));
    g_signal_connect(copy, "activate", G_CALLBACK(on_copy_link), self);
    gtk_menu_shell_append(GTK_MENU_SHELL(priv->menu), copy);
    gtk_widget_show_all(priv->menu);
    gtk_menu_attach_to_widget(GTK_MENU(priv->menu), GTK_WIDGET(self), menu_detached);
  }
  // The menu is built once and shared by the links, so its items look up their link here when
  // activated. It has to be set before the menu is shown.
  priv->menu_link = link;
  priv->current = link;
  gtk_menu_popup(GTK_MENU(priv->menu), nullptr, nullptr, button == 0 ? position_menu : nullptr,
                 button == 0 ? self : nullptr, button, time);
  if (button == 0) gtk_menu_shell_select_first(GTK_MENU_SHELL(priv->menu), FALSE);
}

// ---- Widget slots ------------------------------------------------------------

void ruk_url_label_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(ruk_url_label_parent_class)->realize(widget);
  RukUrlLabelPrivate* priv = RUK_URL_LABEL(widget)->priv;
  // Repeated after the parent's realize, because the label's own bookkeeping may have dropped the
  // flag that apply_markup set.
  gtk_widget_set_can_focus(widget, !priv->links.empty());
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  GdkWindowAttr attributes = {};
  attributes.x = allocation.x;
  attributes.y = allocation.y;
  attributes.width = allocation.width;
  attributes.height = allocation.height;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                          GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK;
  // The window is a child of the parent's window, hence the allocation serves as its position
  // unchanged. It stays hidden until the map slot shows it.
  priv->event_window =
      gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, GDK_WA_X | GDK_WA_Y);
  // GTK finds the widget for an event through the window's user data; without this the event slots
  // below would not be called.
  gdk_window_set_user_data(priv->event_window, widget);
}

// Takes down the input window before the parent class gives up the widget's own window. The user
// data goes first, so that no late event is sent to the label through a window being destroyed.
void ruk_url_label_unrealize(GtkWidget* widget) {
  RukUrlLabelPrivate* priv = RUK_URL_LABEL(widget)->priv;
  if (priv->event_window != nullptr) {
    gdk_window_set_user_data(priv->event_window, nullptr);
    gdk_window_destroy(priv->event_window);
    priv->event_window = nullptr;
  }
  GTK_WIDGET_CLASS(ruk_url_label_parent_class)->unrealize(widget);
}

// GTK knows nothing of the extra window, so it must be shown here and hidden in unmap along with
// the label.
void ruk_url_label_map(GtkWidget* widget) {
  GTK_WIDGET_CLASS(ruk_url_label_parent_class)->map(widget);
  RukUrlLabelPrivate* priv = RUK_URL_LABEL(widget)->priv;
  if (priv->event_window != nullptr) gdk_window_show(priv->event_window);
}

void ruk_url_label_unmap(GtkWidget* widget) {
  RukUrlLabelPrivate* priv = RUK_URL_LABEL(widget)->priv;
  if (priv->event_window != nullptr) gdk_window_hide(priv->event_window);
  GTK_WIDGET_CLASS(ruk_url_label_parent_class)->unmap(widget);
}

// Keeps the input window exactly over the label. An allocation that comes before realize needs no
// work here, as realize reads the stored one.
void ruk_url_label_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  GTK_WIDGET_CLASS(ruk_url_label_parent_class)->size_allocate(widget, allocation);
  RukUrlLabelPrivate* priv = RUK_URL_LABEL(widget)->priv;
  if (priv->event_window != nullptr)
    gdk_window_move_resize(priv->event_window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
}

void ruk_url_label_style_set(GtkWidget* widget, GtkStyle* previous) {
  GTK_WIDGET_CLASS(ruk_url_label_parent_class)->style_set(widget, previous);
  // The theme's link colour may have changed.
  if (!RUK_URL_LABEL(widget)->priv->markup.empty()) apply_markup(RUK_URL_LABEL(widget));
}

// Tracks the link under the pointer. The cursor is touched just when that link changes, which
// spares making a new one for each motion event. An insensitive label counts as having no link,
// and FALSE lets the event go on to other handlers.
gboolean ruk_url_label_motion_notify_event(GtkWidget* widget, GdkEventMotion* event) {
  auto* self = RUK_URL_LABEL(widget);
  RukUrlLabelPrivate* priv = self->priv;
  gint link = gtk_widget_is_sensitive(widget) ? link_at_event(self, event->x, event->y) : -1;
  if (link != priv->hover) {
    priv->hover = link;
    set_cursor(self, link >= 0);
  }
  if (link >= 0) priv->current = link;
  return FALSE;
}

gboolean ruk_url_label_leave_notify_event(GtkWidget* widget, GdkEventCrossing*) {
  auto* self = RUK_URL_LABEL(widget);
  // The current link is left alone, so Return still acts on the link last pointed at.
  self->priv->hover = -1;
  set_cursor(self, false);
  return FALSE;
}

gboolean ruk_url_label_button_press_event(GtkWidget* widget, GdkEventButton* event) {
  auto* self = RUK_URL_LABEL(widget);
  RukUrlLabelPrivate* priv = self->priv;
  // GDK sends double and triple presses in addition to the plain ones, so they are ignored here. A
  // double click thus counts as two single clicks.
  if (event->type != GDK_BUTTON_PRESS || !gtk_widget_is_sensitive(widget)) return FALSE;
  gint link = link_at_event(self, event->x, event->y);
  if (link < 0) return FALSE;
  priv->current = link;
  // Button 1 just notes the link and takes the focus; activation waits for the release. Presses
  // off a link have returned FALSE above and reach the containers around the label.
  if (event->button == 1) {
    priv->pressed = link;
    // The label's own bookkeeping drops the focus flag when it holds no
    // links of its own kind; ours are there.
    gtk_widget_set_can_focus(widget, TRUE);
    gtk_widget_grab_focus(widget);
    return TRUE;
  }
  if (event->button == 3) {
    popup_menu(self, link, event->button, event->time);
    return TRUE;
  }
  return FALSE;
}

gboolean ruk_url_label_button_release_event(GtkWidget* widget, GdkEventButton* event) {
  auto* self = RUK_URL_LABEL(widget);
  RukUrlLabelPrivate* priv = self->priv;
  if (event->button != 1 || priv->pressed < 0) return FALSE;
  gint pressed = priv->pressed;
  // Cleared before the activation, whose handlers may set new markup or run a main loop of their
  // own. If the press was on link 1 and the release is over link 0, nothing is activated, but the
  // event is still consumed.
  priv->pressed = -1;
  // Only a release over the link it went down on is a click.
  if (gtk_widget_is_sensitive(widget) && link_at_event(self, event->x, event->y) == pressed)
    activate_link(self, pressed);
  return TRUE;
}

// The listed keys activate the link chosen by keyboard_link, whatever modifiers are held. Other
// keys, and these ones when there are no links, go to the parent class.
gboolean ruk_url_label_key_press_event(GtkWidget* widget, GdkEventKey* event) {
  auto* self = RUK_URL_LABEL(widget);
  switch (event->keyval) {
    case GDK_Return:
    case GDK_KP_Enter:
    case GDK_ISO_Enter:
    case GDK_space:
    case GDK_KP_Space:
      if (keyboard_link(self) >= 0) {
        activate_link(self, keyboard_link(self));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return GTK_WIDGET_CLASS(ruk_url_label_parent_class)->key_press_event(widget, event);
}

// Answers GTK's request for a context menu from the keyboard. FALSE for a label without links
// tells GTK that no menu was shown.
gboolean ruk_url_label_popup_menu(GtkWidget* widget) {
  auto* self = RUK_URL_LABEL(widget);
  gint link = keyboard_link(self);
  if (link < 0) return FALSE;
  popup_menu(self, link, 0, gtk_get_current_event_time());
  return TRUE;
}

gboolean ruk_url_label_expose_event(GtkWidget* widget, GdkEventExpose* event) {
  GTK_WIDGET_CLASS(ruk_url_label_parent_class)->expose_event(widget, event);
  // Drawn after the parent has painted the text. The focus frame surrounds the whole label and not
  // the current link.
  if (gtk_widget_has_focus(widget) && !RUK_URL_LABEL(widget)->priv->links.empty()) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    gtk_paint_focus(gtk_widget_get_style(widget), gtk_widget_get_window(widget), gtk_widget_get_state(widget),
                    &event->area, widget, "label", allocation.x, allocation.y, allocation.width,
                    allocation.height);
  }
  return FALSE;
}

// The label's own focus handling only knows selectable text and links of
// its own kind; a plain widget's takes the focus.
void ruk_url_label_grab_focus(GtkWidget* widget) {
  // GtkMisc is GtkLabel's parent class, so its class structure exists as long as a label does and
  // can be peeked at without taking a reference.
  GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_MISC))->grab_focus(widget);
}

gboolean ruk_url_label_focus(GtkWidget* widget, GtkDirectionType direction) {
  return GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_MISC))->focus(widget, direction);
}

// Class handler of "url-activated". The signal is registered to run last, so handlers connected
// the ordinary way come first and can stop the address from reaching the opener.
void ruk_url_label_real_url_activated(RukUrlLabel* url_label, const gchar* url) {
  if (open_func != nullptr) open_func(GTK_WIDGET(url_label), url);
}

void ruk_url_label_finalize(GObject* object) {
  // The private data holds C++ strings and a vector, so it needs delete, which runs their
  // destructors, to match the new in init.
  delete RUK_URL_LABEL(object)->priv;
  G_OBJECT_CLASS(ruk_url_label_parent_class)->finalize(object);
}

}  // namespace

static void ruk_url_label_init(RukUrlLabel* url_label) {
  // Must come before anything that can reach the slots above, since they use priv without testing
  // it.
  url_label->priv = new RukUrlLabelPrivate();
  gtk_label_set_selectable(GTK_LABEL(url_label), FALSE);
}

static void ruk_url_label_class_init(RukUrlLabelClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = ruk_url_label_finalize;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = ruk_url_label_realize;
  widget_class->unrealize = ruk_url_label_unrealize;
  widget_class->map = ruk_url_label_map;
  widget_class->unmap = ruk_url_label_unmap;
  widget_class->size_allocate = ruk_url_label_size_allocate;
  widget_class->style_set = ruk_url_label_style_set;
  widget_class->motion_notify_event = ruk_url_label_motion_notify_event;
  widget_class->leave_notify_event = ruk_url_label_leave_notify_event;
  widget_class->button_press_event = ruk_url_label_button_press_event;
  widget_class->button_release_event = ruk_url_label_button_release_event;
  widget_class->key_press_event = ruk_url_label_key_press_event;
  widget_class->popup_menu = ruk_url_label_popup_menu;
  widget_class->expose_event = ruk_url_label_expose_event;
  widget_class->grab_focus = ruk_url_label_grab_focus;
  widget_class->focus = ruk_url_label_focus;

  klass->url_activated = ruk_url_label_real_url_activated;

  url_label_signals[URL_ACTIVATED] =
      g_signal_new(g_intern_static_string("url-activated"), G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                   G_STRUCT_OFFSET(RukUrlLabelClass, url_activated), nullptr, nullptr,
                   g_cclosure_marshal_VOID__STRING, G_TYPE_NONE, 1, G_TYPE_STRING);
}

GtkWidget* ruk_url_label_new(void) { return GTK_WIDGET(g_object_new(RUK_TYPE_URL_LABEL, nullptr)); }

void ruk_url_label_set_markup(RukUrlLabel* url_label, const gchar* markup) {
  kal_return_if_fail(RUK_IS_URL_LABEL (url_label));
  kal_return_if_fail(markup != NULL);
  // The string is copied, so the caller keeps its own. It is kept in its original form for the
  // next style change to convert again.
  url_label->priv->markup = markup;
  apply_markup(url_label);
}

guint ruk_url_label_get_n_links(RukUrlLabel* url_label) {
  kal_return_val_if_fail(RUK_IS_URL_LABEL (url_label), 0);
  return guint(url_label->priv->links.size());
}

// The returned address belongs to the label. It is valid until the links are rebuilt, by new
// markup or by a style change, so a caller that needs it longer must copy it.
const gchar* ruk_url_label_get_link_url(RukUrlLabel* url_label, guint n) {
  kal_return_val_if_fail(RUK_IS_URL_LABEL (url_label), NULL);
  if (n >= url_label->priv->links.size()) return nullptr;
  return url_label->priv->links[n].url.c_str();
}

gboolean ruk_url_label_get_link_area(RukUrlLabel* url_label, guint n, GdkRectangle* area) {
  kal_return_val_if_fail(RUK_IS_URL_LABEL (url_label), FALSE);
  kal_return_val_if_fail(area != NULL, FALSE);
  RukUrlLabelPrivate* priv = url_label->priv;
  if (n >= priv->links.size() || !gtk_widget_get_realized(GTK_WIDGET(url_label))) return FALSE;
  const Link& link = priv->links[n];
  if (link.end <= link.start) return FALSE;
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(url_label));
  const gchar* text = pango_layout_get_text(layout);
  // The end lies one past the link's last byte, while Pango wants the start of a character. For a
  // link over bytes 4 to 8 that ends in a two-byte "é" this gives 6.
  gint last = gint(g_utf8_prev_char(text + link.end) - text);
  PangoRectangle first_char, last_char;
  pango_layout_index_to_pos(layout, link.start, &first_char);
  pango_layout_index_to_pos(layout, last, &last_char);
  PangoRectangle whole = first_char;
  // On one line the width runs from the left of the first character to the right of the last: a
  // first x of 10 and a last x of 50 with width 8 give 48.
  if (last_char.y == first_char.y) whole.width = last_char.x + last_char.width - first_char.x;
  gint layout_x = 0, layout_y = 0;
  gtk_label_get_layout_offsets(GTK_LABEL(url_label), &layout_x, &layout_y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(url_label), &allocation);
  // The reverse of link_at_event: pixels within the layout, plus its offset in the window, minus
  // the label's position. 20 pixels into a layout at 12, in a label at 10, gives 22.
  area->x = PANGO_PIXELS(whole.x) + layout_x - allocation.x;
  area->y = PANGO_PIXELS(whole.y) + layout_y - allocation.y;
  area->width = MAX(PANGO_PIXELS(whole.width), 1);
  area->height = MAX(PANGO_PIXELS(whole.height), 1);
  return TRUE;
}

// Returning the previous opener lets a caller put it back later.
RukUrlLabelOpenFunc ruk_url_label_set_open_func(RukUrlLabelOpenFunc func) {
  RukUrlLabelOpenFunc previous = open_func;
  open_func = func;
  return previous;
}
