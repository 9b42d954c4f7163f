/*
 * Puts a common front on volume back ends: each public call checks its arguments and then
 * dispatches to a class operation, while the yes/no questions about kind and status are worked out
 * here from enum ranges and flag bits. Mounting, unmounting and ejecting share one path,
 * run_operation, which shows a busy cursor, calls the back end and emits a signal when it
 * succeeds. Icon lookup asks the back end first, then picks a name by kind, then settles for a
 * generic block device. Signal ids are filled in class initialisation, so they are valid by the
 * time an instance can emit.
 */
#include "vfs/volumes/dravik-vfs-volume.h"
#include "vfs/volumes/dravik-vfs-volume-private.h"

#include "config/kal-check.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-names.h"

namespace {

// Indexes into volume_signals, not signal ids; LAST_SIGNAL only sizes the array, so new signals go
// before it.
enum { CHANGED, MOUNTED, PRE_UNMOUNT, UNMOUNTED, LAST_SIGNAL };
guint volume_signals[LAST_SIGNAL];

// Whether the theme draws NAME, under that name or a standard one.
bool drawn(GtkIconTheme* icon_theme, const gchar* name) { return ruk_icon_names_resolve(icon_theme, name) != nullptr; }

// The last name is returned untested, so the result is never null but may be a name the theme
// cannot draw.
const gchar* dvd_chain(GtkIconTheme* icon_theme) {
  if (drawn(icon_theme, "gnome-dev-disc-dvdrom")) return "gnome-dev-disc-dvdrom";
  if (drawn(icon_theme, "gnome-dev-dvd")) return "gnome-dev-dvd";
  return "gnome-dev-cdrom";
}

// Only the preferred name is tested. Both arguments are evaluated before the call, so a nested
// chain passed as fallback does its theme lookups even when the preferred icon exists.
const gchar* either(GtkIconTheme* icon_theme, const gchar* preferred, const gchar* fallback) {
  return drawn(icon_theme, preferred) ? preferred : fallback;
}

// Returns a string literal, never null, and the theme may still lack it;
// dravik_vfs_volume_lookup_icon_name resolves the name afterwards.
const gchar* icon_for_kind(DravikVfsVolumeKind kind, GtkIconTheme* icon_theme) {
  switch (kind) {
    case DRAVIK_VFS_VOLUME_KIND_CDROM:
      return "gnome-dev-cdrom";
    case DRAVIK_VFS_VOLUME_KIND_CDR:
      return either(icon_theme, "gnome-dev-disc-cdr", "gnome-dev-cdrom");
    case DRAVIK_VFS_VOLUME_KIND_CDRW:
      return either(icon_theme, "gnome-dev-disc-cdrw", "gnome-dev-cdrom");
    case DRAVIK_VFS_VOLUME_KIND_DVDROM:
      return dvd_chain(icon_theme);
    case DRAVIK_VFS_VOLUME_KIND_DVDRAM:
      return either(icon_theme, "gnome-dev-disc-dvdram", dvd_chain(icon_theme));
    case DRAVIK_VFS_VOLUME_KIND_DVDR:
      return either(icon_theme, "gnome-dev-disc-dvdr", dvd_chain(icon_theme));
    case DRAVIK_VFS_VOLUME_KIND_DVDRW:
    case DRAVIK_VFS_VOLUME_KIND_DVDPLUSRW:
      return either(icon_theme, "gnome-dev-disc-dvdrw", dvd_chain(icon_theme));
    case DRAVIK_VFS_VOLUME_KIND_DVDPLUSR:
      // From most to least specific. In a theme that draws only "gnome-dev-dvd", dvd_chain yields
      // that name, the inner call keeps it because "gnome-dev-disc-dvdr" is not drawn, and the
      // outer call keeps it again.
      return either(icon_theme, "gnome-dev-disc-dvdr-plus",
                    either(icon_theme, "gnome-dev-disc-dvdr", dvd_chain(icon_theme)));
    case DRAVIK_VFS_VOLUME_KIND_FLOPPY:
      return "gnome-dev-floppy";
    case DRAVIK_VFS_VOLUME_KIND_HARDDISK:
      return "gnome-dev-harddisk";
    case DRAVIK_VFS_VOLUME_KIND_USBSTICK:
      return either(icon_theme, "gnome-dev-removable-usb", "gnome-dev-harddisk-usb");
    case DRAVIK_VFS_VOLUME_KIND_AUDIO_PLAYER:
      return "gnome-dev-ipod";
    case DRAVIK_VFS_VOLUME_KIND_AUDIO_CD:
      return either(icon_theme, "gnome-dev-cdrom-audio", "gnome-dev-cdrom");
    case DRAVIK_VFS_VOLUME_KIND_MEMORY_CARD:
    case DRAVIK_VFS_VOLUME_KIND_REMOVABLE_DISK:
      return "gnome-dev-removable";
    default:
      return "gnome-fs-blockdev";
  }
}

typedef gboolean (*VolumeOperation)(DravikVfsVolume* volume, GtkWidget* window, GError** error);

// Runs one back end operation between its signals. done_signal is an index into volume_signals and
// is emitted only on success, whereas pre-unmount goes out before the attempt, so its handlers
// must expect that the volume may stay mounted after all.
gboolean run_operation(DravikVfsVolume* volume, GtkWidget* window, VolumeOperation operation, guint done_signal,
                       gboolean pre_unmount, GError** error) {
  // Emitted first so that handlers can let go of files on the volume before the back end starts.
  if (pre_unmount) g_signal_emit(volume, volume_signals[PRE_UNMOUNT], 0);
  // An unrealized widget has no GdkWindow to carry a cursor, so the cursor steps are skipped for
  // it as well as for a null window.
  gboolean realized = window != nullptr && ruk_widget_is_realized(window);
  if (realized) {
    GdkCursor* cursor = gdk_cursor_new(GDK_WATCH);
    gdk_window_set_cursor(gtk_widget_get_window(window), cursor);
    // The GdkWindow holds its own reference, so the local one can be dropped at once.
    gdk_cursor_unref(cursor);
    // The operation may keep the main loop from running; without the flush the cursor request
    // could sit in the output buffer until it is over.
    gdk_flush();
  }
  // A back end may leave an operation null; the caller then gets FALSE with G_FILE_ERROR_NOSYS.
  gboolean ok = operation != nullptr ? operation(volume, window, error) : FALSE;
  if (operation == nullptr)
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, "Operation not supported");
  // A null cursor makes the window use its parent's cursor again. This happens on failure too.
  if (realized) gdk_window_set_cursor(gtk_widget_get_window(window), nullptr);
  if (ok) g_signal_emit(volume, volume_signals[done_signal], 0);
  return ok;
}

}  // namespace

