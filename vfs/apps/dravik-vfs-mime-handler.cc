#include "vfs/apps/dravik-vfs-mime-handler.h"
#include "vfs/apps/dravik-vfs-mime-handler-private.h"

#include <glib/gi18n-lib.h>
#include <string.h>

#include "config/kal-check.h"
#include "vfs/apps/dravik-vfs-exec-private.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

enum {
  PROP_0,
  PROP_COMMAND,
  PROP_FLAGS,
  PROP_ICON,
  PROP_NAME,
};

GObjectClass* parent_class = nullptr;

void set_command(DravikVfsMimeHandler* handler, const gchar* command) {
  g_free(handler->binary);
  handler->binary = nullptr;
  g_free(handler->command);
  handler->command = g_strdup(command);
  gchar** argv = nullptr;
  if (command != nullptr && g_shell_parse_argv(command, nullptr, &argv, nullptr)) {
    handler->binary = g_path_get_basename(argv[0]);
    g_strfreev(argv);
  }
}

void set_icon(DravikVfsMimeHandler* handler, const gchar* icon) {
  g_free(handler->icon);
  handler->icon = g_strdup(icon);
  // Themed names come without the extension some entries add.
  if (icon != nullptr && !g_path_is_absolute(icon)) {
    gsize length = strlen(icon);
    if (length > 4 && strcmp(icon + length - 4, ".png") == 0) handler->icon[length - 4] = '\0';
  }
}

void dravik_vfs_mime_handler_finalize(GObject* object) {
  DravikVfsMimeHandler* handler = DRAVIK_VFS_MIME_HANDLER(object);
  g_free(handler->binary);
  g_free(handler->command);
  g_free(handler->name);
  g_free(handler->icon);
  parent_class->finalize(object);
}

void dravik_vfs_mime_handler_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  DravikVfsMimeHandler* handler = DRAVIK_VFS_MIME_HANDLER(object);
  switch (prop_id) {
    case PROP_COMMAND:
      g_value_set_string(value, handler->command);
      break;
    case PROP_FLAGS:
      g_value_set_flags(value, handler->flags);
      break;
    case PROP_ICON:
      g_value_set_string(value, handler->icon);
      break;
    case PROP_NAME:
      g_value_set_string(value, handler->name);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void dravik_vfs_mime_handler_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  DravikVfsMimeHandler* handler = DRAVIK_VFS_MIME_HANDLER(object);
  switch (prop_id) {
    case PROP_COMMAND:
      set_command(handler, g_value_get_string(value));
      break;
    case PROP_FLAGS:
      handler->flags = DravikVfsMimeHandlerFlags(g_value_get_flags(value));
      break;
    case PROP_ICON:
      set_icon(handler, g_value_get_string(value));
      break;
    case PROP_NAME:
      g_free(handler->name);
      handler->name = g_value_dup_string(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void dravik_vfs_mime_handler_class_init(DravikVfsMimeHandlerClass* klass) {
  parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_vfs_mime_handler_finalize;
  gobject_class->get_property = dravik_vfs_mime_handler_get_property;
  gobject_class->set_property = dravik_vfs_mime_handler_set_property;

  auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_COMMAND,
                                  g_param_spec_string("command", _("Command"),
                                                      _("The command to run the mime handler"), nullptr, flags));
  g_object_class_install_property(gobject_class, PROP_FLAGS,
                                  g_param_spec_flags("flags", _("Flags"), _("The flags for the mime handler"),
                                                     DRAVIK_VFS_TYPE_MIME_HANDLER_FLAGS, 0, flags));
  g_object_class_install_property(gobject_class, PROP_ICON,
                                  g_param_spec_string("icon", _("Icon"), _("The icon of the mime handler"), nullptr,
                                                      flags));
  g_object_class_install_property(gobject_class, PROP_NAME,
                                  g_param_spec_string("name", _("Name"), _("The name of the mime handler"), nullptr,
                                                      flags));
}

}  // namespace

GType dravik_vfs_mime_handler_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = dravik_vfs_type_register_simple(G_TYPE_OBJECT, "DravikVfsMimeHandler",
                                              sizeof(DravikVfsMimeHandlerClass),
                                              reinterpret_cast<gpointer>(dravik_vfs_mime_handler_class_init),
                                              sizeof(DravikVfsMimeHandler), nullptr);
    g_once_init_leave(&type, t);
  }
  return type;
}

