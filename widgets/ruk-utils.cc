/*
 * Small helpers for the widget code: array allocation with overflow checks, string editing,
 * shortcuts for type registration, focus events, the translation catalogue and atomic counters.
 * Most stand alone; the shared state is the data directory and a flag that the catalogue is bound.
 * The directory has to be set before ruk_i18n_init first runs, because the binding is made once.
 * The string functions return new memory that the caller frees, while interned strings and the
 * data directory are borrowed.
 */
#include "widgets/ruk-utils.h"

#include <glib/gi18n-lib.h>

#include <cstring>
#include <string>

#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

const gchar* data_dir = "/usr/share";
gboolean catalogue_bound = FALSE;

// Both allocators refuse a product that wraps around: a short block that the
// caller then fills with n objects would corrupt the heap.
inline void check_product(const char* func, gsize size, gsize n) {
  // Dividing keeps the test itself from wrapping. With a 64-bit gsize and objects of 8 bytes the
  // largest n is 2305843009213693951. A size of 0 cannot overflow and would divide by zero.
  // g_error ends the program.
  if (size != 0 && n > G_MAXSIZE / size)
    g_error("%s: OOM: Allocation of too many objects or too big objects: %lu objects of size %lu", func,
            static_cast<unsigned long>(n), static_cast<unsigned long>(size));
}

}  // namespace

gpointer ruk_malloc_n(gsize size, gsize n) {
  check_product("ruk_malloc_n", size, n);
  return g_malloc(size * n);
}

gpointer ruk_malloc0_n(gsize size, gsize n) {
  check_product("ruk_malloc_n", size, n);
  return g_malloc0(size * n);
}

// As with g_realloc, a null mem allocates a new block, and a product of 0 frees mem and returns
// null.
gpointer ruk_realloc_n(gpointer mem, gsize size, gsize n) {
  check_product("ruk_realloc_n", size, n);
  return g_realloc(mem, size * n);
}

gpointer ruk_malloc0(gsize size) { return g_malloc0(size); }

void ruk_slist_free_full(GSList* list, GDestroyNotify func) {
  // The link is read again after func returns, so func may free the data but must not free or
  // change the list.
  for (GSList* l = list; l != nullptr; l = l->next) func(l->data);
  g_slist_free(list);
}

// Removes mnemonic marks from a label: "_File" becomes "File" and "a__b" becomes "a_b". The result
// is no longer than the text, so a buffer of the text's size is enough.
gchar* ruk_str_elide_underscores(const gchar* text) {
  kal_return_val_if_fail(text != NULL, nullptr);
  auto* result = static_cast<gchar*>(g_malloc(std::strlen(text) + 1));
  gchar* q = result;
  bool last_dropped = false;
  for (const gchar* p = text; *p != '\0'; ++p) {
    // The character after a dropped underscore is copied whatever it is, which is how a doubled
    // underscore leaves one.
    if (last_dropped || *p != '_') {
      *q++ = *p;
      last_dropped = false;
    } else {
      last_dropped = true;
    }
  }
  *q = '\0';
  return result;
}

