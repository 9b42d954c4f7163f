// The plain-text and compiled-cache MIME providers and the text check.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"
#include "tests/vfs/mime/mime-fixture.h"
#include "vfs/mime/dravik-vfs-mime-cache.h"
#include "vfs/mime/dravik-vfs-mime-legacy.h"
#include "vfs/mime/dravik-vfs-mime-provider.h"

namespace {

using kal::test::CacheWriter;
using kal::test::MagicLine;

// Owns one reference to a provider. A failed ASSERT returns from the test at once, and the
// destructor still gives the reference back then.
struct ProviderHolder {
  DravikVfsMimeProvider* p = nullptr;
  ~ProviderHolder() {
    // A refused load leaves NULL here, and g_object_unref accepts only a real object.
    if (p) g_object_unref(p);
  }
};

// A literal with NUL bytes in it, whole.
template <size_t N>
std::string bin(const char (&s)[N]) {
  // N counts the NUL the compiler appends, so N - 1 drops that one and keeps those inside:
  // "\0\1\0" is an array of 4 and gives 3 bytes. Building the string from a bare pointer would
  // stop at the first NUL.
  return std::string(s, N - 1);
}

std::string str(const gchar* s) {
  // Building a std::string from a null pointer is undefined, so "no answer" becomes a text that
  // can stand in the tables of expected types and in failure messages.
  return s ? s : "(null)";
}

// The types a name slot stored, space-separated ("" for none).
std::string joined(const gchar** types, guint n) {
  std::string out;
  // The order is kept, so comparing the joined string checks which type comes first as well as
  // which types are there.
  for (guint i = 0; i < n; ++i) out += (i ? " " : "") + std::string(types[i]);
  return out;
}

// Tells expect_name_cases which of the three lookups to ask. They are separate stores: a name that
// matches a suffix is not found through the glob lookup.
enum class Slot { kLiteral, kSuffix, kGlob };

// One question to a name slot: the name as it is and lower-cased (NULL:
// as it is only; for suffixes non-NULL means ignoring case).
struct NameCase {
  Slot slot;
  const char* name;
  const char* lower;
  const char* types;
};

// Asks one provider all the questions in turn. The expectations do not stop the loop, so one run
// reports every case that fails, and the trace names the case.
void expect_name_cases(DravikVfsMimeProvider* p, const std::vector<NameCase>& cases) {
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + str(c.lower));
    // Left unset on purpose of the call: the lookups fill the first n places and return n, and
    // joined reads no further. Eight places are more than any case here expects, so the bound does
    // not cut an answer.
    const gchar* types[8];
    guint n = 0;
    switch (c.slot) {
      case Slot::kLiteral: n = dravik_vfs_mime_provider_lookup_literal_types(p, c.name, c.lower, types, 8); break;
      case Slot::kSuffix:
        // Here the lower-cased name is a mere flag and its text is never passed on. That is why
        // the suffix cases can use "" to ask for ignoring case while the suffix itself stays as
        // written.
        n = dravik_vfs_mime_provider_lookup_suffix_types(p, c.name, c.lower != nullptr, types, 8);
        break;
      case Slot::kGlob: n = dravik_vfs_mime_provider_lookup_glob_types(p, c.name, c.lower, types, 8); break;
    }
    EXPECT_EQ(joined(types, n), c.types);
  }
}

// Gives a test an own mime folder below the path of HomeTest. A test writes the plain files it
// needs first and loads afterwards, as the provider is made from the folder's content.
class LegacyProviderTest : public kal::test::HomeTest {
 protected:
  std::string dir() { return path("mime"); }
  void write(const std::string& name, const std::string& bytes) {
    // Called on each write so that the order of the files does not matter; a folder that already
    // exists is no error for it.
    g_mkdir_with_parents(dir().c_str(), 0755);
    kal::test::write_bytes(dir() + "/" + name, bytes);
  }
  // The holder keeps a single pointer and nothing is released here, so a test loads again only
  // after a load that gave NULL. A test that needs many providers uses holders of its own.
  DravikVfsMimeProvider* load() {
    holder_.p = dravik_vfs_mime_legacy_new(dir().c_str());
    return holder_.p;
  }
  ProviderHolder holder_;
};

