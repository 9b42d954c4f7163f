// The six simple renamers through dravikx_renamer_process, a table of
// settings and names per renamer, and the extension's provider.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <utime.h>

#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "extensions/sbr/dravik-sbr-case-renamer.h"
#include "extensions/sbr/dravik-sbr-date-renamer.h"
#include "extensions/sbr/dravik-sbr-insert-renamer.h"
#include "extensions/sbr/dravik-sbr-number-renamer.h"
#include "extensions/sbr/dravik-sbr-provider.h"
#include "extensions/sbr/dravik-sbr-remove-renamer.h"
#include "extensions/sbr/dravik-sbr-replace-renamer.h"
#include "tests/extensions/sbr/sbr-test-support.h"

namespace {

using kal::test::sbr::painted_invalid;
using kal::test::sbr::SbrTest;
using kal::test::sbr::Settings;
using Names = std::vector<std::string>;

// Short names for the tables below. LEFT counts an offset from the front of the name and RIGHT
// from its end, so 0 with RIGHT is the position after the last character.
constexpr auto LEFT = DRAVIK_SBR_OFFSET_MODE_LEFT;
constexpr auto RIGHT = DRAVIK_SBR_OFFSET_MODE_RIGHT;

TEST_F(SbrTest, ProviderHandsOutSixNewRenamersInOrder) {
  DravikxProviderFactory* factory = dravikx_provider_factory_get_default();
  GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_RENAMER_PROVIDER);
  // An ASSERT, because the next lines read the first list element, which an empty list does not
  // have.
  ASSERT_EQ(g_list_length(providers), 1u);
  EXPECT_STREQ(G_OBJECT_TYPE_NAME(providers->data), "DravikSbrProvider");
  auto* provider = DRAVIKX_RENAMER_PROVIDER(providers->data);

  // Type name and visible name of each renamer, in the order the provider has to list them.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DravikSbrDateRenamer", "Insert Date / Time"},   {"DravikSbrCaseRenamer", "Uppercase / Lowercase"},
      {"DravikSbrInsertRenamer", "Insert / Overwrite"}, {"DravikSbrNumberRenamer", "Numbering"},
      {"DravikSbrRemoveRenamer", "Remove Characters"},  {"DravikSbrReplaceRenamer", "Search & Replace"},
  };
  // Two lists are requested so that their elements can be compared pair by pair; different
  // pointers show that each call made its own renamers.
  GList* first = dravikx_renamer_provider_get_renamers(provider);
  GList* second = dravikx_renamer_provider_get_renamers(provider);
  std::vector<std::pair<std::string, std::string>> got;
  // Stops at the end of the shorter list. If either list is short, got has fewer entries than
  // expected and the comparison after the loop fails.
  for (GList* r = first, *s = second; r != nullptr && s != nullptr; r = r->next, s = s->next) {
    auto* renamer = DRAVIKX_RENAMER(r->data);
    got.emplace_back(G_OBJECT_TYPE_NAME(renamer), dravikx_renamer_get_name(renamer));
    EXPECT_EQ(dravikx_renamer_get_help_url(renamer), nullptr);
    EXPECT_NE(r->data, s->data);
    // A renamer that is not floating carries a real reference, which the clean-up below gives back
    // with g_object_unref.
    EXPECT_FALSE(g_object_is_floating(r->data));
  }
  EXPECT_EQ(got, expected);
  for (GList* list : {first, second}) {
    for (GList* r = list; r != nullptr; r = r->next) {
      // Destroying the widget makes it drop its children and outside ties, but the list's
      // reference keeps the memory valid until the unref that follows.
      gtk_widget_destroy(GTK_WIDGET(r->data));
      g_object_unref(r->data);
    }
    g_list_free(list);
  }
  // The provider list owns both its nodes and a reference to each provider, so both are released
  // here, before the factory.
  g_list_free_full(providers, g_object_unref);
  g_object_unref(factory);

  // The enumerations store their value names and show their nicks.
  struct {
    GType type;
    const char* name;
    // Checking the last value is enough to notice an entry added or removed at the end of an
    // enumeration. It is also the value that an unknown name in the settings falls back to.
    const char* last_value;
    const char* last_nick;
  } enums[] = {
      {DRAVIK_SBR_TYPE_CASE_RENAMER_MODE, "DravikSbrCaseRenamerMode", "DRAVIK_SBR_CASE_RENAMER_MODE_CAMEL", "Camelcase"},
      {DRAVIK_SBR_TYPE_INSERT_MODE, "DravikSbrInsertMode", "DRAVIK_SBR_INSERT_MODE_OVERWRITE", "Overwrite"},
      {DRAVIK_SBR_TYPE_NUMBER_MODE, "DravikSbrNumberMode", "DRAVIK_SBR_NUMBER_MODE_ABC", "a, b, c, d, ..."},
      {DRAVIK_SBR_TYPE_OFFSET_MODE, "DravikSbrOffsetMode", "DRAVIK_SBR_OFFSET_MODE_RIGHT", "From the back (right)"},
      {DRAVIK_SBR_TYPE_TEXT_MODE, "DravikSbrTextMode", "DRAVIK_SBR_TEXT_MODE_NT", "Number - Text"},
      {DRAVIK_SBR_TYPE_DATE_MODE, "DravikSbrDateMode", "DRAVIK_SBR_DATE_MODE_TAKEN", "Date Picture Taken"},
  };
  for (const auto& e : enums) {
    SCOPED_TRACE(e.name);
    // Has to hold before the cast below, since the class structure of another kind of type has no
    // values array.
    ASSERT_TRUE(G_TYPE_IS_ENUM(e.type));
    EXPECT_STREQ(g_type_name(e.type), e.name);
    // The reference keeps the class and its values array loaded while they are read; it is dropped
    // at the end of each pass.
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(e.type));
    EXPECT_STREQ(klass->values[klass->n_values - 1].value_name, e.last_value);
    EXPECT_STREQ(klass->values[klass->n_values - 1].value_nick, e.last_nick);
    g_type_class_unref(klass);
  }
}

