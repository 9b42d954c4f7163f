// VelkRc: an open rc file (groups of keys with optional localized values).
//
// Back ends fill in the operations they support; the public functions check
// their arguments, forward to the operation and supply defaults. A handle
// opened read-only has no writing operations, so writes through it are
// silently ignored. Values are owned by the handle and stay valid until it
// is closed.
#pragma once

#include <glib.h>

#include "config/velk-resource.h"

G_BEGIN_DECLS

typedef struct _VelkRc VelkRc;

struct _VelkRc {
  void (*close)(VelkRc* rc);
  void (*flush)(VelkRc* rc);
  void (*rollback)(VelkRc* rc);
  gboolean (*is_dirty)(const VelkRc* rc);
  gboolean (*is_readonly)(const VelkRc* rc);
  gchar** (*get_groups)(const VelkRc* rc);
  gchar** (*get_entries)(const VelkRc* rc, const gchar* group);
  void (*delete_group)(VelkRc* rc, const gchar* group, gboolean global);
  const gchar* (*get_group)(const VelkRc* rc);
  gboolean (*has_group)(const VelkRc* rc, const gchar* group);
  void (*set_group)(VelkRc* rc, const gchar* group);
  void (*delete_entry)(VelkRc* rc, const gchar* key, gboolean global);
  gboolean (*has_entry)(const VelkRc* rc, const gchar* key);
  const gchar* (*read_entry)(const VelkRc* rc, const gchar* key, gboolean translated);
  void (*write_entry)(VelkRc* rc, const gchar* key, const gchar* value);

  // The message locale when the handle was made; NULL for "C"/"POSIX"/unset.
  gchar* locale;
};

// One file. A missing file gives NULL read-only, an empty handle writable
// (the file is created by the first flush with something to write).
VelkRc* velk_rc_simple_open(const gchar* filename, gboolean readonly);
// A configuration name ("Dravik/dravikrc") layering the user's file over
// the system files of a resource type; changes go to the user's file.
VelkRc* velk_rc_config_open(VelkResourceType type, const gchar* resource, gboolean readonly);

// Writes pending changes, then releases the handle.
void velk_rc_close(VelkRc* rc);
void velk_rc_flush(VelkRc* rc);
void velk_rc_rollback(VelkRc* rc);

gboolean velk_rc_is_dirty(const VelkRc* rc);
gboolean velk_rc_is_readonly(const VelkRc* rc);
const gchar* velk_rc_get_locale(const VelkRc* rc);

// NULL group: the entries before the first group heading (listed as "[NULL]").
gchar** velk_rc_get_groups(const VelkRc* rc);
gchar** velk_rc_get_entries(const VelkRc* rc, const gchar* group);
void velk_rc_delete_group(VelkRc* rc, const gchar* group, gboolean global);
const gchar* velk_rc_get_group(const VelkRc* rc);
gboolean velk_rc_has_group(const VelkRc* rc, const gchar* group);
void velk_rc_set_group(VelkRc* rc, const gchar* group);
void velk_rc_delete_entry(VelkRc* rc, const gchar* key, gboolean global);
gboolean velk_rc_has_entry(const VelkRc* rc, const gchar* key);

const gchar* velk_rc_read_entry(const VelkRc* rc, const gchar* key, const gchar* fallback);
const gchar* velk_rc_read_entry_untranslated(const VelkRc* rc, const gchar* key, const gchar* fallback);
gboolean velk_rc_read_bool_entry(const VelkRc* rc, const gchar* key, gboolean fallback);
gint velk_rc_read_int_entry(const VelkRc* rc, const gchar* key, gint fallback);
// New array of the value's pieces split at delimiter (default ","), or NULL.
gchar** velk_rc_read_list_entry(const VelkRc* rc, const gchar* key, const gchar* delimiter);

void velk_rc_write_entry(VelkRc* rc, const gchar* key, const gchar* value);
void velk_rc_write_bool_entry(VelkRc* rc, const gchar* key, gboolean value);
void velk_rc_write_int_entry(VelkRc* rc, const gchar* key, gint value);
void velk_rc_write_list_entry(VelkRc* rc, const gchar* key, gchar** value, const gchar* separator);

G_END_DECLS
