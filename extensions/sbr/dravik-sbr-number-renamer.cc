/*
 * Gives each file a number or letter derived from the start value and the file's index, and joins
 * it with the text and, depending on the text mode, the old name. The start value is kept as typed
 * and parsed again for each name, so an unusable one is stored too and simply leaves names
 * unchanged. The same parsers decide through start_is_valid whether the start entry is painted as
 * invalid. The setters that change a field call update, which repaints that entry and reports the
 * change, and then notify the property.
 */
#include "extensions/sbr/dravik-sbr-number-renamer.h"

#include <glib/gi18n-lib.h>

#include <cstdlib>

#include "config/kal-check.h"
#include "extensions/sbr/dravik-sbr-private.h"

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikSbrNumberRenamer, dravik_sbr_number_renamer, DRAVIKX_TYPE_RENAMER, GTypeFlags(0))

namespace {

enum { PROP_0, PROP_MODE, PROP_START, PROP_TEXT, PROP_TEXT_MODE };

// A numeric start as strtoul reads it in base 10 (leading blanks and a sign
// allowed), with at least one digit and nothing after it.
gboolean parse_number(const gchar* start, guint32* number) {
  // strtoul must not be given null, and start can be null after a setter call.
  if (start == nullptr) return FALSE;
  gchar* end = nullptr;
  const unsigned long value = std::strtoul(start, &end, 10);
  // The first test catches "" and "abc", where nothing was converted; the second catches "12a" and
  // "7 ", where end stops before the terminator.
  if (end == start || *end != '\0') return FALSE;
  // strtoul reports no conversion for text without a digit, so end moved
  // only past digits.
  *number = guint32(value);
  return TRUE;
}

// Accepts exactly one ASCII letter. For "" g_ascii_isalpha is false on the terminator, so start[1]
// is not read; a letter such as "é" fails on its first byte.
gboolean parse_letter(const gchar* start, gchar* letter) {
  if (start == nullptr || !g_ascii_isalpha(start[0]) || start[1] != '\0') return FALSE;
  *letter = start[0];
  return TRUE;
}

// Whether start suits the current mode: "1" is valid for the numeric modes and not for ABC, "a"
// the other way round. The parsed values are dropped, as just the verdict counts.
gboolean start_is_valid(DravikSbrNumberRenamer* self) {
  guint32 number;
  gchar letter;
  // Relies on the four numeric modes coming first in the enumeration.
  if (self->mode <= DRAVIK_SBR_NUMBER_MODE_000100020003) return parse_number(self->start, &number);
  if (self->mode == DRAVIK_SBR_NUMBER_MODE_ABC) return parse_letter(self->start, &letter);
  return FALSE;
}

// Call after the new value is stored, since both steps work from the fields. It uses start_entry,
// so it has to wait until init has created that widget.
void update(DravikSbrNumberRenamer* self) {
  dravik_sbr::paint_invalid(self->start_entry, !start_is_valid(self));
  dravikx_renamer_changed(DRAVIKX_RENAMER(self));
}

// index counts from 0, so the file at index 0 gets the start value itself. Returns a new string on
// every path.
gchar* process(DravikxRenamer* renamer, DravikxFileInfo*, const gchar* text, guint index) {
  auto* self = DRAVIK_SBR_NUMBER_RENAMER(renamer);
  gchar* number = nullptr;
  guint32 value;
  gchar letter;
  switch (self->mode) {
    case DRAVIK_SBR_NUMBER_MODE_123:
    case DRAVIK_SBR_NUMBER_MODE_010203:
    case DRAVIK_SBR_NUMBER_MODE_001002003:
    case DRAVIK_SBR_NUMBER_MODE_000100020003: {
      if (!parse_number(self->start, &value)) return g_strdup(text);
      // Indexed by the mode's value, so the order must follow the enumeration. The widths are
      // minimums and cut nothing off: with "%02u" 9 becomes "09" and 101 stays "101".
      static const gchar* const formats[] = {"%u", "%02u", "%03u", "%04u"};
      number = g_strdup_printf(formats[self->mode], guint32(value + index));
      break;
    }
    case DRAVIK_SBR_NUMBER_MODE_ABC: {
      if (!parse_letter(self->start, &letter)) return g_strdup(text);
      // The range ends in the case of the start letter, so "b" counts up to z and "B" up to Z.
      const gint last = g_ascii_islower(letter) ? 'z' : 'Z';
      // Added in 64 bits so that a large index cannot wrap round, then held at the last letter.
      // From "a", index 2 gives c; from "y" the files get y, z, z and so on.
      const guint64 code = MIN(guint64(guchar(letter)) + index, guint64(last));
      number = g_strdup_printf("%c", gchar(code));
      break;
    }
    default: return g_strdup(text);
  }
  // g_strconcat stops at the first null argument, so a null text would cut off all that follows
  // it; the empty string keeps the rest.
  const gchar* extra = self->text != nullptr ? self->text : "";
  gchar* result = nullptr;
  // With name "song", text ". ", start "7", mode 010203 and index 2, number is "09" and the
  // results are "song. 09", "09. song", ". 09" and "09. ".
  switch (self->text_mode) {
    case DRAVIK_SBR_TEXT_MODE_OTN: result = g_strconcat(text, extra, number, nullptr); break;
    case DRAVIK_SBR_TEXT_MODE_NTO: result = g_strconcat(number, extra, text, nullptr); break;
    case DRAVIK_SBR_TEXT_MODE_TN: result = g_strconcat(extra, number, nullptr); break;
    case DRAVIK_SBR_TEXT_MODE_NT: result = g_strconcat(number, extra, nullptr); break;
    default: result = g_strdup(text); break;
  }
  // g_strconcat has copied number by now, and the default case did not use it, so it is freed for
  // all modes here.
  g_free(number);
  return dravik_sbr::valid_or_unchanged(result, text);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_NUMBER_RENAMER(object);
  switch (id) {
    case PROP_MODE: g_value_set_enum(value, self->mode); break;
    case PROP_START: g_value_set_string(value, self->start); break;
    case PROP_TEXT: g_value_set_string(value, self->text); break;
    case PROP_TEXT_MODE: g_value_set_enum(value, self->text_mode); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Uses the setters, so that a property change also refreshes the mark on the start entry.
void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_NUMBER_RENAMER(object);
  switch (id) {
    case PROP_MODE: dravik_sbr_number_renamer_set_mode(self, DravikSbrNumberMode(g_value_get_enum(value))); break;
    case PROP_START: dravik_sbr_number_renamer_set_start(self, g_value_get_string(value)); break;
    case PROP_TEXT: dravik_sbr_number_renamer_set_text(self, g_value_get_string(value)); break;
    case PROP_TEXT_MODE:
      dravik_sbr_number_renamer_set_text_mode(self, DravikSbrTextMode(g_value_get_enum(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

}  // namespace

static void dravik_sbr_number_renamer_class_init(DravikSbrNumberRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = get_property;
  gobject_class->set_property = set_property;
  gobject_class->finalize = [](GObject* object) {
    auto* self = DRAVIK_SBR_NUMBER_RENAMER(object);
    // start and text are heap copies from init or the setters; the start entry is a child widget
    // and is left to the container.
    g_free(self->start);
    g_free(self->text);
    G_OBJECT_CLASS(dravik_sbr_number_renamer_parent_class)->finalize(object);
  };
  // init does not call update, so this gives the entry its first painting. The parent runs first
  // so that the widget is realized by then.
  GTK_WIDGET_CLASS(klass)->realize = [](GtkWidget* widget) {
    GTK_WIDGET_CLASS(dravik_sbr_number_renamer_parent_class)->realize(widget);
    update(DRAVIK_SBR_NUMBER_RENAMER(widget));
  };
  DRAVIKX_RENAMER_CLASS(klass)->process = process;

  const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_MODE,
                                  g_param_spec_enum("mode", "mode", "mode", DRAVIK_SBR_TYPE_NUMBER_MODE,
                                                    DRAVIK_SBR_NUMBER_MODE_123, flags));
  // GObject does not apply this default, nor those of "text" and "text-mode"; init assigns the
  // same values by hand. Keep the two places in step.
  g_object_class_install_property(gobject_class, PROP_START,
                                  g_param_spec_string("start", "start", "start", "1", flags));
  g_object_class_install_property(gobject_class, PROP_TEXT, g_param_spec_string("text", "text", "text", ". ", flags));
  g_object_class_install_property(gobject_class, PROP_TEXT_MODE,
                                  g_param_spec_enum("text-mode", "text-mode", "text-mode", DRAVIK_SBR_TYPE_TEXT_MODE,
                                                    DRAVIK_SBR_TEXT_MODE_NTO, flags));
}

static void dravik_sbr_number_renamer_init(DravikSbrNumberRenamer* self) {
  // Copied because finalize frees the field. The fields are assigned directly, as the setters
  // would call update before start_entry exists.
  self->start = g_strdup("1");
  self->text = g_strdup(". ");
  // Has to be set, since a zero-filled field would mean OTN. mode is left out because its default,
  // 123, is 0.
  self->text_mode = DRAVIK_SBR_TEXT_MODE_NTO;

  GtkWidget* top = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(self), top, FALSE, FALSE, 0);
  GtkWidget* combo = dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_NUMBER_MODE, self, "mode");
  gtk_box_pack_start(GTK_BOX(top), dravik_sbr::mnemonic_label(_("_Number Format:"), combo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(top), combo, FALSE, FALSE, 0);
  self->start_entry = dravik_sbr::bound_entry(self, "start");
  // Limits what can be typed, not the numbers made from it: a start of 9999 is followed by 10000.
  gtk_entry_set_max_length(GTK_ENTRY(self->start_entry), 4);
  gtk_entry_set_width_chars(GTK_ENTRY(self->start_entry), 3);
  gtk_entry_set_alignment(GTK_ENTRY(self->start_entry), 1.0f);
  // gtk_box_pack_end fills from the right, so the entry, packed first, ends up to the right of its
  // label.
  gtk_box_pack_end(GTK_BOX(top), self->start_entry, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(top), dravik_sbr::mnemonic_label(_("_Start With:"), self->start_entry), FALSE, FALSE, 0);

  GtkWidget* bottom = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_end(GTK_BOX(self), bottom, FALSE, FALSE, 0);
  combo = dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_TEXT_MODE, self, "text-mode");
  gtk_box_pack_start(GTK_BOX(bottom), dravik_sbr::mnemonic_label(_("Text _Format:"), combo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bottom), combo, FALSE, FALSE, 0);
  GtkWidget* entry = dravik_sbr::bound_entry(self, "text");
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 4);
  gtk_box_pack_end(GTK_BOX(bottom), entry, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(bottom), dravik_sbr::mnemonic_label(_("_Text:"), entry, 1.0f), FALSE, FALSE, 0);

  // The two rows are shown one by one, because gtk_widget_show_all on self would show the renamer
  // too.
  gtk_widget_show_all(top);
  gtk_widget_show_all(bottom);
}

DravikSbrNumberRenamer* dravik_sbr_number_renamer_new(void) {
  return DRAVIK_SBR_NUMBER_RENAMER(g_object_new(DRAVIK_SBR_TYPE_NUMBER_RENAMER, "name", _("Numbering"), nullptr));
}

DravikSbrNumberMode dravik_sbr_number_renamer_get_mode(DravikSbrNumberRenamer* number_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer), DRAVIK_SBR_NUMBER_MODE_123);
  return number_renamer->mode;
}

