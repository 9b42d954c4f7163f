// Probe command of the icon factory: a file's icon or thumbnail as a view
// would get it, saved as a PNG.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/dravik-file.h"
#include "app/core/dravik-icon-factory.h"
#include "app/core/dravik-util.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "widgets/ruk-icon-names.h"

namespace {

// Time for a thumbnail to be made (a thumbnailer program may be slow).
constexpr gint64 kWaitMax = 60 * G_USEC_PER_SEC;

// Whether PIXBUF is one of the theme's icons for FILE rather than the
// fallback: the factory hands out its cached object again for the name
// it came from (the fallback is never cached).
bool themed(DravikIconFactory* factory, DravikFile* file, GdkPixbuf* pixbuf, gint size) {
  GtkIconTheme* theme = dravik_icon_factory_get_icon_theme(factory);
  for (const gchar* name : {dravik_vfs_info_get_custom_icon(file->info), "gnome-fs-loading-icon",
                            dravik_file_get_icon_name(file, DRAVIK_FILE_ICON_STATE_DEFAULT, theme)}) {
    if (name == nullptr) continue;
    auto again = kal::adopt(dravik_icon_factory_load_icon(factory, name, size, FALSE));
    if (again.get() == pixbuf) return true;
  }
  return false;
}

// FILE SIZE OUT: KIND WIDTH HEIGHT, KIND "thumbnail" or "icon".
int cmd_icon(int argc, char** argv) {
  if (argc != 4) return kal::probe::usage_error(argv[0]);
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || size < 1 || size > 2048) return kal::probe::usage_error(argv[0]);

  // Without a display the icons come from a theme object of our own.
  kal::Ref<GtkIconTheme> theme;
  if (gtk_init_check(nullptr, nullptr)) {
    // As the program starts: the system's default theme when none is set.
    ruk_icon_names_follow_system_theme(gdk_screen_get_default());
    theme = kal::ref(gtk_icon_theme_get_default());
  } else {
    theme = kal::adopt(gtk_icon_theme_new());
    const gchar* name = g_getenv("KALMORA_PROBE_ICON_THEME");
    gtk_icon_theme_set_custom_theme(theme.get(), name ? name : "hicolor");
  }
  // The program's own icons (the loading icon) as the build tree has them.
  gtk_icon_theme_append_search_path(theme.get(), KAL_SOURCE_DIR "/data/icons");

  kal::probe::VfsLayer layer;
  const char* name = argv[1];
  kal::GChars absolute(dravik_util_has_uri_scheme(name) || g_path_is_absolute(name) ? g_strdup(name)
                                                                                    : g_canonicalize_filename(name, nullptr));
  kal::Error error;
  auto file = kal::adopt(dravik_file_get_for_uri(absolute.get(), error.out()));
  if (!file) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(theme.get()));
  g_object_set(factory.get(), "show-thumbnails", TRUE, nullptr);

  // As a view does: the loading icon first, then, each time the file
  // changes (a thumbnail arrived), the icon again, until nothing is on
  // order any more.
  int changes = 0;
  kal::Connection changed(file.get(), g_signal_connect_swapped(file.get(), "changed",
                                                               G_CALLBACK(+[](int* count) { ++*count; }), &changes));
  auto pixbuf = kal::adopt(dravik_icon_factory_load_file_icon(factory.get(), file.get(), DRAVIK_FILE_ICON_STATE_DEFAULT,
                                                              gint(size)));
  const gint64 deadline = g_get_monotonic_time() + kWaitMax;
  while (dravik_file_get_thumb_state(file.get()) == DRAVIK_FILE_THUMB_STATE_LOADING &&
         g_get_monotonic_time() < deadline) {
    const int seen = changes;
    while (changes == seen && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    pixbuf = kal::adopt(dravik_icon_factory_load_file_icon(factory.get(), file.get(), DRAVIK_FILE_ICON_STATE_DEFAULT,
                                                            gint(size)));
  }
  if (!gdk_pixbuf_save(pixbuf.get(), argv[3], "png", error.out(), NULL)) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  const bool thumbnail = g_object_get_data(G_OBJECT(pixbuf.get()), "dravik-icon-thumb-path") != nullptr;
  const char* kind =
      thumbnail ? "thumbnail" : themed(factory.get(), file.get(), pixbuf.get(), gint(size)) ? "icon" : "fallback";
  std::printf("%s\t%d\t%d\n", kind, gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()));
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("icon", "FILE SIZE OUT.png", cmd_icon);
