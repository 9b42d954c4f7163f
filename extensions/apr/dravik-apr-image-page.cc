/*
 * Fills a property page with an image's format, pixel size and camera data. The init function
 * builds one label per value, and the base class hook file_changed refills them for a file. When
 * gdk-pixbuf knows the format, the hook also scans the Exif data, and exif_tag writes matching
 * entries into their rows. A row has the same index in dravik_apr_exif_rows and exif_labels, and
 * its label is visible only if the file has the tag.
 */
#include "extensions/apr/dravik-apr-image-page.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gi18n-lib.h>

#include "extensions/apr/dravik-apr-exif-text.h"
#include "extensions/apr/dravik-apr-private.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-exif.h"

// The header gives the array's length as a plain 12, so a new row count has to be set there as
// well before this builds.
static_assert(DRAVIK_APR_N_EXIF_ROWS == G_N_ELEMENTS(DravikAprImagePage{}.exif_labels), "one label per row");

namespace {

// Callback of the Exif scan, with the page as user data; a tag without a row is passed over. The
// loop goes on after a match, so two rows with one tag would both be filled, and a repeated entry
// leaves its last text.
gboolean exif_tag(const RukExifReader* reader, guint16 tag, guint16 type, guint32 count, const guchar* value,
                  gpointer user_data) {
  auto* image_page = static_cast<DravikAprImagePage*>(user_data);
  for (guint n = 0; n < DRAVIK_APR_N_EXIF_ROWS; ++n) {
    if (dravik_apr_exif_rows[n].tag != tag) continue;
    gchar* text = dravik_apr_exif_text(&dravik_apr_exif_rows[n], reader, type, count, value);
    gtk_label_set_text(GTK_LABEL(image_page->exif_labels[n]), text);
    gtk_widget_show(image_page->exif_labels[n]);
    g_free(text);
  }
  return TRUE;
}

void file_changed(DravikAprAbstractPage* abstract_page, DravikxFileInfo* file) {
  auto* image_page = DRAVIK_APR_IMAGE_PAGE(abstract_page);
  gchar* uri = dravikx_file_info_get_uri(file);
  gchar* filename = g_filename_from_uri(uri, nullptr, nullptr);
  g_free(uri);
  if (filename == nullptr) return;

  // Exif labels are only ever shown by the scan, so without this a tag the new file lacks would
  // keep the previous file's value on the page.
  for (GtkWidget* label : image_page->exif_labels) gtk_widget_hide(label);
  gint width = 0;
  gint height = 0;
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(filename, &width, &height);
  if (format != nullptr) {
    gchar* name = gdk_pixbuf_format_get_name(format);
    gchar* description = gdk_pixbuf_format_get_description(format);
    gchar* text = g_strdup_printf("%s (%s)", name, description);
    gtk_label_set_text(GTK_LABEL(image_page->type_label), text);
    g_free(text);
    g_free(description);
    g_free(name);
    text = g_strdup_printf(ngettext("%dx%d pixel", "%dx%d pixels", gulong(width) + gulong(height)), width, height);
    gtk_label_set_text(GTK_LABEL(image_page->dimensions_label), text);
    g_free(text);
    ruk_exif_scan_file(filename, RUK_EXIF_MARKER_APP1, nullptr, exif_tag, image_page);
  } else {
    gtk_label_set_text(GTK_LABEL(image_page->type_label), _("Unknown"));
    gtk_label_set_text(GTK_LABEL(image_page->dimensions_label), _("Unknown"));
  }
  g_free(filename);
}

// Adds a row with the caption in column 0 and the value in column 1. The value label is made first
// because the caption needs it as the widget it names.
GtkWidget* value_label(GtkTable* table, guint row, const gchar* caption_text, gboolean optional) {
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_table_attach(table, label, 1, 2, row, row + 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 3);
  gtk_widget_show(label);
  GtkWidget* caption = dravik_apr::caption(caption_text, label);
  gtk_table_attach(table, caption, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 3);
  gtk_widget_show(caption);
  if (optional) {
    // Rows whose tag the file lacks stay hidden, whatever shows the page.
    gtk_widget_set_no_show_all(label, TRUE);
    gtk_widget_set_no_show_all(caption, TRUE);
    // From here on it is enough to show or hide the value label; the caption follows.
    ruk_binding_new(label, "visible", caption, "visible");
  }
  return label;
}

}  // namespace

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikAprImagePage, dravik_apr_image_page, DRAVIK_APR_TYPE_ABSTRACT_PAGE, GTypeFlags(0))

static void dravik_apr_image_page_class_init(DravikAprImagePageClass* klass) {
  DRAVIK_APR_ABSTRACT_PAGE_CLASS(klass)->file_changed = file_changed;
}

static void dravik_apr_image_page_init(DravikAprImagePage* image_page) {
  gtk_container_set_border_width(GTK_CONTAINER(image_page), 12);
  dravikx_property_page_set_label(DRAVIKX_PROPERTY_PAGE(image_page), _("Image"));

  GtkWidget* table = gtk_table_new(3, 2, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(table), 0);
  gtk_container_add(GTK_CONTAINER(image_page), table);
  gtk_widget_show(table);

  image_page->type_label = value_label(GTK_TABLE(table), 0, _("Image Type:"), FALSE);
  image_page->dimensions_label = value_label(GTK_TABLE(table), 1, _("Image Size:"), FALSE);
  // Row 2 stays empty: a gap between the picture and the camera.
  gtk_table_set_row_spacing(GTK_TABLE(table), 2, 6);
  // Entry 0 lands in row 3 and entry 11 in row 14; the table, created with three rows, grows as
  // they are attached.
  for (guint n = 0; n < DRAVIK_APR_N_EXIF_ROWS; ++n) {
    image_page->exif_labels[n] = value_label(GTK_TABLE(table), 3 + n, _(dravik_apr_exif_rows[n].caption), TRUE);
    // Hidden only after value_label has made the binding, so that the caption disappears too.
    gtk_widget_hide(image_page->exif_labels[n]);
  }
}
