/*
 * Inserts a formatted date and time into a name at a chosen character position. The process
 * function works out the position, lets file_time find the time (from the clock, the file's own
 * times or its Exif data), lets format_time turn it into text and joins the parts. A time of 0
 * means that none is known, and the name then stays as it is. The settings are properties shared
 * by the widgets and process, and their setters announce each change.
 */
#include "extensions/sbr/dravik-sbr-date-renamer.h"

#include <glib/gi18n-lib.h>

#include <cstring>
#include <ctime>

#include "config/kal-check.h"
#include "extensions/sbr/dravik-sbr-private.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "widgets/ruk-exif.h"
#include "widgets/ruk-gtk-extensions.h"

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikSbrDateRenamer, dravik_sbr_date_renamer, DRAVIKX_TYPE_RENAMER, GTypeFlags(0))

namespace {

// PROP_0 takes up the id 0, which GObject does not allow for a property.
enum { PROP_0, PROP_MODE, PROP_FORMAT, PROP_OFFSET, PROP_OFFSET_MODE };

constexpr guint16 tag_date_time = 0x0132;
constexpr guint16 tag_date_time_original = 0x9003;
constexpr guint16 tag_date_time_digitized = 0x9004;

// The best date entry seen so far: DateTime over DateTimeOriginal over
// DateTimeDigitized, the first among equals.
struct ExifDate {
  // 0 means that nothing has been taken yet, so the first tag with a rank of 1 to 3 beats it.
  int rank = 0;
  gchar value[64] = {};
};

gboolean take_date(const RukExifReader*, guint16 tag, guint16 type, guint32 count, const guchar* value,
                   gpointer user_data) {
  auto* date = static_cast<ExifDate*>(user_data);
  int rank = 0;
  // A date entry of another type keeps rank 0 and is never taken.
  if (type == RUK_EXIF_TYPE_ASCII) {
    if (tag == tag_date_time) rank = 3;
    if (tag == tag_date_time_original) rank = 2;
    if (tag == tag_date_time_digitized) rank = 1;
  }
  // Strictly greater, so the first entry of a rank stays. With DateTimeOriginal (2), then DateTime
  // (3), then DateTimeDigitized (1), the second replaces the first and the third is ignored.
  if (rank > date->rank) {
    // The value need not end in a NUL inside its count.
    const gsize length = MIN(gsize(count), sizeof(date->value) - 1);
    // At most 63 bytes are copied, which leaves room for the NUL; a date such as 2021:03:04
    // 05:06:07 needs 19.
    std::memcpy(date->value, value, length);
    date->value[length] = '\0';
    date->rank = rank;
  }
  return TRUE;
}

// The Exif date of the file read as local time, or 0 when the file has no local path, no date
// entry or a date that does not parse.
time_t taken_time(DravikxFileInfo* file) {
  gchar* uri = dravikx_file_info_get_uri(file);
  gchar* filename = uri != nullptr ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  g_free(uri);
  if (filename == nullptr) return 0;
  ExifDate date;
  ruk_exif_scan_file(filename, RUK_EXIF_MARKER_APP1, nullptr, take_date, &date);
  g_free(filename);
  if (date.rank == 0) return 0;
  // Only the fields the format sets are defined; the system decides on
  // daylight saving time.
  struct tm tm;
  std::memset(&tm, 0, sizeof(tm));
  tm.tm_isdst = -1;
  const char* end = strptime(date.value, "%Y:%m:%d %T", &tm);
  // The whole text has to match: 2021:03:04 05:06:07 passes, while the same date with a trailing
  // Z, or with 00 as its month, gives 0.
  if (end == nullptr || *end != '\0') return 0;
  const time_t time = mktime(&tm);
  // mktime reports failure as -1, which becomes the same 0 as a missing date.
  return time == time_t(-1) ? 0 : time;
}

// Returns 0 if no time can be had, also for a mode outside the enum. The clock is read anew on
// each call.
time_t file_time(DravikSbrDateRenamer* self, DravikxFileInfo* file) {
  switch (self->mode) {
    case DRAVIK_SBR_DATE_MODE_NOW: return std::time(nullptr);
    case DRAVIK_SBR_DATE_MODE_ATIME:
    case DRAVIK_SBR_DATE_MODE_MTIME: {
      DravikVfsInfo* info = dravikx_file_info_get_vfs_info(file);
      if (info == nullptr) return 0;
      // Copied out before the reference is dropped, since the info may go away with it.
      const time_t time = time_t(self->mode == DRAVIK_SBR_DATE_MODE_ATIME ? info->atime : info->mtime);
      dravik_vfs_info_unref(info);
      return time;
    }
    case DRAVIK_SBR_DATE_MODE_TAKEN: return taken_time(file);
  }
  return 0;
}

// The formatted time in UTF-8, or NULL when it comes out empty or cannot be
// converted either way.
gchar* format_time(const gchar* format, time_t time) {
  struct tm tm;
  if (localtime_r(&time, &tm) == nullptr) return nullptr;
  // strftime works in the encoding of the locale, so the UTF-8 format is converted before the call
  // and the text converted back after it.
  gchar* locale_format = g_locale_from_utf8(format, -1, nullptr, nullptr, nullptr);
  if (locale_format == nullptr) return nullptr;
  gchar buffer[1024];
  const size_t length = strftime(buffer, sizeof(buffer), locale_format, &tm);
  g_free(locale_format);
  // strftime also returns 0 when the text and its NUL do not fit into the 1024 bytes; the buffer's
  // content is then undefined and must not be read.
  if (length == 0) return nullptr;
  return g_locale_to_utf8(buffer, gssize(length), nullptr, nullptr, nullptr);
}

gchar* process(DravikxRenamer* renamer, DravikxFileInfo* file, const gchar* text, guint) {
  auto* self = DRAVIK_SBR_DATE_RENAMER(renamer);
  // The format and position are checked before file_time, so a name that cannot change does not
  // cost a scan of the file.
  if (self->format == nullptr || *self->format == '\0') return g_strdup(text);
  // Counted in characters, not bytes, because the position is used as a character offset below.
  const guint32 n = guint32(g_utf8_strlen(text, -1));
  const guint32 p = dravik_sbr::position(self->offset, self->offset_mode, n);
  // A position equal to n is valid and appends at the end.
  if (p > n) return g_strdup(text);
  const time_t time = file_time(self, file);
  if (time == 0) return g_strdup(text);
  gchar* inserted = format_time(self->format, time);
  // With the text "héllo" and p = 2 the pointer moves 3 bytes, as é takes two; inserting
  // "20240102" then gives "hé20240102llo".
  const gchar* split = g_utf8_offset_to_pointer(text, p);
  gchar* head = g_strndup(text, gsize(split - text));
  // When format_time returns NULL, the two parts join up to the text as it was.
  gchar* result = g_strconcat(head, inserted != nullptr ? inserted : "", split, nullptr);
  g_free(head);
  g_free(inserted);
  return dravik_sbr::valid_or_unchanged(result, text);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_DATE_RENAMER(object);
  switch (id) {
    case PROP_MODE: g_value_set_enum(value, self->mode); break;
    case PROP_FORMAT: g_value_set_string(value, self->format); break;
    case PROP_OFFSET: g_value_set_uint(value, self->offset); break;
    case PROP_OFFSET_MODE: g_value_set_enum(value, self->offset_mode); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Each property goes through its public setter, so that g_object_set reports a change to the
// renamer as a direct call does.
void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_DATE_RENAMER(object);
  switch (id) {
    case PROP_MODE: dravik_sbr_date_renamer_set_mode(self, DravikSbrDateMode(g_value_get_enum(value))); break;
    case PROP_FORMAT: dravik_sbr_date_renamer_set_format(self, g_value_get_string(value)); break;
    case PROP_OFFSET: dravik_sbr_date_renamer_set_offset(self, g_value_get_uint(value)); break;
    case PROP_OFFSET_MODE:
      dravik_sbr_date_renamer_set_offset_mode(self, DravikSbrOffsetMode(g_value_get_enum(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

}  // namespace

static void dravik_sbr_date_renamer_class_init(DravikSbrDateRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = get_property;
  gobject_class->set_property = set_property;
  // Gives back what init took, the tooltips reference and the format string. The parent's finalize
  // comes last, as the fields must still be usable until then.
  gobject_class->finalize = [](GObject* object) {
    auto* self = DRAVIK_SBR_DATE_RENAMER(object);
    ruk_tooltips_unref(self->tooltips);
    g_free(self->format);
    G_OBJECT_CLASS(dravik_sbr_date_renamer_parent_class)->finalize(object);
  };
  DRAVIKX_RENAMER_CLASS(klass)->process = process;

  // Without a construct flag the defaults below only describe the properties; GObject does not
  // write them into a new instance.
  const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_MODE,
                                  g_param_spec_enum("mode", "mode", "mode", DRAVIK_SBR_TYPE_DATE_MODE,
                                                    DRAVIK_SBR_DATE_MODE_NOW, flags));
  g_object_class_install_property(gobject_class, PROP_FORMAT,
                                  g_param_spec_string("format", "format", "format", "%Y%m%d", flags));
  g_object_class_install_property(gobject_class, PROP_OFFSET,
                                  g_param_spec_uint("offset", "offset", "offset", 0, G_MAXUINT, 0, flags));
  g_object_class_install_property(gobject_class, PROP_OFFSET_MODE,
                                  g_param_spec_enum("offset-mode", "offset-mode", "offset-mode",
                                                    DRAVIK_SBR_TYPE_OFFSET_MODE, DRAVIK_SBR_OFFSET_MODE_LEFT, flags));
}

static void dravik_sbr_date_renamer_init(DravikSbrDateRenamer* self) {
  // Set by hand for that reason, and to be kept equal to the default of the "format" property. It
  // has to be a heap copy, since finalize passes it to g_free.
  self->format = g_strdup("%Y%m%d");
  // Sinking the reference makes it the renamer's own, which finalize releases.
  self->tooltips = ruk_tooltips_ref_sink(ruk_tooltips_new());

  GtkWidget* vbox = gtk_vbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(self), vbox, TRUE, TRUE, 0);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);
  GtkWidget* combo = dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_DATE_MODE, self, "mode");
  gtk_box_pack_start(GTK_BOX(hbox), dravik_sbr::mnemonic_label(_("Insert _time:"), combo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), combo, FALSE, FALSE, 0);
  GtkWidget* entry = dravik_sbr::bound_entry(self, "format");
  ruk_tooltips_set_tip(self->tooltips, entry,
                       _("The format describes the date and time parts to insert into the file name. For example, "
                         "%Y will be substituted with the year, %m with the month and %d with the day. See the "
                         "documentation of the date utility for additional information."));
  gtk_box_pack_start(GTK_BOX(hbox), dravik_sbr::mnemonic_label(_("_Format:"), entry), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), entry, TRUE, TRUE, 0);

  // The variable now stands for the second row; the first one is already held by vbox.
  hbox = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);
  GtkWidget* spinner = dravik_sbr::position_spin(self, "offset");
  gtk_box_pack_start(GTK_BOX(hbox), dravik_sbr::mnemonic_label(_("_At position:"), spinner), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), spinner, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_OFFSET_MODE, self, "offset-mode"), FALSE,
                     FALSE, 0);
  gtk_widget_show_all(vbox);
}

