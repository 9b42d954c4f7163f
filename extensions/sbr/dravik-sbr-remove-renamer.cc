/*
 * Cuts the characters between a start and an end position out of a name, each position counted
 * from the front or from the back. The settings live in the instance and are edited by two spin
 * buttons and two combo boxes bound to the GObject properties. Every change goes through a setter,
 * which stores the value, lets update() repaint the spin buttons and announce the change, and then
 * notifies the property. Whether the range makes sense is judged twice: update() does it without a
 * name, for the colours, and process() does it again for each name with its real length.
 */
#include "extensions/sbr/dravik-sbr-remove-renamer.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "extensions/sbr/dravik-sbr-private.h"

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikSbrRemoveRenamer, dravik_sbr_remove_renamer, DRAVIKX_TYPE_RENAMER, GTypeFlags(0))

namespace {

// GObject property ids start at 1, so PROP_0 only takes up the zero.
enum { PROP_0, PROP_END_OFFSET, PROP_END_OFFSET_MODE, PROP_START_OFFSET, PROP_START_OFFSET_MODE };

// Orders the two positions without a name: back-counted positions lie
// after every front-counted one.
guint64 rank(guint offset, DravikSbrOffsetMode mode) {
  // A smaller offset from the back ranks higher: 5 from the back gives 4294967290 and 2 from the
  // back gives 4294967293, so a range from 5 to 2 from the back is in order.
  return mode == DRAVIK_SBR_OFFSET_MODE_LEFT ? offset : 4294967295u - offset;
}

// Call it after the new value is stored, since it reads all four settings. The spin buttons may
// still be null or unrealized; painting is then skipped, but the change is announced all the same.
void update(DravikSbrRemoveRenamer* self) {
  // Equal ranks count as invalid too, because the range would hold no characters. Both spin
  // buttons are painted, as either one can put the order right.
  const gboolean invalid = rank(self->end_offset, self->end_offset_mode) <=
                           rank(self->start_offset, self->start_offset_mode);
  dravik_sbr::paint_invalid(self->start_spinner, invalid);
  dravik_sbr::paint_invalid(self->end_spinner, invalid);
  dravikx_renamer_changed(DRAVIKX_RENAMER(self));
}

// Keeps the head before start and the tail from end on. For "photo_01" with start 5 from the front
// and end 0 from the back, n is 8, the range is [5, 8) and "photo" remains.
gchar* process(DravikxRenamer* renamer, DravikxFileInfo*, const gchar* text, guint) {
  auto* self = DRAVIK_SBR_REMOVE_RENAMER(renamer);
  const guint32 n = guint32(g_utf8_strlen(text, -1));
  const guint32 start = dravik_sbr::position(self->start_offset, self->start_offset_mode, n);
  const guint32 end = dravik_sbr::position(self->end_offset, self->end_offset_mode, n);
  // This also catches wrapped positions. An offset from the back that exceeds n wraps to a number
  // above n: as the end it fails the second test, as the start it is not below any end within the
  // name. Past this line start < end <= n holds, which the pointer arithmetic below relies on.
  if (end <= start || end > n) return g_strdup(text);
  gchar* head = dravik_sbr::substring(text, 0, start);
  // When end equals n the pointer is at the terminating zero, so the tail is empty.
  gchar* result = g_strconcat(head, g_utf8_offset_to_pointer(text, end), nullptr);
  g_free(head);
  return dravik_sbr::valid_or_unchanged(result, text);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_REMOVE_RENAMER(object);
  switch (id) {
    case PROP_END_OFFSET: g_value_set_uint(value, self->end_offset); break;
    case PROP_END_OFFSET_MODE: g_value_set_enum(value, self->end_offset_mode); break;
    case PROP_START_OFFSET: g_value_set_uint(value, self->start_offset); break;
    case PROP_START_OFFSET_MODE: g_value_set_enum(value, self->start_offset_mode); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Goes through the public setters, so a write from a bound control gets the same comparison,
// repaint and notification as a direct call.
void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_REMOVE_RENAMER(object);
  switch (id) {
    case PROP_END_OFFSET: dravik_sbr_remove_renamer_set_end_offset(self, g_value_get_uint(value)); break;
    case PROP_END_OFFSET_MODE:
      dravik_sbr_remove_renamer_set_end_offset_mode(self, DravikSbrOffsetMode(g_value_get_enum(value)));
      break;
    case PROP_START_OFFSET: dravik_sbr_remove_renamer_set_start_offset(self, g_value_get_uint(value)); break;
    case PROP_START_OFFSET_MODE:
      dravik_sbr_remove_renamer_set_start_offset_mode(self, DravikSbrOffsetMode(g_value_get_enum(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

}  // namespace

static void dravik_sbr_remove_renamer_class_init(DravikSbrRemoveRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = get_property;
  gobject_class->set_property = set_property;
  GTK_WIDGET_CLASS(klass)->realize = [](GtkWidget* widget) {
    // The parent has to realize the widget first, because paint_invalid() ignores controls that
    // are not realized. The update after it shows a bad range that was set before the page
    // appeared.
    GTK_WIDGET_CLASS(dravik_sbr_remove_renamer_parent_class)->realize(widget);
    update(DRAVIK_SBR_REMOVE_RENAMER(widget));
  };
  DRAVIKX_RENAMER_CLASS(klass)->process = process;

  const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_END_OFFSET,
                                  g_param_spec_uint("end-offset", "end-offset", "end-offset", 0, G_MAXUINT, 1, flags));
  g_object_class_install_property(gobject_class, PROP_END_OFFSET_MODE,
                                  g_param_spec_enum("end-offset-mode", "end-offset-mode", "end-offset-mode",
                                                    DRAVIK_SBR_TYPE_OFFSET_MODE, DRAVIK_SBR_OFFSET_MODE_LEFT, flags));
  g_object_class_install_property(
      gobject_class, PROP_START_OFFSET,
      g_param_spec_uint("start-offset", "start-offset", "start-offset", 0, G_MAXUINT, 0, flags));
  g_object_class_install_property(gobject_class, PROP_START_OFFSET_MODE,
                                  g_param_spec_enum("start-offset-mode", "start-offset-mode", "start-offset-mode",
                                                    DRAVIK_SBR_TYPE_OFFSET_MODE, DRAVIK_SBR_OFFSET_MODE_LEFT, flags));
}

static void dravik_sbr_remove_renamer_init(DravikSbrRemoveRenamer* self) {
  // Instance memory starts zero-filled, so this default has to be set by hand, and it must match
  // the 1 in the "end-offset" property. It is stored before the spin buttons are bound. Counted
  // from the front, the range 0 to 1 removes the first character.
  self->end_offset = 1;

  GtkWidget* table = gtk_table_new(2, 3, FALSE);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_box_pack_start(GTK_BOX(self), table, TRUE, TRUE, 0);

  // Each row names the two properties its controls are bound to and the instance field that keeps
  // its spin button for update().
  const struct {
    const gchar* label;
    const gchar* offset;
    const gchar* mode;
    GtkWidget** spinner;
  } rows[] = {
      {N_("Remove _From Position:"), "start-offset", "start-offset-mode", &self->start_spinner},
      {N_("_To Position:"), "end-offset", "end-offset-mode", &self->end_spinner},
  };
  for (guint row = 0; row < G_N_ELEMENTS(rows); ++row) {
    // The binding is made inside this call, before the field is filled, so a setter reached
    // through it may meet null spin buttons.
    GtkWidget* spinner = dravik_sbr::position_spin(self, rows[row].offset);
    *rows[row].spinner = spinner;
    GtkWidget* label = dravik_sbr::mnemonic_label(_(rows[row].label), spinner, 1.0f);
    gtk_table_attach(GTK_TABLE(table), label, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
    gtk_table_attach(GTK_TABLE(table), spinner, 1, 2, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
    GtkWidget* combo = dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_OFFSET_MODE, self, rows[row].mode);
    gtk_table_attach(GTK_TABLE(table), combo, 2, 3, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  }
  gtk_widget_show_all(table);
}

DravikSbrRemoveRenamer* dravik_sbr_remove_renamer_new(void) {
  return DRAVIK_SBR_REMOVE_RENAMER(
      g_object_new(DRAVIK_SBR_TYPE_REMOVE_RENAMER, "name", _("Remove Characters"), nullptr));
}

guint dravik_sbr_remove_renamer_get_end_offset(DravikSbrRemoveRenamer* remove_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer), 0);
  return remove_renamer->end_offset;
}

// Stores, updates, then notifies, so listeners to the notification find the colours and the
// renamer already up to date. The other three setters keep the same order.
void dravik_sbr_remove_renamer_set_end_offset(DravikSbrRemoveRenamer* remove_renamer, guint end_offset) {
  kal_return_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer));
  // An unchanged value ends here, which also stops a value that comes back through the mutual
  // binding from going round again.
  if (remove_renamer->end_offset == end_offset) return;
  remove_renamer->end_offset = end_offset;
  update(remove_renamer);
  g_object_notify(G_OBJECT(remove_renamer), "end-offset");
}

DravikSbrOffsetMode dravik_sbr_remove_renamer_get_end_offset_mode(DravikSbrRemoveRenamer* remove_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer), DRAVIK_SBR_OFFSET_MODE_LEFT);
  return remove_renamer->end_offset_mode;
}

void dravik_sbr_remove_renamer_set_end_offset_mode(DravikSbrRemoveRenamer* remove_renamer,
                                                   DravikSbrOffsetMode end_offset_mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer));
  // Returning early on the same mode spares a repaint and a change announcement that would have
  // nothing new to show.
  if (remove_renamer->end_offset_mode == end_offset_mode) return;
  remove_renamer->end_offset_mode = end_offset_mode;
  update(remove_renamer);
  g_object_notify(G_OBJECT(remove_renamer), "end-offset-mode");
}

