// MIME detection, on private databases made by the update tool and on the
// machine's database, checked against GLib's reading of the same files.
#include <errno.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"
#include "tests/vfs/mime/mime-fixture.h"
#include "vfs/mime/dravik-vfs-mime-database-private.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

// Custom types covering the rules of the database: weights, case-sensitive
// globs, literals, magic with priorities and nesting, aliases, subclasses.
const char kPackage[] = R"(
  <mime-type type="application/x-kal-high"><glob pattern="*.kdup" weight="80"/></mime-type>
  <mime-type type="application/x-kal-low"><glob pattern="*.kdup" weight="20"/></mime-type>
  <mime-type type="text/x-kal-upper"><glob pattern="*.KC" case-sensitive="true"/></mime-type>
  <mime-type type="text/x-kal-lower"><glob pattern="*.kc"/></mime-type>
  <mime-type type="text/x-kal-double"><glob pattern="*.kal.kc"/></mime-type>
  <mime-type type="text/x-kal-readme"><glob pattern="KALREADME" case-sensitive="true"/></mime-type>
  <mime-type type="application/x-kal-tgz"><glob pattern="*.ktar.kgz"/></mime-type>
  <mime-type type="application/x-kal-gz"><glob pattern="*.kgz"/></mime-type>
  <mime-type type="application/x-kal-glob"><glob pattern="kal-*-glob"/></mime-type>
  <mime-type type="application/x-kal-canonical">
    <alias type="application/x-kal-alias"/><glob pattern="*.kcan"/>
  </mime-type>
  <mime-type type="text/x-kal-child"><sub-class-of type="text/x-kal-lower"/><glob pattern="*.kchild"/></mime-type>
  <mime-type type="text/x-kal-csrc"><sub-class-of type="text/plain"/><glob pattern="*.kcsrc"/></mime-type>
  <mime-type type="application/x-kal-magic-a">
    <magic priority="80"><match type="string" offset="0" value="KALMAGIC"/></magic>
  </mime-type>
  <mime-type type="application/x-kal-magic-b">
    <magic priority="90"><match type="string" offset="0" value="KALMAGIC2"/></magic>
  </mime-type>
  <mime-type type="application/x-kal-nested">
    <magic priority="60"><match type="string" offset="0" value="NEST"><match type="string" offset="4" value="ED"/></match></magic>
  </mime-type>
  <mime-type type="application/x-kal-range">
    <magic priority="55"><match type="string" offset="4:6" value="RNG"/></magic>
  </mime-type>
)";

// Each test chooses its data directories and then obtains the database, through start() or by
// hand. The helpers below return plain strings, so tests can compare type names without handling
// references.
class MimeDatabaseTest : public kal::test::HomeTest {
 protected:
  // extra_dirs: the XDG_DATA_DIRS (the machine's, or private ones only).
  void start(const std::string& package, const std::string& data_dirs) {
    // The variable and the built files have to be in place before the database is requested, so
    // that call comes last.
    g_setenv("XDG_DATA_DIRS", data_dirs.c_str(), TRUE);
    // The package goes to the user's data directory, which is searched ahead of those in
    // XDG_DATA_DIRS.
    kal::test::build_mime_database(home() + "/.local/share", kal::test::mime_package(package));
    db_ = dravik_vfs_mime_database_get_default();
  }
  void TearDown() override {
    // The database is released before the base class tears down the home folder. A test that
    // stopped before obtaining one leaves db_ null, which g_object_unref would complain about.
    if (db_) g_object_unref(db_);
    HomeTest::TearDown();
  }
  // Takes over the caller's reference: the name is copied first, because it belongs to the record
  // that is then released. A null record gives "(null)", so a refused call shows up as a failed
  // comparison and not as a crash.
  static std::string name_of(DravikVfsMimeInfo* info) {
    std::string name = info ? dravik_vfs_mime_info_get_name(info) : "(null)";
    dravik_vfs_mime_info_unref(info);
    return name;
  }
  std::string by_name(const std::string& name) { return name_of(dravik_vfs_mime_database_get_info_for_name(db_, name.c_str())); }
  // The size is passed along, so zero bytes inside the data count as data and do not end it.
  std::string by_data(const std::string& data) {
    return name_of(dravik_vfs_mime_database_get_info_for_data(db_, data.data(), data.size()));
  }
  // The null third argument is the optional display name; the name then has to come from the path
  // itself. With fast set, contents are left alone.
  std::string by_file(const std::string& file, bool fast = false) {
    return name_of(dravik_vfs_mime_database_get_info_for_file_po(db_, file.c_str(), nullptr, fast));
  }
  // Without data GLib judges by the name alone. It returns a new string, which is copied and freed
  // here.
  static std::string glib_by_name(const std::string& name) {
    gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
    std::string result = type;
    g_free(type);
    return result;
  }
  // The counterpart for contents: with no file name given, GLib has nothing but the bytes to go
  // by.
  static std::string glib_by_data(const std::string& data) {
    gchar* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(data.data()), data.size(), nullptr);
    std::string result = type;
    g_free(type);
    return result;
  }

  DravikVfsMimeDatabase* db_ = nullptr;
};

