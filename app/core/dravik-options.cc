/*
 * Holds the command line state of the program and turns argv into it. Parsing fills the opt_
 * variables through the option table, and the file list depends on them. The order of calls
 * matters: the internal command check looks at the raw argv and must precede parsing, which
 * removes the options, and the implications must be applied before the file list is built.
 */
#include "app/core/dravik-options.h"

#include <glib/gi18n-lib.h>
#include <gtk/gtk.h>

#include <cstring>

const gchar* dravik_program_name = nullptr;

gchar* opt_internal_command = nullptr;
gboolean opt_bulk_rename = FALSE;
gboolean opt_bulk_rename_native = FALSE;
gboolean opt_settings = FALSE;
gboolean opt_desktop = FALSE;
gboolean opt_daemon = FALSE;
gchar* opt_sm_client_id = nullptr;
gboolean opt_quit = FALSE;
gboolean opt_version = FALSE;

// N_ only marks the texts for extraction; the lookup happens when the help is printed.
const GOptionEntry dravik_option_entries[] = {
    {"internal-command", 0, 0, G_OPTION_ARG_STRING, &opt_internal_command,
     N_("Invoke the specified internal command"), nullptr},
    {"bulk-rename", 'B', 0, G_OPTION_ARG_NONE, &opt_bulk_rename,
     N_("Open the bulk rename dialog in standalone mode"), nullptr},
    {"bulk-rename-native", 'N', 0, G_OPTION_ARG_NONE, &opt_bulk_rename_native,
     N_("Open the bulk rename dialog as if it were launched from Kalmora"), nullptr},
    {"settings", 'S', 0, G_OPTION_ARG_NONE, &opt_settings, N_("Show the preferences dialog"), nullptr},
    {"desktop", 'D', 0, G_OPTION_ARG_NONE, &opt_desktop, N_("Launch Kalmora as a desktop manager"), nullptr},
    {"daemon", 0, 0, G_OPTION_ARG_NONE, &opt_daemon, N_("Run in daemon mode (not supported)"), nullptr},
    {"sm-client-id", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, &opt_sm_client_id, nullptr, nullptr},
    {"quit", 'q', 0, G_OPTION_ARG_NONE, &opt_quit, N_("Quit a running Kalmora instance (not supported)"), nullptr},
    {"version", 'V', 0, G_OPTION_ARG_NONE, &opt_version, N_("Print version information and exit"), nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

void dravik_options_set_program_name(int argc, char** argv) {
  // Only the pointer is kept, so argv[0] must outlive every use of the name.
  dravik_program_name = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : "Kalmora";
}

gboolean dravik_options_is_internal_command(int argc, char** argv) {
  return (argc > 2 && std::strcmp(argv[1], "--internal-command") == 0) ? TRUE : FALSE;
}

void dravik_options_apply_implications(void) {
  if (opt_bulk_rename_native) opt_bulk_rename = TRUE;
}

gchar* dravik_options_version_line(const gchar* velk_version) {
  return g_strdup_printf("%s %s (Velk %s)\n\n", "Kalmora", KAL_VERSION, velk_version);
}

gchar* dravik_options_init_failure_message(const GError* error, const gchar* display_name) {
  if (error != nullptr) return g_strdup_printf("Kalmora: %s\n", error->message);
  // A NULL name must not reach %s, so a space is printed instead.
  return g_strdup_printf("Kalmora: Failed to open display: %s\n", display_name ? display_name : " ");
}

gboolean dravik_options_init_gtk(int* argc, char*** argv, gchar** failure_message) {
  // gtk_init_with_args in two steps: GTK reports a display it cannot open
  // as a parse error of its own wording, and start-up tells the two apart.
  GOptionContext* context = g_option_context_new(_(DRAVIK_OPTIONS_PARAMETER_STRING));
  // FALSE keeps GTK from opening the display during the parse, which leaves that failure to the
  // separate step below.
  g_option_context_add_group(context, gtk_get_option_group(FALSE));
  g_option_context_set_translation_domain(context, "Kalmora");
  g_option_context_add_main_entries(context, dravik_option_entries, "Kalmora");
  GError* error = nullptr;
  gboolean parsed = g_option_context_parse(context, argc, argv, &error);
  g_option_context_free(context);
  if (!parsed) {
    *failure_message = dravik_options_init_failure_message(error, nullptr);
    g_clear_error(&error);
    return FALSE;
  }
  // Comes after the parse because GTK's own options can name the display to open.
  if (gdk_display_open_default_libgtk_only() == nullptr) {
    *failure_message = dravik_options_init_failure_message(nullptr, gdk_get_display_arg_name());
    return FALSE;
  }
  return TRUE;
}

gchar** dravik_options_file_list(int argc, char** argv, const gchar* working_directory) {
  if (argc >= 2) {
    // Room for argc - 1 copies plus the terminator: argc 3 gives two strings and a zeroed third
    // slot.
    gchar** list = g_new0(gchar*, argc);
    for (int i = 1; i < argc; ++i) list[i - 1] = g_strdup(argv[i]);
    return list;
  }
  // The single zeroed slot is the terminator. This test comes first, so bulk rename together with
  // daemon still gives an empty vector, not NULL.
  if (opt_bulk_rename) return g_new0(gchar*, 1);
  if (opt_daemon) return nullptr;
  gchar** list = g_new0(gchar*, 2);
  list[0] = g_strdup(working_directory);
  return list;
}
