// General utilities of the widget library: array allocation that refuses
// size overflow, small string helpers, interned names, simple type
// registration, a synthetic focus change, the library's catalogue binding,
// the remembered data directory and constant callbacks for empty slots.
#pragma once

#include <gtk/gtk.h>
#include <time.h>

// Allocation. The object size comes first, the count second; a product
// that does not fit in a size ends the program with an error-level message.
gpointer ruk_malloc_n(gsize size, gsize n);
gpointer ruk_malloc0_n(gsize size, gsize n);
gpointer ruk_realloc_n(gpointer mem, gsize size, gsize n);
gpointer ruk_malloc0(gsize size);

// Calls func on every element in list order, then frees the cells.
void ruk_slist_free_full(GSList* list, GDestroyNotify func);

// Strings. Results are newly allocated (g_free).
gchar* ruk_str_elide_underscores(const gchar* text);
gboolean ruk_str_is_equal(const gchar* a, const gchar* b);
gchar* ruk_str_replace(const gchar* str, const gchar* pattern, const gchar* replacement);
// strftime over a UTF-8 format; NULL when the format or the result cannot be
// converted between UTF-8 and the locale's encoding. Supports the flags "-"
// (strip leading zeros) and "_" (pad with blanks) on numeric conversions.
gchar* ruk_strdup_strftime(const gchar* format, const struct tm* tm);
// The longest name, in characters, that is shown as it is; longer ones are
// cut with an ellipsis before anything lays them out (a name read from a
// file may be megabytes long, and measuring it holds up the window).
#define RUK_NAME_MAX_CHARS 256
// A copy of the valid UTF-8 TEXT cut after MAX_CHARS characters with an
// ellipsis ("…") appended, or NULL when it is not longer than that.
gchar* ruk_str_ellipsize(const gchar* text, glong max_chars);
// A NULL-terminated copy of the first num strings of strv (g_strfreev).
gchar** ruk_strndupv(gchar** strv, gint num);

// Interned strings: equal names become one pointer for the whole run.
const gchar* ruk_intern_static_string(const gchar* string);
const gchar* ruk_intern_string(const gchar* string);

// Type registration for the library's get_type functions.
GType ruk_type_register_static_simple(GType type_parent, const gchar* type_name, guint class_size,
                                      GClassInitFunc class_init, guint instance_size,
                                      GInstanceInitFunc instance_init);
void ruk_type_add_interface_simple(GType instance_type, GType interface_type,
                                   GInterfaceInitFunc interface_init_func);

// Delivers a focus-change event to the widget as if it came from the window
// system (sets or clears its has-focus flag and notifies "has-focus").
void ruk_gtk_widget_send_focus_change(GtkWidget* widget, gboolean in);

// Binds the product's message catalogue once per process.
void ruk_i18n_init(void);

// The installation's data directory; the pointer itself is kept, so the
// string must live as long as the program. "/usr/share" until set.
void ruk_set_data_dir(const gchar* dir);
const gchar* ruk_get_data_dir(void);

// Constant callbacks for interface and class slots a type leaves empty.
// Store them through G_CALLBACK with a cast to the slot's type (a direct
// cast between function types warns), e.g.
//   iface->set_ui_manager = reinterpret_cast<decltype(iface->set_ui_manager)>(G_CALLBACK(ruk_noop));
void ruk_noop(void);
gpointer ruk_noop_null(void);
gboolean ruk_noop_true(void);
gboolean ruk_noop_false(void);
gint ruk_noop_one(void);
gint ruk_noop_zero(void);

void ruk_atomic_inc(gint* value);
// TRUE when the decrement brought the value to 0.
gboolean ruk_atomic_dec_and_test(gint* value);
