// Icon themes with emblems for the emblem chooser and the properties
// dialog: small coloured squares in the "Emblems" context of a theme made
// in the test's data folder, the automatic emblems among them, and one
// picture that does not load.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"

namespace kal::test {

inline void write_text(const std::string& file, const std::string& text) {
  gchar* dir = g_path_get_dirname(file.c_str());
  g_mkdir_with_parents(dir, 0755);
  g_free(dir);
  EXPECT_TRUE(g_file_set_contents(file.c_str(), text.data(), gssize(text.size()), nullptr)) << file;
}

// Writes theme NAME below HOME/.local/share/icons with the given emblems
// (a name ending in "!" gets a file that is no picture).
inline void write_emblem_theme(const std::string& home, const std::string& name,
                               const std::vector<std::string>& emblems) {
  std::string dir = home + "/.local/share/icons/" + name;
  write_text(dir + "/index.theme",
                   "[Icon Theme]\nName=" + name + "\nInherits=kaltest\nDirectories=48x48/emblems\n\n"
                   "[48x48/emblems]\nSize=48\nContext=Emblems\nType=Fixed\n");
  g_mkdir_with_parents((dir + "/48x48/emblems").c_str(), 0755);
  guint32 colour = 0x3060c0ff;
  for (std::string emblem : emblems) {
    bool broken = !emblem.empty() && emblem.back() == '!';
    if (broken) emblem.pop_back();
    std::string file = dir + "/48x48/emblems/" + emblem + ".png";
    if (broken) {
      write_text(file, "not a picture");
      continue;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 48);
    gdk_pixbuf_fill(pixbuf, colour);
    colour += 0x2a1a0000;
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr)) << file;
    g_object_unref(pixbuf);
  }
}

// Makes theme NAME the one of the default screen.
inline void use_icon_theme(const std::string& home, const std::string& name) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  std::string icons = home + "/.local/share/icons";
  gchar** path = nullptr;
  gint n = 0;
  gtk_icon_theme_get_search_path(theme, &path, &n);
  bool known = false;
  for (gint i = 0; i < n; ++i) known = known || icons == path[i];
  g_strfreev(path);
  if (!known) gtk_icon_theme_prepend_search_path(theme, icons.c_str());
  g_object_set(gtk_settings_get_default(), "gtk-icon-theme-name", name.c_str(), nullptr);
  gtk_icon_theme_rescan_if_needed(theme);
}

// A gtkrc at FILE for programs the test starts, selecting theme NAME.
inline std::string write_theme_gtkrc(const std::string& file, const std::string& name) {
  write_text(file, "gtk-icon-theme-name = \"" + name + "\"\n");
  return file;
}

}  // namespace kal::test