// A pattern without wildcards is a literal, a star followed by plain characters is a suffix, and
// anything with a further wildcard is a glob: README, *.tar.gz and *.tar.* go to three different
// stores.
TEST_F(LegacyProviderTest, GlobLinesGoToLiteralsSuffixesOrGlobs) {
  write("globs",
        "# comment\n"
        "text/plain:*.txt\n"
        "text/x-readme:README\n"
        "text/x-c:*.[ch]\n"
        "application/x-foo:*.tar.*\n"
        "application/x-gzip-tar:*.tar.gz\n"
        "application/gzip:*.gz\n"
        "  \n"
        ":*.bad\n"
        "nocolon\n"
        "text/x-empty:\n"
        // Duplicates: the update tool writes the highest weight first.
        "text/html:*.html\n"
        "application/xhtml+xml:*.html\n"
        "text/x-first:LITERAL\n"
        "text/x-second:LITERAL\n");
  // The lines without a colon, without a type or without a pattern must not make the load fail;
  // the good lines around them still count.
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);

  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_literal(p, "README")), "text/x-readme");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_literal(p, "readme")), "(null)");
  // LITERAL has two lines with different types. The single-type lookup gives that of the earlier
  // line, so the order of the file decides; .html below follows the same rule.
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_literal(p, "LITERAL")), "text/x-first");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_suffix(p, ".html", FALSE)), "text/html");

  struct Case {
    const char* suffix;
    gboolean ignore_case;
    const char* type;
  } cases[] = {
      {".txt", FALSE, "text/plain"},
      {".TXT", TRUE, "text/plain"},
      {".TXT", FALSE, "(null)"},
      {".txt.bak", FALSE, "(null)"},
      {".tar.gz", FALSE, "application/x-gzip-tar"},
      {".gz", FALSE, "application/gzip"},
      {".tar", FALSE, "(null)"},  // ends on an inner node
      {".c", FALSE, "(null)"},    // *.[ch] is a glob, not a suffix
  };
  // The suffix has to be matched to its end: .txt.bak begins with a stored suffix and .tar is the
  // beginning of one, and neither gives a type.
  for (const Case& c : cases)
    EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_suffix(p, c.suffix, c.ignore_case)), c.type)
        << c.suffix << " ignore-case " << c.ignore_case;

  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_glob(p, "x.c")), "text/x-c");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_glob(p, "x.tar.bz2")), "application/x-foo");
  // x.txt does have a type, but through the suffix *.txt. The glob lookup does not fall back to
  // the suffixes.
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_glob(p, "x.txt")), "(null)");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_glob(p, "x.bad")), "(null)");

  // The stop characters are the first characters of the stored suffixes. All suffixes here begin
  // with a dot, so several of them still give one element.
  GList* stops = dravik_vfs_mime_provider_get_stop_characters(p);
  ASSERT_EQ(g_list_length(stops), 1u);
  // The character itself is packed into the data pointer. There is nothing behind it to free, so
  // g_list_free on the list is enough.
  EXPECT_EQ(GPOINTER_TO_UINT(stops->data), guint('.'));
  g_list_free(stops);
}

// The globs file decides whether there is a provider at all. Aliases alone give NULL, and the same
// folder loads once globs is there.
TEST_F(LegacyProviderTest, NoGlobsFileNoProviderOtherFilesOptional) {
  write("aliases", "a/b c/d\n");
  EXPECT_EQ(load(), nullptr);

  write("globs", "text/plain:*.txt\n");
  // The section would match "A" at offset 0, so the missing answer below shows that a wrong header
  // discards the whole magic file, while the suffixes and aliases still work.
  write("magic", bin("NOT-MAGIC-AT-ALL\n[50:x/y]\n>0=\0\1A\n"));
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "A", 1, nullptr)), "(null)");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_suffix(p, ".txt", FALSE)), "text/plain");
  EXPECT_EQ(str(dravik_vfs_mime_provider_unalias(p, "a/b")), "c/d");
}

TEST_F(LegacyProviderTest, AliasesAndSubclasses) {
  write("globs", "text/plain:*.txt\n");
  // A space or a tab separates the two names. A line with one name gives no alias and does not
  // disturb the line after it.
  write("aliases", "# c\napplication/x-old application/new\n  single\napplication/x-old2\tapplication/new2\n");
  // Two lines for the same type add up to two parents, in the order of the file; the later line
  // does not replace the earlier one.
  write("subclasses", "text/x-csrc text/plain\ntext/x-csrc text/x-generic\nlonely\n");
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(str(dravik_vfs_mime_provider_unalias(p, "application/x-old")), "application/new");
  EXPECT_EQ(str(dravik_vfs_mime_provider_unalias(p, "application/x-old2")), "application/new2");
  EXPECT_EQ(str(dravik_vfs_mime_provider_unalias(p, "single")), "(null)");

  const gchar* parents[4];
  // This has to be an ASSERT: with fewer than two answers the array places read next would not
  // have been set.
  ASSERT_EQ(dravik_vfs_mime_provider_get_parents(p, "text/x-csrc", parents, 4), 2u);
  EXPECT_STREQ(parents[0], "text/plain");
  EXPECT_STREQ(parents[1], "text/x-generic");
  EXPECT_EQ(dravik_vfs_mime_provider_get_parents(p, "text/x-csrc", parents, 1), 1u);
  // A size of 0 is a valid question and gives 0, even though the type has parents.
  EXPECT_EQ(dravik_vfs_mime_provider_get_parents(p, "text/x-csrc", parents, 0), 0u);
  EXPECT_EQ(dravik_vfs_mime_provider_get_parents(p, "text/plain", parents, 4), 0u);
}

