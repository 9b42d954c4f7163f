// MIME information records: comments from the type files, icon names.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <locale.h>

#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"
#include "tests/vfs/mime/mime-fixture.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/mime/dravik-vfs-mime-info.h"
#include "vfs/mime/dravik-vfs-mime-parser.h"

namespace {

class MimeCommentTest : public kal::test::HomeTest {
 protected:
  // The comment read from a type file in the current message locale.
  std::string load(const std::string& body, bool* ok = nullptr) {
    // The same file is rewritten by each call, so a test can go through many bodies.
    std::string file = write_file("comment.xml", body);
    GError* error = nullptr;
    gchar* comment = dravik_vfs_mime_parser_load_comment(file.c_str(), &error);
    if (ok) *ok = comment != nullptr;
    std::string result = comment ? comment : std::string("ERROR: ") + (error ? error->message : "");
    g_free(comment);
    g_clear_error(&error);
    return result;
  }
  // Adds the root element and namespace of a real type file, so tests spell out just the part they
  // are about.
  static std::string type_file(const std::string& comments) {
    return "<?xml version=\"1.0\"?>\n<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\""
           " type=\"text/x-kal\">\n" +
           comments + "</mime-type>\n";
  }
};

TEST_F(MimeCommentTest, BestLanguageWins) {
  const std::string three = type_file(
      "<comment>Plain</comment><comment xml:lang=\"de\">Deutsch</comment>"
      "<comment xml:lang=\"de_DE\">Deutsch in Deutschland</comment><comment xml:lang=\"fr\">Francais</comment>");
  // The same languages with the best one first: a later, less exact comment must not replace it.
  const std::string reversed = type_file(
      "<comment xml:lang=\"de_DE\">Deutsch in Deutschland</comment><comment xml:lang=\"de\">Deutsch</comment>"
      "<comment>Plain</comment>");
  // Two comments that fit equally well: the first is kept.
  const std::string twice = type_file(
      "<comment xml:lang=\"de\">Erster</comment><comment xml:lang=\"de\">Zweiter</comment>");

  // de_AT has no comment of its own and takes the one for "de"; ja_JP finds neither region nor
  // language and takes the one without a language.
  struct Case {
    const char* locale;
    const std::string* file;
    const char* comment;
  } cases[] = {
      {"C", &three, "Plain"},
      {"de_DE.UTF-8", &three, "Deutsch in Deutschland"},
      {"de_DE.UTF-8", &reversed, "Deutsch in Deutschland"},
      {"de_AT.UTF-8", &three, "Deutsch"},
      {"fr_FR.UTF-8", &three, "Francais"},
      {"ja_JP.UTF-8", &three, "Plain"},
      {"de_DE.UTF-8", &twice, "Erster"},
  };
  for (const Case& c : cases) {
    // A missing locale is reported as a failure, but the loop goes on so the other rows are still
    // checked.
    if (setlocale(LC_MESSAGES, c.locale) == nullptr) {
      ADD_FAILURE() << "locale " << c.locale << " is not installed (scripts/install-deps generates it)";
      continue;
    }
    EXPECT_EQ(load(*c.file), c.comment) << c.locale;
  }
  // The locale belongs to the whole process, and other tests in this file expect the untranslated
  // comments.
  setlocale(LC_MESSAGES, "C");
}

TEST_F(MimeCommentTest, StructureOfTheFile) {
  bool ok = false;
  // Only the comment's own text counts, not that of elements inside it.
  EXPECT_EQ(load(type_file("<comment>Outer <b>inner</b>text</comment>")), "Outer text");
  // A type without a comment is valid, which ok confirms; the empty text alone would not show it.
  EXPECT_EQ(load(type_file("<glob pattern=\"*.kal\"/><sub-class-of type=\"text/plain\"/>"), &ok), "");
  EXPECT_TRUE(ok);
  // Comments of other elements are no comment of the type.
  EXPECT_EQ(load(type_file("<magic><comment>Not this</comment></magic><comment>This</comment>")), "This");

  // The root has to be a single type; a package's <mime-info> is refused with this exact message.
  EXPECT_EQ(load("<mime-info><comment>x</comment></mime-info>", &ok), "ERROR: Unknown element <mime-info>");
  EXPECT_FALSE(ok);
  // The closing tag of the type meets an open <comment>. The error text is left unchecked, just
  // that loading fails.
  load(type_file("<comment>open"), &ok);
  EXPECT_FALSE(ok);
  std::string missing = path("nowhere.xml");
  GError* error = nullptr;
  // Called directly, not through load(), which would create the file first.
  EXPECT_EQ(dravik_vfs_mime_parser_load_comment(missing.c_str(), &error), nullptr);
  EXPECT_NE(error, nullptr);
  g_clear_error(&error);
}

// Works on records from a database with one custom type, which has comments in two languages, an
// icon of its own and a generic icon.
class MimeInfoTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
    kal::test::build_mime_database(
        home() + "/.local/share",
        kal::test::mime_package("<mime-type type=\"application/x-kal-doc\"><comment>Kal document</comment>"
                                "<comment xml:lang=\"de\">Kal-Dokument</comment><glob pattern=\"*.kal\"/>"
                                "<icon name=\"kal-own\"/><generic-icon name=\"x-office-document\"/>"
                                "</mime-type>\n"));
    db_ = dravik_vfs_mime_database_get_default();
  }
  void TearDown() override {
    g_object_unref(db_);
    HomeTest::TearDown();
  }
  // The look-up returns a reference and adopt() takes it over, so the record is released when the
  // result goes out of scope.
  kal::Ref<DravikVfsMimeInfo> info(const char* name) {
    return kal::adopt(dravik_vfs_mime_database_get_info(db_, name));
  }

  // A theme of its own holding exactly these icon names.
  GtkIconTheme* theme(const std::string& name, const std::vector<std::string>& icons) {
    std::string base = path("icons/" + name);
    write_file("icons/" + name + "/index.theme",
               "[Icon Theme]\nName=" + name + "\nDirectories=16x16/mimetypes\n\n[16x16/mimetypes]\nSize=16\n");
    g_mkdir_with_parents((base + "/16x16/mimetypes").c_str(), 0755);
    // One transparent image serves for all icons, since the look-up cares about names and not
    // about pictures.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    gdk_pixbuf_fill(pixbuf, 0);
    for (const std::string& icon : icons)
      EXPECT_TRUE(gdk_pixbuf_save(pixbuf, (base + "/16x16/mimetypes/" + icon + ".png").c_str(), "png", nullptr,
                                  nullptr));
    g_object_unref(pixbuf);
    GtkIconTheme* t = gtk_icon_theme_new();
    std::string search = path("icons");
    const gchar* dirs[] = {search.c_str()};
    // Replaces the search path, so icon themes installed in the machine's folders cannot supply a
    // name the test left out.
    gtk_icon_theme_set_search_path(t, dirs, 1);
    gtk_icon_theme_set_custom_theme(t, name.c_str());
    // Keeps the theme alive until the fixture goes, as the tests hold plain pointers.
    themes_.push_back(kal::adopt(t));
    return t;
  }

  DravikVfsMimeDatabase* db_ = nullptr;
  std::vector<kal::Ref<GtkIconTheme>> themes_;
};

