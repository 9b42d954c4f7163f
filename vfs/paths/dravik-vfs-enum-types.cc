/*
 * Registers the layer's C enumerations and bit sets with the GLib type system, one function per
 * type, so that they can be used where a GType is needed. The functions share no state with each
 * other and follow one path: the first caller passes the once-guard, hands a static table of
 * value, full name and short nick to GLib, and publishes the returned type id; later callers read
 * the stored id. The tables repeat the constants of the header by hand, so a constant added there
 * is unknown to GLib until its row is added here as well.
 */
#include "vfs/paths/dravik-vfs-enum-types.h"

// Registered on the first request of each type; the value tables are in the
// order in which lookups by value must find them (a combined mode such as
// usr-all comes before its single bits).

GType dravik_vfs_job_response_get_type(void) {
  // Zero means "not registered yet"; the guard relies on this, so the variable must start at zero
  // and the id stored later must be nonzero.
  static gsize type = 0;
  // Returns true for one thread while the variable is zero. Other threads that arrive meanwhile
  // block until g_once_init_leave, so the name cannot be registered twice by a race.
  if (g_once_init_enter(&type)) {
    // Static because GLib keeps the pointer to the table instead of copying it; a table on the
    // stack would dangle after the return. The row with null names ends the table, and GLib finds
    // the number of values by walking to it.
    static const GFlagsValue values[] = {
        {DRAVIK_VFS_JOB_RESPONSE_YES, "DRAVIK_VFS_JOB_RESPONSE_YES", "yes"},
        {DRAVIK_VFS_JOB_RESPONSE_YES_ALL, "DRAVIK_VFS_JOB_RESPONSE_YES_ALL", "yes-all"},
        {DRAVIK_VFS_JOB_RESPONSE_NO, "DRAVIK_VFS_JOB_RESPONSE_NO", "no"},
        {DRAVIK_VFS_JOB_RESPONSE_CANCEL, "DRAVIK_VFS_JOB_RESPONSE_CANCEL", "cancel"},
        {DRAVIK_VFS_JOB_RESPONSE_NO_ALL, "DRAVIK_VFS_JOB_RESPONSE_NO_ALL", "no-all"},
        {DRAVIK_VFS_JOB_RESPONSE_RETRY, "DRAVIK_VFS_JOB_RESPONSE_RETRY", "retry"},
        {DRAVIK_VFS_JOB_RESPONSE_REPLACE, "DRAVIK_VFS_JOB_RESPONSE_REPLACE", "replace"},
        {0, nullptr, nullptr},
    };
    // Registration must come before the publication, which g_once_init_leave does in one step: it
    // stores the id and wakes the waiting threads. The interned name is a literal, so it outlives
    // the type.
    g_once_init_leave(&type, g_flags_register_static(g_intern_static_string("DravikVfsJobResponse"), values));
  }
  // Reached with a valid id on both paths, whether this call did the registration or found it
  // done.
  return type;
}

// These five single bits give the flags class the mask 31. A lookup of 6 with
// g_flags_get_first_value finds requires-terminal (2) first; a caller that clears that bit and
// asks again gets supports-startup-notify (4).
GType dravik_vfs_mime_handler_flags_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GFlagsValue values[] = {
        {DRAVIK_VFS_MIME_HANDLER_HIDDEN, "DRAVIK_VFS_MIME_HANDLER_HIDDEN", "hidden"},
        {DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL, "DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL", "requires-terminal"},
        {DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY, "DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY", "supports-startup-notify"},
        {DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI, "DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI", "supports-multi"},
        {DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS, "DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS", "supports-uris"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_flags_register_static(g_intern_static_string("DravikVfsMimeHandlerFlags"), values));
  }
  return type;
}

