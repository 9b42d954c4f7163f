// The value types the file-system layer shares with its users. Each is a
// plain enumeration or bit set and also a registered GLib enum/flags type,
// so that it can serve as a signal or property type.
#pragma once

#include <glib-object.h>

// Gives the declarations below C linkage when they are included from C++. The .cc file includes
// this header, so its definitions get the same unmangled names.
G_BEGIN_DECLS

typedef enum /*< flags >*/ {
  // Each response has its own bit, so a set of offered answers fits in one integer: yes, no and
  // cancel together are 1 + 4 + 8 = 13. A single answer is then tested with a bitwise and.
  DRAVIK_VFS_JOB_RESPONSE_YES = 1 << 0,
  DRAVIK_VFS_JOB_RESPONSE_YES_ALL = 1 << 1,
  DRAVIK_VFS_JOB_RESPONSE_NO = 1 << 2,
  DRAVIK_VFS_JOB_RESPONSE_CANCEL = 1 << 3,
  DRAVIK_VFS_JOB_RESPONSE_NO_ALL = 1 << 4,
  DRAVIK_VFS_JOB_RESPONSE_RETRY = 1 << 5,
  // Replacing an existing file with something new: offered where a press
  // of Enter must not destroy a file, so it is never a question's default.
  DRAVIK_VFS_JOB_RESPONSE_REPLACE = 1 << 6,
} DravikVfsJobResponse;

// Independent properties joined with a bitwise or; a handler that takes several files as URIs
// carries 8 + 16 = 24. The flags marker is an annotation for glib-mkenums and has no effect on the
// compiler.
typedef enum /*< flags >*/ {
  DRAVIK_VFS_MIME_HANDLER_HIDDEN = 1 << 0,
  DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL = 1 << 1,
  DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY = 1 << 2,
  DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI = 1 << 3,
  DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS = 1 << 4,
} DravikVfsMimeHandlerFlags;

// One event has one value. Zero is a real event here, so these constants must not be tested for
// truth or combined as bits.
typedef enum {
  DRAVIK_VFS_MONITOR_EVENT_CHANGED = 0,
  DRAVIK_VFS_MONITOR_EVENT_CREATED = 1,
  DRAVIK_VFS_MONITOR_EVENT_DELETED = 2,
} DravikVfsMonitorEvent;

// Plain alternatives numbered from zero; the numbers are not pixel sizes.
typedef enum {
  DRAVIK_VFS_THUMB_SIZE_NORMAL = 0,
  DRAVIK_VFS_THUMB_SIZE_LARGE = 1,
  DRAVIK_VFS_THUMB_SIZE_LARGER = 2,
} DravikVfsThumbSize;

typedef enum /*< flags >*/ {
  // Names the empty set, so callers can pass it instead of a bare 0. It has no bit and cannot be
  // tested with a bitwise and.
  DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE = 0,
  DRAVIK_VFS_DEEP_COUNT_FLAGS_FOLLOW_SYMLINKS = 1 << 0,
} DravikVfsDeepCountFlags;

// The file-type field of st_mode shifted right by 12 (equal to d_type).
typedef enum {
  // A directory has S_IFDIR = 0040000 in st_mode, and shifted by 12 bits this gives 4; a regular
  // file's 0100000 gives 8. The numbers are therefore fixed by the system and must not be
  // renumbered. They fit the 8-bit type field of DravikVfsInfo.
  DRAVIK_VFS_FILE_TYPE_PORT = 14,
  DRAVIK_VFS_FILE_TYPE_DOOR = 13,
  DRAVIK_VFS_FILE_TYPE_SOCKET = 12,
  DRAVIK_VFS_FILE_TYPE_SYMLINK = 10,
  DRAVIK_VFS_FILE_TYPE_REGULAR = 8,
  DRAVIK_VFS_FILE_TYPE_BLOCKDEV = 6,
  DRAVIK_VFS_FILE_TYPE_DIRECTORY = 4,
  DRAVIK_VFS_FILE_TYPE_CHARDEV = 2,
  DRAVIK_VFS_FILE_TYPE_FIFO = 1,
  DRAVIK_VFS_FILE_TYPE_UNKNOWN = 0,
} DravikVfsFileType;

// The permission bits of st_mode.
typedef enum /*< flags >*/ {
  // The constants together cover 07777, exactly the 12 bits of the mode field in DravikVfsInfo.
  // Each ALL constant is the sum of its three neighbours, for example 0700 = 0400 + 0200 + 0100,
  // so testing for it with a plain nonzero check also succeeds when just one of them is set.
  DRAVIK_VFS_FILE_MODE_SUID = 04000,
  DRAVIK_VFS_FILE_MODE_SGID = 02000,
  DRAVIK_VFS_FILE_MODE_STICKY = 01000,
  DRAVIK_VFS_FILE_MODE_USR_ALL = 00700,
  DRAVIK_VFS_FILE_MODE_USR_READ = 00400,
  DRAVIK_VFS_FILE_MODE_USR_WRITE = 00200,
  DRAVIK_VFS_FILE_MODE_USR_EXEC = 00100,
  DRAVIK_VFS_FILE_MODE_GRP_ALL = 00070,
  DRAVIK_VFS_FILE_MODE_GRP_READ = 00040,
  DRAVIK_VFS_FILE_MODE_GRP_WRITE = 00020,
  DRAVIK_VFS_FILE_MODE_GRP_EXEC = 00010,
  DRAVIK_VFS_FILE_MODE_OTH_ALL = 00007,
  DRAVIK_VFS_FILE_MODE_OTH_READ = 00004,
  DRAVIK_VFS_FILE_MODE_OTH_WRITE = 00002,
  DRAVIK_VFS_FILE_MODE_OTH_EXEC = 00001,
} DravikVfsFileMode;

