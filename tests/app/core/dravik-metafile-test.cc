// The metadata store: the database file and its records byte for byte (read
// back with tdbdump), the order of entries, inheritance from the parent's
// children scope and the ancestors' descendants scope, emblems that are
// never inherited, damaged records, and values passed on from a fetch.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "app/core/dravik-metafile.h"
#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"

namespace {

using kal::test::LogCapture;
using Records = std::map<std::string, std::string>;

// Bytes as tdbdump writes them: printable ASCII as it is, the rest "\XX".
std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"')
      out += char(c);
    else {
      char code[4];
      g_snprintf(code, sizeof code, "\\%02X", c);
      out += code;
    }
  }
  return out;
}

// Decodes tdbdump's quoted text.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2])) {
      out += char(g_ascii_xdigit_value(text[i + 1]) * 16 + g_ascii_xdigit_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// One entry: key id, text, NUL, zeros to the next multiple of four.
std::string entry(char key, const std::string& text) {
  std::string e(1, key);
  e += text;
  e += '\0';
  while (e.size() % 4 != 0) e += '\0';
  return e;
}

class MetafileTest : public kal::test::VfsHomeTest {
 protected:
  void SetUp() override {
    VfsHomeTest::SetUp();
    metafile_ = dravik_metafile_get_default();
  }
  void TearDown() override {
    if (metafile_ != nullptr) g_object_unref(metafile_);
    VfsHomeTest::TearDown();
  }

  std::string database() const { return path("home/.cache/Dravik/metafile.tdb"); }

  static kal::Ref<DravikVfsPath> vfs_path(const std::string& name) {
    kal::Error error;
    auto p = kal::adopt(dravik_vfs_path_new(name.c_str(), error.out()));
    EXPECT_TRUE(p) << name << ": " << error.message();
    return p;
  }

  std::string fetch(const std::string& name, DravikMetafileKey key, const char* fallback = "default") {
    auto p = vfs_path(name);
    const gchar* value = dravik_metafile_fetch(metafile_, p.get(), key, fallback);
    return value ? value : "(null)";
  }
  void store(const std::string& name, DravikMetafileKey key, const char* value, const char* fallback = "default",
             guint mask = 1) {
    auto p = vfs_path(name);
    dravik_metafile_store(metafile_, p.get(), key, value, fallback, mask);
  }

  // Every record of the database, as tdbdump shows it to anybody. The
  // store is closed first, so the file is read as the program left it.
  Records dump() {
    g_clear_object(&metafile_);
    auto result = kal::test::run_command({"tdbdump", database()});
    EXPECT_EQ(result.status, 0) << "tdbdump (package tdb-tools) is needed: " << result.err;
    Records records;
    std::string key;
    size_t at = 0;
    const std::string& out = result.out;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(at, end - at);
      at = end + 1;
      auto open = line.find(" = \"");
      if (open == std::string::npos || line.back() != '"') continue;
      std::string text = unescape(line.substr(open + 4, line.size() - open - 5));
      if (line.rfind("key(", 0) == 0)
        key = text;
      else if (line.rfind("data(", 0) == 0)
        records[key] = text;
    }
    metafile_ = dravik_metafile_get_default();
    return records;
  }

  // Writes a record as another program might have, bypassing the store.
  void put_raw(const std::string& key, const std::string& data) {
    g_clear_object(&metafile_);
    auto result = kal::test::run_command({"tdbtool", database(), "storehex", hex(key), hex(data)});
    ASSERT_EQ(result.status, 0) << result.err;
    metafile_ = dravik_metafile_get_default();
  }
  static std::string hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      char two[3];
      g_snprintf(two, sizeof two, "%02x", c);
      out += two;
    }
    return out;
  }

  DravikMetafile* metafile_ = nullptr;
};

