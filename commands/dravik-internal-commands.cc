/*
 * Walks a fixed table that pairs each command name with its main function and registers the pairs
 * one by one; a refused name is logged with g_critical and the loop goes on.
 */
#include "commands/dravik-internal-commands.h"

#include "vfs/dravik-vfs-internal-commands.h"

void dravik_internal_commands_register(void) {
  struct Tool {
    const gchar* name;
    DravikVfsInternalCommandMain main_func;
  };
  static const Tool tools[] = {
      {"kalmora-vfs-mime-cleaner-1", dravik_vfs_mime_cleaner_main},
      {"kalmora-sendto-email", dravik_sendto_email_main},
      {"kalmora-vfs-pixbuf-thumbnailer-1", dravik_vfs_pixbuf_thumbnailer_main},
  };
  for (const Tool& tool : tools)
    if (!dravik_vfs_register_internal_command(tool.name, tool.main_func))
      g_critical("The table of internal commands has no \"%s\"", tool.name);
}