DravikSbrDateRenamer* dravik_sbr_date_renamer_new(void) {
  return DRAVIK_SBR_DATE_RENAMER(
      g_object_new(DRAVIK_SBR_TYPE_DATE_RENAMER, "name", _("Insert Date / Time"), nullptr));
}

DravikSbrDateMode dravik_sbr_date_renamer_get_mode(DravikSbrDateRenamer* date_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer), DRAVIK_SBR_DATE_MODE_NOW);
  return date_renamer->mode;
}

void dravik_sbr_date_renamer_set_mode(DravikSbrDateRenamer* date_renamer, DravikSbrDateMode mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer));
  // Stopping at an equal value keeps a widget that writes back what it was just given from
  // starting another round of signals.
  if (date_renamer->mode == mode) return;
  date_renamer->mode = mode;
  // The field is stored before this call, so handlers of the change and of the notification read
  // the new mode.
  dravikx_renamer_changed(DRAVIKX_RENAMER(date_renamer));
  g_object_notify(G_OBJECT(date_renamer), "mode");
}

// The string stays the renamer's: do not free it, and do not keep it past the next format change
// or the end of the renamer.
const gchar* dravik_sbr_date_renamer_get_format(DravikSbrDateRenamer* date_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer), nullptr);
  return date_renamer->format;
}

