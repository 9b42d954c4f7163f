#include "app/core/dravik-stock.h"

#include <cstring>
#include <string>

#include "app/core/dravik-gtk-extensions.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-names.h"
#include "widgets/ruk-utils.h"

namespace {

struct StockIcon {
  const char* stock_id;
  const char* icon_name;
};

// In the order they are registered.
constexpr StockIcon kStockIcons[] = {
    {DRAVIK_STOCK_DOWNLOADS, "emblem-downloads"},
    {DRAVIK_STOCK_DOCUMENTS, "emblem-documents"},
    {DRAVIK_STOCK_PICTURES, "emblem-photos"},
    {DRAVIK_STOCK_PUBLIC, "emblem-shared"},
    {DRAVIK_STOCK_DESKTOP, "gnome-fs-desktop"},
    {DRAVIK_STOCK_HOME, "gnome-fs-home"},
    {DRAVIK_STOCK_SHORTCUTS, "stock_kalmora-shortcuts"},
    {DRAVIK_STOCK_TEMPLATES, "stock_kalmora-templates"},
    {DRAVIK_STOCK_TRASH_EMPTY, "gnome-fs-trash-empty"},
    {DRAVIK_STOCK_TRASH_FULL, "gnome-fs-trash-full"},
    {DRAVIK_STOCK_MUSIC, "audio-x-generic"},
    {DRAVIK_STOCK_VIDEOS, "video-x-generic"},
};

// Icons no common theme carries ("stock_kalmora-shortcuts" and friends)
// are installed below the data directory. That folder is in the theme's
// search path only for an installation under one of the XDG data
// directories, so a relocated one adds it here.
void add_own_icons_to_theme() {
  std::string own = std::string(ruk_get_data_dir()) + "/icons";
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  gchar** paths = nullptr;
  gint n_paths = 0;
  gtk_icon_theme_get_search_path(theme, &paths, &n_paths);
  bool present = false;
  for (gint n = 0; n < n_paths && !present; ++n) present = std::strcmp(paths[n], own.c_str()) == 0;
  g_strfreev(paths);
  if (!present) gtk_icon_theme_append_search_path(theme, own.c_str());
}

// Each id with the name its chain has in the theme now; an id whose icon
// the theme lacks altogether is left out (with the warning of the
// loadable-check), so GTK shows its "missing image" only where a caller
// insists.
void register_icons(GtkIconFactory* icon_factory, GtkIconTheme* theme) {
  for (const auto& icon : kStockIcons) {
    if (const gchar* name = ruk_icon_names_resolve(theme, icon.icon_name))
      dravik_gtk_icon_factory_insert_icon(icon_factory, icon.stock_id, name);
    else if (ruk_icon_is_loadable(icon.icon_name))
      dravik_gtk_icon_factory_insert_icon(icon_factory, icon.stock_id, icon.icon_name);
  }
}

}  // namespace

void dravik_stock_init(void) {
  add_own_icons_to_theme();
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  GtkIconFactory* icon_factory = gtk_icon_factory_new();
  register_icons(icon_factory, theme);
  gtk_icon_factory_add_default(icon_factory);
  // Another theme may name the same icons differently: the ids follow it.
  g_signal_connect_object(theme, "changed", G_CALLBACK(+[](GtkIconTheme* changed, GtkIconFactory* factory) {
                            register_icons(factory, changed);
                          }),
                          icon_factory, GConnectFlags(0));
  g_object_unref(icon_factory);
}
