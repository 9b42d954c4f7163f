// DravikSbrInsertRenamer: "Insert / Overwrite" puts a text into each name at
// a position from the front or the back, or writes it over the characters
// there.
#pragma once

#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

G_BEGIN_DECLS

#define DRAVIK_SBR_TYPE_INSERT_RENAMER (dravik_sbr_insert_renamer_get_type())
#define DRAVIK_SBR_INSERT_RENAMER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_SBR_TYPE_INSERT_RENAMER, DravikSbrInsertRenamer))
#define DRAVIK_SBR_IS_INSERT_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_SBR_TYPE_INSERT_RENAMER))

typedef struct _DravikSbrInsertRenamer DravikSbrInsertRenamer;
typedef struct _DravikSbrInsertRenamerClass DravikSbrInsertRenamerClass;

// The one virtual function this renamer overrides, process, sits in parent_class, so no slot is
// added here.
struct _DravikSbrInsertRenamerClass {
  DravikxRenamerClass parent_class;
};

// GObject zero-fills the instance, and that is the starting state: INSERT, offset 0, LEFT and a
// null text.
struct _DravikSbrInsertRenamer {
  DravikxRenamer parent_instance;
  DravikSbrInsertMode mode;
  // In characters, not bytes, and not checked against a name until process runs.
  guint offset;
  DravikSbrOffsetMode offset_mode;
  // Owned by the instance and freed in finalize. Null and "" both leave names unchanged.
  gchar* text;
};

GType dravik_sbr_insert_renamer_get_type(void) G_GNUC_CONST;
// Needs the enum types registered first, because class_init declares "mode" and "offset-mode" with
// them.
void dravik_sbr_insert_renamer_register_type(DravikxProviderPlugin* plugin);

DravikSbrInsertRenamer* dravik_sbr_insert_renamer_new(void);
DravikSbrInsertMode dravik_sbr_insert_renamer_get_mode(DravikSbrInsertRenamer* insert_renamer);
void dravik_sbr_insert_renamer_set_mode(DravikSbrInsertRenamer* insert_renamer, DravikSbrInsertMode mode);
guint dravik_sbr_insert_renamer_get_offset(DravikSbrInsertRenamer* insert_renamer);
void dravik_sbr_insert_renamer_set_offset(DravikSbrInsertRenamer* insert_renamer, guint offset);
DravikSbrOffsetMode dravik_sbr_insert_renamer_get_offset_mode(DravikSbrInsertRenamer* insert_renamer);
void dravik_sbr_insert_renamer_set_offset_mode(DravikSbrInsertRenamer* insert_renamer, DravikSbrOffsetMode offset_mode);
// The result belongs to the renamer; do not free it.
const gchar* dravik_sbr_insert_renamer_get_text(DravikSbrInsertRenamer* insert_renamer);
// Besides storing the text, a change is announced to the renamer and to listeners of "text".
void dravik_sbr_insert_renamer_set_text(DravikSbrInsertRenamer* insert_renamer, const gchar* text);

G_END_DECLS