// The rules are written as nesting level, offset, value, mask, word size and range length. Each
// section covers one way of matching, and the table further down asks for a hit and a near miss.
TEST_F(LegacyProviderTest, MagicMatching) {
  write("globs", "text/plain:*.txt\n");
  // The range length counts start positions: offset 4 with length 3 allows 4, 5 and 6, so "R3"
  // after six characters matches and after seven it does not. The mask is applied before
  // comparing: 0x4f and 0x50 under 0xf0 give 0x40 and 0x50, and only the first equals the value's
  // 0x40.
  std::string sections =
      // Top-level matches but its only child fails; a later top-level one
      // of the same section may still match.
      kal::test::magic_section(70, "application/x-parent-child",
                               {{0, 0, "PC"}, {1, 2, "KID"}, {0, 0, "ALT"}}) +
      kal::test::magic_section(60, "application/x-range1", {{0, 4, "R1"}}) +
      kal::test::magic_section(60, "application/x-range3", {{0, 4, "R3", "", 1, 3}}) +
      kal::test::magic_section(50, "application/x-a", {{0, 0, "SAME"}}) +
      kal::test::magic_section(50, "application/x-b", {{0, 0, "SAME"}}) +
      kal::test::magic_section(40, "application/x-masked", {{0, 0, "M\x40", std::string("\xff\xf0", 2)}}) +
      kal::test::magic_section(45, "application/x-word2", {{0, 0, std::string("\x12\x34", 2), "", 2}}) +
      // Word size 3 is invalid: the whole section goes, the next one stays.
      kal::test::magic_section(30, "application/x-bad", {{0, 0, "BAD", "", 3}}) +
      kal::test::magic_section(30, "application/x-after", {{0, 0, "AFTER"}});
  write("magic", kal::test::magic_file(sections));
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);

  struct Case {
    std::string data;
    const char* type;
    int priority;
  } cases[] = {
      {"PCKIDxx", "application/x-parent-child", 70},
      {"PCxxxxx", "(null)", 0},
      {"ALTxxxx", "application/x-parent-child", 70},
      {"xxxxR1xx", "application/x-range1", 60},
      {"xxxxxR1x", "(null)", 0},
      {"xxxxxxR3", "application/x-range3", 60},
      {"xxxxxxxR3", "(null)", 0},
      // A first byte that starts no match in the range, then one that does;
      // a first byte whose value would run past the data.
      {"xxxxRRR3", "application/x-range3", 60},
      {"xxxxRxR", "(null)", 0},
      // Equal priorities: the section read later is tried first.
      {"SAMExxxx", "application/x-b", 50},
      {"M\x4fxxxx", "application/x-masked", 40},
      {"M\x50xxxx", "(null)", 0},
      // Big-endian words in the file are compared in host order.
      {std::string("\x34\x12", 2), G_BYTE_ORDER == G_LITTLE_ENDIAN ? "application/x-word2" : "(null)", 45},
      {"BADxxxx", "(null)", 0},
      {"AFTERxx", "application/x-after", 30},
      {"", "(null)", 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no section uses, so a lookup that gives a type but forgets to store the
    // priority is noticed.
    gint priority = -1;
    EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, c.data.data(), c.data.size(), &priority)), c.type)
        << c.data;
    // The priority is checked for a hit only. The 0 in the rows without a type is a filler, and
    // the word-size row has no type on a big-endian machine.
    if (std::string(c.type) != "(null)") {
      EXPECT_EQ(priority, c.priority) << c.data;
    }
  }
  // Without a place for the priority the type is still answered.
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "AFTERxx", 7, nullptr)), "application/x-after");
  // offset + range length + value length of the widest rule: 4 + 3 + 2.
  EXPECT_EQ(dravik_vfs_mime_provider_get_max_buffer_extents(p), 9u);
}

// Checks where the reader picks up again after damage: how much is lost with a bad line and which
// section is the first good one after it.
TEST_F(LegacyProviderTest, MalformedMagicSkipsWhatItMust) {
  write("globs", "text/plain:*.txt\n");
  // The literals go through bin because the format has NUL bytes in it: the header ends in NUL and
  // newline, and each value follows a two-byte length, high byte first, so \0\2 announces two
  // bytes.
  std::string bytes = bin("MIME-Magic\0\n") +
                      // A header without "]" also takes the line after it.
                      bin("[50:application/x-nobracket\n") + bin("[50:application/x-eaten]\n>0=\0\2EA\n") +
                      bin("[50:application/x-kept]\n>0=\0\2KE\n") +
                      // A matchlet without "=" drops its section.
                      bin("[50:application/x-broken]\n>0\0\2BR\n") + bin("[40:application/x-late]\n>0=\0\2LA\n") +
                      // Cut off by the end of the file: the section stays.
                      bin("[30:application/x-cut]\n>0=\0\2CU\n>0=\0\5AB");
  write("magic", bytes);
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  // The header line of this section was swallowed together with the broken one before it, so its
  // rule has no section to belong to.
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "EA", 2, nullptr)), "(null)");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "KE", 2, nullptr)), "application/x-kept");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "BR", 2, nullptr)), "(null)");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "LA", 2, nullptr)), "application/x-late");
  // The last rule announces five bytes and the file ends after two. That rule is lost, but the
  // complete one before it still answers.
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "CU", 2, nullptr)), "application/x-cut");
}

