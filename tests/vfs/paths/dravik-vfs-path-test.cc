/*
 * Tests the path type of the VFS layer through its C functions: parsing names and URIs, writing
 * them back, comparing, hashing, listing and counting references. Most tests parse text with
 * PathTest::make and then check the node through its string, URI or chain of parents. Some compare
 * node pointers instead, because home, root and trash are expected to be single shared nodes.
 * Errors are checked by domain, code and exact message, while wrong arguments are checked through
 * the critical messages that LogCapture records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path-private.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

using kal::test::LogCapture;

// The helpers turn the C results into types that gtest can compare and print, and free the C
// strings on return.
class PathTest : public kal::test::VfsHomeTest {
 protected:
  static kal::Ref<DravikVfsPath> make(const std::string& identifier) {
    kal::Error error;
    auto path = kal::adopt(dravik_vfs_path_new(identifier.c_str(), error.out()));
    // A parse failure is reported here but does not stop the test; the caller gets an empty
    // reference. Tests that go on to use the path in a loop therefore assert it first.
    EXPECT_TRUE(path) << identifier << ": " << error.message();
    return path;
  }
  static std::string str(DravikVfsPath* path) {
    // The holder owns the C string, so the text is copied into a std::string before it is
    // released.
    kal::GChars s(dravik_vfs_path_dup_string(path));
    return s.get();
  }
  static std::string uri(DravikVfsPath* path) {
    kal::GChars s(dravik_vfs_path_dup_uri(path));
    return s.get();
  }
  static std::vector<std::string> components(DravikVfsPath* path) {
    std::vector<std::string> names;
    // Walks from the leaf up to the root and inserts at the front, so "/a/b" yields b, then a, and
    // ends as {a, b}. The root itself adds no name. Parents are borrowed from the child and not
    // released.
    for (DravikVfsPath* p = path; !dravik_vfs_path_is_root(p); p = dravik_vfs_path_get_parent(p))
      names.insert(names.begin(), dravik_vfs_path_get_name(p));
    return names;
  }
};

TEST_F(PathTest, RoundTripsNamesThroughFileNamesAndUris) {
  struct Case {
    const char* input;
    const char* string;
    const char* uri;
    DravikVfsPathScheme scheme;
  };
  const DravikVfsPathScheme F = DRAVIK_VFS_PATH_SCHEME_FILE;
  const DravikVfsPathScheme T = DRAVIK_VFS_PATH_SCHEME_TRASH;
  // Plain file names are canonicalized, so "/a/./b//c/../d" becomes "/a/b/d". File URIs keep ".."
  // and lose only empty components. Bytes that are not UTF-8 must survive both ways. Literals such
  // as "\x9F" "e" are split because a hex escape would otherwise swallow the letter e.
  const Case cases[] = {
      {"/", "/", "file:///", F},
      {"/a b/c  d", "/a b/c  d", "file:///a%20b/c%20%20d", F},
      {"/x#1", "/x#1", "file:///x%231", F},
      {"/100%", "/100%", "file:///100%25", F},
      {"/what?.txt", "/what?.txt", "file:///what%3F.txt", F},
      {"/Gr\xC3\xBC\xC3\x9F" "e", "/Gr\xC3\xBC\xC3\x9F" "e", "file:///Gr%C3%BC%C3%9Fe", F},
      {"/bad\xFF\xFEname", "/bad\xFF\xFEname", "file:///bad%FF%FEname", F},
      {"/~user@host:port", "/~user@host:port", "file:///~user@host:port", F},
      {"/!$&'()*+,-.=_", "/!$&'()*+,-.=_", "file:///!$&'()*+,-.=_", F},
      {"/\"<>;[\\]^`{|}\x7F", "/\"<>;[\\]^`{|}\x7F", "file:///%22%3C%3E%3B%5B%5C%5D%5E%60%7B%7C%7D%7F", F},
      {"/a/./b//c/../d", "/a/b/d", "file:///a/b/d", F},
      {"file:///a%20b/%23c", "/a b/#c", "file:///a%20b/%23c", F},
      {"file:///bad%FF", "/bad\xFF", "file:///bad%FF", F},
      {"file:///a/../b", "/a/../b", "file:///a/../b", F},
      {"file:///a//b", "/a/b", "file:///a/b", F},
      {"file://localhost/etc/x", "/etc/x", "file:///etc/x", F},
      {"trash:", "/", "trash:///", T},
      {"trash:///", "/", "trash:///", T},
      {"trash:///a%20b", "/a b", "trash:///a%20b", T},
      {"trash:0-x%23y/sub%3F", "/0-x#y/sub?", "trash:///0-x%23y/sub%3F", T},
      {"trash:////0-~%C3%A4", "/0-~\xC3\xA4", "trash:///0-~%C3%A4", T},
  };
  // Each input is parsed, written in both forms and then parsed again from its URI. The expected
  // URI is thus also tested as input.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto path = make(c.input);
    ASSERT_TRUE(path);
    EXPECT_EQ(str(path.get()), c.string);
    EXPECT_EQ(uri(path.get()), c.uri);
    EXPECT_EQ(dravik_vfs_path_get_scheme(path.get()), c.scheme);
    // The URI names the same path again.
    auto again = make(c.uri);
    ASSERT_TRUE(again);
    EXPECT_TRUE(dravik_vfs_path_equal(path.get(), again.get()));
    // Equal paths must have equal hashes, or hash tables would miss them.
    EXPECT_EQ(dravik_vfs_path_hash(path.get()), dravik_vfs_path_hash(again.get()));
  }
}

TEST_F(PathTest, KeepsDotComponentsOfFileUrisAndDecodesTrashNames) {
  auto dots = make("file:///a/../b");
  // Looks at the nodes, since the string alone would not show whether ".." is a component of its
  // own.
  EXPECT_EQ(components(dots.get()), (std::vector<std::string>{"a", "..", "b"}));
  auto canonical = make("/a/./b//c/../d");
  EXPECT_EQ(components(canonical.get()), (std::vector<std::string>{"a", "b", "d"}));
  auto trash = make("trash:///a%20b");
  // The name is stored decoded, with a real space; escaping belongs to the URI form only.
  EXPECT_EQ(components(trash.get()), (std::vector<std::string>{"a b"}));
  EXPECT_EQ(str(trash.get()), "/a b");
}

TEST_F(PathTest, MalformedIdentifiersFailWithTheInvalidUriError) {
  // Covers text without a leading slash, other schemes, broken escapes, a fragment and a bad host.
  // Escaped slashes and NULs are refused because a decoded name could not hold them as one
  // component. "~/x" shows that the tilde is not expanded.
  const char* cases[] = {
      "",
      "relative/name",
      "http://example.com/a",
      "mailto:someone@example.com",
      "file:",
      "file:relative",
      "file:///a%2Fb",  // an escaped slash
      "file:///a%00b",  // an escaped NUL
      "file:///a%zzb",
      "file:///a%",
      "file:///a#fragment",
      "file://host%zz/a",
      "trash:///a%2Fb",
      "trash:///a%",
      "trash:///%00",
      "~/x",
  };
  for (const char* identifier : cases) {
    SCOPED_TRACE(identifier);
    // A new holder for each case, so an error left by the previous one cannot satisfy the checks.
    kal::Error error;
    DravikVfsPath* path = dravik_vfs_path_new(identifier, error.out());
    EXPECT_EQ(path, nullptr);
    ASSERT_TRUE(error);
    EXPECT_TRUE(g_error_matches(error.get(), G_CONVERT_ERROR, G_CONVERT_ERROR_BAD_URI));
    // The identifier appears in the message exactly as given, even when it is empty.
    EXPECT_EQ(error.message(), std::string("The URI \"") + identifier + "\" is invalid");
  }
}

// A trash path must never name anything outside the trash.
TEST_F(PathTest, TrashUrisThatWouldLeaveTheTrashAreRefused) {
  const char* cases[] = {
      "trash:///..",           "trash:///.",          "trash:///0-..",
      "trash:///0-.",          "trash:///0-x/../..",  "trash:///0-x/./y",
      "trash:///0-%2E%2E",     "trash:///0-x/%2E%2E", "trash:///0-x/sub/..",
  };
  for (const char* identifier : cases) {
    SCOPED_TRACE(identifier);
    kal::Error error;
    EXPECT_EQ(dravik_vfs_path_new(identifier, error.out()), nullptr);
    ASSERT_TRUE(error);
    // A different domain from the malformed URIs above: the text parses, but what it names is not
    // allowed.
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
    EXPECT_EQ(error.message(), std::string("The URI \"") + identifier +
                                   "\" does not refer to a valid resource in the trash");
  }
  // Names that only begin with dots are ordinary.
  auto fine = make("trash:///0-..a/...");
  ASSERT_TRUE(fine);
  EXPECT_EQ(str(fine.get()), "/0-..a/...");
}

TEST_F(PathTest, HomeRootAndTrashAreSharedNodes) {
  auto home = kal::adopt(dravik_vfs_path_get_for_home());
  EXPECT_TRUE(dravik_vfs_path_is_home(home.get()));
  EXPECT_EQ(str(home.get()), this->home());

  auto parsed = make(this->home());
  // Compares pointers, not contents: parsing the home directory must return the shared node
  // itself.
  EXPECT_EQ(parsed.get(), home.get());
  auto parsed_uri = make("file://" + this->home() + "/");
  EXPECT_EQ(parsed_uri.get(), home.get());

  auto below = make(this->home() + "/docs/x");
  // Two steps up from "docs/x" must meet the same shared node, so paths below home are attached to
  // it and do not rebuild their own chain.
  EXPECT_EQ(dravik_vfs_path_get_parent(dravik_vfs_path_get_parent(below.get())), home.get());
  // Building home from its parent and its last name must also end at the shared node.
  auto child = kal::adopt(dravik_vfs_path_relative(dravik_vfs_path_get_parent(home.get()),
                                                   dravik_vfs_path_get_name(home.get())));
  EXPECT_EQ(child.get(), home.get());

  // A longer name that starts with a home component is its own node.
  auto longer = make(this->home() + "x");
  // With home "/h/u" this is "/h/ux". The parent is still shared, but the last name must be
  // compared whole and not as a prefix.
  EXPECT_EQ(dravik_vfs_path_get_parent(longer.get()), dravik_vfs_path_get_parent(home.get()));
  EXPECT_FALSE(dravik_vfs_path_is_home(longer.get()));
  EXPECT_EQ(str(longer.get()), this->home() + "x");

  auto root = kal::adopt(dravik_vfs_path_get_for_root());
  EXPECT_EQ(make("/").get(), root.get());
  EXPECT_TRUE(dravik_vfs_path_is_root(root.get()));
  auto trash = kal::adopt(dravik_vfs_path_get_for_trash());
  EXPECT_EQ(make("trash:").get(), trash.get());
  EXPECT_EQ(uri(trash.get()), "trash:///");
  // Both print as "/" in string form, so only the scheme tells them apart.
  EXPECT_FALSE(dravik_vfs_path_equal(root.get(), trash.get()));

  // Dropping a leaf below a shared node frees only the leaf (the layer's
  // shutdown checks the shared counts).
  DravikVfsPath* leaf = dravik_vfs_path_relative(home.get(), "leaf");
  dravik_vfs_path_unref(leaf);
}

TEST_F(PathTest, RelativeChecksItsArguments) {
  auto root = kal::adopt(dravik_vfs_path_get_for_root());
  // Must exist before the bad calls so that it records their messages.
  LogCapture log;
  EXPECT_EQ(dravik_vfs_path_relative(nullptr, "x"), nullptr);
  EXPECT_EQ(dravik_vfs_path_relative(root.get(), nullptr), nullptr);
  EXPECT_EQ(dravik_vfs_path_relative(root.get(), ""), nullptr);
  EXPECT_EQ(dravik_vfs_path_relative(root.get(), "a/b"), nullptr);
  // One expected assertion for each call above, in the same order: null parent, null name, empty
  // name, and a name with a slash.
  for (const char* text : {"'parent != NULL'", "'name != NULL'", "'*name != '\\0''",
                           "'strchr (name, '/') == NULL'"})
    EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, std::string("dravik_vfs_path_relative: assertion ") + text))
        << text << "\n" << log.dump();
}

TEST_F(PathTest, HashEqualityAndAncestors) {
  auto a = make("/one/same");
  auto b = make("/two/same");
  // The hash covers the scheme and the last name, not the parents, so these two collide and only
  // the equality function separates them.
  EXPECT_EQ(dravik_vfs_path_hash(a.get()), dravik_vfs_path_hash(b.get()));
  EXPECT_FALSE(dravik_vfs_path_equal(a.get(), b.get()));
  auto a2 = make("file:///one/same");
  // Ordinary paths are not shared: two parses give two nodes that are equal but not identical.
  EXPECT_NE(a.get(), a2.get());
  EXPECT_TRUE(dravik_vfs_path_equal(a.get(), a2.get()));
  auto t = make("trash:///one/same");
  EXPECT_FALSE(dravik_vfs_path_equal(a.get(), t.get()));
  EXPECT_NE(dravik_vfs_path_hash(a.get()), dravik_vfs_path_hash(t.get()));
  // Names of 3, 4 and 5 bytes straddle the word padding.
  EXPECT_FALSE(dravik_vfs_path_equal(make("/abc").get(), make("/abcd").get()));
  EXPECT_FALSE(dravik_vfs_path_equal(make("/abcd").get(), make("/abcde").get()));
  EXPECT_TRUE(dravik_vfs_path_equal(make("/abcd").get(), make("/abcd").get()));
  EXPECT_FALSE(dravik_vfs_path_equal(make("/a/b").get(), make("/b").get()));

  // The hash: scheme plus the name's bytes as signed chars, times 31.
  guint expected = static_cast<guint>(static_cast<signed char>('s'));
  // For "same" this gives 115, then 115 * 31 + 97 = 3662, then 113631 and finally 3522662. No
  // scheme term appears, so the file scheme must add nothing.
  for (const char* s = "ame"; *s; ++s) expected = expected * 31 + static_cast<guint>(*s);
  EXPECT_EQ(dravik_vfs_path_hash(a.get()), expected);
  auto high = make("/\xC3\xA4");
  // As signed chars 0xC3 is -61 and 0xA4 is -92, so the sum is -61 * 31 - 92 = -1983, or
  // 4294965313 as a guint. Unsigned bytes would give 6209. The explicit casts keep the result the
  // same where plain char is unsigned.
  guint expected_high = static_cast<guint>(static_cast<gint>(static_cast<signed char>(0xC3)));
  expected_high = expected_high * 31 + static_cast<guint>(static_cast<gint>(static_cast<signed char>(0xA4)));
  EXPECT_EQ(dravik_vfs_path_hash(high.get()), expected_high);

  auto one = make("/one");
  auto root = kal::adopt(dravik_vfs_path_get_for_root());
  // The path comes first and the supposed ancestor second. "/one" was parsed separately, so the
  // match cannot depend on the caller passing the path's own parent pointer.
  EXPECT_TRUE(dravik_vfs_path_is_ancestor(a.get(), one.get()));
  EXPECT_TRUE(dravik_vfs_path_is_ancestor(a.get(), root.get()));
  // A path is not its own ancestor.
  EXPECT_FALSE(dravik_vfs_path_is_ancestor(a.get(), a.get()));
  EXPECT_FALSE(dravik_vfs_path_is_ancestor(a.get(), make("/two").get()));
  EXPECT_FALSE(dravik_vfs_path_is_ancestor(t.get(), one.get()));
  EXPECT_TRUE(dravik_vfs_path_is_ancestor(t.get(), make("trash:///one").get()));

  // The table has no destroy function and holds no reference, so the paths must outlive it.
  // Looking up b lands on the same hash as a, and the miss proves that equality is consulted.
  GHashTable* table = g_hash_table_new(dravik_vfs_path_hash, dravik_vfs_path_equal);
  g_hash_table_add(table, a.get());
  EXPECT_TRUE(g_hash_table_contains(table, a2.get()));
  EXPECT_FALSE(g_hash_table_contains(table, b.get()));
  g_hash_table_destroy(table);
}

TEST_F(PathTest, ConversionsIntoBuffersReportTooSmallBuffers) {
  auto path = make("/ab/c d");
  const std::string expected_uri = "file:///ab/c%20d";
  gchar buffer[64];
  // Fills the buffer with a known byte so that a write by the failing call would show.
  memset(buffer, 'x', sizeof buffer);
  kal::Error error;
  // "/ab/c d" has 7 characters and needs 8 bytes with its NUL. The size returned on success
  // includes the NUL; failure returns -1.
  EXPECT_EQ(dravik_vfs_path_to_string(path.get(), buffer, 7, error.out()), -1);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG));
  EXPECT_STREQ(error.message(), "Path too long to fit into buffer");
  EXPECT_EQ(buffer[0], 'x');  // nothing written
  EXPECT_EQ(dravik_vfs_path_to_string(path.get(), buffer, 8, error.out()), 8);
  EXPECT_STREQ(buffer, "/ab/c d");

  // The URI has 16 characters, so need is 17: a buffer of 16 must fail and one of 17 must just
  // fit.
  gsize need = expected_uri.size() + 1;
  EXPECT_EQ(dravik_vfs_path_to_uri(path.get(), buffer, need - 1, error.out()), -1);
  EXPECT_STREQ(error.message(), "URI too long to fit into buffer");
  EXPECT_EQ(dravik_vfs_path_to_uri(path.get(), buffer, need, error.out()), static_cast<gssize>(need));
  EXPECT_EQ(std::string(buffer), expected_uri);

  auto root = kal::adopt(dravik_vfs_path_get_for_root());
  EXPECT_EQ(dravik_vfs_path_to_string(root.get(), buffer, 1, error.out()), -1);
  EXPECT_EQ(dravik_vfs_path_to_string(root.get(), buffer, 2, error.out()), 2);
  EXPECT_STREQ(buffer, "/");
  auto trash = kal::adopt(dravik_vfs_path_get_for_trash());
  // Nine characters and the NUL.
  EXPECT_EQ(dravik_vfs_path_to_uri(trash.get(), buffer, sizeof buffer, error.out()), 10);
  EXPECT_STREQ(buffer, "trash:///");

  LogCapture log;
  // Null or empty buffers are caller mistakes: they return -1 as well, but log a critical message
  // and need no error location.
  EXPECT_EQ(dravik_vfs_path_to_string(path.get(), nullptr, 8, nullptr), -1);
  EXPECT_EQ(dravik_vfs_path_to_string(path.get(), buffer, 0, nullptr), -1);
  EXPECT_EQ(dravik_vfs_path_dup_uri(nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'buffer != NULL'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'bufsize > 0'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_path_dup_uri: assertion 'path != NULL'"));

  auto display = make("/bad\xFF");
  // A display name must be valid UTF-8 even if the file name is not; what replaces the bad byte is
  // left open.
  kal::GChars name(dravik_vfs_path_dup_display_name(display.get()));
  EXPECT_TRUE(g_utf8_validate(name.get(), -1, nullptr));
}

TEST_F(PathTest, CanonicalizesAbsoluteFileNames) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A trailing slash survives ("/a/./" gives "/a/"), runs of slashes shrink to one, and ".." at
  // the root goes nowhere. In "/a/../../b" the first ".." removes a, the second finds nothing to
  // remove, and b is added: "/b". "..." and "..a" are ordinary names.
  const Case cases[] = {
      {"/", "/"},           {"//", "/"},          {"///a///b", "/a/b"},   {"/.", "/"},
      {"/./", "/"},         {"/a/.", "/a"},       {"/a/./", "/a/"},       {"/a/./b", "/a/b"},
      {"/..", "/"},         {"/../a", "/a"},      {"/a/..", "/"},         {"/a/b/..", "/a"},
      {"/a/b/../", "/a/"},  {"/a/b/../c", "/a/c"}, {"/a/b/", "/a/b/"},    {"/..a/...", "/..a/..."},
      {"/a/./b//c/../d", "/a/b/d"}, {"/a/../../b", "/b"},
  };
  for (const Case& c : cases) {
    kal::GChars out(dravik_vfs_canonicalize_filename(c.in));
    EXPECT_STREQ(out.get(), c.out) << c.in;
  }
  LogCapture log;
  EXPECT_EQ(dravik_vfs_canonicalize_filename(nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'filename != NULL'"));
}

TEST_F(PathTest, UriListsToAndFromText) {
  kal::GChars empty(dravik_vfs_path_list_to_string(nullptr));
  EXPECT_STREQ(empty.get(), "");

  auto a = make("/a");
  auto b = make("/b c");
  DravikVfsPathList* list = dravik_vfs_path_list_append(nullptr, a.get());
  list = dravik_vfs_path_list_append(list, b.get());
  kal::GChars text(dravik_vfs_path_list_to_string(list));
  // Newlines separate the URIs; none follows the last one.
  EXPECT_STREQ(text.get(), "file:///a\nfile:///b%20c");
  DravikVfsPathList* copy = dravik_vfs_path_list_copy(list);
  // Freeing the original before looking at the copy shows that the copy has list nodes of its own,
  // while the paths in it are the same objects.
  dravik_vfs_path_list_free(list);
  ASSERT_EQ(g_list_length(copy), 2u);
  EXPECT_EQ(copy->data, a.get());
  dravik_vfs_path_list_free(copy);

  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> paths;
  };
  // Lines are trimmed of blanks and carriage returns, and absolute file names are accepted beside
  // URIs. A line of one character is skipped, not parsed, so "x" does not fail the list.
  const Case cases[] = {
      {"crlf, comment, blanks", "# comment\r\nfile:///a\r\n   file:///b   \r\n", {"/a", "/b"}},
      {"one character ignored", "x\nfile:///a\n", {"/a"}},
      {"no final line end", "file:///a\ntrash:///0-b", {"/a", "/0-b"}},
      {"empty lines", "\n\n\nfile:///a\n\n", {"/a"}},
      {"absolute names", "/x/y\n/z", {"/x/y", "/z"}},
      {"only comments", "#a\n#b", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kal::Error error;
    DravikVfsPathList* parsed = dravik_vfs_path_list_from_string(c.text, error.out());
    // An empty result is also a null list, so only the error tells "nothing found" from failure.
    EXPECT_FALSE(error) << error.message();
    std::vector<std::string> got;
    for (GList* l = parsed; l; l = l->next) got.push_back(str(static_cast<DravikVfsPath*>(l->data)));
    EXPECT_EQ(got, c.paths);
    dravik_vfs_path_list_free(parsed);
  }

  // A comment after an empty line is taken as content and fails the list.
  for (const char* bad : {"file:///a\n\n# comment\n", "file:///a\nhttp://x/\nfile:///b"}) {
    SCOPED_TRACE(bad);
    kal::Error error;
    EXPECT_EQ(dravik_vfs_path_list_from_string(bad, error.out()), nullptr);
    EXPECT_TRUE(g_error_matches(error.get(), G_CONVERT_ERROR, G_CONVERT_ERROR_BAD_URI));
  }
  kal::Error error;
  // Null text counts as empty input: no list and no error.
  EXPECT_EQ(dravik_vfs_path_list_from_string(nullptr, error.out()), nullptr);
  EXPECT_FALSE(error);
}

TEST_F(PathTest, BoxedTypesCopyByReference) {
  GType type = dravik_vfs_path_get_type();
  EXPECT_STREQ(g_type_name(type), "DravikVfsPath");
  EXPECT_STREQ(g_type_name(dravik_vfs_path_list_get_type()), "DravikVfsPathList");
  EXPECT_TRUE(G_TYPE_IS_BOXED(type));
  auto path = make("/boxed");
  auto* copy = static_cast<DravikVfsPath*>(g_boxed_copy(type, path.get()));
  // Copying adds a reference and returns the same pointer; g_boxed_free() then drops that
  // reference, leaving the one held by path.
  EXPECT_EQ(copy, path.get());
  g_boxed_free(type, copy);

  GValue value = G_VALUE_INIT;
  g_value_init(&value, dravik_vfs_path_list_get_type());
  DravikVfsPathList* list = dravik_vfs_path_list_prepend(nullptr, path.get());
  g_value_set_boxed(&value, list);
  // g_value_set_boxed() has made its own copy, so the test's list can go before the value is read.
  // The pointer fetched next is borrowed and valid only until g_value_unset().
  dravik_vfs_path_list_free(list);
  auto* held = static_cast<DravikVfsPathList*>(g_value_get_boxed(&value));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->data, path.get());
  g_value_unset(&value);
}

TEST_F(PathTest, ReferencesFromManyThreads) {
  auto shared = make("/threads/shared");
  std::vector<GThread*> threads;
  // Eight threads each create and drop 20000 children of one parent. Every child takes and returns
  // a reference on the shared node, so a count that was not atomic could drift and free it early.
  for (int i = 0; i < 8; ++i)
    threads.push_back(g_thread_new("refs", [](gpointer data) -> gpointer {
      auto* p = static_cast<DravikVfsPath*>(data);
      for (int n = 0; n < 20000; ++n) {
        DravikVfsPath* child = _dravik_vfs_path_child(p, "c");
        dravik_vfs_path_unref(child);
      }
      return nullptr;
    }, shared.get()));
  // Joining before the test ends keeps the node alive while threads use it. Reading its string
  // afterwards checks that it was not freed.
  for (GThread* t : threads) g_thread_join(t);
  EXPECT_EQ(str(shared.get()), "/threads/shared");
}

TEST_F(PathTest, TranslatingSchemes) {
  auto local = make("/x");
  kal::Error error;
  auto same = kal::adopt(_dravik_vfs_path_translate(local.get(), DRAVIK_VFS_PATH_SCHEME_FILE, error.out()));
  // Translating to the path's own scheme returns the same node, not a copy.
  EXPECT_EQ(same.get(), local.get());
  EXPECT_EQ(_dravik_vfs_path_translate(local.get(), DRAVIK_VFS_PATH_SCHEME_TRASH, error.out()), nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
  // The expected text comes from g_strerror() because it depends on the platform and locale.
  EXPECT_STREQ(error.message(), g_strerror(EINVAL));
  kal::GChars name(_dravik_vfs_path_translate_dup_string(local.get(), DRAVIK_VFS_PATH_SCHEME_FILE, error.out()));
  EXPECT_STREQ(name.get(), "/x");
}

}  // namespace