// Registered as an enumeration and not as flags, since the values 0, 1 and 2 exclude one another.
// GLib looks such a value up by equality, so "changed" with value 0 is an ordinary row; the null
// names, not the zero, mark the end of the table.
GType dravik_vfs_monitor_event_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GEnumValue values[] = {
        {DRAVIK_VFS_MONITOR_EVENT_CHANGED, "DRAVIK_VFS_MONITOR_EVENT_CHANGED", "changed"},
        {DRAVIK_VFS_MONITOR_EVENT_CREATED, "DRAVIK_VFS_MONITOR_EVENT_CREATED", "created"},
        {DRAVIK_VFS_MONITOR_EVENT_DELETED, "DRAVIK_VFS_MONITOR_EVENT_DELETED", "deleted"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static(g_intern_static_string("DravikVfsMonitorEvent"), values));
  }
  return type;
}

// The nicks are what g_enum_get_value_by_nick accepts, for example "large" for 1, so renaming a
// nick breaks text that refers to it even though the C constant stays the same.
GType dravik_vfs_thumb_size_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GEnumValue values[] = {
        {DRAVIK_VFS_THUMB_SIZE_NORMAL, "DRAVIK_VFS_THUMB_SIZE_NORMAL", "normal"},
        {DRAVIK_VFS_THUMB_SIZE_LARGE, "DRAVIK_VFS_THUMB_SIZE_LARGE", "large"},
        {DRAVIK_VFS_THUMB_SIZE_LARGER, "DRAVIK_VFS_THUMB_SIZE_LARGER", "larger"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static(g_intern_static_string("DravikVfsThumbSize"), values));
  }
  return type;
}

GType dravik_vfs_deep_count_flags_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    // The "none" row has value 0. A flags lookup returns a zero row just for the value 0, so its
    // place at the front does not hide follow-symlinks when that bit is set.
    static const GFlagsValue values[] = {
        {DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE, "DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE", "none"},
        {DRAVIK_VFS_DEEP_COUNT_FLAGS_FOLLOW_SYMLINKS, "DRAVIK_VFS_DEEP_COUNT_FLAGS_FOLLOW_SYMLINKS", "follow-symlinks"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_flags_register_static(g_intern_static_string("DravikVfsDeepCountFlags"), values));
  }
  return type;
}

// The numbers have gaps: 3, 5, 7, 9 and 11 have no row, and g_enum_get_value returns NULL for
// them. Code that turns a raw number into a name must be ready for that.
GType dravik_vfs_file_type_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GEnumValue values[] = {
        {DRAVIK_VFS_FILE_TYPE_PORT, "DRAVIK_VFS_FILE_TYPE_PORT", "port"},
        {DRAVIK_VFS_FILE_TYPE_DOOR, "DRAVIK_VFS_FILE_TYPE_DOOR", "door"},
        {DRAVIK_VFS_FILE_TYPE_SOCKET, "DRAVIK_VFS_FILE_TYPE_SOCKET", "socket"},
        {DRAVIK_VFS_FILE_TYPE_SYMLINK, "DRAVIK_VFS_FILE_TYPE_SYMLINK", "symlink"},
        {DRAVIK_VFS_FILE_TYPE_REGULAR, "DRAVIK_VFS_FILE_TYPE_REGULAR", "regular"},
        {DRAVIK_VFS_FILE_TYPE_BLOCKDEV, "DRAVIK_VFS_FILE_TYPE_BLOCKDEV", "blockdev"},
        {DRAVIK_VFS_FILE_TYPE_DIRECTORY, "DRAVIK_VFS_FILE_TYPE_DIRECTORY", "directory"},
        {DRAVIK_VFS_FILE_TYPE_CHARDEV, "DRAVIK_VFS_FILE_TYPE_CHARDEV", "chardev"},
        {DRAVIK_VFS_FILE_TYPE_FIFO, "DRAVIK_VFS_FILE_TYPE_FIFO", "fifo"},
        {DRAVIK_VFS_FILE_TYPE_UNKNOWN, "DRAVIK_VFS_FILE_TYPE_UNKNOWN", "unknown"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static(g_intern_static_string("DravikVfsFileType"), values));
  }
  return type;
}