TEST_F(MimeInfoTest, NameMediaSubtypeHashAndEquality) {
  auto plain = info("text/plain");
  EXPECT_STREQ(dravik_vfs_mime_info_get_name(plain.get()), "text/plain");
  // Media and subtype are new strings for the caller to free, while the name above belongs to the
  // record.
  kal::GChars media(dravik_vfs_mime_info_get_media(plain.get()));
  kal::GChars subtype(dravik_vfs_mime_info_get_subtype(plain.get()));
  EXPECT_STREQ(media.get(), "text");
  EXPECT_STREQ(subtype.get(), "plain");

  // Works out the expected hash by hand: start with the first character, then multiply by 31 and
  // add the next. After "te" that is 116 * 31 + 101 = 3697.
  guint32 h = guint32('t');
  for (const char* p = "text/plain" + 1; *p; ++p) h = h * 31 + guint32(*p);
  EXPECT_EQ(dravik_vfs_mime_info_hash(plain.get()), h);

  // Records made outside the database compare by name.
  DravikVfsMimeInfo* loose = dravik_vfs_mime_info_new("text/plainXYZ", 10);
  EXPECT_TRUE(dravik_vfs_mime_info_equal(loose, plain.get()));
  EXPECT_EQ(dravik_vfs_mime_info_hash(loose), h);
  // A length of -1 takes the text up to its end. An empty name hashes to 0 and has an empty
  // subtype, not a null one.
  DravikVfsMimeInfo* empty = dravik_vfs_mime_info_new("", -1);
  EXPECT_EQ(dravik_vfs_mime_info_hash(empty), 0u);
  kal::GChars no_subtype(dravik_vfs_mime_info_get_subtype(empty));
  EXPECT_STREQ(no_subtype.get(), "");
  dravik_vfs_mime_info_unref(empty);
  dravik_vfs_mime_info_unref(loose);
  dravik_vfs_mime_info_unref(nullptr);

  EXPECT_EQ(dravik_vfs_mime_info_get_type(), dravik_vfs_mime_info_get_type());
  // Copying the boxed value gives the same address: it adds a reference, which g_boxed_free gives
  // back.
  auto copy = g_boxed_copy(dravik_vfs_mime_info_get_type(), plain.get());
  EXPECT_EQ(copy, plain.get());
  g_boxed_free(dravik_vfs_mime_info_get_type(), copy);
}

TEST_F(MimeInfoTest, CommentsFromTheTypeFileOrFallbacks) {
  auto doc = info("application/x-kal-doc");
  EXPECT_STREQ(dravik_vfs_mime_info_get_comment(doc.get()), "Kal document");
  // Asked again, the same text (read once, kept).
  EXPECT_EQ(dravik_vfs_mime_info_get_comment(doc.get()), dravik_vfs_mime_info_get_comment(doc.get()));

  auto unknown = info("application/x-kal-unknown");
  // With no type file to read, the comment is the name itself. The check compares addresses, so no
  // second string may be made.
  EXPECT_EQ(dravik_vfs_mime_info_get_comment(unknown.get()), dravik_vfs_mime_info_get_name(unknown.get()));
  auto zip = info("application/x-extension-zip");
  EXPECT_STREQ(dravik_vfs_mime_info_get_comment(zip.get()), "zip document");
}

