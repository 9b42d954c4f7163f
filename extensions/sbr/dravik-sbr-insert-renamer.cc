/*
 * Builds a new name by cutting the old one at a character position and placing the text between
 * the two parts; in overwrite mode the second part first loses as many characters as the text has.
 * The settings live in the instance and are changed through the setters, whether the call comes
 * from code or from set_property. A setter that changes something stores the value, then calls
 * dravikx_renamer_changed, then notifies the property. The widgets made in init are tied to the
 * same properties by name.
 */
#include "extensions/sbr/dravik-sbr-insert-renamer.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "extensions/sbr/dravik-sbr-private.h"

// Supplies the parent_class pointer used in finalize. The class_init and init functions below must
// keep the prefix given here.
DRAVIK_DEFINE_DYNAMIC_TYPE(DravikSbrInsertRenamer, dravik_sbr_insert_renamer, DRAVIKX_TYPE_RENAMER, GTypeFlags(0))

namespace {

// GObject reserves property id 0, hence the unused PROP_0.
enum { PROP_0, PROP_MODE, PROP_OFFSET, PROP_OFFSET_MODE, PROP_TEXT };

// Returns a newly allocated string on every path, also when the name stays as it is, so the caller
// can treat all results alike. The file and its index play no part.
gchar* process(DravikxRenamer* renamer, DravikxFileInfo*, const gchar* text, guint) {
  auto* self = DRAVIK_SBR_INSERT_RENAMER(renamer);
  if (self->text == nullptr || *self->text == '\0') return g_strdup(text);
  // Counts characters, not bytes, since the offset is in characters too; text has to be valid
  // UTF-8 for this.
  const guint32 n = guint32(g_utf8_strlen(text, -1));
  const guint32 p = dravik_sbr::position(self->offset, self->offset_mode, n);
  // p equal to n is allowed and appends the text: rest is then the empty string at the terminator.
  if (p > n) return g_strdup(text);
  const gchar* rest = g_utf8_offset_to_pointer(text, p);
  if (self->mode == DRAVIK_SBR_INSERT_MODE_OVERWRITE) {
    // g_utf8_offset_to_pointer does not stop at the end of the string, so the skip is capped at
    // what is left. With "abcd", text "XY" and p 1, skip is 2 and the result "aXYd"; with p 3 only
    // one character is left, skip is 1 and the name grows to "abcXY".
    const glong skip = MIN(g_utf8_strlen(self->text, -1), glong(n - p));
    rest = g_utf8_offset_to_pointer(rest, skip);
  }
  // The pointer difference turns the character position into a byte length, which differs once a
  // character before p takes more than one byte.
  gchar* head = g_strndup(text, gsize(g_utf8_offset_to_pointer(text, p) - text));
  gchar* result = g_strconcat(head, self->text, rest, nullptr);
  g_free(head);
  // result is not freed here; it is passed on together with the old name, and what comes back is
  // the return value.
  return dravik_sbr::valid_or_unchanged(result, text);
}

// Reads the fields directly. g_value_set_string copies the text, so the value stays usable after
// the renamer's text changes.
void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_INSERT_RENAMER(object);
  switch (id) {
    case PROP_MODE: g_value_set_enum(value, self->mode); break;
    case PROP_OFFSET: g_value_set_uint(value, self->offset); break;
    case PROP_OFFSET_MODE: g_value_set_enum(value, self->offset_mode); break;
    case PROP_TEXT: g_value_set_string(value, self->text); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Goes through the public setters, so a change made by property name triggers the same comparison
// and announcement as a direct call.
void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_INSERT_RENAMER(object);
  switch (id) {
    case PROP_MODE: dravik_sbr_insert_renamer_set_mode(self, DravikSbrInsertMode(g_value_get_enum(value))); break;
    case PROP_OFFSET: dravik_sbr_insert_renamer_set_offset(self, g_value_get_uint(value)); break;
    case PROP_OFFSET_MODE:
      dravik_sbr_insert_renamer_set_offset_mode(self, DravikSbrOffsetMode(g_value_get_enum(value)));
      break;
    case PROP_TEXT: dravik_sbr_insert_renamer_set_text(self, g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

}  // namespace

static void dravik_sbr_insert_renamer_class_init(DravikSbrInsertRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = get_property;
  gobject_class->set_property = set_property;
  gobject_class->finalize = [](GObject* object) {
    // Runs before the parent's finalize, while the instance is still whole. text may be null here,
    // which g_free accepts.
    g_free(DRAVIK_SBR_INSERT_RENAMER(object)->text);
    G_OBJECT_CLASS(dravik_sbr_insert_renamer_parent_class)->finalize(object);
  };
  DRAVIKX_RENAMER_CLASS(klass)->process = process;

  // Without G_PARAM_CONSTRUCT, GObject does not apply the declared defaults to a new instance;
  // fields start zero-filled. G_PARAM_STATIC_STRINGS keeps the literals from being copied.
  const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_MODE,
                                  g_param_spec_enum("mode", "mode", "mode", DRAVIK_SBR_TYPE_INSERT_MODE,
                                                    DRAVIK_SBR_INSERT_MODE_INSERT, flags));
  // The declared default is 1, yet a new renamer starts at 0.
  g_object_class_install_property(gobject_class, PROP_OFFSET,
                                  g_param_spec_uint("offset", "offset", "offset", 0, G_MAXUINT, 1, flags));
  // LEFT is 0, so this default agrees with the zero-filled field and init has nothing to set.
  g_object_class_install_property(gobject_class, PROP_OFFSET_MODE,
                                  g_param_spec_enum("offset-mode", "offset-mode", "offset-mode",
                                                    DRAVIK_SBR_TYPE_OFFSET_MODE, DRAVIK_SBR_OFFSET_MODE_LEFT, flags));
  g_object_class_install_property(gobject_class, PROP_TEXT,
                                  g_param_spec_string("text", "text", "text", nullptr, flags));
}

// Lays out two rows: mode, label and text above, position below. Class setup is finished before an
// instance is built, so the property names given to the helpers already exist; they must match the
// names installed above.
static void dravik_sbr_insert_renamer_init(DravikSbrInsertRenamer* self) {
  GtkWidget* table = gtk_table_new(2, 3, FALSE);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_box_pack_start(GTK_BOX(self), table, TRUE, TRUE, 0);

  GtkWidget* combo = dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_INSERT_MODE, self, "mode");
  gtk_table_attach(GTK_TABLE(table), combo, 0, 1, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
  GtkWidget* entry = dravik_sbr::bound_entry(self, "text");
  gtk_table_attach(GTK_TABLE(table), dravik_sbr::mnemonic_label(_("_Text:"), entry), 1, 2, 0, 1, GTK_FILL,
                   GTK_FILL, 0, 0);
  // The third column alone has GTK_EXPAND, so the entry takes up the spare width.
  gtk_table_attach(GTK_TABLE(table), entry, 2, 3, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);

  GtkWidget* spinner = dravik_sbr::position_spin(self, "offset");
  gtk_table_attach(GTK_TABLE(table), dravik_sbr::mnemonic_label(_("_At position:"), spinner, 1.0f), 0, 2, 1, 2,
                   GTK_FILL, GTK_FILL, 0, 0);
  // The box fills the expanding column while the spinner and the combo inside it keep their
  // natural width.
  GtkWidget* hbox = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(hbox), spinner, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_OFFSET_MODE, self, "offset-mode"), FALSE,
                     FALSE, 0);
  gtk_table_attach(GTK_TABLE(table), hbox, 2, 3, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  // Shows the table and its contents but not the renamer itself; that is left to its user.
  gtk_widget_show_all(table);
}

DravikSbrInsertRenamer* dravik_sbr_insert_renamer_new(void) {
  // "name" is not installed by this class, so it resolves to a property of a parent class. The
  // title is translated at creation.
  return DRAVIK_SBR_INSERT_RENAMER(
      g_object_new(DRAVIK_SBR_TYPE_INSERT_RENAMER, "name", _("Insert / Overwrite"), nullptr));
}

DravikSbrInsertMode dravik_sbr_insert_renamer_get_mode(DravikSbrInsertRenamer* insert_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer), DRAVIK_SBR_INSERT_MODE_INSERT);
  return insert_renamer->mode;
}