GType dravik_vfs_file_mode_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    // A flags lookup takes the first row whose bits are all present. For 0755 it finds usr-all
    // (0700) before usr-read; for 0644 usr-all fails, because 0100 is missing, and usr-read is
    // found. With the single bits first, usr-all could not be reached.
    static const GFlagsValue values[] = {
        {DRAVIK_VFS_FILE_MODE_SUID, "DRAVIK_VFS_FILE_MODE_SUID", "suid"},
        {DRAVIK_VFS_FILE_MODE_SGID, "DRAVIK_VFS_FILE_MODE_SGID", "sgid"},
        {DRAVIK_VFS_FILE_MODE_STICKY, "DRAVIK_VFS_FILE_MODE_STICKY", "sticky"},
        {DRAVIK_VFS_FILE_MODE_USR_ALL, "DRAVIK_VFS_FILE_MODE_USR_ALL", "usr-all"},
        {DRAVIK_VFS_FILE_MODE_USR_READ, "DRAVIK_VFS_FILE_MODE_USR_READ", "usr-read"},
        {DRAVIK_VFS_FILE_MODE_USR_WRITE, "DRAVIK_VFS_FILE_MODE_USR_WRITE", "usr-write"},
        {DRAVIK_VFS_FILE_MODE_USR_EXEC, "DRAVIK_VFS_FILE_MODE_USR_EXEC", "usr-exec"},
        {DRAVIK_VFS_FILE_MODE_GRP_ALL, "DRAVIK_VFS_FILE_MODE_GRP_ALL", "grp-all"},
        {DRAVIK_VFS_FILE_MODE_GRP_READ, "DRAVIK_VFS_FILE_MODE_GRP_READ", "grp-read"},
        {DRAVIK_VFS_FILE_MODE_GRP_WRITE, "DRAVIK_VFS_FILE_MODE_GRP_WRITE", "grp-write"},
        {DRAVIK_VFS_FILE_MODE_GRP_EXEC, "DRAVIK_VFS_FILE_MODE_GRP_EXEC", "grp-exec"},
        {DRAVIK_VFS_FILE_MODE_OTH_ALL, "DRAVIK_VFS_FILE_MODE_OTH_ALL", "oth-all"},
        {DRAVIK_VFS_FILE_MODE_OTH_READ, "DRAVIK_VFS_FILE_MODE_OTH_READ", "oth-read"},
        {DRAVIK_VFS_FILE_MODE_OTH_WRITE, "DRAVIK_VFS_FILE_MODE_OTH_WRITE", "oth-write"},
        {DRAVIK_VFS_FILE_MODE_OTH_EXEC, "DRAVIK_VFS_FILE_MODE_OTH_EXEC", "oth-exec"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_flags_register_static(g_intern_static_string("DravikVfsFileMode"), values));
  }
  return type;
}

// The mask of this type is 31. The fast-mode bit 32 that a file information record may carry in
// the same field has no row here, so GLib treats it as an unknown bit.
GType dravik_vfs_file_flags_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GFlagsValue values[] = {
        {DRAVIK_VFS_FILE_FLAGS_NONE, "DRAVIK_VFS_FILE_FLAGS_NONE", "none"},
        {DRAVIK_VFS_FILE_FLAGS_SYMLINK, "DRAVIK_VFS_FILE_FLAGS_SYMLINK", "symlink"},
        {DRAVIK_VFS_FILE_FLAGS_EXECUTABLE, "DRAVIK_VFS_FILE_FLAGS_EXECUTABLE", "executable"},
        {DRAVIK_VFS_FILE_FLAGS_HIDDEN, "DRAVIK_VFS_FILE_FLAGS_HIDDEN", "hidden"},
        {DRAVIK_VFS_FILE_FLAGS_READABLE, "DRAVIK_VFS_FILE_FLAGS_READABLE", "readable"},
        {DRAVIK_VFS_FILE_FLAGS_WRITABLE, "DRAVIK_VFS_FILE_FLAGS_WRITABLE", "writable"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_flags_register_static(g_intern_static_string("DravikVfsFileFlags"), values));
  }
  return type;
}

