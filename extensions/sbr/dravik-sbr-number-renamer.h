// DravikSbrNumberRenamer: "Numbering" numbers the files in list order, with
// a number format, a start value and a text before or after the old name,
// or in its place.
#pragma once

#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

G_BEGIN_DECLS

#define DRAVIK_SBR_TYPE_NUMBER_RENAMER (dravik_sbr_number_renamer_get_type())
#define DRAVIK_SBR_NUMBER_RENAMER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_SBR_TYPE_NUMBER_RENAMER, DravikSbrNumberRenamer))
#define DRAVIK_SBR_IS_NUMBER_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_SBR_TYPE_NUMBER_RENAMER))

typedef struct _DravikSbrNumberRenamer DravikSbrNumberRenamer;
typedef struct _DravikSbrNumberRenamerClass DravikSbrNumberRenamerClass;

// class_init overrides realize as well as process, but both slots belong to parent classes, so
// nothing is added here.
struct _DravikSbrNumberRenamerClass {
  DravikxRenamerClass parent_class;
};

// init sets start, text and text_mode; mode keeps its zero value, which is 123.
struct _DravikSbrNumberRenamer {
  DravikxRenamer parent_instance;
  // Created and packed in init, and kept so that update can mark it as invalid. Not freed in
  // finalize.
  GtkWidget* start_entry;
  DravikSbrNumberMode mode;
  // Kept as text because its meaning depends on mode: digits for the numeric modes, a single
  // letter for ABC. It may hold something neither accepts.
  gchar* start;
  // Placed between number and old name, or beside the number alone. Null counts as empty.
  gchar* text;
  DravikSbrTextMode text_mode;
};

GType dravik_sbr_number_renamer_get_type(void) G_GNUC_CONST;
// Comes after the enum types, which class_init uses for "mode" and "text-mode".
void dravik_sbr_number_renamer_register_type(DravikxProviderPlugin* plugin);

DravikSbrNumberRenamer* dravik_sbr_number_renamer_new(void);
DravikSbrNumberMode dravik_sbr_number_renamer_get_mode(DravikSbrNumberRenamer* number_renamer);
void dravik_sbr_number_renamer_set_mode(DravikSbrNumberRenamer* number_renamer, DravikSbrNumberMode mode);
// Returns the stored string whether or not it is valid; the renamer keeps ownership.
const gchar* dravik_sbr_number_renamer_get_start(DravikSbrNumberRenamer* number_renamer);
void dravik_sbr_number_renamer_set_start(DravikSbrNumberRenamer* number_renamer, const gchar* start);
const gchar* dravik_sbr_number_renamer_get_text(DravikSbrNumberRenamer* number_renamer);
void dravik_sbr_number_renamer_set_text(DravikSbrNumberRenamer* number_renamer, const gchar* text);
DravikSbrTextMode dravik_sbr_number_renamer_get_text_mode(DravikSbrNumberRenamer* number_renamer);
void dravik_sbr_number_renamer_set_text_mode(DravikSbrNumberRenamer* number_renamer, DravikSbrTextMode text_mode);

G_END_DECLS
