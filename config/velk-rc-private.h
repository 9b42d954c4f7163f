// Back-end constructors of VelkRc, shared by the rc modules of this
// library (and the probe, which opens a handle under a chosen locale).
#pragma once

#include "config/velk-rc.h"

G_BEGIN_DECLS

typedef struct _VelkRcSimple VelkRcSimple;
typedef struct _VelkRcConfig VelkRcConfig;

// Sets the locale field of a fresh record.
void _velk_rc_init(VelkRc* rc);

// A simple handle; shared is a handle whose string store it uses too.
// Nothing is read from disk.
VelkRcSimple* _velk_rc_simple_new(VelkRcSimple* shared, const gchar* filename, gboolean readonly);
// Reads the file; FALSE when it cannot be opened or read.
gboolean _velk_rc_simple_parse(VelkRcSimple* simple);
// Marks the handle's file as one that other programs change too: each
// flush takes the lock of "FILE.lock" beside it, reads the file again and
// writes it with only this handle's changes made on what it found.
void _velk_rc_simple_share(VelkRcSimple* simple);
// Marks the handle's file as one that must not be replaced (it exists but
// could not be read): flushes fail with reason and leave the file alone.
void _velk_rc_simple_protect(VelkRcSimple* simple, const gchar* reason);

VelkRcConfig* _velk_rc_config_new(VelkResourceType type, const gchar* resource, gboolean readonly);

G_END_DECLS
