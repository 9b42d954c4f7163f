/*
 * Makes the settings enumerations known to GObject, so that properties can be declared with them
 * and their values looked up by name. dravik_sbr_register_enum_types passes each value table to
 * the plug-in and keeps the returned type id in a file-level variable, which the matching get_type
 * function hands out. Registration therefore has to run before a renamer class is set up, since
 * class_init builds its property specs from these ids.
 */
#include "extensions/sbr/dravik-sbr-enum-types.h"

#include <glib/gi18n-lib.h>

namespace {

// Written by dravik_sbr_register_enum_types alone and read through the get_type functions below. 0
// is G_TYPE_INVALID, which no property spec accepts as an enum type.
GType case_renamer_mode_type = 0;
GType insert_mode_type = 0;
GType number_mode_type = 0;
GType offset_mode_type = 0;
GType text_mode_type = 0;
GType date_mode_type = 0;

// The nicks are marked for translation here and translated where a combo
// shows them.
const GEnumValue case_renamer_mode_values[] = {
    {DRAVIK_SBR_CASE_RENAMER_MODE_LOWER, "DRAVIK_SBR_CASE_RENAMER_MODE_LOWER", N_("lowercase")},
    {DRAVIK_SBR_CASE_RENAMER_MODE_UPPER, "DRAVIK_SBR_CASE_RENAMER_MODE_UPPER", N_("UPPERCASE")},
    {DRAVIK_SBR_CASE_RENAMER_MODE_CAMEL, "DRAVIK_SBR_CASE_RENAMER_MODE_CAMEL", N_("Camelcase")},
    {0, nullptr, nullptr},
};

// The null name ends a table, not the 0 beside it: INSERT has the value 0 too. GObject keeps
// pointing at the table after registration, so it needs static storage.
const GEnumValue insert_mode_values[] = {
    {DRAVIK_SBR_INSERT_MODE_INSERT, "DRAVIK_SBR_INSERT_MODE_INSERT", N_("Insert")},
    {DRAVIK_SBR_INSERT_MODE_OVERWRITE, "DRAVIK_SBR_INSERT_MODE_OVERWRITE", N_("Overwrite")},
    {0, nullptr, nullptr},
};

// The first four labels show the zero padding that the number renamer's printf formats produce;
// change both together.
const GEnumValue number_mode_values[] = {
    {DRAVIK_SBR_NUMBER_MODE_123, "DRAVIK_SBR_NUMBER_MODE_123", N_("1, 2, 3, ...")},
    {DRAVIK_SBR_NUMBER_MODE_010203, "DRAVIK_SBR_NUMBER_MODE_010203", N_("01, 02, 03, ...")},
    {DRAVIK_SBR_NUMBER_MODE_001002003, "DRAVIK_SBR_NUMBER_MODE_001002003", N_("001, 002, 003, ...")},
    {DRAVIK_SBR_NUMBER_MODE_000100020003, "DRAVIK_SBR_NUMBER_MODE_000100020003", N_("0001, 0002, 0003, ...")},
    {DRAVIK_SBR_NUMBER_MODE_ABC, "DRAVIK_SBR_NUMBER_MODE_ABC", N_("a, b, c, d, ...")},
    {0, nullptr, nullptr},
};

const GEnumValue offset_mode_values[] = {
    {DRAVIK_SBR_OFFSET_MODE_LEFT, "DRAVIK_SBR_OFFSET_MODE_LEFT", N_("From the front (left)")},
    {DRAVIK_SBR_OFFSET_MODE_RIGHT, "DRAVIK_SBR_OFFSET_MODE_RIGHT", N_("From the back (right)")},
    {0, nullptr, nullptr},
};

// The label gives the order in which the number renamer joins the parts. With old name "a", text
// "-" and number 1 the four modes yield "a-1", "1-a", "-1" and "1-".
const GEnumValue text_mode_values[] = {
    {DRAVIK_SBR_TEXT_MODE_OTN, "DRAVIK_SBR_TEXT_MODE_OTN", N_("Old Name - Text - Number")},
    {DRAVIK_SBR_TEXT_MODE_NTO, "DRAVIK_SBR_TEXT_MODE_NTO", N_("Number - Text - Old Name")},
    {DRAVIK_SBR_TEXT_MODE_TN, "DRAVIK_SBR_TEXT_MODE_TN", N_("Text - Number")},
    {DRAVIK_SBR_TEXT_MODE_NT, "DRAVIK_SBR_TEXT_MODE_NT", N_("Number - Text")},
    {0, nullptr, nullptr},
};

const GEnumValue date_mode_values[] = {
    {DRAVIK_SBR_DATE_MODE_NOW, "DRAVIK_SBR_DATE_MODE_NOW", N_("Current")},
    {DRAVIK_SBR_DATE_MODE_ATIME, "DRAVIK_SBR_DATE_MODE_ATIME", N_("Date Accessed")},
    {DRAVIK_SBR_DATE_MODE_MTIME, "DRAVIK_SBR_DATE_MODE_MTIME", N_("Date Modified")},
    {DRAVIK_SBR_DATE_MODE_TAKEN, "DRAVIK_SBR_DATE_MODE_TAKEN", N_("Date Picture Taken")},
    {0, nullptr, nullptr},
};

}  // namespace

// Unlike the usual GObject get_type function, these do not register the type on first use; they
// just return the stored id.
GType dravik_sbr_case_renamer_mode_get_type(void) { return case_renamer_mode_type; }
GType dravik_sbr_insert_mode_get_type(void) { return insert_mode_type; }
GType dravik_sbr_number_mode_get_type(void) { return number_mode_type; }
GType dravik_sbr_offset_mode_get_type(void) { return offset_mode_type; }
GType dravik_sbr_text_mode_get_type(void) { return text_mode_type; }
GType dravik_sbr_date_mode_get_type(void) { return date_mode_type; }

void dravik_sbr_register_enum_types(DravikxProviderPlugin* plugin) {
  case_renamer_mode_type =
      dravikx_provider_plugin_register_enum(plugin, "DravikSbrCaseRenamerMode", case_renamer_mode_values);
  insert_mode_type = dravikx_provider_plugin_register_enum(plugin, "DravikSbrInsertMode", insert_mode_values);
  number_mode_type = dravikx_provider_plugin_register_enum(plugin, "DravikSbrNumberMode", number_mode_values);
  offset_mode_type = dravikx_provider_plugin_register_enum(plugin, "DravikSbrOffsetMode", offset_mode_values);
  text_mode_type = dravikx_provider_plugin_register_enum(plugin, "DravikSbrTextMode", text_mode_values);
  date_mode_type = dravikx_provider_plugin_register_enum(plugin, "DravikSbrDateMode", date_mode_values);
}