// The machine's database plus the custom types: both readers must agree.
TEST_F(MimeDatabaseTest, AgreesWithGLibOnNames) {
  start(kPackage, "/usr/share");
  // Rows with custom types show how competing patterns are settled. For "a.kdup" weight 80 beats
  // weight 20; "x.kal.kc" fits both *.kc and *.kal.kc and the longer one wins, as with
  // "x.ktar.kgz". "KALREADME" is case-sensitive, so "kalreadme" matches nothing and ends as
  // application/octet-stream.
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"a.html", "text/html"},  // *.html also names application/xhtml+xml, with less weight
      {"b.iso", "application/x-cd-image"},
      {"x.tar.gz", "application/x-compressed-tar"},
      {"x.gz", "application/gzip"},
      {"x.TXT", "text/plain"},
      {"foo.C", "text/x-c++src"},
      {"foo.c", "text/x-csrc"},
      {"libfoo.so.1", "application/x-sharedlib"},
      {"photo.JPG", "image/jpeg"},
      {"doc.pdf", "application/pdf"},
      {"notes.txt~", "application/x-trash"},
      {"app.desktop", "application/x-desktop"},
      {"noextension", "application/octet-stream"},
      {"a.kdup", "application/x-kal-high"},
      {"a.kc", "text/x-kal-lower"},
      {"a.Kc", "text/x-kal-lower"},
      {"x.kal.kc", "text/x-kal-double"},
      {"x.kal.KC", "text/x-kal-double"},
      {"KALREADME", "text/x-kal-readme"},
      {"kalreadme", "application/octet-stream"},
      {"x.ktar.kgz", "application/x-kal-tgz"},
      {"x.kgz", "application/x-kal-gz"},
      {"kal-x-glob", "application/x-kal-glob"},
      {"a.kcan", "application/x-kal-canonical"},
  };
  // Both readers are held to the written type, not just to each other, so a mistake they share
  // would still fail.
  for (const Case& c : cases) {
    EXPECT_EQ(by_name(c.name), c.type) << c.name;
    EXPECT_EQ(glib_by_name(c.name), c.type) << c.name << " (GLib)";
  }
}

// Where this layer deliberately answers otherwise: a case-sensitive suffix
// beats a case-insensitive one of equal length. Literals and other globs
// that ignore case match the lower-cased name, as GLib's do.
TEST_F(MimeDatabaseTest, SuffixCaseRuleDiffersFromGLib) {
  start(kPackage, "/usr/share");
  // "*.KC" and "*.kc" both fit this name and are equally long, so the exact-case rule alone
  // decides here.
  EXPECT_EQ(by_name("a.KC"), "text/x-kal-upper");
  EXPECT_EQ(glib_by_name("a.KC"), "text/x-kal-lower");
  for (const char* name : {"makefile", "Makefile"}) {
    EXPECT_EQ(by_name(name), "text/x-makefile") << name;
    EXPECT_EQ(glib_by_name(name), "text/x-makefile") << name;
  }
}