// Leaves start alone, so switching from 123 to ABC with start "1" marks the entry invalid and
// names stay unchanged until a letter is entered.
void dravik_sbr_number_renamer_set_mode(DravikSbrNumberRenamer* number_renamer, DravikSbrNumberMode mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer));
  if (number_renamer->mode == mode) return;
  number_renamer->mode = mode;
  update(number_renamer);
  g_object_notify(G_OBJECT(number_renamer), "mode");
}

const gchar* dravik_sbr_number_renamer_get_start(DravikSbrNumberRenamer* number_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer), nullptr);
  return number_renamer->start;
}

// Does not reject an unusable start: it is stored, and update marks the entry.
void dravik_sbr_number_renamer_set_start(DravikSbrNumberRenamer* number_renamer, const gchar* start) {
  kal_return_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer));
  if (!dravik_sbr::replace_string(&number_renamer->start, start)) return;
  update(number_renamer);
  g_object_notify(G_OBJECT(number_renamer), "start");
}

const gchar* dravik_sbr_number_renamer_get_text(DravikSbrNumberRenamer* number_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer), nullptr);
  return number_renamer->text;
}

// The text has no influence on whether start is valid; update is called here for its report of the
// change.
void dravik_sbr_number_renamer_set_text(DravikSbrNumberRenamer* number_renamer, const gchar* text) {
  kal_return_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer));
  if (!dravik_sbr::replace_string(&number_renamer->text, text)) return;
  update(number_renamer);
  g_object_notify(G_OBJECT(number_renamer), "text");
}

DravikSbrTextMode dravik_sbr_number_renamer_get_text_mode(DravikSbrNumberRenamer* number_renamer) {
  // The fallback is OTN, not the NTO a new renamer starts with.
  kal_return_val_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer), DRAVIK_SBR_TEXT_MODE_OTN);
  return number_renamer->text_mode;
}

void dravik_sbr_number_renamer_set_text_mode(DravikSbrNumberRenamer* number_renamer, DravikSbrTextMode text_mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_NUMBER_RENAMER(number_renamer));
  if (number_renamer->text_mode == text_mode) return;
  number_renamer->text_mode = text_mode;
  update(number_renamer);
  g_object_notify(G_OBJECT(number_renamer), "text-mode");
}