void dravik_sbr_insert_renamer_set_mode(DravikSbrInsertRenamer* insert_renamer, DravikSbrInsertMode mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer));
  // An equal value ends here, which keeps a widget and the property from setting each other in
  // circles.
  if (insert_renamer->mode == mode) return;
  insert_renamer->mode = mode;
  dravikx_renamer_changed(DRAVIKX_RENAMER(insert_renamer));
  // Needed for direct calls of the setter, where GObject would not notify by itself.
  g_object_notify(G_OBJECT(insert_renamer), "mode");
}

guint dravik_sbr_insert_renamer_get_offset(DravikSbrInsertRenamer* insert_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer), 0);
  return insert_renamer->offset;
}

// Takes any value without clamping: names differ in length, so process decides for each one
// whether the position fits.
void dravik_sbr_insert_renamer_set_offset(DravikSbrInsertRenamer* insert_renamer, guint offset) {
  kal_return_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer));
  if (insert_renamer->offset == offset) return;
  insert_renamer->offset = offset;
  dravikx_renamer_changed(DRAVIKX_RENAMER(insert_renamer));
  g_object_notify(G_OBJECT(insert_renamer), "offset");
}

DravikSbrOffsetMode dravik_sbr_insert_renamer_get_offset_mode(DravikSbrInsertRenamer* insert_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer), DRAVIK_SBR_OFFSET_MODE_LEFT);
  return insert_renamer->offset_mode;
}

void dravik_sbr_insert_renamer_set_offset_mode(DravikSbrInsertRenamer* insert_renamer,
                                               DravikSbrOffsetMode offset_mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer));
  if (insert_renamer->offset_mode == offset_mode) return;
  insert_renamer->offset_mode = offset_mode;
  dravikx_renamer_changed(DRAVIKX_RENAMER(insert_renamer));
  g_object_notify(G_OBJECT(insert_renamer), "offset-mode");
}

// Returns the field itself, null for a renamer whose text was not set. Copy the string to keep it
// beyond the next change or the renamer's life.
const gchar* dravik_sbr_insert_renamer_get_text(DravikSbrInsertRenamer* insert_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer), nullptr);
  return insert_renamer->text;
}

void dravik_sbr_insert_renamer_set_text(DravikSbrInsertRenamer* insert_renamer, const gchar* text) {
  kal_return_if_fail(DRAVIK_SBR_IS_INSERT_RENAMER(insert_renamer));
  // A false result means there is nothing to announce, so listeners hear nothing.
  if (!dravik_sbr::replace_string(&insert_renamer->text, text)) return;
  dravikx_renamer_changed(DRAVIKX_RENAMER(insert_renamer));
  g_object_notify(G_OBJECT(insert_renamer), "text");
}
