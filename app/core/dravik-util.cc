/*
 * Puts file times into words, recognises URI schemes, reads time stamps, finds the screen and
 * window for a dialog, and hands out text attributes. The functions do not depend on one another.
 * A time of 0 stands for unknown on both sides: the time stamp reader returns it on failure, and
 * the text for it is "Unknown". The attribute lists are built on first use, and later calls return
 * the same object.
 */
#include "app/core/dravik-util.h"

#include <glib/gi18n-lib.h>
#include <string.h>
#include <time.h>

#include <initializer_list>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-utils.h"

namespace {

// Counts calendar days in local time, so a difference counts midnights passed, not spans of 24
// hours: 23:59 and 00:01 two minutes later are 1 day apart.
gint julian_day(time_t t) {
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_time_t(&date, t);
  return static_cast<gint>(g_date_get_julian(&date));
}

gchar* format_time(const gchar* format, const struct tm* tm) {
  gchar* text = ruk_strdup_strftime(format, tm);
  return text != nullptr ? text : g_strdup("");
}

// One shared list holding the given attributes over the whole text; the
// attributes are handed over.
PangoAttrList* shared_list(std::initializer_list<PangoAttribute*> attributes) {
  PangoAttrList* list = pango_attr_list_new();
  for (PangoAttribute* attribute : attributes) {
    // The range is set before the insert, because the list owns the attribute afterwards.
    // G_MAXUINT reaches past the end of a text of any length, so one list fits every label.
    attribute->start_index = 0;
    attribute->end_index = G_MAXUINT;
    pango_attr_list_insert(list, attribute);
  }
  return list;
}

}  // namespace

gchar* dravik_util_humanize_file_time(gint64 file_time, DravikDateStyle date_style) {
  if (file_time == 0) return g_strdup(_("Unknown"));

  auto t = static_cast<time_t>(file_time);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return g_strdup(_("Unknown"));

  if (date_style == DRAVIK_DATE_STYLE_LONG) return format_time("%c", &tm);
  if (date_style != DRAVIK_DATE_STYLE_SIMPLE && date_style != DRAVIK_DATE_STYLE_SHORT)
    return format_time("%Y-%m-%d %H:%M:%S", &tm);

  const bool simple = date_style == DRAVIK_DATE_STYLE_SIMPLE;
  gint days = julian_day(time(nullptr)) - julian_day(t);
  if (days == 0) return simple ? g_strdup(_("Today")) : format_time(_("Today at %X"), &tm);
  if (days == 1) return simple ? g_strdup(_("Yesterday")) : format_time(_("Yesterday at %X"), &tm);
  // Six days is the limit for a bare weekday name, as 7 days back has the same name as today.
  // Older times, and future ones with negative days, get the date instead.
  if (days >= 2 && days <= 6) return format_time(simple ? "%A" : _("%A at %X"), &tm);
  return format_time(simple ? "%x" : _("%x at %X"), &tm);
}

gboolean dravik_util_has_uri_scheme(const gchar* str) {
  kal_return_val_if_fail(str != NULL, FALSE);
  // This also turns away the empty text. "sftp:" passes, while "a/b:c" fails because the scan
  // stops at the slash.
  if (!g_ascii_isalpha(*str)) return FALSE;
  const gchar* p = str + 1;
  while (g_ascii_isalnum(*p) || *p == '+' || *p == '-' || *p == '.') ++p;
  return *p == ':';
}

gint64 dravik_util_time_from_rfc3339(const gchar* date_string) {
  kal_return_val_if_fail(date_string != NULL, 0);
  struct tm tm;
  // strptime sets only the fields its format names, and mktime reads others too.
  memset(&tm, 0, sizeof tm);
  if (strptime(date_string, "%FT%T", &tm) == nullptr) return 0;
  // The text carries no zone: local time, with the daylight-saving state
  // the calendar has for that day.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  return t == static_cast<time_t>(-1) ? 0 : static_cast<gint64>(t);
}

GdkScreen* dravik_util_parse_parent(gpointer parent, GtkWindow** window_return) {
  kal_return_val_if_fail(parent == NULL || GDK_IS_SCREEN (parent) || GTK_IS_WIDGET (parent), NULL);
  if (window_return != nullptr) *window_return = nullptr;
  if (parent == nullptr) return gdk_screen_get_default();
  if (GDK_IS_SCREEN(parent)) return GDK_SCREEN(parent);

  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(parent));
  // The topmost ancestor of a widget not yet packed into a window is no window, hence the tests.
  // Showing it waits for the mapping in a nested main loop, so other handlers may run meanwhile.
  if (toplevel != nullptr && ruk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel)) {
    gtk_widget_show_now(toplevel);
    if (window_return != nullptr) *window_return = GTK_WINDOW(toplevel);
  }
  return gtk_widget_get_screen(GTK_WIDGET(parent));
}

PangoAttrList* dravik_pango_attr_list_big(void) {
  static PangoAttrList* list = shared_list({pango_attr_scale_new(1.2)});
  return list;
}

PangoAttrList* dravik_pango_attr_list_big_bold(void) {
  static PangoAttrList* list = shared_list({pango_attr_scale_new(1.2), pango_attr_weight_new(PANGO_WEIGHT_BOLD)});
  return list;
}

PangoAttrList* dravik_pango_attr_list_bold(void) {
  static PangoAttrList* list = shared_list({pango_attr_weight_new(PANGO_WEIGHT_BOLD)});
  return list;
}

PangoAttrList* dravik_pango_attr_list_italic(void) {
  static PangoAttrList* list = shared_list({pango_attr_style_new(PANGO_STYLE_ITALIC)});
  return list;
}

PangoAttrList* dravik_pango_attr_list_small_italic(void) {
  // The scale is 1/1.2, which makes a 12 point font 10 points.
  static PangoAttrList* list =
      shared_list({pango_attr_scale_new(0.8333333333333), pango_attr_style_new(PANGO_STYLE_ITALIC)});
  return list;
}

PangoAttrList* dravik_pango_attr_list_underline_single(void) {
  static PangoAttrList* list = shared_list({pango_attr_underline_new(PANGO_UNDERLINE_SINGLE)});
  return list;
}