// Abstract, so g_object_new works only on a derived type that supplies the class operations.
G_DEFINE_ABSTRACT_TYPE(DravikVfsVolume, dravik_vfs_volume, G_TYPE_OBJECT)

static void dravik_vfs_volume_class_init(DravikVfsVolumeClass* klass) {
  GType type = G_TYPE_FROM_CLASS(klass);
  // With G_SIGNAL_RUN_LAST the class handler at the given offset runs after handlers connected
  // normally; a null slot is skipped.
  volume_signals[CHANGED] = g_signal_new("changed", type, G_SIGNAL_RUN_LAST,
                                         G_STRUCT_OFFSET(DravikVfsVolumeClass, changed), nullptr, nullptr,
                                         g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  volume_signals[MOUNTED] = g_signal_new("mounted", type, G_SIGNAL_RUN_LAST,
                                         G_STRUCT_OFFSET(DravikVfsVolumeClass, mounted), nullptr, nullptr,
                                         g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  volume_signals[PRE_UNMOUNT] = g_signal_new("pre-unmount", type, G_SIGNAL_RUN_LAST,
                                             G_STRUCT_OFFSET(DravikVfsVolumeClass, pre_unmount), nullptr,
                                             nullptr, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  volume_signals[UNMOUNTED] = g_signal_new("unmounted", type, G_SIGNAL_RUN_LAST,
                                           G_STRUCT_OFFSET(DravikVfsVolumeClass, unmounted), nullptr, nullptr,
                                           g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

static void dravik_vfs_volume_init(DravikVfsVolume*) {}

// The kind operation is called without a null test, as are those for name, status, mount point and
// ejectability, so each back end has to fill these five.
DravikVfsVolumeKind dravik_vfs_volume_get_kind(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), DRAVIK_VFS_VOLUME_KIND_UNKNOWN);
  return DRAVIK_VFS_VOLUME_GET_CLASS(volume)->get_kind(volume);
}

const gchar* dravik_vfs_volume_get_name(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), nullptr);
  return DRAVIK_VFS_VOLUME_GET_CLASS(volume)->get_name(volume);
}

DravikVfsVolumeStatus dravik_vfs_volume_get_status(DravikVfsVolume* volume) {
  // Zero has no flag bit set, so a failed check reads as not mounted, not present and not
  // mountable.
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), static_cast<DravikVfsVolumeStatus>(0));
  return DRAVIK_VFS_VOLUME_GET_CLASS(volume)->get_status(volume);
}

DravikVfsPath* dravik_vfs_volume_get_mount_point(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), nullptr);
  return DRAVIK_VFS_VOLUME_GET_CLASS(volume)->get_mount_point(volume);
}

gboolean dravik_vfs_volume_is_ejectable(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  return DRAVIK_VFS_VOLUME_GET_CLASS(volume)->is_ejectable(volume);
}