guint dravik_sbr_remove_renamer_get_start_offset(DravikSbrRemoveRenamer* remove_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer), 0);
  return remove_renamer->start_offset;
}

// Accepts any guint, even one past the end offset; such a range is kept and painted as invalid,
// and process() leaves the names alone.
void dravik_sbr_remove_renamer_set_start_offset(DravikSbrRemoveRenamer* remove_renamer, guint start_offset) {
  kal_return_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer));
  if (remove_renamer->start_offset == start_offset) return;
  remove_renamer->start_offset = start_offset;
  update(remove_renamer);
  g_object_notify(G_OBJECT(remove_renamer), "start-offset");
}

DravikSbrOffsetMode dravik_sbr_remove_renamer_get_start_offset_mode(DravikSbrRemoveRenamer* remove_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer), DRAVIK_SBR_OFFSET_MODE_LEFT);
  return remove_renamer->start_offset_mode;
}

// The offset number stays as it is when the mode changes, so 3 from the front becomes 3 from the
// back.
void dravik_sbr_remove_renamer_set_start_offset_mode(DravikSbrRemoveRenamer* remove_renamer,
                                                     DravikSbrOffsetMode start_offset_mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_REMOVE_RENAMER(remove_renamer));
  if (remove_renamer->start_offset_mode == start_offset_mode) return;
  remove_renamer->start_offset_mode = start_offset_mode;
  update(remove_renamer);
  g_object_notify(G_OBJECT(remove_renamer), "start-offset-mode");
}
