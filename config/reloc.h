// Installation prefix and built-in directories.
//
// The program may be installed under any prefix; the eight built-in
// directories move along with the executable, keeping their positions
// relative to each other. Each computed directory is exported to the
// environment ("KALMORA_PREFIXDIR" ... "KALMORA_DRAVIKXDIR") so that the
// tools the program starts see the same layout.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// Directory kinds, as passed to reloc_init and reloc_get_dir.
enum {
  RELOC_PREFIXDIR = 0,   // "/usr"
  RELOC_BINDIR = 1,      // "/usr/bin"
  RELOC_LIBDIR = 2,      // "/usr/lib"
  RELOC_LIBEXECDIR = 3,  // "/usr/lib/rpm"
  RELOC_DATADIR = 4,     // "/usr/share"
  RELOC_SYSCONFDIR = 5,  // "/etc"
  RELOC_LOCALEDIR = 6,   // "/usr/share/locale"
  RELOC_DRAVIKXDIR = 7,  // "/usr/lib/kalmorax-1"
  RELOC_N_DIRS = 8,
};

// Records the program's own executable (the target of /proc/self/exe,
// else name, else "Kalmora"). Only the first call has an effect.
void reloc_init_program_path(const gchar* name);
// The recorded program path (not a copy); NULL before the first call of
// reloc_init_program_path.
const gchar* reloc_get_program_path(void);
// Records the program name and the kind of directory the executable lives
// in, computes and exports all eight directories and, for an installation
// outside "/usr", registers the extra resource search paths. Only the
// first call in a process has an effect.
void reloc_init(const gchar* name, gint exe_kind);
// The directory of a kind (0-7), computed once; owned by this module.
// Safe to call from any thread.
const gchar* reloc_get_dir(gint kind);

G_END_DECLS