TEST_F(MetafileTest, DatabaseIsPrivateInTheCacheDirectory) {
  struct stat st;
  ASSERT_EQ(stat(database().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  auto again = kal::adopt(dravik_metafile_get_default());
  EXPECT_EQ(again.get(), metafile_);
}

TEST_F(MetafileTest, RecordsAreKeyedByPathAndScopeWithPaddedEntries) {
  store("/home/u/A", DRAVIK_METAFILE_KEY_VIEW_TYPE, "DravikDetailsView", "void", 7);
  store("/home/u/A", DRAVIK_METAFILE_KEY_ICON_SIZE, "48", "32", 1);
  struct Case {
    const char* text;
    gsize size;
  } sizes[] = {{"", 4}, {"ab", 4}, {"abc", 8}, {"abcde", 8}, {"abcdef", 8}, {"abcdefg", 12}};
  for (const auto& c : sizes) {
    std::string name = std::string("/home/u/sizes/") + (*c.text ? c.text : "empty");
    store(name, DRAVIK_METAFILE_KEY_GEOMETRY, c.text, "not this", 1);
  }
  store("/home/u/pic.png", DRAVIK_METAFILE_KEY_EMBLEMS, "emblem-important;emblem-cool", "", 1);
  store("trash:///x/y", DRAVIK_METAFILE_KEY_VIEW_FLAGS, "7", "3", 1);
  store("/", DRAVIK_METAFILE_KEY_VIEW_FLAGS, "11", "3", 2);

  Records expected = {
      {"/home/u/A", entry(2, "48") + entry(1, "DravikDetailsView")},
      {"/home/u/A/*/", entry(1, "DravikDetailsView")},
      {"/home/u/A/**/", entry(1, "DravikDetailsView")},
      {"/home/u/pic.png", entry(0, "emblem-important;emblem-cool")},
      {"trash:///x/y", entry(4, "7")},
      {"//*/", entry(4, "11")},
  };
  for (const auto& c : sizes) {
    std::string name = std::string("/home/u/sizes/") + (*c.text ? c.text : "empty");
    expected[name] = entry(3, c.text);
    EXPECT_EQ(expected[name].size(), c.size) << c.text;
  }
  Records records = dump();
  EXPECT_EQ(records.size(), expected.size());
  for (const auto& [key, data] : expected) {
    SCOPED_TRACE(key);
    ASSERT_EQ(records.count(key), 1u);
    EXPECT_EQ(escaped(records[key]), escaped(data));
  }
}

TEST_F(MetafileTest, NewestEntryFirstAndTheDefaultRemoves) {
  const std::string a = "/home/u/A";
  // Gives the record the keys 1, 2, 4 in that order.
  store(a, DRAVIK_METAFILE_KEY_VIEW_FLAGS, "5", "3");
  store(a, DRAVIK_METAFILE_KEY_ICON_SIZE, "64", "32");
  store(a, DRAVIK_METAFILE_KEY_VIEW_TYPE, "DravikIconView", "void");
  EXPECT_EQ(escaped(dump()[a]), escaped(entry(1, "DravikIconView") + entry(2, "64") + entry(4, "5")));

  store(a, DRAVIK_METAFILE_KEY_ICON_SIZE, "96", "32");
  EXPECT_EQ(escaped(dump()[a]), escaped(entry(2, "96") + entry(1, "DravikIconView") + entry(4, "5")));

  // Storing the default drops the entry; the last one takes the record.
  store(a, DRAVIK_METAFILE_KEY_VIEW_TYPE, "void", "void");
  EXPECT_EQ(escaped(dump()[a]), escaped(entry(2, "96") + entry(4, "5")));
  EXPECT_EQ(fetch(a, DRAVIK_METAFILE_KEY_VIEW_TYPE, "void"), "void");
  store(a, DRAVIK_METAFILE_KEY_ICON_SIZE, "32", "32");
  store(a, DRAVIK_METAFILE_KEY_VIEW_FLAGS, "3", "3");
  EXPECT_EQ(dump().count(a), 0u);
  // Removing what is not there leaves no empty record either.
  store("/home/u/B", DRAVIK_METAFILE_KEY_VIEW_FLAGS, "3", "3", 7);
  EXPECT_TRUE(dump().empty());
}

TEST_F(MetafileTest, InheritanceFromParentAndAncestors) {
  // "Save folder settings recursively" on A, its own settings on B, and
  // children settings of the home folder.
  store("/home/u/A", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfA", "void", 7);
  store("/home/u/A", DRAVIK_METAFILE_KEY_ICON_SIZE, "64", "32", 2);
  store("/home/u/A", DRAVIK_METAFILE_KEY_ICON_SIZE, "128", "32", 4);
  store("/home/u/A/B", DRAVIK_METAFILE_KEY_VIEW_FLAGS, "15", "3", 1);
  store("/home/u/A/X", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfX", "void", 1);
  store("/home", DRAVIK_METAFILE_KEY_GEOMETRY, "1x2,3x4", "", 4);
  store("/home/u", DRAVIK_METAFILE_KEY_GEOMETRY, "5x6,7x8", "", 2);

  struct Case {
    const char* path;
    DravikMetafileKey key;
    const char* expected;
  } cases[] = {
      {"/home/u/A", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfA"},
      {"/home/u/A", DRAVIK_METAFILE_KEY_ICON_SIZE, "default"},  // A's own scope has none
      {"/home/u/A/B", DRAVIK_METAFILE_KEY_ICON_SIZE, "64"},     // A's children
      {"/home/u/A/B/C", DRAVIK_METAFILE_KEY_ICON_SIZE, "128"},  // A's descendants, never its children
      {"/home/u/A/B/C/D/E", DRAVIK_METAFILE_KEY_ICON_SIZE, "128"},
      {"/home/u/A/B", DRAVIK_METAFILE_KEY_VIEW_FLAGS, "15"},    // B's own
      {"/home/u/A/B/C", DRAVIK_METAFILE_KEY_VIEW_FLAGS, "default"},  // B saved only for itself
      {"/home/u/A/X", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfX"},     // its own wins over A's
      {"/home/u/A/X/Y", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfA"},   // A's descendants, X's own is no children scope
      {"/home/u/A/B/C", DRAVIK_METAFILE_KEY_GEOMETRY, "1x2,3x4"},    // nearest descendants scope: /home
      {"/home/u/Z", DRAVIK_METAFILE_KEY_GEOMETRY, "5x6,7x8"},        // the parent's children scope first
      {"/home/u", DRAVIK_METAFILE_KEY_GEOMETRY, "default"},          // /home's children scope is empty
      {"/home/v/w", DRAVIK_METAFILE_KEY_GEOMETRY, "1x2,3x4"},
      {"/", DRAVIK_METAFILE_KEY_GEOMETRY, "default"},
      {"/etc/x", DRAVIK_METAFILE_KEY_VIEW_TYPE, "default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " key " + std::to_string(int(c.key)));
    EXPECT_EQ(fetch(c.path, c.key), c.expected);
  }
}

TEST_F(MetafileTest, EmblemsAreNeverInherited) {
  store("/home/u/A", DRAVIK_METAFILE_KEY_EMBLEMS, "emblem-important", "", 7);
  store("/home/u/A", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfA", "void", 7);
  EXPECT_EQ(fetch("/home/u/A", DRAVIK_METAFILE_KEY_EMBLEMS, ""), "emblem-important");
  for (const char* below : {"/home/u/A/B", "/home/u/A/B/C"}) {
    SCOPED_TRACE(below);
    EXPECT_EQ(fetch(below, DRAVIK_METAFILE_KEY_EMBLEMS, ""), "");
    EXPECT_EQ(fetch(below, DRAVIK_METAFILE_KEY_VIEW_TYPE), "ViewOfA");
  }
}

TEST_F(MetafileTest, TrashPathsAreKeyedByTheirUri) {
  store("trash:///f", DRAVIK_METAFILE_KEY_VIEW_TYPE, "InTrash", "void", 3);
  store("/f", DRAVIK_METAFILE_KEY_VIEW_TYPE, "Local", "void", 1);
  EXPECT_EQ(fetch("trash:///f", DRAVIK_METAFILE_KEY_VIEW_TYPE), "InTrash");
  EXPECT_EQ(fetch("trash:///f/g", DRAVIK_METAFILE_KEY_VIEW_TYPE), "InTrash");
  EXPECT_EQ(fetch("/f", DRAVIK_METAFILE_KEY_VIEW_TYPE), "Local");
  EXPECT_EQ(fetch("/f/g", DRAVIK_METAFILE_KEY_VIEW_TYPE), "default");
  Records records = dump();
  EXPECT_EQ(records.count("trash:///f"), 1u);
  EXPECT_EQ(records.count("trash:///f/*/"), 1u);
  EXPECT_EQ(records.count("/f"), 1u);
}

TEST_F(MetafileTest, DamagedRecordsReadAsEmptyAndAreRewritten) {
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"six bytes", std::string("\x01" "abcd\0", 6)},
      {"shorter than four", std::string("\x01\0", 2)},
      {"no final NUL", std::string("\x01" "abcdefg", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = std::string("/home/u/") + c.name;
    put_raw(p, c.data);
    EXPECT_EQ(fetch(p, DRAVIK_METAFILE_KEY_VIEW_TYPE), "default");
    store(p, DRAVIK_METAFILE_KEY_ICON_SIZE, "48", "32");
    EXPECT_EQ(escaped(dump()[p]), escaped(entry(2, "48")));
  }
}

// Copying one folder's settings to another passes the fetched text straight
// to the store, whose own reading replaces the buffer it lives in.
TEST_F(MetafileTest, StoreTakesAValueFromAnEarlierFetch) {
  store("/home/u/A", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfA", "void");
  store("/home/u/A", DRAVIK_METAFILE_KEY_GEOMETRY, "10x20,300x400", "");
  store("/home/u/B", DRAVIK_METAFILE_KEY_ICON_SIZE, "96", "32");
  auto a = vfs_path("/home/u/A");
  auto b = vfs_path("/home/u/B");
  const gchar* view = dravik_metafile_fetch(metafile_, a.get(), DRAVIK_METAFILE_KEY_VIEW_TYPE, "void");
  dravik_metafile_store(metafile_, b.get(), DRAVIK_METAFILE_KEY_VIEW_TYPE, view, "void", 7);
  // A fetched default is passed on too.
  const gchar* geometry = dravik_metafile_fetch(metafile_, a.get(), DRAVIK_METAFILE_KEY_GEOMETRY, "");
  dravik_metafile_store(metafile_, b.get(), DRAVIK_METAFILE_KEY_GEOMETRY, "0x0,1x1", geometry, 1);

  EXPECT_EQ(fetch("/home/u/B", DRAVIK_METAFILE_KEY_VIEW_TYPE), "ViewOfA");
  EXPECT_EQ(fetch("/home/u/B/c", DRAVIK_METAFILE_KEY_VIEW_TYPE), "ViewOfA");
  EXPECT_EQ(fetch("/home/u/B/c/d", DRAVIK_METAFILE_KEY_VIEW_TYPE), "ViewOfA");
  EXPECT_EQ(fetch("/home/u/B", DRAVIK_METAFILE_KEY_GEOMETRY), "0x0,1x1");
  Records records = dump();
  EXPECT_EQ(escaped(records["/home/u/B"]),
            escaped(entry(3, "0x0,1x1") + entry(1, "ViewOfA") + entry(2, "96")));
}

TEST_F(MetafileTest, PathsTooLongForTheKeyAreNeitherReadNorWritten) {
  // 4101 bytes of text fit with the NUL; one more does not.
  std::string fits = "/" + std::string(4100, 'a');
  std::string too_long = fits + "b";
  ASSERT_EQ(fits.size(), 4101u);
  store(fits, DRAVIK_METAFILE_KEY_VIEW_TYPE, "Fits", "void", 7);
  store(too_long, DRAVIK_METAFILE_KEY_VIEW_TYPE, "TooLong", "void", 1);
  EXPECT_EQ(fetch(fits, DRAVIK_METAFILE_KEY_VIEW_TYPE), "Fits");
  EXPECT_EQ(fetch(too_long, DRAVIK_METAFILE_KEY_VIEW_TYPE), "default");
  Records records = dump();
  EXPECT_EQ(records.size(), 3u);
  EXPECT_EQ(records.count(fits + "/**/"), 1u);
}

TEST_F(MetafileTest, WithoutADatabaseFetchGivesTheDefault) {
  g_clear_object(&metafile_);
  g_unlink(database().c_str());
  // A folder where the database should be cannot be opened as one.
  ASSERT_EQ(g_mkdir(database().c_str(), 0700), 0);
  LogCapture log;
  metafile_ = dravik_metafile_get_default();
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "Failed to open metafile database in " + database() + ": "), 1)
      << log.dump();
  store("/home/u/A", DRAVIK_METAFILE_KEY_VIEW_TYPE, "ViewOfA", "void");
  EXPECT_EQ(fetch("/home/u/A", DRAVIK_METAFILE_KEY_VIEW_TYPE), "default");
}

}  // namespace
