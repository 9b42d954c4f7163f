// DravikSbrDateRenamer: "Insert Date / Time" inserts a formatted time into
// each name at a position: the current time, the file's access or
// modification time, or the date a photo was taken from its Exif data.
#pragma once

#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

G_BEGIN_DECLS

#define DRAVIK_SBR_TYPE_DATE_RENAMER (dravik_sbr_date_renamer_get_type())
#define DRAVIK_SBR_DATE_RENAMER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_SBR_TYPE_DATE_RENAMER, DravikSbrDateRenamer))
#define DRAVIK_SBR_IS_DATE_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_SBR_TYPE_DATE_RENAMER))

typedef struct _DravikSbrDateRenamer DravikSbrDateRenamer;
typedef struct _DravikSbrDateRenamerClass DravikSbrDateRenamerClass;

// Adds no virtual functions. parent_class has to stay the first member, because GObject hands the
// same pointer to code that sees it as a DravikxRenamerClass.
struct _DravikSbrDateRenamerClass {
  DravikxRenamerClass parent_class;
};

// The cast macros reinterpret one pointer as parent or child type, so parent_instance must stay
// first and new fields go after it.
struct _DravikSbrDateRenamer {
  DravikxRenamer parent_instance;
  GtkTooltips* tooltips;
  DravikSbrDateMode mode;
  // Has a meaning only together with offset_mode, which says from which end of the name it counts.
  guint offset;
  DravikSbrOffsetMode offset_mode;
  gchar* format;
};

GType dravik_sbr_date_renamer_get_type(void) G_GNUC_CONST;
// Call after dravik_sbr_register_enum_types, as dravik_sbr_extension_initialize does, so that the
// mode types exist by the time the class needs them.
void dravik_sbr_date_renamer_register_type(DravikxProviderPlugin* plugin);

DravikSbrDateRenamer* dravik_sbr_date_renamer_new(void);
DravikSbrDateMode dravik_sbr_date_renamer_get_mode(DravikSbrDateRenamer* date_renamer);
void dravik_sbr_date_renamer_set_mode(DravikSbrDateRenamer* date_renamer, DravikSbrDateMode mode);
// As the const result says by GLib convention, the caller must not free the string.
const gchar* dravik_sbr_date_renamer_get_format(DravikSbrDateRenamer* date_renamer);
void dravik_sbr_date_renamer_set_format(DravikSbrDateRenamer* date_renamer, const gchar* format);
guint dravik_sbr_date_renamer_get_offset(DravikSbrDateRenamer* date_renamer);
void dravik_sbr_date_renamer_set_offset(DravikSbrDateRenamer* date_renamer, guint offset);
DravikSbrOffsetMode dravik_sbr_date_renamer_get_offset_mode(DravikSbrDateRenamer* date_renamer);
void dravik_sbr_date_renamer_set_offset_mode(DravikSbrDateRenamer* date_renamer, DravikSbrOffsetMode offset_mode);

G_END_DECLS
