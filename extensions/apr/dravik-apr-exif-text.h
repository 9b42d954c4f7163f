// The rows of the image page taken from Exif data, and the text each row
// shows for an entry: plain functions over the entry's bytes, so that they
// can be driven with any data.
#pragma once

#include <glib.h>

#include "widgets/ruk-exif.h"

G_BEGIN_DECLS

typedef struct {
  const gchar* caption;  // untranslated
  guint16 tag;
  // Untranslated: NULL (the value as it is), a "%s" template, or names
  // separated by "|" indexed by the value.
  const gchar* format;
} DravikAprExifRow;

extern const DravikAprExifRow dravik_apr_exif_rows[];
#define DRAVIK_APR_N_EXIF_ROWS 12

// The value of one entry as the row shows it, valid UTF-8 (g_free):
// "Unknown" for a type or count the row cannot show.
gchar* dravik_apr_exif_text(const DravikAprExifRow* row, const RukExifReader* reader, guint16 type, guint32 count,
                            const guchar* value) G_GNUC_MALLOC;

// The words of the Flash tag's value.
gchar* dravik_apr_exif_flash_text(gint64 value) G_GNUC_MALLOC;

G_END_DECLS