const gchar* dravik_vfs_mime_handler_get_command(const DravikVfsMimeHandler* mime_handler) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_HANDLER (mime_handler), NULL);
  return mime_handler->command;
}

DravikVfsMimeHandlerFlags dravik_vfs_mime_handler_get_flags(const DravikVfsMimeHandler* mime_handler) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_HANDLER (mime_handler), DravikVfsMimeHandlerFlags(0));
  return mime_handler->flags;
}

const gchar* dravik_vfs_mime_handler_get_name(const DravikVfsMimeHandler* mime_handler) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_HANDLER (mime_handler), NULL);
  return mime_handler->name;
}

const gchar* dravik_vfs_mime_handler_lookup_icon_name(const DravikVfsMimeHandler* mime_handler,
                                                      GtkIconTheme* icon_theme) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_HANDLER (mime_handler), NULL);
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  const gchar* icon = mime_handler->icon;
  if (icon != nullptr && (g_path_is_absolute(icon) || gtk_icon_theme_has_icon(icon_theme, icon))) return icon;
  if (mime_handler->binary != nullptr && gtk_icon_theme_has_icon(icon_theme, mime_handler->binary))
    return mime_handler->binary;
  return nullptr;
}

gboolean _dravik_vfs_mime_handler_build_argv(DravikVfsMimeHandler* mime_handler, GList* path_list, gint* argc,
                                             gchar*** argv, gchar** working_directory, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_HANDLER (mime_handler), FALSE);
  const gchar* command = mime_handler->command != nullptr ? mime_handler->command : "";
  gboolean terminal = (mime_handler->flags & DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL) != 0;
  if (!dravik_vfs_exec_parse(command, TRUE, path_list, mime_handler->icon, mime_handler->name, nullptr, terminal,
                             argc, argv, error))
    return FALSE;

  *working_directory = nullptr;
  if (path_list != nullptr) {
    auto* first = static_cast<DravikVfsPath*>(path_list->data);
    GError* folder_error = nullptr;
    *working_directory = _dravik_vfs_exec_local_folder(first, &folder_error);
    if (folder_error != nullptr) {
      g_propagate_error(error, folder_error);
      g_strfreev(*argv);
      *argv = nullptr;
      return FALSE;
    }
  }
  return TRUE;
}

gboolean dravik_vfs_mime_handler_execute(DravikVfsMimeHandler* mime_handler, GdkScreen* screen, GList* path_list,
                                         gchar** envp, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_HANDLER (mime_handler), FALSE);
  gchar** argv = nullptr;
  gchar* working_directory = nullptr;
  if (!_dravik_vfs_mime_handler_build_argv(mime_handler, path_list, nullptr, &argv, &working_directory, error))
    return FALSE;
  gboolean result = dravik_vfs_exec_on_screen(
      screen, working_directory, argv, envp, G_SPAWN_SEARCH_PATH,
      (mime_handler->flags & DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY) != 0, mime_handler->icon, error);
  g_strfreev(argv);
  g_free(working_directory);
  return result;
}

gboolean dravik_vfs_mime_handler_exec_with_env(DravikVfsMimeHandler* mime_handler, GdkScreen* screen,
                                               GList* path_list, gchar** envp, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_HANDLER (mime_handler), FALSE);
  kal_return_val_if_fail(screen == NULL || GDK_IS_SCREEN (screen), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  if (screen == nullptr) screen = gdk_screen_get_default();

  if ((mime_handler->flags & DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI) != 0 || path_list == nullptr)
    return dravik_vfs_mime_handler_execute(mime_handler, screen, path_list, envp, error);

  gboolean result = TRUE;
  for (GList* l = path_list; l != nullptr && result; l = l->next) {
    GList one = {l->data, nullptr, nullptr};
    result = dravik_vfs_mime_handler_execute(mime_handler, screen, &one, envp, error);
  }
  return result;
}

gboolean dravik_vfs_mime_handler_exec(DravikVfsMimeHandler* mime_handler, GdkScreen* screen, GList* path_list,
                                      GError** error) {
  return dravik_vfs_mime_handler_exec_with_env(mime_handler, screen, path_list, nullptr, error);
}
