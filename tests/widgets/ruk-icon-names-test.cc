// Icon names that hold on any theme: the chains from the names the program
// asks for to the standard names, the theme's own choice among them, and the
// system's default theme.
#include "widgets/ruk-icon-names.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

class RukIconNames : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }

  // A theme below DIR holding exactly these icons (and inheriting INHERITS).
  void make_theme(const std::string& dir, const std::string& name, const std::vector<std::string>& icons,
                  const std::string& inherits = "") {
    write_file(dir + "/" + name + "/index.theme",
               "[Icon Theme]\nName=" + name + "\n" + (inherits.empty() ? "" : "Inherits=" + inherits + "\n") +
                   "Directories=16x16/places\n\n[16x16/places]\nSize=16\n");
    const std::string base = path(dir + "/" + name + "/16x16/places");
    g_mkdir_with_parents(base.c_str(), 0755);
    auto pixbuf = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16));
    gdk_pixbuf_fill(pixbuf.get(), 0);
    for (const std::string& icon : icons)
      EXPECT_TRUE(gdk_pixbuf_save(pixbuf.get(), (base + "/" + icon + ".png").c_str(), "png", nullptr, NULL));
  }

  // A theme object that searches DIRS only.
  kal::Ref<GtkIconTheme> theme_in(const std::vector<std::string>& dirs, const char* name) {
    auto theme = kal::adopt(gtk_icon_theme_new());
    std::vector<const gchar*> search;
    for (const std::string& d : dirs) search.push_back(d.c_str());
    gtk_icon_theme_set_search_path(theme.get(), search.data(), gint(search.size()));
    if (name != nullptr) gtk_icon_theme_set_custom_theme(theme.get(), name);
    return theme;
  }

  // One of the themes the system has installed.
  static kal::Ref<GtkIconTheme> stock(const char* name) {
    auto theme = kal::adopt(gtk_icon_theme_new());
    gtk_icon_theme_set_custom_theme(theme.get(), name);
    return theme;
  }

  static std::vector<std::string> chain(const char* name) {
    std::vector<std::string> names;
    for (const gchar* const* n = ruk_icon_names_get_chain(name); *n != nullptr; ++n) names.push_back(*n);
    return names;
  }
};

TEST_F(RukIconNames, ChainsStartWithTheNameAskedFor) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(chain("gnome-fs-directory"), (Names{"gnome-fs-directory", "folder", "inode-directory"}));
  EXPECT_EQ(chain("gnome-fs-trash-full"), (Names{"gnome-fs-trash-full", "user-trash-full", "user-trash"}));
  EXPECT_EQ(chain("stock_folder-copy"), (Names{"stock_folder-copy", "edit-copy"}));
  // Legacy MIME names: the type, then its media's generic icon.
  EXPECT_EQ(chain("gnome-mime-text-plain"), (Names{"gnome-mime-text-plain", "text-plain", "text-x-generic"}));
  EXPECT_EQ(chain("gnome-mime-video"), (Names{"gnome-mime-video", "video-x-generic"}));
  // A name of no chain stands alone; the same array every time.
  EXPECT_EQ(chain("folder"), (Names{"folder"}));
  EXPECT_EQ(ruk_icon_names_get_chain("gnome-fs-home"), ruk_icon_names_get_chain(std::string("gnome-fs-home").c_str()));
}

// What the program asks for, on each stock theme of the system: a current
// theme draws it under the standard name, an older one under its own, and
// GTK's bare fallback theme has none of them.
TEST_F(RukIconNames, EveryNameTheProgramAsksForHoldsOnTheStockThemes) {
  struct Case {
    const char* name;
    const char* adwaita;
    const char* gnome;
  } cases[] = {
      {"gnome-fs-directory", "folder", "gnome-fs-directory"},
      {"gnome-fs-directory-accept", "folder-drag-accept", "gnome-fs-directory-accept"},
      {"gnome-fs-home", "user-home", "gnome-fs-home"},
      {"gnome-fs-desktop", "user-desktop", "gnome-fs-desktop"},
      {"gnome-fs-trash-empty", "user-trash", "gnome-fs-trash-empty"},
      {"gnome-fs-trash-full", "user-trash-full", "gnome-fs-trash-full"},
      {"gnome-fs-regular", "text-x-generic", "gnome-fs-regular"},
      {"gnome-fs-loading-icon", "image-loading", "gnome-fs-loading-icon"},
      {"gnome-dev-harddisk", "drive-harddisk", "gnome-dev-harddisk"},
      {"gnome-dev-cdrom", "media-optical", "gnome-dev-cdrom"},
      {"gnome-dev-removable", "drive-removable-media", "gnome-dev-removable"},
      {"gnome-mime-text-plain", "text-x-generic", "text-x-generic"},
      {"stock_folder-copy", "edit-copy", "edit-copy"},
      {"stock_folder-move", "edit-cut", "edit-cut"},
      {"emblem-noread", "emblem-unreadable", "emblem-noread"},
      {"emblem-nowrite", "emblem-readonly", "emblem-nowrite"},
      {"emblem-symbolic-link", "emblem-symbolic-link", "emblem-symbolic-link"},
      {"emblem-broken-link", "emblem-important", "emblem-important"},
  };
  auto adwaita = stock("Adwaita");
  auto gnome = stock("gnome");
  auto hicolor = stock("hicolor");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(ruk_icon_names_resolve(adwaita.get(), c.name), c.adwaita);
    EXPECT_STREQ(ruk_icon_names_resolve(gnome.get(), c.name), c.gnome);
    EXPECT_EQ(ruk_icon_names_resolve(hicolor.get(), c.name), nullptr);
    GtkIconInfo* info = ruk_icon_names_lookup(adwaita.get(), c.name, 48, GtkIconLookupFlags(0));
    ASSERT_NE(info, nullptr);
    auto pixbuf = kal::adopt(gtk_icon_info_load_icon(info, nullptr));
    gtk_icon_info_free(info);
    EXPECT_TRUE(pixbuf);
    EXPECT_EQ(ruk_icon_names_lookup(hicolor.get(), c.name, 48, GtkIconLookupFlags(0)), nullptr);
  }
}