TEST_F(MimeDatabaseTest, AgreesWithGLibOnContents) {
  start(kPackage, "/usr/share");
  // Data with zero bytes is built with an explicit length, because a string made from a bare
  // literal would end at the first one. The range rule allows "RNG" to start at offsets 4 to 6:
  // four or six leading x's match, seven put it at offset 7 and leave plain text. "NESTED" needs
  // both "NEST" at 0 and "ED" at 4.
  struct Case {
    std::string data;
    const char* type;
  } cases[] = {
      {"KALMAGIC and more", "application/x-kal-magic-a"},
      {"KALMAGIC2 and more", "application/x-kal-magic-b"},  // both match, 90 beats 80
      {"NESTED", "application/x-kal-nested"},
      {"NESTxx", "text/plain"},  // the child fails
      {"xxxxRNGx", "application/x-kal-range"},
      {"xxxxxxRNG", "application/x-kal-range"},
      {"xxxxxxxRNG", "text/plain"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
      {"%PDF-1.4\n", "application/pdf"},
      {std::string("\x1f\x8b\x08\0\0\0\0\0", 8), "application/gzip"},
      {"hello world\n", "text/plain"},
      {std::string("\0\1\2\3\4\5", 6), "application/octet-stream"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(by_data(c.data), c.type) << c.data;
    EXPECT_EQ(glib_by_data(c.data), c.type) << c.data << " (GLib)";
  }
}

TEST_F(MimeDatabaseTest, InterningAliasesAndParents) {
  start(kPackage, "/usr/share");
  // Both references are held while the addresses are compared. Had the first been released
  // earlier, an equal address could come from reused memory and would prove nothing.
  DravikVfsMimeInfo* a = dravik_vfs_mime_database_get_info(db_, "text/plain");
  DravikVfsMimeInfo* b = dravik_vfs_mime_database_get_info(db_, "text/plain");
  EXPECT_EQ(a, b);
  // An alias is resolved when the record is requested, so the caller gets the canonical type's
  // record and never sees the alias as a name.
  DravikVfsMimeInfo* alias = dravik_vfs_mime_database_get_info(db_, "application/x-kal-alias");
  DravikVfsMimeInfo* canonical = dravik_vfs_mime_database_get_info(db_, "application/x-kal-canonical");
  EXPECT_EQ(alias, canonical);
  EXPECT_TRUE(g_content_type_is_a("application/x-kal-alias", "application/x-kal-canonical"));
  // Every request handed out a reference of its own, also where the address is the same, so each
  // of the four is released.
  for (DravikVfsMimeInfo* i : {a, b, alias, canonical}) dravik_vfs_mime_info_unref(i);

  // A type name needs exactly one slash. With none, or with two, the answer is the record of
  // application/octet-stream and not null.
  EXPECT_EQ(name_of(dravik_vfs_mime_database_get_info(db_, "noslash")), "application/octet-stream");
  EXPECT_EQ(name_of(dravik_vfs_mime_database_get_info(db_, "a/b/c")), "application/octet-stream");

  // The list starts with the type itself and goes on to its parents. text/x-kal-child declares
  // text/x-kal-lower as its parent, which declares none, yet text/plain follows because the type
  // is of the text family. application/octet-stream closes the chain, and is not repeated when it
  // is the type asked about.
  struct Case {
    const char* type;
    const char* infos;
  } cases[] = {
      {"text/x-kal-csrc", "text/x-kal-csrc text/plain application/octet-stream"},
      {"text/x-kal-child", "text/x-kal-child text/x-kal-lower text/plain application/octet-stream"},
      {"application/x-kal-high", "application/x-kal-high application/octet-stream"},
      {"application/octet-stream", "application/octet-stream"},
      // A folder is no stream of bytes.
      {"inode/directory", "inode/directory"},
  };
  for (const Case& c : cases) {
    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(db_, c.type);
    // The list and the starting record are released separately below; list_free covers the list's
    // references, not the one held in info.
    GList* infos = dravik_vfs_mime_database_get_infos_for_info(db_, info);
    std::string names;
    for (GList* l = infos; l; l = l->next) {
      if (!names.empty()) names += ' ';
      names += dravik_vfs_mime_info_get_name(static_cast<DravikVfsMimeInfo*>(l->data));
    }
    EXPECT_EQ(names, c.infos);
    dravik_vfs_mime_info_list_free(infos);
    dravik_vfs_mime_info_unref(info);
  }
  EXPECT_TRUE(g_content_type_is_a("text/x-kal-child", "text/x-kal-lower"));
}

// A small package for tests that must not depend on the custom types above. "*.txt" and "*.TXT"
// differ in case alone, and the magic type has no glob, so nothing but contents can lead to it.
const char kPrivatePackage[] = R"(
  <mime-type type="text/x-kal-readme"><glob pattern="README" case-sensitive="true"/></mime-type>
  <mime-type type="text/x-kal-txt"><glob pattern="*.txt"/></mime-type>
  <mime-type type="text/x-kal-TXT"><glob pattern="*.TXT" case-sensitive="true"/></mime-type>
  <mime-type type="text/x-kal-double"><glob pattern="*.kal.txt"/></mime-type>
  <mime-type type="application/x-kal-canonical"><alias type="application/x-kal-alias"/><glob pattern="*.kcan"/></mime-type>
  <mime-type type="application/x-kal-magic"><magic priority="50"><match type="string" offset="0" value="KALMAGIC"/></magic></mime-type>
)";

TEST_F(MimeDatabaseTest, NameSearchOrder) {
  // This test builds nothing in the folder named here, so the types expected below come from the
  // package in the user's directory.
  start(kPrivatePackage, path("usr/share"));
  // For "x.kal.TXT" the search tries ".kal.TXT" before ".TXT". The longer suffix matches when case
  // is ignored, and that is enough to beat the exact match of the shorter one.
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"README", "text/x-kal-readme"},
      {"x.txt", "text/x-kal-txt"},
      {"x.Txt", "text/x-kal-txt"},      // ignore-case pass
      {"x.TXT", "text/x-kal-TXT"},      // the case-sensitive pattern wins
      {"x.kal.TXT", "text/x-kal-double"},  // an earlier stop character wins
      {"x.kal.Txt", "text/x-kal-double"},
      {"x.other", "application/octet-stream"},
  };
  // Checked by name alone; none of these files exists.
  for (const Case& c : cases) EXPECT_EQ(by_name(c.name), c.type) << c.name;

  // A literal is answered without the file being opened (it does not exist).
  EXPECT_EQ(by_file(path("nowhere/README")), "text/x-kal-readme");
}