// The plain files of the user's own database are outside input too: damage
// of any kind is read without a crash or a read beyond the file.
TEST_F(LegacyProviderTest, DamagedFilesAreReadSafely) {
  // Real rules are damaged rather than made-up ones, so the test needs the system's MIME database
  // to be installed.
  std::string magic;
  {
    gchar* contents = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents("/usr/share/mime/magic", &contents, &length, nullptr));
    // The cap keeps the 200 rounds short. It may cut the file in the middle of a rule, which does
    // no harm as the reader has to cope with that anyway.
    magic.assign(contents, MIN(length, gsize(20000)));
    g_free(contents);
  }
  // A fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 rng(4711);
  for (int round = 0; round < 200; ++round) {
    std::string bad = magic;
    if (round % 3 == 0) bad.resize(12 + rng() % (bad.size() - 12));
    // The first 12 bytes, "MIME-Magic" with its NUL and newline, are spared. Otherwise the header
    // check would discard the file and the rules would not be read at all. Between 1 and 20 bytes
    // are changed, depending on the round.
    for (int k = 0; k < 1 + round % 20; ++k) bad[12 + rng() % (bad.size() - 12)] = char(rng());
    write("magic", bad);
    // One good line comes first, so that a provider must come out of every round and the suffix
    // lookup has something to find.
    std::string globs = "text/plain:*.txt\n";
    // Half of the characters are colons and the others are printable ones from 32 to 126, so the
    // line splits at odd places and often leaves empty fields.
    for (int k = 0; k < 20; ++k) globs += char(rng() % 2 ? ':' : (rng() % 95) + 32);
    // A type name of 3000 characters and, below, an alias of 5000 check that lines have no fixed
    // length.
    write("globs", globs + "\n" + std::string(3000, 'x') + ":*.y\n");
    write("aliases", std::string(5000, 'a') + " b\n" + bad.substr(0, 300));
    // A holder for this round only, so that 200 providers do not pile up until the end of the
    // test.
    ProviderHolder p;
    p.p = dravik_vfs_mime_legacy_new(dir().c_str());
    ASSERT_NE(p.p, nullptr);
    std::string data(256, '\0');
    for (char& c : data) c = char(rng());
    // The answers of these lookups are not compared, as random rules may match random data. What
    // counts is that the calls return without touching memory beyond the file or the data.
    dravik_vfs_mime_provider_lookup_data(p.p, data.data(), data.size(), nullptr);
    dravik_vfs_mime_provider_lookup_data(p.p, magic.data() + 12, 64, nullptr);
    dravik_vfs_mime_provider_lookup_suffix(p.p, ".txt", TRUE);
  }
}

// Patterns of globs that ignore case are stored lower-cased and match the
// lower-cased name; "globs2" marks the case-sensitive ones, which match the
// name as it is only. A pattern on several lines gives all its types.
TEST_F(LegacyProviderTest, CaseRulesAndSeveralTypesPerPattern) {
  // The order of these lines is the order of the answers. The third dup line repeats the type of
  // the first, and the answer must name that type once.
  write("globs",
        "text/x-readme:readme*\n"
        "text/x-kal-upper:KAL-*\n"
        "text/x-kal-any:kal-*\n"
        "text/x-makefile:makefile\n"
        "application/x-core:core\n"
        "text/x-dup-a:dup\n"
        "text/x-dup-b:dup\n"
        "text/x-dup-a:dup\n"
        "video/mp2t:*.ts\n"
        "text/vnd.trolltech.linguist:*.ts\n"
        "application/x-multi-a:multi-*\n"
        "application/x-multi-cs:multi-*\n"
        "application/x-multi-b:multi-*\n");
  // The mark belongs to a type together with its pattern: of the three types of multi-* only one
  // becomes case-sensitive. The flags are a comma-separated list compared as whole words, so
  // "other,cs" marks the pattern and "not-cs" does not.
  write("globs2",
        "# comment\n"
        "50:application/x-core:core:cs\n"
        // The machine's database has such a second, unmarked line: the
        // mark still holds.
        "50:application/x-core:core\n"
        "10:text/x-kal-upper:KAL-*:cs\n"
        "10:application/x-multi-cs:multi-*:other,cs\n"
        "10:text/x-readme:readme*:not-cs\n");
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  // "MULTI-x" reaches multi-* through its lower-cased form only, so the case-sensitive type is
  // missing from the answer, while "multi-x" gets all three. "Kal-x" misses the marked KAL-* and
  // goes on to kal-*.
  expect_name_cases(
      p, {
             {Slot::kLiteral, "makefile", nullptr, "text/x-makefile"},
             {Slot::kLiteral, "Makefile", "makefile", "text/x-makefile"},
             {Slot::kLiteral, "Makefile", nullptr, ""},
             {Slot::kLiteral, "core", nullptr, "application/x-core"},
             {Slot::kLiteral, "Core", "core", ""},
             {Slot::kLiteral, "DUP", "dup", "text/x-dup-a text/x-dup-b"},
             {Slot::kGlob, "README.Debian", "readme.debian", "text/x-readme"},
             {Slot::kGlob, "README.Debian", nullptr, ""},
             {Slot::kGlob, "readme", nullptr, "text/x-readme"},
             // The first pattern that holds decides, case-sensitive or not.
             {Slot::kGlob, "KAL-x", "kal-x", "text/x-kal-upper"},
             {Slot::kGlob, "Kal-x", "kal-x", "text/x-kal-any"},
             {Slot::kGlob, "MULTI-x", "multi-x", "application/x-multi-a application/x-multi-b"},
             {Slot::kGlob, "multi-x", nullptr, "application/x-multi-a application/x-multi-cs application/x-multi-b"},
             {Slot::kGlob, "multi-X", "multi-x", "application/x-multi-a application/x-multi-cs application/x-multi-b"},
             {Slot::kSuffix, ".ts", nullptr, "video/mp2t text/vnd.trolltech.linguist"},
             {Slot::kSuffix, ".TS", "", "video/mp2t text/vnd.trolltech.linguist"},
             {Slot::kSuffix, ".TS", nullptr, ""},
         });
  // The caller's array bounds the answer; the single-type wrappers give
  // the first line's type.
  const gchar* one[1];
  // The pattern has two types and the array one place: the count returned is what was stored, not
  // what was found.
  EXPECT_EQ(dravik_vfs_mime_provider_lookup_suffix_types(p, ".ts", FALSE, one, 1), 1u);
  EXPECT_STREQ(one[0], "video/mp2t");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_glob(p, "multi-x")), "application/x-multi-a");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_literal(p, "dup")), "text/x-dup-a");
}