void dravik_sbr_date_renamer_set_format(DravikSbrDateRenamer* date_renamer, const gchar* format) {
  kal_return_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer));
  // The helper works on the field itself, and its result decides whether the signals go out. With
  // an empty format process returns names unchanged.
  if (!dravik_sbr::replace_string(&date_renamer->format, format)) return;
  dravikx_renamer_changed(DRAVIKX_RENAMER(date_renamer));
  g_object_notify(G_OBJECT(date_renamer), "format");
}

guint dravik_sbr_date_renamer_get_offset(DravikSbrDateRenamer* date_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer), 0);
  return date_renamer->offset;
}

// No upper limit is applied here: the length differs from name to name, so process compares the
// resulting position with each one.
void dravik_sbr_date_renamer_set_offset(DravikSbrDateRenamer* date_renamer, guint offset) {
  kal_return_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer));
  if (date_renamer->offset == offset) return;
  date_renamer->offset = offset;
  dravikx_renamer_changed(DRAVIKX_RENAMER(date_renamer));
  g_object_notify(G_OBJECT(date_renamer), "offset");
}

DravikSbrOffsetMode dravik_sbr_date_renamer_get_offset_mode(DravikSbrDateRenamer* date_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer), DRAVIK_SBR_OFFSET_MODE_LEFT);
  return date_renamer->offset_mode;
}

// The offset mode has no effect by itself; process passes it to dravik_sbr::position together with
// the offset and the length of the name.
void dravik_sbr_date_renamer_set_offset_mode(DravikSbrDateRenamer* date_renamer, DravikSbrOffsetMode offset_mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_DATE_RENAMER(date_renamer));
  if (date_renamer->offset_mode == offset_mode) return;
  date_renamer->offset_mode = offset_mode;
  dravikx_renamer_changed(DRAVIKX_RENAMER(date_renamer));
  g_object_notify(G_OBJECT(date_renamer), "offset-mode");
}
