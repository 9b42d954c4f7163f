// Small per-path settings that survive the program: the emblems a user
// gave a file and the view settings saved for a folder. They live in the
// tdb database "Dravik/metafile.tdb" in the user's cache directory, one
// record per path and scope. A folder's settings may be saved for the
// folder itself, for its direct children and for everything deeper below
// it; reading falls back along the ancestors accordingly.
#pragma once

#include <glib-object.h>

#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

// The one-byte key ids of the entries of a record.
typedef enum {
  DRAVIK_METAFILE_KEY_EMBLEMS = 0,     // emblem names joined by ";"; never inherited
  DRAVIK_METAFILE_KEY_VIEW_TYPE = 1,   // type name of the view
  DRAVIK_METAFILE_KEY_ICON_SIZE = 2,   // icon size in pixels, decimal
  DRAVIK_METAFILE_KEY_GEOMETRY = 3,    // "%dx%d,%dx%d": x, y, width, height
  DRAVIK_METAFILE_KEY_VIEW_FLAGS = 4,  // view flags, decimal
  // "sha256:" and the digest of a launcher the user marked as trusted, as
  // it was then; never inherited.
  DRAVIK_METAFILE_KEY_LAUNCHER_TRUST = 5,
} DravikMetafileKey;

#define DRAVIK_TYPE_METAFILE (dravik_metafile_get_type())
G_DECLARE_FINAL_TYPE(DravikMetafile, dravik_metafile, DRAVIK, METAFILE, GObject)

// The shared store with a new reference; created (opening the database) by
// the first call and again after the last reference went.
DravikMetafile* dravik_metafile_get_default(void);

// The value stored for the path under the key; for every key but the
// emblems, when the path has none, the value saved for the direct children
// of its parent, then for all descendants of each further ancestor,
// nearest first; else the default. The text lives in the store and stays
// valid only until its next fetch or store: copy it to keep it.
const gchar* dravik_metafile_fetch(DravikMetafile* metafile, DravikVfsPath* path, DravikMetafileKey key,
                                   const gchar* default_value);

// Stores the value for each scope bit of the mask (1 the path itself, 2 its
// direct children, 4 everything deeper below it); a value equal to the
// default removes the entry instead, and a record left empty goes. The
// value may be a text an earlier fetch returned.
void dravik_metafile_store(DravikMetafile* metafile, DravikVfsPath* path, DravikMetafileKey key,
                           const gchar* value, const gchar* default_value, guint scope_mask);

G_END_DECLS
