/*
 * Rewrites a name in lower case, in upper case or with a capital at the start of each word. The
 * process function sits in the renamer class slot, picks the conversion by the mode and returns a
 * new string. The mode is the only state of its own; the combo box works on the "mode" property,
 * whose writes end in dravik_sbr_case_renamer_set_mode, and that setter announces the change.
 */
#include "extensions/sbr/dravik-sbr-case-renamer.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "extensions/sbr/dravik-sbr-private.h"

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikSbrCaseRenamer, dravik_sbr_case_renamer, DRAVIKX_TYPE_RENAMER, GTypeFlags(0))

namespace {

enum { PROP_0, PROP_MODE };

// A letter after white space (or at the start) becomes upper case; digits
// and punctuation in between keep the next letter waiting.
gchar* camelcase(const gchar* text) {
  // The byte length is only a starting size: a converted letter can take more or fewer bytes, and
  // the string grows as needed.
  GString* result = g_string_sized_new(strlen(text));
  // The start counts as following a space. "2nd dRAFT" becomes "2Nd Draft": the 2 is no letter, so
  // upper stays set until the n, and the letters after it are lowered up to the next space.
  gboolean upper = TRUE;
  for (const gchar* p = text; *p != '\0'; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (g_unichar_isspace(c)) {
      upper = TRUE;
    } else if (upper && g_unichar_isalpha(c)) {
      c = g_unichar_toupper(c);
      upper = FALSE;
    } else {
      c = g_unichar_tolower(c);
    }
    g_string_append_unichar(result, c);
  }
  return g_string_free(result, FALSE);
}

// Returns a new string in every case. The upper mode converts the string as a whole and can
// lengthen it, "straße" giving "STRASSE", whereas camelcase maps one character to one character.
gchar* process(DravikxRenamer* renamer, DravikxFileInfo*, const gchar* text, guint) {
  switch (DRAVIK_SBR_CASE_RENAMER(renamer)->mode) {
    case DRAVIK_SBR_CASE_RENAMER_MODE_LOWER: return g_utf8_strdown(text, -1);
    case DRAVIK_SBR_CASE_RENAMER_MODE_UPPER: return g_utf8_strup(text, -1);
    case DRAVIK_SBR_CASE_RENAMER_MODE_CAMEL: return camelcase(text);
  }
  // Reached only with a mode outside the three cases; the name is then kept.
  return g_strdup(text);
}

}  // namespace

static void dravik_sbr_case_renamer_class_init(DravikSbrCaseRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = [](GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_MODE)
      g_value_set_enum(value, DRAVIK_SBR_CASE_RENAMER(object)->mode);
    else
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  };
  gobject_class->set_property = [](GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    // Goes through the public setter, so that a property write announces the change as a direct
    // call does.
    if (id == PROP_MODE)
      dravik_sbr_case_renamer_set_mode(DRAVIK_SBR_CASE_RENAMER(object),
                                       DravikSbrCaseRenamerMode(g_value_get_enum(value)));
    else
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  };
  DRAVIKX_RENAMER_CLASS(klass)->process = process;
  g_object_class_install_property(
      gobject_class, PROP_MODE,
      g_param_spec_enum("mode", "mode", "mode", DRAVIK_SBR_TYPE_CASE_RENAMER_MODE, DRAVIK_SBR_CASE_RENAMER_MODE_LOWER,
                        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

static void dravik_sbr_case_renamer_init(DravikSbrCaseRenamer* self) {
  GtkWidget* hbox = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(self), hbox, FALSE, FALSE, 0);
  // Created before its label, which takes it as an argument, although the label is packed first.
  GtkWidget* combo = dravik_sbr::enum_combo(DRAVIK_SBR_TYPE_CASE_RENAMER_MODE, self, "mode");
  gtk_box_pack_start(GTK_BOX(hbox), dravik_sbr::mnemonic_label(_("Con_vert to:"), combo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), combo, FALSE, FALSE, 0);
  gtk_widget_show_all(hbox);
}

DravikSbrCaseRenamer* dravik_sbr_case_renamer_new(void) {
  return DRAVIK_SBR_CASE_RENAMER(
      g_object_new(DRAVIK_SBR_TYPE_CASE_RENAMER, "name", _("Uppercase / Lowercase"), nullptr));
}

DravikSbrCaseRenamerMode dravik_sbr_case_renamer_get_mode(DravikSbrCaseRenamer* case_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_CASE_RENAMER(case_renamer), DRAVIK_SBR_CASE_RENAMER_MODE_LOWER);
  return case_renamer->mode;
}

void dravik_sbr_case_renamer_set_mode(DravikSbrCaseRenamer* case_renamer, DravikSbrCaseRenamerMode mode) {
  kal_return_if_fail(DRAVIK_SBR_IS_CASE_RENAMER(case_renamer));
  // A call with the current mode ends here, before the notification and the change signal below.
  if (case_renamer->mode == mode) return;
  case_renamer->mode = mode;
  // This one setter notifies before it announces the change.
  g_object_notify(G_OBJECT(case_renamer), "mode");
  dravikx_renamer_changed(DRAVIKX_RENAMER(case_renamer));
}