// Without globs2 there are no marks, so "CORE" now finds core through its lower-cased form, which
// the marked pattern in the test above refuses for "Core".
TEST_F(LegacyProviderTest, WithoutGlobs2EveryPatternIgnoresCase) {
  write("globs", "application/x-core:core\ntext/x-kal-upper:KAL-*\n");
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  expect_name_cases(p, {
                           {Slot::kLiteral, "CORE", "core", "application/x-core"},
                           // An upper-case pattern can only hold as it is.
                           {Slot::kGlob, "KAL-x", "kal-x", "text/x-kal-upper"},
                           {Slot::kGlob, "Kal-x", "kal-x", ""},
                       });
}

TEST_F(LegacyProviderTest, MagicOfOneType) {
  write("globs", "text/plain:*.txt\n");
  // One type has two sections, and another type has a higher priority than both. For "AAB" all
  // three match, so the table can tell the best match of the asked type from the best match of
  // all.
  write("magic", kal::test::magic_file(kal::test::magic_section(60, "application/x-a", {{0, 0, "AA"}}) +
                                       kal::test::magic_section(50, "application/x-a", {{0, 0, "A"}}) +
                                       kal::test::magic_section(70, "application/x-b", {{0, 0, "AAB"}})));
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* data;
    const char* type;
    bool match;
    int priority;
  } cases[] = {
      {"AAB", "application/x-a", true, 60},  // whatever matches before it
      {"AAB", "application/x-b", true, 70},
      {"Ax", "application/x-a", true, 50},
      {"Ax", "application/x-b", false, 0},
      {"AAB", "application/x-none", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " " + c.type);
    gint priority = -1;
    // The question is limited to the given type: for "AAB" and application/x-a the answer is 60,
    // the better of its own two, and not the 70 of application/x-b. "Ax" fails the rule "AA" and
    // falls to 50.
    EXPECT_EQ(bool(dravik_vfs_mime_provider_match_data_for_type(p, c.data, strlen(c.data), c.type, &priority)),
              c.match);
    if (c.match) {
      EXPECT_EQ(priority, c.priority);
    }
  }
  EXPECT_TRUE(dravik_vfs_mime_provider_match_data_for_type(p, "Ax", 2, "application/x-a", nullptr));
}

// Matching recurses once per nesting level, so a user's magic file nesting
// without end must not reach it: sections deeper than 64 levels are dropped
// with one warning, the rest of the file is still read.
TEST_F(LegacyProviderTest, DeeplyNestedMagicIsIgnored) {
  // Builds one section in which each rule is the child of the rule before it. The first line has
  // no level number and the next ones start with 1, 2 and so on. All rules want the same byte at
  // offset 0, so a single byte of data would go down through every level.
  auto nested = [](int priority, const std::string& type, int levels, char value) {
    std::string out = "[" + std::to_string(priority) + ":" + type + "]\n";
    for (int i = 0; i < levels; ++i) {
      if (i > 0) out += std::to_string(i);
      // The length is given because of the NUL in the literal: the five bytes are the rule's start
      // and the two-byte value length of 1.
      out += std::string(">0=\0\1", 5) + value + "\n";
    }
    return out;
  };
  write("globs", "text/plain:*.txt\n");
  // 65 levels is the first depth to be dropped and 64 the last to be kept. The dropped sections
  // have the highest priorities and also want "A", so they would answer before application/x-after
  // if they were still there.
  write("magic", kal::test::magic_file(nested(90, "application/x-deep", 100000, 'A') +
                                       nested(80, "application/x-deep2", 65, 'A') +
                                       nested(70, "application/x-64-levels", 64, 'B') +
                                       kal::test::magic_section(60, "application/x-after", {{0, 0, "A"}})));
  // Has to exist before the load, since the warning comes while the file is being read.
  kal::test::LogCapture log;
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  // Two sections are dropped but one message is expected: the reader counts them and reports the
  // sum, so a hostile or odd file cannot fill the log.
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 1) << log.dump();
  EXPECT_TRUE(log.has(G_LOG_LEVEL_WARNING, "2 magic rule(s) nesting deeper than 64 levels ignored")) << log.dump();
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "A", 1, nullptr)), "application/x-after");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "B", 1, nullptr)), "application/x-64-levels");
  // Asking for the type directly makes sure the deep section is gone and not just outranked.
  EXPECT_FALSE(dravik_vfs_mime_provider_match_data_for_type(p, "A", 1, "application/x-deep", nullptr));
}

