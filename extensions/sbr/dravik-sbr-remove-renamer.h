// DravikSbrRemoveRenamer: "Remove Characters" cuts a range of characters,
// given by two positions from the front or the back, out of each name.
#pragma once

#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

G_BEGIN_DECLS

#define DRAVIK_SBR_TYPE_REMOVE_RENAMER (dravik_sbr_remove_renamer_get_type())
#define DRAVIK_SBR_REMOVE_RENAMER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_SBR_TYPE_REMOVE_RENAMER, DravikSbrRemoveRenamer))
#define DRAVIK_SBR_IS_REMOVE_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_SBR_TYPE_REMOVE_RENAMER))

typedef struct _DravikSbrRemoveRenamer DravikSbrRemoveRenamer;
typedef struct _DravikSbrRemoveRenamerClass DravikSbrRemoveRenamerClass;

// Adds no virtual functions of its own; class_init overrides slots inherited from the parent
// classes.
struct _DravikSbrRemoveRenamerClass {
  DravikxRenamerClass parent_class;
};

// The parent instance must stay the first member, since the GObject casts treat a pointer to this
// struct as a pointer to the parent.
struct _DravikSbrRemoveRenamer {
  DravikxRenamer parent_instance;
  // Both spin buttons belong to the table packed into this widget, so these pointers hold no
  // reference. They are null until init fills them.
  GtkWidget* end_spinner;
  GtkWidget* start_spinner;
  // Offsets count characters, not bytes. The range includes the start position and leaves out the
  // end position.
  guint end_offset;
  DravikSbrOffsetMode end_offset_mode;
  guint start_offset;
  DravikSbrOffsetMode start_offset_mode;
};

GType dravik_sbr_remove_renamer_get_type(void) G_GNUC_CONST;
// Must run before the first instance is made, because the type is dynamic and exists only once it
// is registered with a plugin.
void dravik_sbr_remove_renamer_register_type(DravikxProviderPlugin* plugin);

DravikSbrRemoveRenamer* dravik_sbr_remove_renamer_new(void);
guint dravik_sbr_remove_renamer_get_end_offset(DravikSbrRemoveRenamer* remove_renamer);
// Does nothing when the value is already set; otherwise it announces the change and emits
// "notify::end-offset".
void dravik_sbr_remove_renamer_set_end_offset(DravikSbrRemoveRenamer* remove_renamer, guint end_offset);
DravikSbrOffsetMode dravik_sbr_remove_renamer_get_end_offset_mode(DravikSbrRemoveRenamer* remove_renamer);
void dravik_sbr_remove_renamer_set_end_offset_mode(DravikSbrRemoveRenamer* remove_renamer,
                                                   DravikSbrOffsetMode end_offset_mode);
guint dravik_sbr_remove_renamer_get_start_offset(DravikSbrRemoveRenamer* remove_renamer);
void dravik_sbr_remove_renamer_set_start_offset(DravikSbrRemoveRenamer* remove_renamer, guint start_offset);
DravikSbrOffsetMode dravik_sbr_remove_renamer_get_start_offset_mode(DravikSbrRemoveRenamer* remove_renamer);
void dravik_sbr_remove_renamer_set_start_offset_mode(DravikSbrRemoveRenamer* remove_renamer,
                                                     DravikSbrOffsetMode start_offset_mode);

G_END_DECLS
