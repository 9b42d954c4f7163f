// DravikSbrReplaceRenamer: "Search & Replace" replaces a plain text at every
// occurrence, or the first match of a POSIX extended regular expression
// whose replacement may refer to the match and its subexpressions.
#pragma once

#include <regex.h>

#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

// Declares a GObject renamer whose settings are each a getter and setter pair over one instance
// field, with regex holding the compiled form of the pattern. POSIX fixes case folding when an
// expression is compiled, so a change of pattern or case sensitivity reaches regex only through a
// new compile. The type has to be registered with a plugin before the first instance is created.
G_BEGIN_DECLS

#define DRAVIK_SBR_TYPE_REPLACE_RENAMER (dravik_sbr_replace_renamer_get_type())
#define DRAVIK_SBR_REPLACE_RENAMER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_SBR_TYPE_REPLACE_RENAMER, DravikSbrReplaceRenamer))
#define DRAVIK_SBR_IS_REPLACE_RENAMER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_SBR_TYPE_REPLACE_RENAMER))

typedef struct _DravikSbrReplaceRenamer DravikSbrReplaceRenamer;
typedef struct _DravikSbrReplaceRenamerClass DravikSbrReplaceRenamerClass;

struct _DravikSbrReplaceRenamerClass {
  DravikxRenamerClass parent_class;
};

// The parent instance must stay the first field, because GObject casts treat a pointer to either
// struct as a pointer to the other.
struct _DravikSbrReplaceRenamer {
  DravikxRenamer parent_instance;
  GtkTooltips* tooltips;
  GtkWidget* pattern_entry;
  gboolean case_sensitive;
  gboolean regexp;
  gchar* pattern;
  gchar* replacement;
  gboolean regexp_supported;
  regex_t* regex;  // NULL when the pattern does not compile
};

// G_GNUC_CONST lets the compiler reuse the result of one call, so register the type before code
// asks for it.
GType dravik_sbr_replace_renamer_get_type(void) G_GNUC_CONST;
void dravik_sbr_replace_renamer_register_type(DravikxProviderPlugin* plugin);

DravikSbrReplaceRenamer* dravik_sbr_replace_renamer_new(void);
gboolean dravik_sbr_replace_renamer_get_case_sensitive(DravikSbrReplaceRenamer* replace_renamer);
void dravik_sbr_replace_renamer_set_case_sensitive(DravikSbrReplaceRenamer* replace_renamer, gboolean case_sensitive);
const gchar* dravik_sbr_replace_renamer_get_pattern(DravikSbrReplaceRenamer* replace_renamer);
void dravik_sbr_replace_renamer_set_pattern(DravikSbrReplaceRenamer* replace_renamer, const gchar* pattern);
gboolean dravik_sbr_replace_renamer_get_regexp(DravikSbrReplaceRenamer* replace_renamer);
void dravik_sbr_replace_renamer_set_regexp(DravikSbrReplaceRenamer* replace_renamer, gboolean regexp);
const gchar* dravik_sbr_replace_renamer_get_replacement(DravikSbrReplaceRenamer* replace_renamer);
void dravik_sbr_replace_renamer_set_replacement(DravikSbrReplaceRenamer* replace_renamer, const gchar* replacement);

G_END_DECLS