// A character cut off by the end of the data is forgiven, because the data may be only the
// beginning of a file: \xe2\x82 are two bytes of a three-byte character. The same kind of gap in
// the middle, as in "\xc3 inner", is not text, and neither is data with a NUL.
TEST(MimeTextCheck, Table) {
  struct Case {
    std::string data;
    bool text;
  } cases[] = {
      {"plain ascii\n", true},
      {"gr\xc3\xbc\xc3\x9f", true},
      {"cut \xc3", true},           // last character cut in half
      {"cut \xe2\x82", true},
      {std::string("nul\0byte", 8), false},
      {"bad \xff\xfe text", false},  // invalid in UTF-8 and in the C locale
      {"\xc3 inner", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bool(dravik_vfs_mime_data_is_text(c.data.data(), c.data.size())), c.text) << c.data;
}

// The counterpart for the compiled form: a test builds the bytes of a whole mime.cache, writes
// them and loads. Unlike the plain-file fixture it may load as often as it likes.
class CacheProviderTest : public kal::test::HomeTest {
 protected:
  std::string dir() { return path("mime"); }
  void write_cache(const std::string& bytes) {
    g_mkdir_with_parents(dir().c_str(), 0755);
    kal::test::write_bytes(dir() + "/mime.cache", bytes);
  }
  DravikVfsMimeProvider* load() {
    // The old provider is released first and the holder is then overwritten in any case, so after
    // a refused load it has NULL and not a pointer that was already given back.
    if (holder_.p) g_object_unref(holder_.p);
    holder_.p = dravik_vfs_mime_cache_new(dir().c_str());
    return holder_.p;
  }
  // A cache with something in every table the tests ask. Tests that need a variation change the
  // returned writer before building the bytes.
  static CacheWriter sample() {
    CacheWriter w;
    w.aliases = {{"application/x-old", "application/new"}, {"text/x-alias", "text/plain"}};
    // The same type has two entries, and the parents of both together make up the answer.
    w.parents = {{"text/x-csrc", {"text/plain", "text/x-generic"}}, {"text/x-csrc", {"text/x-third"}}};
    w.literals = {{"Makefile", "text/x-makefile"}, {"README", "text/x-readme"}};
    w.suffixes = {{".gz", "application/gzip"}, {".tar.gz", "application/x-compressed-tar"}, {".txt", "text/plain"},
                  {"~", "application/x-trash"}};
    w.globs = {{"*.[ch]", "text/x-c"}};
    // The child is nested in the parent's rule: "PC" at 0 is not enough, and "KID" has to follow
    // at 2, so "PCKID" matches and "PCxxx" does not.
    CacheWriter::Matchlet child;
    child.range_start = 2;
    child.value = "KID";
    CacheWriter::Matchlet parent;
    parent.value = "PC";
    parent.children = {child};
    CacheWriter::Matchlet ranged;
    // Start 4 and length 3 allow the positions 4, 5 and 6. The rule after it leaves the length at
    // its default and matches at 4 alone.
    ranged.range_start = 4;
    ranged.range_length = 3;
    ranged.value = "R3";
    CacheWriter::Matchlet single;
    single.range_start = 4;
    single.value = "R1";
    CacheWriter::Matchlet masked;
    masked.value = "M\x40";
    masked.mask = "\xff\xf0";
    w.magic = {{80, "application/x-parent-child", {parent}},
               {70, "application/x-range3", {ranged}},
               {70, "application/x-range1", {single}},
               {60, "application/x-masked", {masked}}};
    // Far more than the rules need, so a test can tell that the provider reports the number stored
    // in the cache and does not work it out from the rules.
    w.max_extent = 1000;
    return w;
  }
  ProviderHolder holder_;
};

// Asks the questions of the plain-file tests again: whichever form the database has, the same kind
// of entry must give the same kind of answer.
TEST_F(CacheProviderTest, AnswersFromTheTables) {
  write_cache(sample().build());
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);

  EXPECT_EQ(str(dravik_vfs_mime_provider_unalias(p, "application/x-old")), "application/new");
  EXPECT_EQ(str(dravik_vfs_mime_provider_unalias(p, "text/x-alias")), "text/plain");
  EXPECT_EQ(str(dravik_vfs_mime_provider_unalias(p, "text/plain")), "(null)");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_literal(p, "README")), "text/x-readme");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_literal(p, "Makefile")), "text/x-makefile");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_literal(p, "makefile")), "(null)");
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_glob(p, "x.h")), "text/x-c");

  struct Case {
    const char* suffix;
    gboolean ignore_case;
    const char* type;
  } suffixes[] = {
      {".tar.gz", FALSE, "application/x-compressed-tar"}, {".gz", FALSE, "application/gzip"},
      {".tar", FALSE, "(null)"},                          {".TXT", TRUE, "text/plain"},
      {".TXT", FALSE, "(null)"},                          {".txt.bak", FALSE, "(null)"},
      {"~", FALSE, "application/x-trash"},
  };
  for (const Case& c : suffixes)
    EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_suffix(p, c.suffix, c.ignore_case)), c.type) << c.suffix;

  const gchar* parents[8];
  ASSERT_EQ(dravik_vfs_mime_provider_get_parents(p, "text/x-csrc", parents, 8), 3u);
  EXPECT_STREQ(parents[0], "text/plain");
  EXPECT_STREQ(parents[2], "text/x-third");
  // The bound may end inside the second entry's share: two of the three parents are stored and the
  // count says two.
  EXPECT_EQ(dravik_vfs_mime_provider_get_parents(p, "text/x-csrc", parents, 2), 2u);

  GList* stops = dravik_vfs_mime_provider_get_stop_characters(p);
  // Three suffixes begin with a dot and one with a tilde, which makes two different characters.
  // Their order is left open, so they are searched for and not read by position.
  EXPECT_EQ(g_list_length(stops), 2u);
  EXPECT_NE(g_list_find(stops, GUINT_TO_POINTER('.')), nullptr);
  EXPECT_NE(g_list_find(stops, GUINT_TO_POINTER('~')), nullptr);
  g_list_free(stops);
  EXPECT_EQ(dravik_vfs_mime_provider_get_max_buffer_extents(p), 1000u);

  struct Data {
    std::string data;
    const char* type;
  } data[] = {
      {"PCKIDxx", "application/x-parent-child"}, {"PCxxxxx", "(null)"},
      {"xxxxR1", "application/x-range1"},        {"xxxxxR1", "(null)"},
      {"xxxxxxR3", "application/x-range3"},      {"xxxxxxxR3", "(null)"},
      {"M\x4f", "application/x-masked"},         {"M\x50", "(null)"},
  };
  for (const Data& d : data) {
    gint priority = -1;
    EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, d.data.data(), d.data.size(), &priority)), d.type)
        << d.data;
  }
  // The loop above compares types only; the stored priority of a match is checked here once.
  gint priority = -1;
  dravik_vfs_mime_provider_lookup_data(p, "PCKID", 5, &priority);
  EXPECT_EQ(priority, 80);
  EXPECT_EQ(str(dravik_vfs_mime_provider_lookup_data(p, "PCKID", 5, nullptr)), "application/x-parent-child");
}

