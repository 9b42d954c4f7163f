// DravikSbrCaseRenamer: "Uppercase / Lowercase" converts the letter case of
// each name.
#pragma once

#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

G_BEGIN_DECLS

#define DRAVIK_SBR_TYPE_CASE_RENAMER (dravik_sbr_case_renamer_get_type())
#define DRAVIK_SBR_CASE_RENAMER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_SBR_TYPE_CASE_RENAMER, DravikSbrCaseRenamer))
#define DRAVIK_SBR_IS_CASE_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_SBR_TYPE_CASE_RENAMER))

typedef struct _DravikSbrCaseRenamer DravikSbrCaseRenamer;
typedef struct _DravikSbrCaseRenamerClass DravikSbrCaseRenamerClass;

struct _DravikSbrCaseRenamerClass {
  DravikxRenamerClass parent_class;
};

struct _DravikSbrCaseRenamer {
  DravikxRenamer parent_instance;
  // Selects the conversion process applies. GObject clears a new instance and init does not set
  // this field, so it starts at the enum's zero value.
  DravikSbrCaseRenamerMode mode;
};

GType dravik_sbr_case_renamer_get_type(void) G_GNUC_CONST;
// Has to run before the first renamer is created: until then the type function returns 0.
void dravik_sbr_case_renamer_register_type(DravikxProviderPlugin* plugin);

DravikSbrCaseRenamer* dravik_sbr_case_renamer_new(void);
DravikSbrCaseRenamerMode dravik_sbr_case_renamer_get_mode(DravikSbrCaseRenamer* case_renamer);
// Returns at once if the mode is already set; otherwise stores it, notifies "mode" and reports the
// renamer as changed.
void dravik_sbr_case_renamer_set_mode(DravikSbrCaseRenamer* case_renamer, DravikSbrCaseRenamerMode mode);

G_END_DECLS