// Contents that no magic rule of any database names and that are no text.
const std::string kBinary("\x01KAL\0\x02\xfe", 7);

// Follows files whose names match no pattern down to the answers of last resort: magic, text, the
// execute bit, and at the end a type made from the extension.
TEST_F(MimeDatabaseTest, ByFileFallbacks) {
  start(kPrivatePackage, path("usr/share"));
  write_file("empty", "");
  // The same bytes are written with and without execute permission, so the mode alone separates
  // application/x-executable from the per-extension type.
  write_file("prog", kBinary, 0755);
  write_file("blob.Bin", kBinary, 0644);
  write_file("Data2", kBinary, 0644);
  // The two last bytes are not valid UTF-8, so the text check cannot account for this file and the
  // magic rule has to.
  write_file("magic.none", "KALMAGIC then binary \xff\xfe");
  g_mkdir_with_parents(path("folder.XYZ").c_str(), 0755);
  g_mkdir_with_parents(path("Folder2").c_str(), 0755);

  // The made-up type uses the lower-cased extension, "blob.Bin" giving "bin"; a name without a dot
  // is used whole, "Data2" giving "data2". Folders and missing files get it as well, having no
  // contents to read. An empty file counts as text.
  struct Case {
    const char* file;
    const char* type;
  } cases[] = {
      {"empty", "text/plain"},
      {"prog", "application/x-executable"},
      {"blob.Bin", "application/x-extension-bin"},
      {"Data2", "application/x-extension-data2"},
      {"magic.none", "application/x-kal-magic"},
      {"folder.XYZ", "application/x-extension-xyz"},
      {"Folder2", "application/x-extension-folder2"},
      {"missing.Abc", "application/x-extension-abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(by_file(path(c.file)), c.type) << c.file;

  // Fast mode never reads contents: no name match is octet-stream.
  EXPECT_EQ(by_file(path("magic.none"), true), "application/octet-stream");
  // The empty file was text/plain above. Fast mode does not find out that it is empty, and does
  // not make up a per-extension type either.
  EXPECT_EQ(by_file(path("empty"), true), "application/octet-stream");
}

// Formats the machine's database also holds, reduced to what shows the
// rules: names that ignore case, a case-sensitive one, and patterns shared
// by two types whose magic tells them apart (a transport stream's rule
// reaches beyond the 256 bytes read for contents otherwise).
const char kSharedPatternsPackage[] = R"(
  <mime-type type="text/x-readme"><sub-class-of type="text/plain"/><glob pattern="README*" weight="10"/></mime-type>
  <mime-type type="text/x-makefile">
    <sub-class-of type="text/plain"/>
    <glob pattern="makefile"/><glob pattern="GNUmakefile"/><glob pattern="Makefile.*" weight="10"/>
  </mime-type>
  <mime-type type="text/plain"><glob pattern="*.txt"/><glob pattern="*.asc"/></mime-type>
  <mime-type type="application/x-core"><glob pattern="core" case-sensitive="true"/></mime-type>
  <mime-type type="video/mp2t">
    <magic priority="50"><match type="byte" value="0x47" offset="0"><match type="byte" value="0x47" offset="188">
      <match type="byte" value="0x47" offset="376"/></match></match></magic>
    <glob pattern="*.ts"/>
  </mime-type>
  <mime-type type="text/vnd.trolltech.linguist">
    <magic priority="50"><match type="string" value="&lt;TS" offset="0:256"/></magic>
    <glob pattern="*.ts"/>
  </mime-type>
  <mime-type type="application/pgp-keys">
    <sub-class-of type="text/plain"/>
    <magic priority="50"><match type="string" value="-----BEGIN PGP PUBLIC KEY BLOCK-----" offset="0"/></magic>
    <glob pattern="*.asc" weight="10"/>
  </mime-type>
)";

// Six packets of 188 bytes, 1128 in all. The rule in the package wants 0x47 at offsets 0, 188 and
// 376, so at least 377 bytes have to be read for it to match, more than the usual 256.
std::string transport_stream() {
  std::string packets;
  for (int i = 0; i < 6; ++i) {
    std::string packet(188, '\xff');
    // This is the byte the magic rule looks for; it recurs every 188 bytes because each packet is
    // filled alike.
    packet[0] = '\x47';
    packet[1] = '\x40';
    packet[2] = '\0';
    packet[3] = '\x10';
    packets += packet;
  }
  return packets;
}

// A file to create, what to put into it, and the type expected. The contents are a std::string
// because some hold zero bytes.
struct FileCase {
  const char* file;
  std::string contents;
  const char* type;
};

// Written into a test's folder and typed by file; the same on the private
// database and on the machine's.
std::vector<FileCase> shared_pattern_files() {
  // Harmless text for the rows that the name decides; it confirms none of the types with magic.
  const std::string text = "some notes\n";
  // In "strings.ts" the text "<TS" starts at offset 53, behind the XML line and the DOCTYPE, and
  // so inside the rule's range of 0 to 256. "key.asc" becomes application/pgp-keys through its
  // first line, although that type's pattern has the lower weight; "note.asc" has no such line and
  // stays text/plain.
  return {
      {"README", text, "text/x-readme"},
      {"README.Debian", text, "text/x-readme"},
      {"readme.txt", text, "text/plain"},  // the suffix comes before other globs
      {"Makefile", text, "text/x-makefile"},
      {"GNUmakefile", text, "text/x-makefile"},
      {"makefile.am", text, "text/x-makefile"},
      // "core" is case-sensitive: the name says nothing, nor do the bytes.
      {"Core", kBinary, "application/x-extension-core"},
      {"notes.XYZ", kBinary, "application/x-extension-xyz"},
      {"stream.ts", transport_stream(), "video/mp2t"},
      {"strings.ts",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\">\n<context>\n",
       "text/vnd.trolltech.linguist"},
      {"key.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQINBF\n-----END PGP PUBLIC KEY BLOCK-----\n",
       "application/pgp-keys"},
      {"note.asc", text, "text/plain"},
  };
}

// What GIO makes of the same file; its application/octet-stream is our
// per-extension type.
std::string gio_by_file(const std::string& file) {
  GFile* f = g_file_new_for_path(file.c_str());
  // A failed query leaves info null and the result empty. An empty string equals no real type
  // name, so the comparison then fails visibly.
  GFileInfo* info =
      g_file_query_info(f, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  // The type string belongs to info and is copied before info is released.
  std::string type = info && g_file_info_get_content_type(info) ? g_file_info_get_content_type(info) : "";
  if (info) g_object_unref(info);
  g_object_unref(f);
  return type;
}

// The allowance works one way: a per-extension type from this layer may stand against GIO's
// application/octet-stream. If GIO names a real type and this layer does not, they disagree.
bool agrees_with_gio(const std::string& ours, const std::string& gio) {
  return ours == gio ||
         (g_str_has_prefix(ours.c_str(), "application/x-extension-") && gio == "application/octet-stream");
}

// Runs every test once with the small package and once with the machine's own types. The parameter
// picks the source, and the expectations have to hold for both.
class SharedPatternsTest : public MimeDatabaseTest,
                           public ::testing::WithParamInterface<bool /* the machine's database */> {
 protected:
  void SetUp() override {
    // The base class comes first because start() and path() need the test's home folder.
    MimeDatabaseTest::SetUp();
    if (GetParam()) {
      // No package is built here, so the user's directory adds no types and the answers come from
      // /usr/share. TearDown releases this database like one from start().
      g_setenv("XDG_DATA_DIRS", "/usr/share", TRUE);
      db_ = dravik_vfs_mime_database_get_default();
    } else {
      start(kSharedPatternsPackage, path("usr/share"));
    }
  }
};

TEST_P(SharedPatternsTest, TypesByFileAgreeWithGio) {
  for (const FileCase& c : shared_pattern_files()) {
    SCOPED_TRACE(c.file);
    // The files really exist with their contents, since the shared patterns are told apart by
    // bytes.
    std::string file = write_file(std::string("files/") + c.file, c.contents);
    std::string ours = by_file(file);
    EXPECT_EQ(ours, c.type);
    std::string gio = gio_by_file(file);
    EXPECT_TRUE(agrees_with_gio(ours, gio)) << "GIO: " << gio;
  }
}

TEST_P(SharedPatternsTest, CaseRulesByName) {
  // By name there is no per-extension type, so "Core" is application/octet-stream here although
  // the same name by file gives application/x-extension-core. The name with 300 X's checks that
  // long names are lower-cased and matched in full. The bytes after "MAKEFILE." are one non-ASCII
  // capital in UTF-8, which must not stop the match.
  struct Case {
    std::string name;
    const char* type;
  } cases[] = {
      {"README", "text/x-readme"},
      {"ReadMe.first", "text/x-readme"},
      {"Makefile", "text/x-makefile"},
      {"MAKEFILE.in", "text/x-makefile"},
      {"MAKEFILE.\xc3\x9c", "text/x-makefile"},  // capitals beyond ASCII
      {"README-" + std::string(300, 'X'), "text/x-readme"},
      {"core", "application/x-core"},
      {"Core", "application/octet-stream"},
      {"CORE", "application/octet-stream"},
      {"x.TXT", "text/plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(by_name(c.name), c.type) << c.name;
    EXPECT_EQ(glib_by_name(c.name), c.type) << c.name << " (GLib)";
  }
}

// Only detection by file with contents at hand chooses among the types of
// a shared pattern; fast mode, and a file that cannot be read or whose
// bytes confirm none of them, keep the name's answer.
TEST_P(SharedPatternsTest, NameAnswerStandsWithoutConfirmingContents) {
  for (const char* name : {"x.ts", "x.asc"}) {
    SCOPED_TRACE(name);
    // Which of the two types a bare name gets is left open; what counts is that it is one of real
    // meaning and that the cases below keep it.
    std::string by_name_only = by_name(name);
    EXPECT_NE(by_name_only, "application/octet-stream");
    std::string missing = path(std::string("nowhere/") + name);
    EXPECT_EQ(by_file(missing), by_name_only);
    // These bytes match the magic of neither type sharing the pattern, so they must not push the
    // name's answer aside for a per-extension type.
    std::string plain = write_file(std::string("plain/") + name, kBinary);
    EXPECT_EQ(by_file(plain), by_name_only);
    // A folder can carry such a name too; it has no contents to compare, so the name decides.
    g_mkdir_with_parents(path(std::string("folder/") + name).c_str(), 0755);
    EXPECT_EQ(by_file(path(std::string("folder/") + name)), by_name_only);
  }
  // Both files hold bytes that would confirm one of the types. Fast mode has to ignore them, so
  // the answer equals that for the name alone.
  std::string stream = write_file("fast/stream.ts", transport_stream());
  std::string key = write_file("fast/key.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n");
  EXPECT_EQ(by_file(stream, true), by_name("stream.ts"));
  EXPECT_EQ(by_file(key, true), by_name("key.asc"));
}

INSTANTIATE_TEST_SUITE_P(Databases, SharedPatternsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The returned word becomes the end of the test's name, in place of a
                           // bare index.
                           return info.param ? "Machine" : "Private";
                         });

TEST_F(MimeDatabaseTest, FastModeRemembersExtensions) {
  start(kPrivatePackage, path("usr/share"));
  // Reads the database's own table, through the private header, to see what fast mode stores. It
  // is empty until the first fast look-up.
  EXPECT_EQ(g_hash_table_size(db_->extensions), 0u);
  EXPECT_EQ(by_file(path("one.kcan"), true), "application/x-kal-canonical");
  EXPECT_EQ(g_hash_table_size(db_->extensions), 1u);
  // The key is the extension without its dot.
  EXPECT_NE(g_hash_table_lookup(db_->extensions, "kcan"), nullptr);
  // Another file with the same extension is served without a new entry, so the table grows with
  // the number of extensions and not of files.
  EXPECT_EQ(by_file(path("two.kcan"), true), "application/x-kal-canonical");
  EXPECT_EQ(g_hash_table_size(db_->extensions), 1u);
  // Names without a suffix match go through the whole search, uncached.
  EXPECT_EQ(by_file(path("README"), true), "text/x-kal-readme");
  EXPECT_EQ(g_hash_table_size(db_->extensions), 1u);
}

// The attribute is consulted before the contents, and a value that is long enough settles the
// matter. "image/png" is accepted for bytes that are no image, an alias is turned into its
// canonical type, and "nonsense" gives application/octet-stream without going on to the extension.
TEST_F(MimeDatabaseTest, ExtendedAttribute) {
  start(kPrivatePackage, path("usr/share"));
  struct Case {
    const char* value;
    const char* type;
  } cases[] = {
      {"image/png", "image/png"},
      {"application/x-kal-alias", "application/x-kal-canonical"},
      {"nonsense", "application/octet-stream"},
      {"ab", "application/x-extension-kx"},  // too short: ignored
  };
  // Numbered names give each row a fresh file, so no attribute carries over from the row before.
  int n = 0;
  for (const Case& c : cases) {
    std::string file = write_file("attr" + std::to_string(n++) + ".kx", kBinary);
    // The value is stored without a closing zero byte, so the reader has to go by the length it is
    // given.
    if (setxattr(file.c_str(), "user.mime_type", c.value, strlen(c.value), 0) != 0) {
      // A file system without user attributes skips the whole test; any other error counts as a
      // failure.
      if (errno == ENOTSUP || errno == EOPNOTSUPP) GTEST_SKIP() << "no user attributes on this file system";
      FAIL() << g_strerror(errno);
    }
    EXPECT_EQ(by_file(file), c.type) << c.value;
  }
}

TEST_F(MimeDatabaseTest, FifoIsNeverRead) {
  start(kPrivatePackage, path("usr/share"));
  // No pattern covers this name, so detection gets past the name to the point where it would want
  // contents.
  std::string fifo = path("pipe.none");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // No writer: an open without O_NONBLOCK, or a read, would block here.
  EXPECT_EQ(by_file(fifo), "application/x-extension-none");
}

// The rule at offset 900 asks for far more than 256 bytes, yet files are judged by their first
// 256. A zero byte makes a file binary when it falls inside that part, which the two files below
// place on either side of the limit.
TEST_F(MimeDatabaseTest, BufferExtentsAtMost256) {
  start(R"(<mime-type type="application/x-kal-far"><magic priority="50">
             <match type="string" offset="900" value="FAR"/></magic></mime-type>)",
        path("usr/share"));
  // The zero byte sits at offset 300, beyond what is read, so the file still looks like text.
  std::string late(300, 'a');
  late += '\0';
  write_file("nul300.kx", late);
  // Here it sits at offset 200 and is seen; the file is no text and falls back to its extension.
  std::string early(200, 'a');
  early += '\0';
  early += std::string(100, 'a');
  write_file("nul200.kx", early);
  EXPECT_EQ(by_file(path("nul300.kx")), "text/plain");
  EXPECT_EQ(by_file(path("nul200.kx")), "application/x-extension-kx");
}

TEST_F(MimeDatabaseTest, MagicAcrossDirectories) {
  // Second data directory (after the user's) with rules for the same bytes.
  kal::test::build_mime_database(
      path("usr/share"),
      kal::test::mime_package(R"(
        <mime-type type="application/x-second-80"><magic priority="80"><match type="string" offset="0" value="SAME80"/></magic></mime-type>
        <mime-type type="application/x-second-90"><magic priority="90"><match type="string" offset="0" value="UP"/></magic></mime-type>)"));
  // start() obtains the database, so the second directory had to be built before this call.
  start(R"(
        <mime-type type="application/x-first-80"><magic priority="80"><match type="string" offset="0" value="SAME80"/></magic></mime-type>
        <mime-type type="application/x-first-80b"><magic priority="80"><match type="string" offset="0" value="UP"/></magic></mime-type>)",
        path("usr/share"));
  // Equal priorities of 80: the user's directory comes first and wins.
  EXPECT_EQ(by_data("SAME80"), "application/x-first-80");
  // Here the order of directories does not help: 90 in the second beats 80 in the first.
  EXPECT_EQ(by_data("UP"), "application/x-second-90");
}

// The machine's database always comes last; a data directory without MIME
// files keeps its place and contributes nothing.
TEST_F(MimeDatabaseTest, DirectoryWithoutMimeFilesContributesNothing) {
  // start() is not used because it would build a database in the very folder that has to stay
  // without one.
  g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
  g_mkdir_with_parents((home() + "/.local/share/mime").c_str(), 0755);
  db_ = dravik_vfs_mime_database_get_default();
  auto* first = static_cast<DravikVfsMimeDirectory*>(db_->directories->data);
  EXPECT_EQ(std::string(first->directory), home() + "/.local/share/mime");
  // The entry stays in the list with no provider, so code walking the directories must expect null
  // here.
  EXPECT_EQ(first->provider, nullptr);
  // Shows that the search carries on past the entry without a provider and reaches the machine's
  // types.
  EXPECT_EQ(by_name("x.txt"), "text/plain");
  // The limit holds for the machine's database as well, whatever offsets its magic rules reach.
  EXPECT_EQ(db_->max_buffer_extents, 256u);
}

TEST_F(MimeDatabaseTest, ArgumentChecks) {
  start(kPrivatePackage, path("usr/share"));
  // Each check below looks for a different condition text, so one capture serves them all.
  kal::test::LogCapture log;
  // The expected messages are the conditions as GLib logs them. Rewording a condition or renaming
  // its parameter in the library changes the message and breaks the match here.
  EXPECT_EQ(dravik_vfs_mime_database_get_info_for_name(db_, ""), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "*name != '\\0'")) << log.dump();
  EXPECT_EQ(dravik_vfs_mime_database_get_info_for_name(db_, "a/b"), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "strchr (name, '/') == NULL")) << log.dump();
  EXPECT_EQ(dravik_vfs_mime_database_get_info_for_name(db_, "\xff"), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "g_utf8_validate (name, -1, NULL)")) << log.dump();
  EXPECT_EQ(dravik_vfs_mime_database_get_info_for_file_po(db_, "", nullptr, FALSE), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "path != NULL && *path != '\\0'")) << log.dump();
  // The path is acceptable this time, so the name check is what refuses the call. A null name
  // would pass.
  EXPECT_EQ(dravik_vfs_mime_database_get_info_for_file_po(db_, "/x", "\xff", FALSE), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "name == NULL || g_utf8_validate (name, -1, NULL)")) << log.dump();
  EXPECT_EQ(dravik_vfs_mime_database_get_info(db_, nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "mime_type != NULL")) << log.dump();
  EXPECT_EQ(dravik_vfs_mime_database_get_info(nullptr, "text/plain"), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "DRAVIK_VFS_IS_MIME_DATABASE (database)")) << log.dump();
}