// The cache marks no pattern case-sensitive: literals and globs match the
// lower-cased name as well. Entries of one pattern give all their types.
TEST_F(CacheProviderTest, CaseRulesAndSeveralTypesPerPattern) {
  CacheWriter w = sample();
  w.literals.insert({{"dup", "text/x-dup-a"}, {"dup", "text/x-dup-b"}, {"makefile", "text/x-makefile"}});
  // Replaces the sample's globs and does not add to them. The two multi-* entries stand next to
  // each other, and their types are expected in this order.
  w.globs = {{"*.[ch]", "text/x-c"},
             {"readme*", "text/x-readme"},
             {"multi-*", "application/x-multi-a"},
             {"multi-*", "application/x-multi-b"}};
  CacheWriter::Matchlet a;
  a.value = "AA";
  CacheWriter::Matchlet b;
  b.value = "A";
  // Both sections belong to one type. "AA" satisfies both and must report 50, while "Ax" satisfies
  // the second only and reports 40.
  w.magic.push_back({50, "application/x-a", {a}});
  w.magic.push_back({40, "application/x-a", {b}});
  write_cache(w.build());
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  // The sample already has "Makefile", and "makefile" was added with the same type. "MAKEFILE"
  // fits neither as it is and gets its type through the lower-cased name alone.
  expect_name_cases(p, {
                           {Slot::kLiteral, "Makefile", nullptr, "text/x-makefile"},
                           {Slot::kLiteral, "MAKEFILE", "makefile", "text/x-makefile"},
                           {Slot::kLiteral, "MAKEFILE", nullptr, ""},
                           {Slot::kLiteral, "dup", nullptr, "text/x-dup-a text/x-dup-b"},
                           {Slot::kLiteral, "Dup", "dup", "text/x-dup-a text/x-dup-b"},
                           {Slot::kGlob, "README.Debian", "readme.debian", "text/x-readme"},
                           {Slot::kGlob, "README.Debian", nullptr, ""},
                           {Slot::kGlob, "x.H", "x.h", "text/x-c"},
                           {Slot::kGlob, "MULTI-1", "multi-1", "application/x-multi-a application/x-multi-b"},
                           {Slot::kSuffix, ".TXT", "", "text/plain"},
                       });

  struct Case {
    const char* data;
    const char* type;
    bool match;
    int priority;
  } cases[] = {
      {"AA", "application/x-a", true, 50},
      {"Ax", "application/x-a", true, 40},
      {"xxxxR1", "application/x-range1", true, 70},
      {"xxxxR1", "application/x-range3", false, 0},
      {"PCKID", "application/x-none", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " " + c.type);
    gint priority = -1;
    // "xxxxR1" is a match for application/x-range1 and none for application/x-range3, although
    // both rules start at offset 4 and have the same priority.
    EXPECT_EQ(bool(dravik_vfs_mime_provider_match_data_for_type(p, c.data, strlen(c.data), c.type, &priority)),
              c.match);
    if (c.match) {
      EXPECT_EQ(priority, c.priority);
    }
  }
}

// The byte \xff cannot occur in UTF-8. The suffix is walked by characters, so it is checked before
// the walk and the answer is NULL.
TEST_F(CacheProviderTest, InvalidUtf8SuffixIsRefusedWithACritical) {
  write_cache(sample().build());
  DravikVfsMimeProvider* p = load();
  ASSERT_NE(p, nullptr);
  kal::test::LogCapture log;
  EXPECT_EQ(dravik_vfs_mime_provider_lookup_suffix(p, ".\xff", FALSE), nullptr);
  // The whole message is compared, so renaming the function or its argument changes the expected
  // text too.
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL,
                      "dravik_vfs_mime_cache_lookup_suffix: assertion 'g_utf8_validate (suffix, -1, NULL)' failed"))
      << log.dump();
}

