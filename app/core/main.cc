// The program's entry point: brings the libraries up in a fixed order, runs
// an internal command or the file manager, and shuts everything down again.
#include <glib/gi18n-lib.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-options.h"
#include "app/core/dravik-stock.h"
#include "app/core/dravik-value-transforms.h"
#include "commands/dravik-internal-commands.h"
#include "config/reloc.h"
#include "config/velk-utils.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions/dravik-builtin-extensions.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "widgets/ruk-icon-names.h"
#include "widgets/ruk-utils.h"

int main(int argc, char** argv) {
  // The GLib thread system initialises itself (GLib 2.32 and later).

  dravik_options_set_program_name(argc, argv);

  // The executable lives in the installation's program directory; every
  // built-in directory moves along with it (and is registered with the
  // resource look-up when the installation is not under /usr).
  reloc_init_program_path(dravik_program_name);
  reloc_init(dravik_program_name, RELOC_BINDIR);
  ruk_set_data_dir(reloc_get_dir(RELOC_DATADIR));

  // The internal tools run without GTK; only the exact word counts.
  dravik_internal_commands_register();
  if (dravik_options_is_internal_command(argc, argv))
    return dravik_vfs_run_internal_command(argv[2], argc - 2, argv + 2);

  dravik_builtin_extensions_register();

  g_set_application_name(_("Kalmora"));

  velk_textdomain("Kalmora", reloc_get_dir(RELOC_LOCALEDIR), "UTF-8");

  gchar* failure = nullptr;
  if (!dravik_options_init_gtk(&argc, &argv, &failure)) {
    std::fputs(failure, stderr);
    g_free(failure);
    return 1;
  }

  dravik_options_apply_implications();

  if (opt_version) {
    gchar* line = dravik_options_version_line(velk_version_string());
    std::fputs(line, stdout);
    g_free(line);
    return 0;
  }

  dravik_register_value_transforms();
  dravik_vfs_init();

  gchar* working_directory = g_get_current_dir();
  gchar** file_list = dravik_options_file_list(argc, argv, working_directory);

  // A new user's desktop often names no icon theme, and GTK's own fallback
  // holds almost nothing: the system's default theme stands in.
  if (GdkScreen* screen = gdk_screen_get_default()) ruk_icon_names_follow_system_theme(screen);
  dravik_stock_init();
  DravikApplication* application = dravik_application_get();
  gtk_window_set_default_icon_name("Kalmora");

  // First match wins.
  GError* error = nullptr;
  gboolean dispatched = TRUE;
  if (opt_bulk_rename) {
    dispatched = dravik_application_bulk_rename(application, working_directory, file_list, !opt_bulk_rename_native,
                                                nullptr, FALSE, &error);
  } else if (opt_settings) {
    GtkWidget* dialog = _dravik_seam_preferences_dialog_new(nullptr, &error);
    dispatched = dialog != nullptr;
    if (dialog != nullptr) {
      gtk_widget_show(dialog);
      dravik_application_take_window(application, GTK_WINDOW(dialog));
    }
  } else if (file_list != nullptr) {
    dispatched = dravik_application_process_filenames(application, working_directory, file_list, nullptr, &error);
  }
  g_free(working_directory);
  g_strfreev(file_list);
  if (!dispatched) {
    std::fprintf(stderr, "Kalmora: %s\n", error->message);
    g_object_unref(application);
    dravikx_provider_factory_release_default();
    dravik_vfs_shutdown();
    g_error_free(error);
    return 1;
  }

  if (dravik_application_has_windows(application) || dravik_application_get_daemon(application)) gtk_main();

  // Its finalisation saves the accelerator map and destroys what is left
  // of its windows.
  g_object_unref(application);
  dravikx_provider_factory_release_default();
  dravik_vfs_shutdown();
  return 0;
}