gboolean ruk_str_is_equal(const gchar* a, const gchar* b) {
  // Two nulls are equal; a null and an empty string are not.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

// Returns null when the text fits, telling the caller to use the original. Otherwise the result is
// the first max_chars characters plus an ellipsis, so "abcdef" with 3 gives "abc…", one character
// more than the limit.
gchar* ruk_str_ellipsize(const gchar* text, glong max_chars) {
  kal_return_val_if_fail(text != NULL, nullptr);
  kal_return_val_if_fail(max_chars >= 0, nullptr);
  // Walks at most MAX_CHARS characters: the rest of a long text is never
  // looked at.
  const gchar* end = text;
  for (glong i = 0; i < max_chars && *end != '\0'; i++) {
    // A broken sequence at the very end must not step over the terminator.
    gint step = g_utf8_skip[guchar(*end)];
    // If a lead byte announces three bytes and the text ends after two, k stops at 2 and end lands
    // on the terminator.
    gint k = 1;
    while (k < step && end[k] != '\0') k++;
    end += k;
  }
  if (*end == '\0') return nullptr;
  GString* cut = g_string_new_len(text, end - text);
  g_string_append(cut, "\u2026");
  return g_string_free(cut, FALSE);
}

gchar* ruk_str_replace(const gchar* str, const gchar* pattern, const gchar* replacement) {
  kal_return_val_if_fail(str != NULL, nullptr);
  kal_return_val_if_fail(pattern != NULL, nullptr);
  kal_return_val_if_fail(replacement != NULL, nullptr);
  // strstr finds an empty pattern at every position without moving on, so the loop below would not
  // end.
  if (*pattern == '\0') return g_strdup(str);
  GString* result = g_string_sized_new(std::strlen(str));
  const gsize pattern_length = std::strlen(pattern);
  const gchar* s = str;
  while (const gchar* hit = std::strstr(s, pattern)) {
    g_string_append_len(result, s, hit - s);
    g_string_append(result, replacement);
    // The search goes on behind the match and does not look at inserted text. Replacing "aa" by
    // "b" in "aaa" gives "ba", and a replacement that contains the pattern does no harm.
    s = hit + pattern_length;
  }
  g_string_append(result, s);
  return g_string_free(result, FALSE);
}

// Formats one conversion at a time, so that the "-" and "_" flags can be applied here and are not
// passed to strftime. For the 5th, "%d" gives "05", "%-d" gives "5" and "%_d" gives a space and
// "5". Null is returned when the text cannot be converted from or to UTF-8.
gchar* ruk_strdup_strftime(const gchar* format, const struct tm* tm) {
  kal_return_val_if_fail(format != NULL, nullptr);
  kal_return_val_if_fail(tm != NULL, nullptr);

  // The system's strftime works in the locale's encoding.
  kal::GChars locale_format(g_locale_from_utf8(format, -1, nullptr, nullptr, nullptr));
  if (!locale_format) return nullptr;

  std::string result;
  const gchar* p = locale_format.get();
  for (;;) {
    const gchar* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      result += p;
      break;
    }
    result.append(p, percent - p);
    p = percent + 1;

    if (*p == '\0') {
      g_warning("Trailing %% passed to ruk_strdup_strftime");
      result += '%';
      break;
    }
    if (*p == '%') {
      result += '%';
      ++p;
      continue;
    }
    gchar flag = '\0';
    if (*p == '-' || *p == '_') flag = *p++;
    // A flag at the very end has no conversion to act on; it is kept as
    // written so nothing of the format is silently lost.
    if (*p == '\0') {
      result += '%';
      result += flag;
      break;
    }
    gchar modifier = '\0';
    if (*p == 'E' || *p == 'O') {
      modifier = *p++;
      if (*p == '\0') {
        g_warning("Unfinished %%%c modifier passed to ruk_strdup_strftime", modifier);
        break;
      }
    }
    const gchar conversion = *p++;
    if (std::strchr("aAbBcdHIjmMpSUwWxXyYZ", conversion) == nullptr)
      g_warning("ruk_strdup_strftime does not support non-standard escape code %%%c", conversion);

    // Room for the percent sign, an optional modifier, the conversion and the terminator.
    gchar piece_format[4] = {'%', '\0', '\0', '\0'};
    if (modifier != '\0') {
      piece_format[1] = modifier;
      piece_format[2] = conversion;
    } else {
      piece_format[1] = conversion;
    }
    gchar buffer[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // A length of 0 means an empty result or one that did not fit; both add nothing to the output.
    gsize length = strftime(buffer, sizeof buffer, piece_format, tm);
#pragma GCC diagnostic pop
    std::string piece(buffer, length);

    if (flag != '\0') {
      if (std::strchr("dHIjmMSUwWyY", conversion) == nullptr)
        g_warning("ruk_strdup_strftime does not support modifier for non-numeric escape code %%%c%c",
                  modifier != '\0' ? modifier : flag, conversion);
      if (!piece.empty() && piece[0] == '0') {
        // Counts the leading zeros to remove or blank out. "007" gives 2 and leaves "7"; "00"
        // gives 2, reduced to 1, and leaves "0".
        gsize run = 0;
        while (run < piece.size() && piece[run] == '0') ++run;
        // A last "0" always remains: "00" is 0, not nothing.
        if (run == piece.size() || !g_ascii_isdigit(piece[run])) --run;
        if (flag == '-')
          piece.erase(0, run);
        else
          piece.replace(0, run, run, ' ');
      }
    }
    result += piece;
  }
  return g_locale_to_utf8(result.c_str(), -1, nullptr, nullptr, nullptr);
}

// Copies exactly num entries without looking for a terminator, so strv must hold at least that
// many. The result is null-terminated and can be freed with g_strfreev.
gchar** ruk_strndupv(gchar** strv, gint num) {
  kal_return_val_if_fail(strv != NULL, nullptr);
  kal_return_val_if_fail(num >= 0, nullptr);
  auto** result = static_cast<gchar**>(ruk_malloc_n(sizeof(gchar*), gsize(num) + 1));
  for (gint i = 0; i < num; ++i) result[i] = g_strdup(strv[i]);
  result[num] = nullptr;
  return result;
}

// GLib may keep this very pointer, so the string must last as long as the program. For other
// strings ruk_intern_string makes a copy.
const gchar* ruk_intern_static_string(const gchar* string) {
  return string ? g_intern_static_string(string) : nullptr;
}

const gchar* ruk_intern_string(const gchar* string) { return string ? g_intern_string(string) : nullptr; }

GType ruk_type_register_static_simple(GType type_parent, const gchar* type_name, guint class_size,
                                      GClassInitFunc class_init, guint instance_size,
                                      GInstanceInitFunc instance_init) {
  GTypeInfo info = {};
  // GTypeInfo stores both sizes in 16 bits, so they must stay below 65536.
  info.class_size = guint16(class_size);
  info.class_init = class_init;
  info.instance_size = guint16(instance_size);
  info.instance_init = instance_init;
  return g_type_register_static(type_parent, ruk_intern_static_string(type_name), &info, GTypeFlags(0));
}

void ruk_type_add_interface_simple(GType instance_type, GType interface_type,
                                   GInterfaceInitFunc interface_init_func) {
  GInterfaceInfo info = {interface_init_func, nullptr, nullptr};
  g_type_add_interface_static(instance_type, interface_type, &info);
}

void ruk_gtk_widget_send_focus_change(GtkWidget* widget, gboolean in) {
  // Handlers of the event or the notification may destroy the widget; the reference keeps it valid
  // to the end. The flag is changed first so that they already see the new state.
  g_object_ref(widget);
  if (in)
    GTK_WIDGET_SET_FLAGS(widget, GTK_HAS_FOCUS);
  else
    GTK_WIDGET_UNSET_FLAGS(widget, GTK_HAS_FOCUS);

  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.type = GDK_FOCUS_CHANGE;
  // gdk_event_free drops the window reference again.
  event->focus_change.window = widget->window ? GDK_WINDOW(g_object_ref(widget->window)) : nullptr;
  event->focus_change.in = gint16(in ? TRUE : FALSE);
  gtk_widget_event(widget, event);
  g_object_notify(G_OBJECT(widget), "has-focus");
  gdk_event_free(event);
  g_object_unref(widget);
}

void ruk_i18n_init(void) {
  if (catalogue_bound) return;
  catalogue_bound = TRUE;
  // The catalogue sits below the data directory, so a relocated
  // installation keeps its translations (start-up sets the data directory
  // before any widget class is initialised); "/usr/share/locale" otherwise.
  kal::GChars localedir(g_build_filename(ruk_get_data_dir(), "locale", nullptr));
  bindtextdomain("Kalmora", localedir.get());
  // GTK expects UTF-8 text whatever the locale's encoding is, so the translations must be
  // delivered in it.
  bind_textdomain_codeset("Kalmora", "UTF-8");
}

// Keeps the pointer and not a copy, so the string must stay valid and unchanged while it is in
// use.
void ruk_set_data_dir(const gchar* dir) { data_dir = dir; }

const gchar* ruk_get_data_dir(void) { return data_dir; }

void ruk_noop(void) {}
gpointer ruk_noop_null(void) { return nullptr; }
gboolean ruk_noop_true(void) { return TRUE; }
gboolean ruk_noop_false(void) { return FALSE; }
gint ruk_noop_one(void) { return 1; }
gint ruk_noop_zero(void) { return 0; }

void ruk_atomic_inc(gint* value) { g_atomic_int_inc(value); }

// TRUE for the one call that brings the count to 0: from 2, two calls give FALSE and then TRUE.
// That caller can release what was counted.
gboolean ruk_atomic_dec_and_test(gint* value) { return g_atomic_int_dec_and_test(value); }