// The constants have no explicit numbers in the header, so the rows name them instead of repeating
// numbers; a renumbering there is picked up here by recompiling.
GType dravik_vfs_volume_kind_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GEnumValue values[] = {
        {DRAVIK_VFS_VOLUME_KIND_UNKNOWN, "DRAVIK_VFS_VOLUME_KIND_UNKNOWN", "unknown"},
        {DRAVIK_VFS_VOLUME_KIND_CDROM, "DRAVIK_VFS_VOLUME_KIND_CDROM", "cdrom"},
        {DRAVIK_VFS_VOLUME_KIND_CDR, "DRAVIK_VFS_VOLUME_KIND_CDR", "cdr"},
        {DRAVIK_VFS_VOLUME_KIND_CDRW, "DRAVIK_VFS_VOLUME_KIND_CDRW", "cdrw"},
        {DRAVIK_VFS_VOLUME_KIND_DVDROM, "DRAVIK_VFS_VOLUME_KIND_DVDROM", "dvdrom"},
        {DRAVIK_VFS_VOLUME_KIND_DVDRAM, "DRAVIK_VFS_VOLUME_KIND_DVDRAM", "dvdram"},
        {DRAVIK_VFS_VOLUME_KIND_DVDR, "DRAVIK_VFS_VOLUME_KIND_DVDR", "dvdr"},
        {DRAVIK_VFS_VOLUME_KIND_DVDRW, "DRAVIK_VFS_VOLUME_KIND_DVDRW", "dvdrw"},
        {DRAVIK_VFS_VOLUME_KIND_DVDPLUSR, "DRAVIK_VFS_VOLUME_KIND_DVDPLUSR", "dvdplusr"},
        {DRAVIK_VFS_VOLUME_KIND_DVDPLUSRW, "DRAVIK_VFS_VOLUME_KIND_DVDPLUSRW", "dvdplusrw"},
        {DRAVIK_VFS_VOLUME_KIND_FLOPPY, "DRAVIK_VFS_VOLUME_KIND_FLOPPY", "floppy"},
        {DRAVIK_VFS_VOLUME_KIND_HARDDISK, "DRAVIK_VFS_VOLUME_KIND_HARDDISK", "harddisk"},
        {DRAVIK_VFS_VOLUME_KIND_USBSTICK, "DRAVIK_VFS_VOLUME_KIND_USBSTICK", "usbstick"},
        {DRAVIK_VFS_VOLUME_KIND_AUDIO_PLAYER, "DRAVIK_VFS_VOLUME_KIND_AUDIO_PLAYER", "audio-player"},
        {DRAVIK_VFS_VOLUME_KIND_AUDIO_CD, "DRAVIK_VFS_VOLUME_KIND_AUDIO_CD", "audio-cd"},
        {DRAVIK_VFS_VOLUME_KIND_MEMORY_CARD, "DRAVIK_VFS_VOLUME_KIND_MEMORY_CARD", "memory-card"},
        {DRAVIK_VFS_VOLUME_KIND_REMOVABLE_DISK, "DRAVIK_VFS_VOLUME_KIND_REMOVABLE_DISK", "removable-disk"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static(g_intern_static_string("DravikVfsVolumeKind"), values));
  }
  return type;
}

// A flags type because the states combine: a volume that is present and mounted has the value 3.
// There is no zero row, so g_flags_get_first_value returns NULL for 0.
GType dravik_vfs_volume_status_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GFlagsValue values[] = {
        {DRAVIK_VFS_VOLUME_STATUS_MOUNTED, "DRAVIK_VFS_VOLUME_STATUS_MOUNTED", "mounted"},
        {DRAVIK_VFS_VOLUME_STATUS_PRESENT, "DRAVIK_VFS_VOLUME_STATUS_PRESENT", "present"},
        {DRAVIK_VFS_VOLUME_STATUS_MOUNTABLE, "DRAVIK_VFS_VOLUME_STATUS_MOUNTABLE", "mountable"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_flags_register_static(g_intern_static_string("DravikVfsVolumeStatus"), values));
  }
  return type;
}
