// Anything that can open files: a name, an icon, a command line with
// desktop-entry field codes and a set of flags. Handlers are immutable once
// constructed, so they may be shared between threads without a lock.
#pragma once

#include <gdk/gdk.h>
#include <glib-object.h>
#include <gtk/gtk.h>

#include "config/kal-holders.h"
#include "vfs/paths/dravik-vfs-enum-types.h"

G_BEGIN_DECLS

#define DRAVIK_VFS_TYPE_MIME_HANDLER (dravik_vfs_mime_handler_get_type())
#define DRAVIK_VFS_MIME_HANDLER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MIME_HANDLER, DravikVfsMimeHandler))
#define DRAVIK_VFS_MIME_HANDLER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_MIME_HANDLER, DravikVfsMimeHandlerClass))
#define DRAVIK_VFS_IS_MIME_HANDLER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MIME_HANDLER))
#define DRAVIK_VFS_IS_MIME_HANDLER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_VFS_TYPE_MIME_HANDLER))
#define DRAVIK_VFS_MIME_HANDLER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_MIME_HANDLER, DravikVfsMimeHandlerClass))

typedef struct _DravikVfsMimeHandler DravikVfsMimeHandler;
typedef struct _DravikVfsMimeHandlerClass DravikVfsMimeHandlerClass;

struct _DravikVfsMimeHandlerClass {
  GObjectClass __parent__;
};

struct _DravikVfsMimeHandler {
  GObject __parent__;

  DravikVfsMimeHandlerFlags flags;
  gchar* binary;  // base name of the command's first word, or NULL
  gchar* command;
  gchar* name;
  gchar* icon;
};

GType dravik_vfs_mime_handler_get_type(void) G_GNUC_CONST;

const gchar* dravik_vfs_mime_handler_get_command(const DravikVfsMimeHandler* mime_handler);
DravikVfsMimeHandlerFlags dravik_vfs_mime_handler_get_flags(const DravikVfsMimeHandler* mime_handler);
const gchar* dravik_vfs_mime_handler_get_name(const DravikVfsMimeHandler* mime_handler);

// The icon when it is an absolute file or the theme knows it, else the
// program's name when the theme knows that; NULL otherwise. Borrowed.
const gchar* dravik_vfs_mime_handler_lookup_icon_name(const DravikVfsMimeHandler* mime_handler,
                                                      GtkIconTheme* icon_theme);

// Runs the handler on a list of DravikVfsPath (NULL screen: the default
// one). Without multi support, one process per path, stopping at the first
// failure.
gboolean dravik_vfs_mime_handler_exec(DravikVfsMimeHandler* mime_handler, GdkScreen* screen, GList* path_list,
                                      GError** error);
gboolean dravik_vfs_mime_handler_exec_with_env(DravikVfsMimeHandler* mime_handler, GdkScreen* screen,
                                               GList* path_list, gchar** envp, GError** error);
// One run with the whole list.
gboolean dravik_vfs_mime_handler_execute(DravikVfsMimeHandler* mime_handler, GdkScreen* screen, GList* path_list,
                                         gchar** envp, GError** error);

G_END_DECLS