// The version is compared exactly: minor versions 1 and 2 of major version 1 are refused as well,
// since their tables cannot be taken for granted to look the same.
TEST_F(CacheProviderTest, OtherVersionsAndShortFilesAreRefused) {
  CacheWriter w = sample();
  struct Case {
    uint16_t major, minor;
  } versions[] = {{1, 1}, {1, 2}, {2, 0}, {0, 0}};
  for (const Case& v : versions) {
    w.major = v.major;
    w.minor = v.minor;
    write_cache(w.build());
    EXPECT_EQ(load(), nullptr) << v.major << "." << v.minor;
  }
  // An empty file and one of three bytes are both too short for the two 16-bit version numbers, so
  // they must be refused before the version is read.
  for (const std::string& bytes : {std::string(), bin("\0\1\0")}) {
    write_cache(bytes);
    EXPECT_EQ(load(), nullptr) << bytes.size() << " bytes";
  }
  EXPECT_EQ(dravik_vfs_mime_cache_new(path("nowhere").c_str()), nullptr);
}

// A cache in a folder the user can write is outside input: any damage must
// lead to refusal, never to a read outside the mapping (AddressSanitizer
// and the kernel would tell).
TEST_F(CacheProviderTest, DamagedCachesAreRefusedWholesale) {
  std::string good = sample().build();

  // Truncated at every length: the tables reach the end of the file, so
  // every cut loses something and is refused.
  for (size_t n = 4; n < good.size(); ++n) {
    write_cache(good.substr(0, n));
    EXPECT_EQ(load(), nullptr) << "cut at " << n;
  }

  // Each header offset, and each 32-bit word of the file in turn, pointed
  // past the end.
  for (size_t at = 4; at + 4 <= good.size(); at += 4) {
    std::string bad = good;
    // The word becomes 0x7fffffff, high byte first. As an offset or a count it lies far beyond a
    // file of this size.
    bad[at] = '\x7f';
    bad[at + 1] = bad[at + 2] = bad[at + 3] = '\xff';
    write_cache(bad);
    if (DravikVfsMimeProvider* p = load()) {
      // Some words are characters or priorities; whatever survives the
      // checks must still be safe to ask.
      dravik_vfs_mime_provider_lookup_suffix(p, ".tar.gz", TRUE);
      dravik_vfs_mime_provider_lookup_data(p, "PCKIDxxxxxxxx", 13, nullptr);
      dravik_vfs_mime_provider_unalias(p, "text/x-alias");
    }
  }

  // Random bytes behind a valid version, and random damage to a valid file.
  std::mt19937 rng(20261231);
  for (int round = 0; round < 300; ++round) {
    std::string bad;
    if (round % 2 == 0) {
      // The bytes 0 1 0 0 are major version 1 and minor version 0, high byte first, so the random
      // bytes after them get past the version check. The file has between 4 and 403 bytes in all.
      bad = std::string("\0\1\0\0", 4);
      size_t n = 4 + rng() % 400;
      while (bad.size() < n) bad += char(rng());
    } else {
      bad = good;
      // Eight bytes after the version are overwritten in an otherwise good file. Such a file can
      // get much further into the checks than pure noise does.
      for (int k = 0; k < 8; ++k) bad[4 + rng() % (bad.size() - 4)] = char(rng());
    }
    write_cache(bad);
    // Either result is accepted. If the damage leaves a cache that loads, each kind of table is
    // asked once, and only the way the calls behave matters, not what they answer.
    if (DravikVfsMimeProvider* p = load()) {
      dravik_vfs_mime_provider_lookup_suffix(p, ".tar.gz", FALSE);
      dravik_vfs_mime_provider_lookup_literal(p, "README");
      dravik_vfs_mime_provider_lookup_glob(p, "x.c");
      dravik_vfs_mime_provider_lookup_data(p, "PCKIDxxxxxxxx", 13, nullptr);
      const gchar* parents[4];
      dravik_vfs_mime_provider_get_parents(p, "text/x-csrc", parents, 4);
      g_list_free(dravik_vfs_mime_provider_get_stop_characters(p));
    }
  }

  // A suffix tree whose child run points back at its own root run would
  // make a walk endless; it is refused.
  {
    // The smallest tree with a level to bend back: the suffix ".a" gives a root node for the dot
    // and below it a node for the "a".
    CacheWriter w;
    w.suffixes = {{".a", "x/a"}};
    std::string cyclic = w.build();
    // Reads a big-endian word. The cast to guchar comes first because a plain char may be signed,
    // and a byte such as 0xff would then spread ones over the upper bits.
    auto get = [&](size_t at) {
      return (uint32_t(guchar(cyclic[at])) << 24) | (uint32_t(guchar(cyclic[at + 1])) << 16) |
             (uint32_t(guchar(cyclic[at + 2])) << 8) | uint32_t(guchar(cyclic[at + 3]));
    };
    // The word at 16 is the offset of the suffix table. The table's second word leads to the root
    // run, and the fourth word of the root node leads to its child run.
    uint32_t tree = get(16);
    uint32_t root = get(tree + 4);
    uint32_t child = get(root + 12);
    // The ".": its child "a" gets the "." as its own child.
    cyclic[child + 8] = 0, cyclic[child + 9] = 0, cyclic[child + 10] = 0, cyclic[child + 11] = 1;
    // Writes the offset high byte first, with shifts of 24, 16, 8 and 0, into the word that gives
    // the child run of the "a" node.
    for (int i = 0; i < 4; ++i) cyclic[child + 12 + i] = char(root >> (24 - 8 * i));
    write_cache(cyclic);
    // All offsets still lie inside the file, so a range check alone would let this pass; the loop
    // itself has to be noticed.
    EXPECT_EQ(load(), nullptr);
  }
}

}  // namespace