// A 1.0 cache in the user's directory is preferred over its plain files; a
// damaged or newer one is passed over for them.
TEST_F(MimeDatabaseTest, CompiledCachePreferredWhenUsable) {
  g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
  std::string mime = home() + "/.local/share/mime";
  g_mkdir_with_parents(mime.c_str(), 0755);
  // Both sources name a type for *.kal, so the answer tells which one was read. The path is
  // relative to the test's folder and leads to the same place as mime.
  write_file("home/.local/share/mime/globs", "text/x-from-globs:*.kal\n");
  kal::test::CacheWriter w;
  // The cache stores the bare suffix with its dot, where the globs file writes the pattern
  // "*.kal".
  w.suffixes = {{".kal", "text/x-from-cache"}};
  kal::test::write_bytes(mime + "/mime.cache", w.build());
  db_ = dravik_vfs_mime_database_get_default();
  EXPECT_EQ(by_name("a.kal"), "text/x-from-cache");
}

TEST_F(MimeDatabaseTest, DamagedCacheFallsBackToPlainFiles) {
  g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
  std::string mime = home() + "/.local/share/mime";
  g_mkdir_with_parents(mime.c_str(), 0755);
  write_file("home/.local/share/mime/globs", "text/x-from-globs:*.kal\n");
  kal::test::CacheWriter w;
  w.suffixes = {{".kal", "text/x-from-cache"}};
  std::string bytes = w.build();
  // The beginning of the cache stays as built and six bytes are missing at its end, so the loader
  // has to notice the cut and turn to the globs file.
  kal::test::write_bytes(mime + "/mime.cache", bytes.substr(0, bytes.size() - 6));
  db_ = dravik_vfs_mime_database_get_default();
  EXPECT_EQ(by_name("a.kal"), "text/x-from-globs");
}

