// RukUrlLabel: a label whose markup may hold links, <a href="ADDRESS">text</a>.
//
// Links are drawn underlined in the theme's link colour, and the pointer
// turns into a hand over them. A click on a link, Return while the label has
// the focus (for the link last pointed at, else the first one) and "_Open
// Link" of the link's context menu emit "url-activated" with the address;
// "Copy _Link Address" of that menu puts the address on the clipboard.
//
// Unless a handler stops the emission (g_signal_stop_emission_by_name), the
// class handler hands the address to the opener installed with
// ruk_url_label_set_open_func. The widget library knows no file system and
// no browser: the application installs the opener that does.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define RUK_TYPE_URL_LABEL (ruk_url_label_get_type())
#define RUK_URL_LABEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_URL_LABEL, RukUrlLabel))
#define RUK_URL_LABEL_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_URL_LABEL, RukUrlLabelClass))
#define RUK_IS_URL_LABEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_URL_LABEL))
#define RUK_IS_URL_LABEL_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_URL_LABEL))
#define RUK_URL_LABEL_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_URL_LABEL, RukUrlLabelClass))

typedef struct _RukUrlLabel RukUrlLabel;
typedef struct _RukUrlLabelClass RukUrlLabelClass;
typedef struct _RukUrlLabelPrivate RukUrlLabelPrivate;

struct _RukUrlLabel {
  GtkLabel __parent__;
  RukUrlLabelPrivate* priv;
};

struct _RukUrlLabelClass {
  GtkLabelClass __parent__;

  // signals
  void (*url_activated)(RukUrlLabel* url_label, const gchar* url);
};

// Opens an address for a label the user activated it in.
typedef void (*RukUrlLabelOpenFunc)(GtkWidget* url_label, const gchar* url);

GType ruk_url_label_get_type(void) G_GNUC_CONST;

GtkWidget* ruk_url_label_new(void) G_GNUC_MALLOC;

// Pango markup plus <a href="...">; other elements keep their meaning. A
// text that does not parse is shown as it is, without links, with a warning.
void ruk_url_label_set_markup(RukUrlLabel* url_label, const gchar* markup);

// The number of links of the current markup and the address of one of them
// (NULL past the end).
guint ruk_url_label_get_n_links(RukUrlLabel* url_label);
const gchar* ruk_url_label_get_link_url(RukUrlLabel* url_label, guint n);

// The area of link N in the label's own coordinates (its first line's part
// when it wraps); FALSE when there is no such link or the label is not
// realized.
gboolean ruk_url_label_get_link_area(RukUrlLabel* url_label, guint n, GdkRectangle* area);

// Installs the process-wide opener (NULL: activations open nothing) and
// returns the one installed before.
RukUrlLabelOpenFunc ruk_url_label_set_open_func(RukUrlLabelOpenFunc func);

G_END_DECLS
