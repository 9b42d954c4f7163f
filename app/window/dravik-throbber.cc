/*
 * Draws a small spinning activity picture from a grid of square tiles. The class registers a
 * built-in grid as an icon, realizing the widget loads that icon or the theme's own, and expose
 * paints the tile chosen by a running index. Switching the animation on starts a timer that
 * advances the index and queues redraws; switching it off only clears a flag, and the next tick
 * ends the timer. Whether the timer exists, not the flag, decides if the resting tile may show.
 */
#include "app/window/dravik-throbber.h"

#include <cmath>

#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

enum { PROP_0, PROP_ANIMATED };

// Both the widget's size and the step by which a picture is cut into tiles.
constexpr gint kTile = 16;
// At 25 ms the 32 built-in tiles take 800 ms a turn; tile 1 stands in for tile 0 and so lasts two
// ticks.
constexpr guint kFrameInterval = 25;  // ms
constexpr const char* kIconName = "process-working";

}  // namespace

// Holds C++ members, so init constructs it in place and finalize destroys it by hand.
struct _DravikThrobberPrivate {
  kal::Ref<GdkPixbuf> frames;  // while realized
  gboolean animated = FALSE;
  guint index = 0;
  kal::Source timer;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikThrobber, dravik_throbber, GTK_TYPE_WIDGET)

namespace {

// The built-in picture: 8 columns and 4 rows of tiles. Tile 0 shows eight
// faint dots on a ring; tiles 1 to 31 turn a bright head with a fading
// tail once around it.
GdkPixbuf* new_builtin_frames() {
  constexpr int kColumns = 8, kRows = 4, kDots = 8;
  constexpr double kRing = 5.0, kDot = 1.6, kCentre = 7.5;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kColumns * kTile, kRows * kTile);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  gint rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int tile = 0; tile < kColumns * kRows; ++tile) {
    // Tile 1 has the head at 0 and tile 31 at 30/31 of a turn, so going from 31 back to 1 is a
    // step like the others.
    double head = tile == 0 ? 0.0 : 2.0 * G_PI * (tile - 1) / (kColumns * kRows - 1);
    for (int y = 0; y < kTile; ++y) {
      for (int x = 0; x < kTile; ++x) {
        double alpha = 0.0;
        for (int dot = 0; dot < kDots; ++dot) {
          double angle = 2.0 * G_PI * dot / kDots;
          // Measured from the pixel's middle to the dot's, around the tile's centre at 8. Angle 0
          // points up and grows clockwise, as y runs downwards.
          double dx = x + 0.5 - (kCentre + 0.5 + kRing * std::sin(angle));
          double dy = y + 0.5 - (kCentre + 0.5 - kRing * std::cos(angle));
          // Full up to 1.1 pixels from the dot's middle, half at 1.6 and nothing from 2.1 on,
          // which gives a soft edge.
          double coverage = CLAMP(kDot + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
          double strength = 0.3;
          if (tile != 0) {
            // The angle by which this dot trails the head, from 0 up to a full turn. Adding 4 pi
            // keeps the fmod operand positive when the dot is ahead.
            double behind = std::fmod(head - angle + 4.0 * G_PI, 2.0 * G_PI);
            // The head gets 1.0, a dot a quarter turn behind about 0.73, and from three quarters
            // on it stays at 0.2.
            strength = 0.2 + 0.8 * MAX(0.0, 1.0 - behind / (1.5 * G_PI));
          }
          // The larger value wins where the edges of neighbouring dots overlap, so alpha cannot
          // pass 1.
          alpha = MAX(alpha, coverage * strength);
        }
        // Tile 9 is in row 1, column 1, so its first pixel is at (16, 16); each pixel takes four
        // bytes.
        guchar* p = pixels + (tile / kColumns * kTile + y) * rowstride + (tile % kColumns * kTile + x) * 4;
        p[0] = p[1] = p[2] = 0x3c;
        p[3] = guchar(std::lround(alpha * 255.0));
      }
    }
  }
  return pixbuf;
}

// GLib calls timeouts without the GDK lock, so it is taken here. Once the flag is off, this tick
// returns FALSE, which makes GLib drop the source and call the function below.
gboolean throbber_tick(gpointer data) {
  gdk_threads_enter();
  auto* throbber = DRAVIK_THROBBER(data);
  ++throbber->priv->index;
  gtk_widget_queue_draw(GTK_WIDGET(throbber));
  gboolean keep = throbber->priv->animated;
  gdk_threads_leave();
  return keep;
}

// With the index back at 0 and the timer gone, the redraw queued by the last tick paints the
// resting tile.
void throbber_tick_destroyed(gpointer data) {
  DravikThrobberPrivate* priv = DRAVIK_THROBBER(data)->priv;
  priv->timer.forget();
  priv->index = 0;
}

}  // namespace

static void dravik_throbber_init(DravikThrobber* throbber) {
  throbber->priv = static_cast<DravikThrobberPrivate*>(dravik_throbber_get_instance_private(throbber));
  // GObject only zeroes the private memory; the holders in it need their constructors run.
  new (throbber->priv) DravikThrobberPrivate();
  // Having no window of its own, the widget draws on its parent's, which is why expose adds the
  // allocation's offset.
  ruk_widget_set_has_window(GTK_WIDGET(throbber), FALSE);
}