// Each offset becomes a position in the name: n from the left is n, n from the right is the length
// minus n. The characters from start up to, but not including, end are removed. With 8 from the
// right and 5 from the left, "0123456789" gives 10 - 8 = 2 and 5, so "234" goes and "0156789"
// stays.
TEST_F(SbrTest, RemoveCutsTheRangeBetweenTwoPositions) {
  struct {
    const char* name;
    guint start;
    DravikSbrOffsetMode start_mode;
    guint end;
    DravikSbrOffsetMode end_mode;
    // Paired by place in the list. One setting can cut one name and spare another: with 1 to 4,
    // "ab" is too short and stays whole, while "abcdefg" loses "bcd".
    Names in, out;
  } cases[] = {
      {"defaults", 0, LEFT, 1, LEFT, {"abc"}, {"bc"}},
      {"to the back", 1, LEFT, 0, RIGHT, {"abcd"}, {"a"}},
      {"both from the back", 2, RIGHT, 0, RIGHT, {"file"}, {"fi"}},
      {"end not after start", 3, LEFT, 3, LEFT, {"abcdef"}, {"abcdef"}},
      {"names judged by their own lengths", 1, LEFT, 4, LEFT, {"ab", "abcd", "abcdefg"}, {"ab", "a", "aefg"}},
      {"checked in the order without names", 8, RIGHT, 5, LEFT, {"0123456789"}, {"0156789"}},
      {"characters, not bytes", 0, LEFT, 2, LEFT, {"äöü"}, {"ü"}},
      {"back offset beyond the name", 9, RIGHT, 1, LEFT, {"abc"}, {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DravikxRenamer* renamer = make(DRAVIK_SBR_TYPE_REMOVE_RENAMER, "start-offset", c.start, "start-offset-mode",
                                   c.start_mode, "end-offset", c.end, "end-offset-mode", c.end_mode, nullptr);
    EXPECT_EQ(process(renamer, c.in), c.out);
  }
  // A renamer without settings starts at 0 to 1, which removes the first character.
  auto* fresh = DRAVIK_SBR_REMOVE_RENAMER(make(DRAVIK_SBR_TYPE_REMOVE_RENAMER));
  EXPECT_EQ(dravik_sbr_remove_renamer_get_end_offset(fresh), 1u);
  EXPECT_EQ(dravik_sbr_remove_renamer_get_start_offset(fresh), 0u);
}

TEST_F(SbrTest, RemoveShowsBothPositionsRedWhileTheEndIsNotAfterTheStart) {
  auto* renamer = DRAVIK_SBR_REMOVE_RENAMER(make(DRAVIK_SBR_TYPE_REMOVE_RENAMER));
  // The spin buttons are checked by their painted colour, so the page has to be realized before
  // any of the checks.
  realize(DRAVIKX_RENAMER(renamer));
  int changed = 0;
  // The swapped connection passes the address of the counter as the first argument, which is why
  // the handler takes an int pointer. The plus sign turns the lambda into the plain function
  // pointer that G_CALLBACK can cast.
  g_signal_connect_swapped(renamer, "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changed);
  EXPECT_FALSE(painted_invalid(renamer->start_spinner));
  // Start 8 from the back, end 5 from the front: red, though a long name is
  // still cut.
  dravik_sbr_remove_renamer_set_start_offset(renamer, 8);
  dravik_sbr_remove_renamer_set_start_offset_mode(renamer, RIGHT);
  EXPECT_TRUE(painted_invalid(renamer->start_spinner));
  EXPECT_TRUE(painted_invalid(renamer->end_spinner));
  // One signal for each setting that really changed: the offset and its mode.
  EXPECT_EQ(changed, 2);
  dravik_sbr_remove_renamer_set_start_offset_mode(renamer, RIGHT);  // unchanged: nothing happens
  EXPECT_EQ(changed, 2);
  // With both offsets counted from the back, the larger one lies nearer the front, so 8 to 0 is a
  // proper range for any name that has eight characters and the red goes away.
  dravik_sbr_remove_renamer_set_end_offset_mode(renamer, RIGHT);
  dravik_sbr_remove_renamer_set_end_offset(renamer, 0);
  EXPECT_FALSE(painted_invalid(renamer->start_spinner));
  EXPECT_FALSE(painted_invalid(renamer->end_spinner));
  // The spin buttons follow the settings.
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(renamer->start_spinner)), 8);
}

// Insert pushes the rest of the name back; overwrite replaces as many characters as the text has.
// "XY" at 1 turns "abcd" into "aXYd", and "XYZ" at 3 replaces the "d" and runs on past the end to
// "abcXYZ".
TEST_F(SbrTest, InsertPutsOrWritesTheTextAtAPosition) {
  struct {
    const char* name;
    DravikSbrInsertMode mode;
    // May be null, which has the same result as an empty text: the name is unchanged.
    const char* text;
    // An offset equal to the length is still a valid position: 3 appends to "abc". One beyond the
    // length is not moved to the nearest end but leaves the name as it was, from either side.
    guint offset;
    DravikSbrOffsetMode offset_mode;
    Names in, out;
  } cases[] = {
      {"front", DRAVIK_SBR_INSERT_MODE_INSERT, "x", 0, LEFT, {"abc"}, {"xabc"}},
      {"back", DRAVIK_SBR_INSERT_MODE_INSERT, "x", 0, RIGHT, {"abc"}, {"abcx"}},
      {"overwrite inside", DRAVIK_SBR_INSERT_MODE_OVERWRITE, "XY", 1, LEFT, {"abcd"}, {"aXYd"}},
      {"overwrite past the end", DRAVIK_SBR_INSERT_MODE_OVERWRITE, "XYZ", 3, LEFT, {"abcd"}, {"abcXYZ"}},
      {"beyond and at the length", DRAVIK_SBR_INSERT_MODE_INSERT, "x", 3, LEFT, {"ab", "abc"}, {"ab", "abcx"}},
      {"back offset beyond the name", DRAVIK_SBR_INSERT_MODE_OVERWRITE, "x", 4, RIGHT, {"abc"}, {"abc"}},
      {"empty text", DRAVIK_SBR_INSERT_MODE_INSERT, "", 0, LEFT, {"abc"}, {"abc"}},
      {"no text", DRAVIK_SBR_INSERT_MODE_INSERT, nullptr, 0, LEFT, {"abc"}, {"abc"}},
      {"characters, not bytes", DRAVIK_SBR_INSERT_MODE_INSERT, "-", 1, LEFT, {"éa"}, {"é-a"}},
      {"overwrite characters", DRAVIK_SBR_INSERT_MODE_OVERWRITE, "ß", 0, LEFT, {"üx"}, {"ßx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DravikxRenamer* renamer = make(DRAVIK_SBR_TYPE_INSERT_RENAMER, "mode", c.mode, "text", c.text, "offset",
                                   c.offset, "offset-mode", c.offset_mode, nullptr);
    EXPECT_EQ(process(renamer, c.in), c.out);
  }
  // The declared default offset is not the starting one.
  EXPECT_EQ(dravik_sbr_insert_renamer_get_offset(DRAVIK_SBR_INSERT_RENAMER(make(DRAVIK_SBR_TYPE_INSERT_RENAMER))),
            0u);
}

// The two searches differ in reach. The plain one replaces each match from left to right and goes
// on after the replaced text, so "aa" to "b" turns "aaa" into "ba". The regular expression
// replaces the first match only, so "foo" becomes "f0o". An empty pattern or an invalid expression
// leaves the name unchanged.
TEST_F(SbrTest, ReplaceSearchesPlainTextOrARegularExpression) {
  struct {
    const char* name;
    gboolean regexp;
    // Affects only the comparison. Letters outside the match keep their case, as "BANANA" becoming
    // "BoNoNo" shows.
    gboolean case_sensitive;
    const char* pattern;
    // In a regular expression both $ and a backslash start a reference: a digit is a
    // subexpression, & the whole match, + the last subexpression, a backquote the text before the
    // match and a quote the text after it. Doubled, they stand for themselves. A reference to a
    // missing group or an unknown letter adds nothing, so "[$9$x]" gives "[]", and a $ at the very
    // end is kept. The plain cases use none of these.
    const char* replacement;
    Names in, out;
  } cases[] = {
      {"case-insensitive", FALSE, FALSE, "a", "o", {"BANANA"}, {"BoNoNo"}},
      {"case-sensitive", FALSE, TRUE, "b", "!", {"Bob"}, {"Bo!"}},
      {"non-overlapping", FALSE, FALSE, "aa", "b", {"aaa"}, {"ba"}},
      {"empty replacement deletes", FALSE, FALSE, "-", "", {"a-b-c"}, {"abc"}},
      {"empty pattern", FALSE, FALSE, "", "x", {"abc"}, {"abc"}},
      {"non-ASCII upper case", FALSE, FALSE, "Ä", "ae", {"bär"}, {"baer"}},
      {"pattern longer than the rest", FALSE, FALSE, "abc", "x", {"xab"}, {"xab"}},
      {"dollar references", TRUE, FALSE, "([a-z]+)_([0-9]+)", "$2-$1", {"img_042"}, {"042-img"}},
      {"backslash references", TRUE, FALSE, "([a-z]+)_([0-9]+)", "\\2-\\1", {"img_042"}, {"042-img"}},
      {"first match only", TRUE, FALSE, "o", "0", {"foo"}, {"f0o"}},
      {"whole match twice", TRUE, FALSE, "b+", "$&$&", {"abbc"}, {"abbbbc"}},
      {"escaped escape", TRUE, FALSE, "b", "$$\\\\", {"abc"}, {"a$\\c"}},
      {"missing record and a letter", TRUE, FALSE, "(b)", "[$9$x]", {"abc"}, {"a[]c"}},
      {"last subexpression", TRUE, FALSE, "(a)(b)", "<$+>", {"abc"}, {"<b>c"}},
      {"no subexpression for plus", TRUE, FALSE, "ab", "<$+>", {"abc"}, {"<>c"}},
      {"before and after", TRUE, FALSE, "_", "[$`|$']", {"photo_01"}, {"photo[photo|01]01"}},
      {"escape at the end", TRUE, FALSE, "b", "x$", {"abc"}, {"ax$c"}},
      {"no match", TRUE, FALSE, "z", "y", {"abc"}, {"abc"}},
      {"case-insensitive expression", TRUE, FALSE, "B", "x", {"abc"}, {"axc"}},
      {"case-sensitive expression", TRUE, TRUE, "B", "x", {"abc"}, {"abc"}},
      {"invalid expression", TRUE, FALSE, "(", "x", {"a(b"}, {"a(b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DravikxRenamer* renamer = make(DRAVIK_SBR_TYPE_REPLACE_RENAMER, "pattern", c.pattern, "replacement",
                                   c.replacement, "case-sensitive", c.case_sensitive, "regexp", c.regexp, nullptr);
    EXPECT_EQ(process(renamer, c.in), c.out);
  }
}

TEST_F(SbrTest, ReplaceShowsAnInvalidExpressionOnTheSearchEntry) {
  auto* renamer = DRAVIK_SBR_REPLACE_RENAMER(make(DRAVIK_SBR_TYPE_REPLACE_RENAMER));
  realize(DRAVIKX_RENAMER(renamer));
  // The page's entries gave the settings their empty texts.
  EXPECT_STREQ(dravik_sbr_replace_renamer_get_pattern(renamer), "");
  EXPECT_STREQ(dravik_sbr_replace_renamer_get_replacement(renamer), "");
  // Reads the tooltip anew on each call and returns a copy, so the texts before and after a change
  // can be compared. A widget without tooltip data gives an empty string.
  auto tip = [&] {
    GtkTooltipsData* data = gtk_tooltips_data_get(renamer->pattern_entry);
    return std::string(data != nullptr && data->tip_text != nullptr ? data->tip_text : "");
  };
  const std::string default_tip = "Enter the text to search for in the file names.";
  EXPECT_EQ(tip(), default_tip);

  dravik_sbr_replace_renamer_set_regexp(renamer, TRUE);
  // Typing into the entry, not calling the setter, checks the way from the widget to the setting.
  gtk_entry_set_text(GTK_ENTRY(renamer->pattern_entry), "(");
  EXPECT_STREQ(dravik_sbr_replace_renamer_get_pattern(renamer), "(");
  EXPECT_TRUE(painted_invalid(renamer->pattern_entry));
  regex_t regex;
  // The expected message is asked from the same library, because its wording differs between C
  // libraries and languages. The failed compile leaves nothing defined in regex, so it is not
  // passed to regfree.
  const int error = regcomp(&regex, "(", REG_EXTENDED | REG_ICASE);
  char message[256];
  regerror(error, &regex, message, sizeof(message));
  EXPECT_EQ(tip(), message);
  // Guards the check above: two equal texts would prove nothing about the tooltip having changed.
  EXPECT_NE(tip(), default_tip);
  EXPECT_EQ(process(DRAVIKX_RENAMER(renamer), {"a(b"}), Names{"a(b"});

  // Off again: the theme's colours and the plain search.
  dravik_sbr_replace_renamer_set_replacement(renamer, "[");
  // The pattern "(" stays the same and is now plain text, so "a(b" matches and becomes "a[b".
  dravik_sbr_replace_renamer_set_regexp(renamer, FALSE);
  EXPECT_FALSE(painted_invalid(renamer->pattern_entry));
  EXPECT_EQ(tip(), default_tip);
  EXPECT_EQ(process(DRAVIKX_RENAMER(renamer), {"a(b"}), Names{"a[b"});

  // Text that is not UTF-8 is refused.
  kal::test::LogCapture log;
  // The byte 0xff occurs in no UTF-8 text. The earlier pattern has to survive the refusal.
  dravik_sbr_replace_renamer_set_pattern(renamer, "\xff");
  EXPECT_STREQ(dravik_sbr_replace_renamer_get_pattern(renamer), "(");
  EXPECT_FALSE(log.messages().empty());
}

// Conversion works on characters and may change the length: "straße" becomes "STRASSE". For camel
// case the table shows that a word starts at the beginning or after a space, and that its first
// letter is raised even behind a digit or bracket, as in "2Nd" and "(Foo)". A hyphen starts no new
// word, so "HELLO-WORLD" becomes "Hello-world".
TEST_F(SbrTest, CaseConvertsEveryCharacter) {
  struct {
    DravikSbrCaseRenamerMode mode;
    Names in, out;
  } cases[] = {
      {DRAVIK_SBR_CASE_RENAMER_MODE_LOWER, {"MiXeD.TXT", "ÄÖÜ"}, {"mixed.txt", "äöü"}},
      {DRAVIK_SBR_CASE_RENAMER_MODE_UPPER, {"photo.jpg", "straße é"}, {"PHOTO.JPG", "STRASSE É"}},
      {DRAVIK_SBR_CASE_RENAMER_MODE_CAMEL,
       {"hello world", "HELLO-WORLD", "2nd item", "(foo) bar", "élan vital"},
       {"Hello World", "Hello-world", "2Nd Item", "(Foo) Bar", "Élan Vital"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(process(make(DRAVIK_SBR_TYPE_CASE_RENAMER, "mode", c.mode, nullptr), c.in), c.out);
  }
}

// The number is the start value plus the position of the file in the list, so the order of the
// names in each case matters.
TEST_F(SbrTest, NumberingNumbersTheFilesInListOrder) {
  struct {
    const char* name;
    // The zeros in a mode name give a least width, not a fixed one: from 9 with two digits come
    // "09", "10", "11".
    DravikSbrNumberMode mode;
    // Text, because it may be a number or a letter depending on the mode. Leading space and a plus
    // sign are accepted, as " +7" shows; trailing characters, a lone sign or two letters make it
    // invalid and the names stay. "-1" is taken as a 32-bit value, 4294967295, and the next file
    // wraps to 0.
    const char* start;
    const char* text;
    // Decides the order of number, text and old name. The modes without an O drop the old name
    // altogether, its suffix included.
    DravikSbrTextMode text_mode;
    Names in, out;
  } cases[] = {
      {"defaults", DRAVIK_SBR_NUMBER_MODE_123, "1", ". ", DRAVIK_SBR_TEXT_MODE_NTO, {"a.txt", "b.txt"},
       {"1. a.txt", "2. b.txt"}},
      {"never cut to the width", DRAVIK_SBR_NUMBER_MODE_010203, "9", "", DRAVIK_SBR_TEXT_MODE_NT, {"a", "b", "c"},
       {"09", "10", "11"}},
      {"three and four digits", DRAVIK_SBR_NUMBER_MODE_000100020003, " +7", "-", DRAVIK_SBR_TEXT_MODE_OTN,
       {"a", "b"}, {"a-0007", "b-0008"}},
      {"letters up to z", DRAVIK_SBR_NUMBER_MODE_ABC, "x", "", DRAVIK_SBR_TEXT_MODE_NT, {"a", "b", "c", "d"},
       {"x", "y", "z", "z"}},
      {"invalid letters", DRAVIK_SBR_NUMBER_MODE_ABC, "ab", "", DRAVIK_SBR_TEXT_MODE_NT, {"a"}, {"a"}},
      {"invalid number", DRAVIK_SBR_NUMBER_MODE_123, "1x", "", DRAVIK_SBR_TEXT_MODE_NT, {"a"}, {"a"}},
      {"a sign without digits", DRAVIK_SBR_NUMBER_MODE_123, "-", "", DRAVIK_SBR_TEXT_MODE_NT, {"a"}, {"a"}},
      {"wraps in 32 bits", DRAVIK_SBR_NUMBER_MODE_123, "-1", "", DRAVIK_SBR_TEXT_MODE_NT, {"a", "b"},
       {"4294967295", "0"}},
      {"text then number", DRAVIK_SBR_NUMBER_MODE_123, "1", "Holiday", DRAVIK_SBR_TEXT_MODE_TN, {"x", "y"},
       {"Holiday1", "Holiday2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DravikxRenamer* renamer = make(DRAVIK_SBR_TYPE_NUMBER_RENAMER, "mode", c.mode, "start", c.start, "text",
                                   c.text, "text-mode", c.text_mode, nullptr);
    EXPECT_EQ(process(renamer, c.in), c.out);
  }
  // Upper-case letters stop at Z: the 26th file from A and every later one.
  DravikxRenamer* letters =
      make(DRAVIK_SBR_TYPE_NUMBER_RENAMER, "mode", DRAVIK_SBR_NUMBER_MODE_ABC, "start", "A", nullptr);
  // One file serves all the indexes, because only the index differs between the calls.
  auto* file = kal::test::sbr::file_new(root() + "/f");
  // Passing the index directly reaches far positions without a long list. From "A", 24 gives Y and
  // 25 gives Z; 26 and 1000 would run past the alphabet and stay at Z. The ". " behind the letter
  // is the default text.
  for (guint index : {0u, 24u, 25u, 26u, 1000u}) {
    kal::GChars name(dravikx_renamer_process(letters, file, "f", index));
    EXPECT_STREQ(name.get(), index == 0 ? "A. f" : index == 24 ? "Y. f" : "Z. f") << index;
  }
  g_object_unref(file);
}

TEST_F(SbrTest, NumberingShowsAnInvalidStartInRed) {
  auto* renamer = DRAVIK_SBR_NUMBER_RENAMER(make(DRAVIK_SBR_TYPE_NUMBER_RENAMER));
  // These three defaults together produce names such as "1. a.txt".
  EXPECT_STREQ(dravik_sbr_number_renamer_get_start(renamer), "1");
  EXPECT_STREQ(dravik_sbr_number_renamer_get_text(renamer), ". ");
  EXPECT_EQ(dravik_sbr_number_renamer_get_text_mode(renamer), DRAVIK_SBR_TEXT_MODE_NTO);
  realize(DRAVIKX_RENAMER(renamer));
  EXPECT_FALSE(painted_invalid(renamer->start_entry));
  gtk_entry_set_text(GTK_ENTRY(renamer->start_entry), "1x");
  EXPECT_STREQ(dravik_sbr_number_renamer_get_start(renamer), "1x");
  EXPECT_TRUE(painted_invalid(renamer->start_entry));
  // "b" is no number, so it becomes valid only with the mode set on the next line. The colour has
  // to be judged again when the mode changes, not just when the start does.
  dravik_sbr_number_renamer_set_start(renamer, "b");
  dravik_sbr_number_renamer_set_mode(renamer, DRAVIK_SBR_NUMBER_MODE_ABC);
  EXPECT_FALSE(painted_invalid(renamer->start_entry));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(renamer->start_entry)), "b");
}

// Names that are not valid UTF-8 are never handed back.
TEST_F(SbrTest, ResultsThatAreNotUtf8LeaveTheNameUnchanged) {
  // 0xc3 opens a two-byte character. In "1", 0xc3, "a" the byte after it does not continue the
  // character, so the whole result is invalid.
  DravikxRenamer* number = make(DRAVIK_SBR_TYPE_NUMBER_RENAMER, "text", "\xc3", nullptr);
  EXPECT_EQ(process(number, {"a"}), Names{"a"});
  DravikxRenamer* insert = make(DRAVIK_SBR_TYPE_INSERT_RENAMER, "text", "\xff", nullptr);
  EXPECT_EQ(process(insert, {"a"}), Names{"a"});

  // In a single-byte locale a match may end inside a character.
  const std::string saved = setlocale(LC_ALL, nullptr);
  // Has to come before the renamer is made and used, so that the expression is both compiled and
  // matched in this locale.
  setlocale(LC_ALL, "C");
  DravikxRenamer* replace =
      make(DRAVIK_SBR_TYPE_REPLACE_RENAMER, "pattern", "^.", "replacement", "x", "regexp", TRUE, nullptr);
  // In this locale a dot can match a single byte. In "é", the bytes 0xc3 0xa9, replacing the first
  // would leave a stray 0xa9, so that name has to come back unchanged; "ba" has one byte per
  // character and becomes "xa".
  const Names out = process(replace, {"éa", "ba"});
  // The locale belongs to the whole process, so it is put back before the comparison and before
  // any later test.
  setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(out, (Names{"éa", "xa"}));
}

}  // namespace

namespace {

// Every renamer's settings go through its group of the renamer settings
// file and come back whole; an unknown value name picks the last value.
TEST_F(SbrTest, SettingsSurviveTheRenamerSettingsFile) {
  struct {
    GType type;
    std::vector<std::pair<const char*, const char*>> set;  // property, string value through the conversions
    // What a renamer without changes has to save. The keys are the property names with each part
    // capitalised and the hyphens dropped, so "start-offset" is stored as "StartOffset";
    // enumerations are stored by value name and offsets as decimal digits.
    Settings saved;
  } cases[] = {
      {DRAVIK_SBR_TYPE_NUMBER_RENAMER, {}, {{"Mode", "DRAVIK_SBR_NUMBER_MODE_123"}, {"Start", "1"}, {"Text", ". "},
                                             {"TextMode", "DRAVIK_SBR_TEXT_MODE_NTO"}}},
      {DRAVIK_SBR_TYPE_REMOVE_RENAMER, {}, {{"EndOffset", "1"}, {"EndOffsetMode", "DRAVIK_SBR_OFFSET_MODE_LEFT"},
                                             {"StartOffset", "0"}, {"StartOffsetMode", "DRAVIK_SBR_OFFSET_MODE_LEFT"}}},
      {DRAVIK_SBR_TYPE_CASE_RENAMER, {}, {{"Mode", "DRAVIK_SBR_CASE_RENAMER_MODE_LOWER"}}},
      {DRAVIK_SBR_TYPE_DATE_RENAMER, {}, {{"Mode", "DRAVIK_SBR_DATE_MODE_NOW"}, {"Format", "%Y%m%d"}, {"Offset", "0"},
                                           {"OffsetMode", "DRAVIK_SBR_OFFSET_MODE_LEFT"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(g_type_name(c.type));
    GHashTable* saved = kal::test::sbr::new_table();
    dravikx_renamer_save(make(c.type), saved);
    // Compares the whole table, so an extra key fails as well as a missing one.
    EXPECT_EQ(kal::test::sbr::to_map(saved), c.saved);
    g_hash_table_unref(saved);
  }

  // Changed settings of all six, written and read back.
  DravikxRenamer* renamers[] = {
      make(DRAVIK_SBR_TYPE_DATE_RENAMER, "mode", DRAVIK_SBR_DATE_MODE_TAKEN, "format", "%H:%M ü", "offset", 3u,
           "offset-mode", RIGHT, nullptr),
      make(DRAVIK_SBR_TYPE_CASE_RENAMER, "mode", DRAVIK_SBR_CASE_RENAMER_MODE_CAMEL, nullptr),
      make(DRAVIK_SBR_TYPE_INSERT_RENAMER, "mode", DRAVIK_SBR_INSERT_MODE_OVERWRITE, "text", " x = y; ", "offset",
           4294967295u, nullptr),
      make(DRAVIK_SBR_TYPE_NUMBER_RENAMER, "mode", DRAVIK_SBR_NUMBER_MODE_ABC, "start", "q", "text", " - ",
           "text-mode", DRAVIK_SBR_TEXT_MODE_TN, nullptr),
      make(DRAVIK_SBR_TYPE_REMOVE_RENAMER, "start-offset", 2u, "end-offset-mode", RIGHT, nullptr),
      make(DRAVIK_SBR_TYPE_REPLACE_RENAMER, "pattern", "([a-z]+)\\.", "replacement", "$1 ", "regexp", TRUE,
           "case-sensitive", TRUE, nullptr),
  };
  // Holds what each renamer saved, in the order of the array above, so that the reading loop can
  // compare by index.
  std::vector<Settings> written;
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/renamerrc", FALSE);
  ASSERT_NE(rc, nullptr);
  for (DravikxRenamer* renamer : renamers) {
    GHashTable* table = kal::test::sbr::new_table();
    dravikx_renamer_save(renamer, table);
    written.push_back(kal::test::sbr::to_map(table));
    g_hash_table_unref(table);
    // The type name is the group, which keeps equal keys such as "Mode" of different renamers
    // apart. It has to be set before the entries are written.
    velk_rc_set_group(rc, G_OBJECT_TYPE_NAME(renamer));
    // The values include outer spaces, an equals sign, a semicolon, a backslash, a non-ASCII
    // letter and the largest 32-bit number, each of which the file format has to carry unchanged.
    for (const auto& [key, value] : written.back()) velk_rc_write_entry(rc, key.c_str(), value.c_str());
  }
  // Closed before the file is read, so the check below and the second opening see what reached the
  // disk.
  velk_rc_close(rc);
  EXPECT_NE(read_file(home() + "/.config/Dravik/renamerrc").find("[DravikSbrReplaceRenamer]"), std::string::npos);

  rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/renamerrc", TRUE);
  ASSERT_NE(rc, nullptr);
  for (guint i = 0; i < G_N_ELEMENTS(renamers); ++i) {
    const char* group = G_OBJECT_TYPE_NAME(renamers[i]);
    SCOPED_TRACE(group);
    GHashTable* table = kal::test::sbr::new_table();
    kal::GStrv keys(velk_rc_get_entries(rc, group));
    velk_rc_set_group(rc, group);
    // The check for a null array covers a group that is not in the file; the table then stays
    // empty and the comparison below fails instead of crashing.
    for (gchar** k = keys.get(); k != nullptr && *k != nullptr; ++k)
      g_hash_table_insert(table, g_strdup(*k), g_strdup(velk_rc_read_entry(rc, *k, "")));
    // Starts from the defaults, so changed values that match at the end can only have come from
    // the table.
    DravikxRenamer* fresh = make(G_OBJECT_TYPE(renamers[i]));
    dravikx_renamer_load(fresh, table);
    // Emptied between loading and saving; otherwise a key that the save left out would still be
    // there from the load and hide the mistake.
    g_hash_table_remove_all(table);
    dravikx_renamer_save(fresh, table);
    EXPECT_EQ(kal::test::sbr::to_map(table), written[i]);
    g_hash_table_unref(table);
  }
  velk_rc_close(rc);

  GHashTable* unknown = kal::test::sbr::new_table();
  g_hash_table_insert(unknown, g_strdup("Mode"), g_strdup("NO_SUCH_MODE"));
  auto* number = DRAVIK_SBR_NUMBER_RENAMER(make(DRAVIK_SBR_TYPE_NUMBER_RENAMER));
  dravikx_renamer_load(DRAVIKX_RENAMER(number), unknown);
  // The default mode is a different one, so this value shows that the unknown name was acted on
  // and not ignored.
  EXPECT_EQ(dravik_sbr_number_renamer_get_mode(number), DRAVIK_SBR_NUMBER_MODE_ABC);
  g_hash_table_unref(unknown);
}

}  // namespace
