#include "extensions/apr/dravik-apr-exif-text.h"

#include <errno.h>
#include <glib/gi18n-lib.h>
#include <string.h>

const DravikAprExifRow dravik_apr_exif_rows[DRAVIK_APR_N_EXIF_ROWS] = {
    {N_("Date Taken:"), 0x0132, nullptr},
    {N_("Camera Brand:"), 0x010F, nullptr},
    {N_("Camera Model:"), 0x0110, nullptr},
    {N_("Exposure Time:"), 0x829A, N_("%s sec.")},
    {N_("Exposure Program:"), 0x8822,
     N_("Not defined|Manual|Normal program|Aperture priority|Shutter priority|Creative program|Action "
        "program|Portrait mode|Landscape mode")},
    {N_("Aperture Value:"), 0x9202, N_("%s APEX")},
    {N_("Metering Mode:"), 0x9207, N_("Unknown|Average|CenterWeightedAverage|Spot|MultiSpot|Pattern|Partial")},
    {N_("Flash Fired:"), 0x9209, nullptr},
    {N_("Focal Length:"), 0x920A, N_("%s mm")},
    {N_("Shutter Speed:"), 0x9201, nullptr},
    {N_("ISO Speed Ratings:"), 0x8827, nullptr},
    {N_("Software:"), 0x0131, nullptr},
};

namespace {

constexpr guint16 kFlashTag = 0x9209;

// The value's raw text, or NULL when its type or count is not one a row
// shows.
gchar* raw_text(const RukExifReader* reader, guint16 type, guint32 count, const guchar* value) {
  switch (type) {
    case RUK_EXIF_TYPE_BYTE:
    case RUK_EXIF_TYPE_SHORT:
    case RUK_EXIF_TYPE_LONG: {
      if (count != 1) return nullptr;
      gulong number = type == RUK_EXIF_TYPE_BYTE    ? value[0]
                      : type == RUK_EXIF_TYPE_SHORT ? ruk_exif_read_uint16(reader, value)
                                                    : ruk_exif_read_uint32(reader, value);
      return g_strdup_printf("%lu", number);
    }
    case RUK_EXIF_TYPE_SBYTE:
    case RUK_EXIF_TYPE_SSHORT:
    case RUK_EXIF_TYPE_SLONG: {
      if (count != 1) return nullptr;
      glong number = type == RUK_EXIF_TYPE_SBYTE    ? glong(gint8(value[0]))
                     : type == RUK_EXIF_TYPE_SSHORT ? glong(gint16(ruk_exif_read_uint16(reader, value)))
                                                    : glong(gint32(ruk_exif_read_uint32(reader, value)));
      return g_strdup_printf("%ld", number);
    }
    case RUK_EXIF_TYPE_ASCII:
      // The count bounds the text: a value without its NUL ends there.
      return g_strndup(reinterpret_cast<const gchar*>(value), count);
    case RUK_EXIF_TYPE_RATIONAL:
    case RUK_EXIF_TYPE_SRATIONAL: {
      if (count != 1) return nullptr;
      guint32 numerator = ruk_exif_read_uint32(reader, value);
      guint32 denominator = ruk_exif_read_uint32(reader, value + 4);
      // A zero denominator is no number (the quotient would be inf or nan).
      if (denominator == 0) return nullptr;
      gdouble quotient = type == RUK_EXIF_TYPE_RATIONAL ? gdouble(numerator) / gdouble(denominator)
                                                        : gdouble(gint32(numerator)) / gdouble(gint32(denominator));
      return g_strdup_printf("%lg", quotient);
    }
    default: return nullptr;
  }
}

// The leading decimal number of TEXT; FALSE when there is none or it does
// not fit.
gboolean decimal_value(const gchar* text, gint64* value) {
  errno = 0;
  gchar* end = nullptr;
  *value = g_ascii_strtoll(text, &end, 10);
  return end != text && errno != ERANGE;
}

gchar* display_text(const DravikAprExifRow* row, gchar* raw) {
  gint64 number = 0;
  if (row->tag == kFlashTag) {
    gchar* text = decimal_value(raw, &number) ? dravik_apr_exif_flash_text(number) : g_strdup(raw);
    g_free(raw);
    return text;
  }
  if (row->format == nullptr) return raw;
  const gchar* format = _(row->format);
  if (strchr(format, '|') != nullptr) {
    if (!decimal_value(raw, &number) || number < 0) return raw;
    gchar** names = g_strsplit(format, "|", -1);
    gchar* text = number < gint64(g_strv_length(names)) ? g_strdup(names[number]) : raw;
    g_strfreev(names);
    if (text != raw) g_free(raw);
    return text;
  }
  const gchar* mark = strstr(format, "%s");
  if (mark != nullptr) {
    // The translation is only a template: the raw text goes in as text,
    // never as a format of its own.
    gchar* text = g_strdup_printf("%.*s%s%s", int(mark - format), format, raw, mark + 2);
    g_free(raw);
    return text;
  }
  g_free(raw);
  return g_strdup(format);
}

}  // namespace

gchar* dravik_apr_exif_flash_text(gint64 value) {
  gboolean fired = (value & 0x01) != 0;
  gint64 mode = (value >> 3) & 0x03;
  const gchar* text;
  if ((value & 0x20) != 0 && (mode == 0 || mode == 2) && !fired)
    text = _("No flash on camera");
  else if (mode == 2)
    text = _("Flash disabled");
  else if (mode == 1)
    text = _("Compulsory flash firing");
  else if (mode == 3)
    text = fired ? _("Flash fired automatically") : _("Flash didn't fire, auto mode");
  else
    text = fired ? _("Flash fired") : _("Flash didn't fire");
  if ((value & 0x40) != 0) return g_strconcat(text, _(", Red eye reduction"), nullptr);
  return g_strdup(text);
}

gchar* dravik_apr_exif_text(const DravikAprExifRow* row, const RukExifReader* reader, guint16 type, guint32 count,
                            const guchar* value) {
  gchar* raw = raw_text(reader, type, count, value);
  if (raw == nullptr) return g_strdup(_("Unknown"));
  gchar* text = display_text(row, raw);
  if (!g_utf8_validate(text, -1, nullptr)) {
    // Cameras write their names in whatever 8-bit encoding they like.
    gchar* converted = g_filename_display_name(text);
    g_free(text);
    text = converted;
  }
  return text;
}