// Stored in the 12-bit flags field of DravikVfsInfo beside DRAVIK_VFS_INFO_FLAG_FAST, which takes
// 32 (1 << 5). A new flag must skip that bit and stay below 1 << 12.
typedef enum /*< flags >*/ {
  DRAVIK_VFS_FILE_FLAGS_NONE = 0,
  DRAVIK_VFS_FILE_FLAGS_SYMLINK = 1 << 0,
  DRAVIK_VFS_FILE_FLAGS_EXECUTABLE = 1 << 1,
  DRAVIK_VFS_FILE_FLAGS_HIDDEN = 1 << 2,
  DRAVIK_VFS_FILE_FLAGS_READABLE = 1 << 3,
  DRAVIK_VFS_FILE_FLAGS_WRITABLE = 1 << 4,
} DravikVfsFileFlags;

// Numbered by position, from 0 for unknown to 16 for the removable disk. Inserting a constant in
// the middle shifts the later ones, which matters to code compiled earlier and to stored numbers.
typedef enum {
  DRAVIK_VFS_VOLUME_KIND_UNKNOWN,
  DRAVIK_VFS_VOLUME_KIND_CDROM,
  DRAVIK_VFS_VOLUME_KIND_CDR,
  DRAVIK_VFS_VOLUME_KIND_CDRW,
  DRAVIK_VFS_VOLUME_KIND_DVDROM,
  DRAVIK_VFS_VOLUME_KIND_DVDRAM,
  DRAVIK_VFS_VOLUME_KIND_DVDR,
  DRAVIK_VFS_VOLUME_KIND_DVDRW,
  DRAVIK_VFS_VOLUME_KIND_DVDPLUSR,
  DRAVIK_VFS_VOLUME_KIND_DVDPLUSRW,
  DRAVIK_VFS_VOLUME_KIND_FLOPPY,
  DRAVIK_VFS_VOLUME_KIND_HARDDISK,
  DRAVIK_VFS_VOLUME_KIND_USBSTICK,
  DRAVIK_VFS_VOLUME_KIND_AUDIO_PLAYER,
  DRAVIK_VFS_VOLUME_KIND_AUDIO_CD,
  DRAVIK_VFS_VOLUME_KIND_MEMORY_CARD,
  DRAVIK_VFS_VOLUME_KIND_REMOVABLE_DISK,
} DravikVfsVolumeKind;

// The bits are independent, so a test for one state must mask it out instead of comparing the
// whole value.
typedef enum /*< flags >*/ {
  DRAVIK_VFS_VOLUME_STATUS_MOUNTED = 1 << 0,
  DRAVIK_VFS_VOLUME_STATUS_PRESENT = 1 << 1,
  DRAVIK_VFS_VOLUME_STATUS_MOUNTABLE = 1 << 2,
} DravikVfsVolumeStatus;

// These macros are function calls, not constants: evaluating one registers the type if needed.
// They cannot be used as case labels.
#define DRAVIK_VFS_TYPE_JOB_RESPONSE (dravik_vfs_job_response_get_type())
#define DRAVIK_VFS_TYPE_MIME_HANDLER_FLAGS (dravik_vfs_mime_handler_flags_get_type())
#define DRAVIK_VFS_TYPE_MONITOR_EVENT (dravik_vfs_monitor_event_get_type())
#define DRAVIK_VFS_TYPE_THUMB_SIZE (dravik_vfs_thumb_size_get_type())
#define DRAVIK_VFS_TYPE_DEEP_COUNT_FLAGS (dravik_vfs_deep_count_flags_get_type())
#define DRAVIK_VFS_TYPE_FILE_TYPE (dravik_vfs_file_type_get_type())
#define DRAVIK_VFS_TYPE_FILE_MODE (dravik_vfs_file_mode_get_type())
#define DRAVIK_VFS_TYPE_FILE_FLAGS (dravik_vfs_file_flags_get_type())
#define DRAVIK_VFS_TYPE_VOLUME_KIND (dravik_vfs_volume_kind_get_type())
#define DRAVIK_VFS_TYPE_VOLUME_STATUS (dravik_vfs_volume_status_get_type())

// G_GNUC_CONST lets the compiler merge repeated calls and drop a call whose result is unused. A
// bare call made just to force the registration may therefore vanish; g_type_ensure serves that
// purpose.
GType dravik_vfs_job_response_get_type(void) G_GNUC_CONST;
GType dravik_vfs_mime_handler_flags_get_type(void) G_GNUC_CONST;
GType dravik_vfs_monitor_event_get_type(void) G_GNUC_CONST;
GType dravik_vfs_thumb_size_get_type(void) G_GNUC_CONST;
GType dravik_vfs_deep_count_flags_get_type(void) G_GNUC_CONST;
GType dravik_vfs_file_type_get_type(void) G_GNUC_CONST;
GType dravik_vfs_file_mode_get_type(void) G_GNUC_CONST;
GType dravik_vfs_file_flags_get_type(void) G_GNUC_CONST;
GType dravik_vfs_volume_kind_get_type(void) G_GNUC_CONST;
GType dravik_vfs_volume_status_get_type(void) G_GNUC_CONST;

G_END_DECLS