// Relies on the enum order: each value from CDROM through DVDPLUSRW counts as a disc, so a kind
// inserted between them becomes one too. Audio CD is compared separately.
gboolean dravik_vfs_volume_is_disc(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  DravikVfsVolumeKind kind = dravik_vfs_volume_get_kind(volume);
  return (kind >= DRAVIK_VFS_VOLUME_KIND_CDROM && kind <= DRAVIK_VFS_VOLUME_KIND_DVDPLUSRW) ||
         kind == DRAVIK_VFS_VOLUME_KIND_AUDIO_CD;
}

gboolean dravik_vfs_volume_is_mounted(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  return (dravik_vfs_volume_get_status(volume) & DRAVIK_VFS_VOLUME_STATUS_MOUNTED) != 0;
}

gboolean dravik_vfs_volume_is_present(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  return (dravik_vfs_volume_get_status(volume) & DRAVIK_VFS_VOLUME_STATUS_PRESENT) != 0;
}

gboolean dravik_vfs_volume_is_mountable(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  return (dravik_vfs_volume_get_status(volume) & DRAVIK_VFS_VOLUME_STATUS_MOUNTABLE) != 0;
}

// Also depends on enum order: everything from CDROM through REMOVABLE_DISK counts, except the hard
// disk, which is taken out by name.
gboolean dravik_vfs_volume_is_removable(DravikVfsVolume* volume) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  DravikVfsVolumeKind kind = dravik_vfs_volume_get_kind(volume);
  return kind >= DRAVIK_VFS_VOLUME_KIND_CDROM && kind <= DRAVIK_VFS_VOLUME_KIND_REMOVABLE_DISK &&
         kind != DRAVIK_VFS_VOLUME_KIND_HARDDISK;
}

// With valid arguments the result is never null, though the final fallback may be a name the theme
// cannot draw.
const gchar* dravik_vfs_volume_lookup_icon_name(DravikVfsVolume* volume, GtkIconTheme* icon_theme) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), nullptr);
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), nullptr);
  DravikVfsVolumeClass* klass = DRAVIK_VFS_VOLUME_GET_CLASS(volume);
  if (klass->lookup_icon_name != nullptr) {
    const gchar* name = klass->lookup_icon_name(volume, icon_theme);
    // The back end's answer is trusted as it stands and not checked against the theme; null means
    // it has no preference.
    if (name != nullptr) return name;
  }
  const gchar* name = icon_for_kind(dravik_vfs_volume_get_kind(volume), icon_theme);
  if (const gchar* found = ruk_icon_names_resolve(icon_theme, name)) return found;
  if (const gchar* found = ruk_icon_names_resolve(icon_theme, "gnome-fs-blockdev")) return found;
  return "gnome-fs-blockdev";
}

// Uses the same two signals as unmounting, so a listener needs no separate case for ejection.
// Whether the volume is ejectable is not asked here.
gboolean dravik_vfs_volume_eject(DravikVfsVolume* volume, GtkWidget* window, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal_return_val_if_fail(window == NULL || GTK_IS_WINDOW (window), FALSE);
  return run_operation(volume, window, DRAVIK_VFS_VOLUME_GET_CLASS(volume)->eject, UNMOUNTED, TRUE, error);
}

// Has no signal ahead of the attempt; only "mounted" follows, on success.
gboolean dravik_vfs_volume_mount(DravikVfsVolume* volume, GtkWidget* window, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal_return_val_if_fail(window == NULL || GTK_IS_WINDOW (window), FALSE);
  return run_operation(volume, window, DRAVIK_VFS_VOLUME_GET_CLASS(volume)->mount, MOUNTED, FALSE, error);
}

gboolean dravik_vfs_volume_unmount(DravikVfsVolume* volume, GtkWidget* window, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME (volume), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal_return_val_if_fail(window == NULL || GTK_IS_WINDOW (window), FALSE);
  return run_operation(volume, window, DRAVIK_VFS_VOLUME_GET_CLASS(volume)->unmount, UNMOUNTED, TRUE, error);
}

// Handlers see the change before the trash rescans its mounts. run_operation does no rescan
// itself, so the trash learns of a mount or unmount through this call.
void _dravik_vfs_volume_changed(DravikVfsVolume* volume) {
  kal_return_if_fail(DRAVIK_VFS_IS_VOLUME (volume));
  g_signal_emit(volume, volume_signals[CHANGED], 0);
  _dravik_vfs_io_trash_rescan_mounts();
}

// For unmounts that do not start in run_operation, which already emits this signal; calling it
// from inside an unmount or eject operation would emit it twice.
void _dravik_vfs_volume_pre_unmount(DravikVfsVolume* volume) {
  kal_return_if_fail(DRAVIK_VFS_IS_VOLUME (volume));
  g_signal_emit(volume, volume_signals[PRE_UNMOUNT], 0);
}