TEST_F(MimeInfoTest, CommentFollowsTheMessageLocale) {
  // Set before the record is first asked for its comment, because the text is kept once read. When
  // this fails the locale is unchanged, so leaving early needs no reset.
  ASSERT_NE(setlocale(LC_MESSAGES, "de_DE.UTF-8"), nullptr);
  auto doc = info("application/x-kal-doc");
  EXPECT_STREQ(dravik_vfs_mime_info_get_comment(doc.get()), "Kal-Dokument");
  setlocale(LC_MESSAGES, "C");
}

TEST_F(MimeInfoTest, IconNames) {
  // Each theme holds few names, so that a row shows which step of the look-up found the icon.
  GtkIconTheme* fs = theme("fs", {"gnome-fs-directory", "gnome-fs-fifo"});
  GtkIconTheme* none = theme("none", {"unrelated"});
  GtkIconTheme* generic = theme("generic", {"image-x-generic"});
  GtkIconTheme* regular = theme("regular", {"gnome-fs-regular"});
  GtkIconTheme* specific = theme("specific", {"text-x-csrc", "gnome-mime-audio-x-kal", "gnome-mime-video"});
  // A current theme: none of the old names.
  GtkIconTheme* current = theme("current", {"folder", "text-x-generic", "application-x-generic", "inode-fifo"});
  // The database names an icon of the type's own and a generic one.
  GtkIconTheme* own = theme("own", {"kal-own", "application-x-kal-doc", "x-office-document"});
  GtkIconTheme* subtype = theme("subtype", {"application-x-kal-doc", "x-office-document"});
  GtkIconTheme* database_generic = theme("database-generic", {"x-office-document", "application-x-generic"});

  // For application/x-kal-doc the icon named by the database comes first, then the type name with
  // a dash for its slash, then the database's generic icon, which still beats
  // application-x-generic. When a theme has nothing suitable the result is
  // gnome-mime-application-octet-stream, even though that theme lacks it.
  struct Case {
    const char* type;
    GtkIconTheme* theme;
    const char* icon;
  } cases[] = {
      {"inode/directory", fs, "gnome-fs-directory"},
      {"inode/fifo", fs, "gnome-fs-fifo"},
      {"inode/socket", fs, "gnome-mime-application-octet-stream"},
      {"inode/mount-point", fs, "gnome-mime-application-octet-stream"},
      {"image/x-foo", generic, "image-x-generic"},
      {"image/x-bar", none, "gnome-mime-application-octet-stream"},
      {"image/x-baz", regular, "gnome-fs-regular"},
      {"text/x-csrc", specific, "text-x-csrc"},
      {"audio/x-kal", specific, "gnome-mime-audio-x-kal"},
      {"video/x-kal", specific, "gnome-mime-video"},
      {"inode/directory", current, "folder"},
      {"inode/fifo", current, "inode-fifo"},
      {"inode/socket", current, "application-x-generic"},
      {"image/x-bar", current, "text-x-generic"},
      {"application/x-kal-doc", own, "kal-own"},
      {"application/x-kal-doc", subtype, "application-x-kal-doc"},
      {"application/x-kal-doc", database_generic, "x-office-document"},
  };
  for (const Case& c : cases) {
    auto i = info(c.type);
    // A type met again on another theme is looked up afresh.
    g_signal_emit_by_name(c.theme, "changed");
    EXPECT_STREQ(dravik_vfs_mime_info_lookup_icon_name(i.get(), c.theme), c.icon) << c.type;
  }

  // The cache does not remember the theme; a "changed" signal of any theme
  // makes the next look-up ask again.
  auto dir = info("inode/directory");
  g_signal_emit_by_name(fs, "changed");
  EXPECT_STREQ(dravik_vfs_mime_info_lookup_icon_name(dir.get(), fs), "gnome-fs-directory");
  // The theme "none" has no such icon; the name comes from the look-up on fs just before.
  EXPECT_STREQ(dravik_vfs_mime_info_lookup_icon_name(dir.get(), none), "gnome-fs-directory");
  g_signal_emit_by_name(none, "changed");
  EXPECT_STREQ(dravik_vfs_mime_info_lookup_icon_name(dir.get(), none), "gnome-mime-application-octet-stream");

  kal::test::LogCapture log;
  // Both arguments are checked, and a refused call returns null where a valid one falls back to a
  // default icon name.
  EXPECT_EQ(dravik_vfs_mime_info_lookup_icon_name(nullptr, fs), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "info != NULL")) << log.dump();
  EXPECT_EQ(dravik_vfs_mime_info_lookup_icon_name(dir.get(), nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "GTK_IS_ICON_THEME (icon_theme)")) << log.dump();
}

}  // namespace