// Detection runs in job threads and in the main thread at once.
TEST_F(MimeDatabaseTest, ConcurrentDetection) {
  start(kPackage, "/usr/share");
  std::vector<GThread*> threads;
  // Eight threads share one database without taking a reference each. That holds because all are
  // joined before TearDown releases it.
  for (int t = 0; t < 8; ++t) {
    threads.push_back(g_thread_new("detect", [](gpointer data) -> gpointer {
      auto* db = static_cast<DravikVfsMimeDatabase*>(data);
      for (int i = 0; i < 2000; ++i) {
        // Odd numbers give a name that matches, such as "file1.kdup"; even ones give an extension
        // of their own, such as "file2.unknown2". Hits and misses thus run side by side.
        std::string name = "file" + std::to_string(i % 97) + (i % 2 ? ".kdup" : ".unknown" + std::to_string(i));
        // Each result is dropped at once, so references to the same records are taken and released
        // in several threads at the same time.
        dravik_vfs_mime_info_unref(dravik_vfs_mime_database_get_info_for_name(db, name.c_str()));
        dravik_vfs_mime_info_unref(dravik_vfs_mime_database_get_info_for_data(db, "KALMAGIC", 8));
      }
      return nullptr;
    }, db_));
  }
  for (GThread* t : threads) g_thread_join(t);
  // After the threads are done the database still has to answer correctly; inside them no result
  // is checked.
  EXPECT_EQ(by_name("x.kdup"), "application/x-kal-high");
}

}  // namespace