static void dravik_throbber_dispose(GObject* object) {
  // The timer holds a plain pointer to the throbber without a reference, so it has to go before
  // the object does.
  DRAVIK_THROBBER(object)->priv->timer.remove();
  G_OBJECT_CLASS(dravik_throbber_parent_class)->dispose(object);
}

static void dravik_throbber_finalize(GObject* object) {
  DRAVIK_THROBBER(object)->priv->~DravikThrobberPrivate();
  G_OBJECT_CLASS(dravik_throbber_parent_class)->finalize(object);
}

static void dravik_throbber_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_ANIMATED: g_value_set_boolean(value, dravik_throbber_get_animated(DRAVIK_THROBBER(object))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

static void dravik_throbber_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_ANIMATED: dravik_throbber_set_animated(DRAVIK_THROBBER(object), g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

static void dravik_throbber_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(dravik_throbber_parent_class)->realize(widget);
  // A theme's own picture wins over the built-in one.
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(widget));
  // NULL when loading fails; expose then paints nothing. The loader returns a new reference, which
  // the holder adopts.
  DRAVIK_THROBBER(widget)->priv->frames = kal::adopt(gtk_icon_theme_load_icon(
      icon_theme, kIconName, kTile, GtkIconLookupFlags(GTK_ICON_LOOKUP_NO_SVG | GTK_ICON_LOOKUP_USE_BUILTIN),
      nullptr));
}

static void dravik_throbber_unrealize(GtkWidget* widget) {
  DRAVIK_THROBBER(widget)->priv->frames.reset();
  GTK_WIDGET_CLASS(dravik_throbber_parent_class)->unrealize(widget);
}

static void dravik_throbber_size_request(GtkWidget*, GtkRequisition* requisition) {
  requisition->width = kTile;
  requisition->height = kTile;
}

static gboolean dravik_throbber_expose_event(GtkWidget* widget, GdkEventExpose*) {
  DravikThrobberPrivate* priv = DRAVIK_THROBBER(widget)->priv;
  GdkPixbuf* frames = priv->frames.get();
  if (frames == nullptr) return TRUE;
  // The grid follows from the picture's size: 128 by 64 pixels make 8 columns and 4 rows. Pixels
  // beyond a whole tile are ignored, and a picture smaller than one tile is not drawn.
  gint columns = gdk_pixbuf_get_width(frames) / kTile;
  gint rows = gdk_pixbuf_get_height(frames) / kTile;
  if (columns < 1 || rows < 1) return TRUE;
  gint n_tiles = columns * rows;
  gint tile = gint(priv->index % guint(n_tiles));
  // While turning the resting picture is skipped; a picture of a single
  // tile has nothing else to show.
  if (priv->timer && tile == 0 && n_tiles > 1) tile = 1;
  GtkAllocation allocation;
  ruk_widget_get_allocation(widget, &allocation);
  gdk_draw_pixbuf(ruk_widget_get_window(widget), nullptr, frames, tile % columns * kTile, tile / columns * kTile,
                  allocation.x, allocation.y, kTile, kTile, GDK_RGB_DITHER_NONE, 0, 0);
  return TRUE;
}

static void dravik_throbber_class_init(DravikThrobberClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_throbber_dispose;
  gobject_class->finalize = dravik_throbber_finalize;
  gobject_class->get_property = dravik_throbber_get_property;
  gobject_class->set_property = dravik_throbber_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = dravik_throbber_realize;
  widget_class->unrealize = dravik_throbber_unrealize;
  widget_class->expose_event = dravik_throbber_expose_event;
  ruk_widget_class_set_size_request(widget_class, dravik_throbber_size_request);

  g_object_class_install_property(gobject_class, PROP_ANIMATED,
                                  g_param_spec_boolean("animated", "animated", "animated", FALSE,
                                                       GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

  // Registered once for the class, before an instance can be realized. The icon theme keeps its
  // own reference, so ours is dropped.
  GdkPixbuf* frames = new_builtin_frames();
  gtk_icon_theme_add_builtin_icon(kIconName, kTile, frames);
  g_object_unref(frames);
}

GtkWidget* dravik_throbber_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_THROBBER, nullptr)); }

gboolean dravik_throbber_get_animated(DravikThrobber* throbber) { return throbber->priv->animated; }

void dravik_throbber_set_animated(DravikThrobber* throbber, gboolean animated) {
  DravikThrobberPrivate* priv = throbber->priv;
  // Reduced to 0 or 1, so that another non-zero value is not taken for a change.
  animated = animated != FALSE;
  if (priv->animated == animated) return;
  priv->animated = animated;
  // After a quick off and on the old timer may still be running; it sees the flag set again and
  // goes on, so no second one is started.
  if (animated && !priv->timer)
    priv->timer =
        kal::Source(g_timeout_add_full(300, kFrameInterval, throbber_tick, throbber, throbber_tick_destroyed));
  gtk_widget_queue_draw(GTK_WIDGET(throbber));
  g_object_notify(G_OBJECT(throbber), "animated");
}