// The theme's own order: an icon of the theme itself before one it
// inherits, and within one theme the old name first.
TEST_F(RukIconNames, TheThemesOwnIconsComeFirstThenTheOldName) {
  make_theme("icons", "old", {"gnome-fs-directory", "gnome-fs-home"});
  make_theme("icons", "current", {"folder"}, "old");
  make_theme("icons", "both", {"gnome-fs-directory", "folder"});
  const std::string dir = path("icons");
  auto current = theme_in({dir}, "current");
  auto both = theme_in({dir}, "both");
  EXPECT_STREQ(ruk_icon_names_resolve(current.get(), "gnome-fs-directory"), "folder");
  EXPECT_STREQ(ruk_icon_names_resolve(current.get(), "gnome-fs-home"), "gnome-fs-home");
  EXPECT_STREQ(ruk_icon_names_resolve(both.get(), "gnome-fs-directory"), "gnome-fs-directory");
  const gchar* names[] = {"nothing-here", "folder", "gnome-fs-directory", nullptr};
  EXPECT_STREQ(ruk_icon_names_choose(both.get(), names), "folder");
  EXPECT_STREQ(ruk_icon_names_choose(current.get(), names), "folder");
  const gchar* missing[] = {"nothing-here", nullptr};
  EXPECT_EQ(ruk_icon_names_choose(both.get(), missing), nullptr);

  // Kept until the theme changes; then asked again.
  gtk_icon_theme_set_custom_theme(current.get(), "both");
  EXPECT_STREQ(ruk_icon_names_resolve(current.get(), "gnome-fs-directory"), "gnome-fs-directory");
  EXPECT_EQ(ruk_icon_names_resolve(current.get(), "gnome-fs-home"), nullptr);
}

TEST_F(RukIconNames, TheSystemsDefaultTheme) {
  struct Case {
    const char* name;
    const char* default_inherits;  // nullptr: no "default" theme
    std::vector<std::string> installed;
    const char* expected;
  } cases[] = {
      {"the default's first installed theme", "Missing,hicolor,Mine,Adwaita", {"Mine", "Adwaita"}, "Mine"},
      {"none of the default's installed", "Missing,hicolor", {"gnome", "Adwaita"}, "Adwaita"},
      {"no default", nullptr, {"gnome"}, "gnome"},
      {"nothing but the fallback", "hicolor", {}, nullptr},
      {"a name that is a path", "../Mine", {"Mine"}, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = "themes" + std::to_string(n++);
    for (const std::string& t : c.installed) make_theme(dir, t, {"folder"});
    make_theme(dir, "hicolor", {});
    if (c.default_inherits != nullptr)
      write_file(dir + "/default/index.theme", std::string("[Icon Theme]\nInherits=") + c.default_inherits + "\n");
    auto theme = theme_in({path(dir)}, nullptr);
    kal::GChars found(ruk_icon_names_get_system_theme(theme.get()));
    EXPECT_STREQ(found.get(), c.expected);
  }
}

// The suite's gtkrc names its fixture theme: that choice is the user's, and
// it stays.
TEST_F(RukIconNames, AThemeTheUserSetIsKept) {
  GdkScreen* screen = gdk_screen_get_default();
  ruk_icon_names_follow_system_theme(screen);
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_for_screen(screen), "gtk-icon-theme-name", &name, nullptr);
  kal::GChars held(name);
  EXPECT_STREQ(held.get(), "kaltest");
}

}  // namespace
