// The enumerations of the simple renamers' settings. The value names are
// what the renamer settings file stores; the nicks are the texts the
// renamers' combo boxes show.
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

typedef enum {
  // Explicit values are absent in these enumerations, so the order of the lines sets the numbers,
  // starting at 0. The first value is what a zero-filled instance field holds.
  DRAVIK_SBR_CASE_RENAMER_MODE_LOWER,
  DRAVIK_SBR_CASE_RENAMER_MODE_UPPER,
  DRAVIK_SBR_CASE_RENAMER_MODE_CAMEL,
} DravikSbrCaseRenamerMode;

typedef enum {
  DRAVIK_SBR_INSERT_MODE_INSERT,
  DRAVIK_SBR_INSERT_MODE_OVERWRITE,
} DravikSbrInsertMode;

// The order matters to the number renamer: it uses the values 0 to 3 as an index into its format
// table and takes everything up to 000100020003 as numeric. A new numeric mode needs a change
// there as well.
typedef enum {
  DRAVIK_SBR_NUMBER_MODE_123,
  DRAVIK_SBR_NUMBER_MODE_010203,
  DRAVIK_SBR_NUMBER_MODE_001002003,
  DRAVIK_SBR_NUMBER_MODE_000100020003,
  DRAVIK_SBR_NUMBER_MODE_ABC,
} DravikSbrNumberMode;

typedef enum {
  DRAVIK_SBR_OFFSET_MODE_LEFT,
  DRAVIK_SBR_OFFSET_MODE_RIGHT,
} DravikSbrOffsetMode;

typedef enum {
  DRAVIK_SBR_TEXT_MODE_OTN,
  DRAVIK_SBR_TEXT_MODE_NTO,
  DRAVIK_SBR_TEXT_MODE_TN,
  DRAVIK_SBR_TEXT_MODE_NT,
} DravikSbrTextMode;

typedef enum {
  DRAVIK_SBR_DATE_MODE_NOW,
  DRAVIK_SBR_DATE_MODE_ATIME,
  DRAVIK_SBR_DATE_MODE_MTIME,
  DRAVIK_SBR_DATE_MODE_TAKEN,
} DravikSbrDateMode;

// These expand to function calls, not constants, so they cannot serve in static initializers that
// run before registration.
#define DRAVIK_SBR_TYPE_CASE_RENAMER_MODE (dravik_sbr_case_renamer_mode_get_type())
#define DRAVIK_SBR_TYPE_INSERT_MODE (dravik_sbr_insert_mode_get_type())
#define DRAVIK_SBR_TYPE_NUMBER_MODE (dravik_sbr_number_mode_get_type())
#define DRAVIK_SBR_TYPE_OFFSET_MODE (dravik_sbr_offset_mode_get_type())
#define DRAVIK_SBR_TYPE_TEXT_MODE (dravik_sbr_text_mode_get_type())
#define DRAVIK_SBR_TYPE_DATE_MODE (dravik_sbr_date_mode_get_type())

// 0 until dravik_sbr_register_enum_types ran.
GType dravik_sbr_case_renamer_mode_get_type(void) G_GNUC_CONST;
// G_GNUC_CONST lets the compiler reuse an earlier result, so one function should not read a type
// both before and after registering it.
GType dravik_sbr_insert_mode_get_type(void) G_GNUC_CONST;
GType dravik_sbr_number_mode_get_type(void) G_GNUC_CONST;
GType dravik_sbr_offset_mode_get_type(void) G_GNUC_CONST;
GType dravik_sbr_text_mode_get_type(void) G_GNUC_CONST;
GType dravik_sbr_date_mode_get_type(void) G_GNUC_CONST;

// Registers the six enumerations through the plug-in.
void dravik_sbr_register_enum_types(DravikxProviderPlugin* plugin);

G_END_DECLS
