#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>

#include <cstdint>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-utils.h"

namespace {

using kal::test::LogCapture;

// The product that wraps around in a 64-bit size: 2^62 objects of 4 bytes.
constexpr gsize kTooMany = SIZE_MAX / 4 + 1;

TEST(RukAllocDeathTest, OverflowingProductEndsTheProgramNamingCountAndSize) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static_assert(sizeof(gsize) == 8, "the overflow case below is for a 64-bit size");
  EXPECT_DEATH(ruk_malloc_n(4, kTooMany),
               "ruk_malloc_n: OOM: Allocation of too many objects or too big objects: "
               "4611686018427387904 objects of size 4");
  EXPECT_DEATH(ruk_malloc0_n(4, kTooMany), "ruk_malloc_n: OOM: .*4611686018427387904 objects of size 4");
  EXPECT_DEATH(ruk_realloc_n(nullptr, 4, kTooMany),
               "ruk_realloc_n: OOM: Allocation of too many objects or too big objects: "
               "4611686018427387904 objects of size 4");
  // Both factors large: each alone fits, the product does not.
  EXPECT_DEATH(ruk_malloc_n(gsize(1) << 32, gsize(1) << 32), "4294967296 objects of size 4294967296");
}

TEST(RukAlloc, ProductsThatFitAllocate) {
  // Size 0: any count is accepted and no block is made.
  EXPECT_EQ(ruk_malloc_n(0, SIZE_MAX), nullptr);
  EXPECT_EQ(ruk_malloc_n(16, 0), nullptr);

  auto* block = static_cast<guint32*>(ruk_malloc0_n(sizeof(guint32), 1000));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0u);
  block[999] = 7;
  block = static_cast<guint32*>(ruk_realloc_n(block, sizeof(guint32), 2000));
  EXPECT_EQ(block[999], 7u);
  block[1999] = 1;  // the new size is really there (the sanitizer build checks)
  g_free(block);

  auto* zeros = static_cast<guint8*>(ruk_malloc0(64));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(zeros[i], 0);
  g_free(zeros);
}

TEST(RukSlist, FreeFullCallsTheFunctionInListOrder) {
  static std::vector<std::string> seen;
  seen.clear();
  GSList* list = nullptr;
  for (const char* s : {"a", "b", "c"}) list = g_slist_append(list, g_strdup(s));
  ruk_slist_free_full(list, [](gpointer p) {
    seen.push_back(static_cast<char*>(p));
    g_free(p);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RukStrings, ElideUnderscores) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"_File", "File"}, {"a__b", "a_b"},         {"a___b", "a_b"}, {"a____b", "a__b"},
      {"trail_", "trail"}, {"__init__", "_init_"}, {"", ""},         {"plain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    kal::GChars result(ruk_str_elide_underscores(c.in));
    EXPECT_STREQ(result.get(), c.out);
  }
}

TEST(RukStrings, IsEqualToleratesNull) {
  struct Case {
    const char* a;
    const char* b;
    gboolean equal;
  } cases[] = {
      {nullptr, nullptr, TRUE}, {nullptr, "", FALSE}, {"", nullptr, FALSE},
      {"", "", TRUE},           {"abc", "abc", TRUE}, {"abc", "abd", FALSE}, {"abc", "ab", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(ruk_str_is_equal(c.a, c.b), c.equal);
  }
}

TEST(RukStrings, ReplaceScansLeftToRightWithoutOverlap) {
  struct Case {
    const char* str;
    const char* pattern;
    const char* replacement;
    const char* out;
  } cases[] = {
      {"aaa", "aa", "b", "ba"},
      {"aaa", "", "b", "aaa"},
      {"a.b.c", ".", "::", "a::b::c"},
      {"abab", "ab", "", ""},
      {"xyz", "q", "r", "xyz"},
      {"", "a", "b", ""},
      // The replacement is not scanned again.
      {"aa", "a", "aa", "aaaa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.str) + " " + c.pattern);
    kal::GChars result(ruk_str_replace(c.str, c.pattern, c.replacement));
    EXPECT_STREQ(result.get(), c.out);
  }
}

TEST(RukStrings, NullArgumentsLogCriticalsNamingTheFunction) {
  struct Case {
    std::function<gpointer()> call;
    const char* message;
  } cases[] = {
      {[] { return gpointer(ruk_str_replace(nullptr, "a", "b")); },
       "ruk_str_replace: assertion 'str != NULL' failed"},
      {[] { return gpointer(ruk_str_replace("a", nullptr, "b")); },
       "ruk_str_replace: assertion 'pattern != NULL' failed"},
      {[] { return gpointer(ruk_str_replace("a", "b", nullptr)); },
       "ruk_str_replace: assertion 'replacement != NULL' failed"},
      // The conditions are tested in order: the first failing one is named.
      {[] { return gpointer(ruk_str_replace(nullptr, nullptr, nullptr)); },
       "ruk_str_replace: assertion 'str != NULL' failed"},
      {[] { return gpointer(ruk_strndupv(nullptr, 1)); }, "ruk_strndupv: assertion 'strv != NULL' failed"},
      {[] {
         static gchar* v[] = {nullptr};
         return gpointer(ruk_strndupv(v, -1));
       },
       "ruk_strndupv: assertion 'num >= 0' failed"},
      {[] { return gpointer(ruk_str_elide_underscores(nullptr)); },
       "ruk_str_elide_underscores: assertion 'text != NULL' failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LogCapture log;
    EXPECT_EQ(c.call(), nullptr);
    ASSERT_EQ(log.messages().size(), 1u) << log.dump();
    EXPECT_EQ(log.messages()[0].text, c.message);
    EXPECT_EQ(log.messages()[0].domain, "ruk");
    EXPECT_EQ(log.messages()[0].level, G_LOG_LEVEL_CRITICAL);
  }
}

TEST(RukStrings, StrndupvCopiesTheFirstStrings) {
  gchar a[] = "a", b[] = "b", c[] = "c";
  gchar* v[] = {a, b, nullptr, c, nullptr};
  kal::GStrv none(ruk_strndupv(v, 0));
  ASSERT_NE(none.get(), nullptr);
  EXPECT_EQ(none.get()[0], nullptr);

  kal::GStrv two(ruk_strndupv(v, 2));
  EXPECT_STREQ(two.get()[0], "a");
  EXPECT_STREQ(two.get()[1], "b");
  EXPECT_EQ(two.get()[2], nullptr);
  EXPECT_NE(two.get()[0], a) << "copies, not the same strings";

  // A NULL entry is copied as NULL; the count is not bounded by it.
  gchar** four = ruk_strndupv(v, 4);
  EXPECT_EQ(four[2], nullptr);
  EXPECT_STREQ(four[3], "c");
  EXPECT_EQ(four[4], nullptr);
  for (int i = 0; i < 4; ++i) g_free(four[i]);
  g_free(four);
}

struct tm make_time(int year, int month, int mday, int hour, int min, int sec) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = mday;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  t.tm_isdst = -1;
  time_t when = timegm(&t);
  gmtime_r(&when, &t);
  return t;
}

std::string system_strftime(const char* format, const struct tm& t) {
  char buffer[512];
  size_t n = strftime(buffer, sizeof buffer, format, &t);
  return std::string(buffer, n);
}

TEST(RukStrftime, FlagsConversionsAndWarnings) {
  // Friday 2007-01-05 07:00:00, day 5 of the year.
  const struct tm fifth = make_time(2007, 1, 5, 7, 0, 0);
  // Saturday 2017-01-07 13:05:09, day 7 of the year.
  const struct tm seventh = make_time(2017, 1, 7, 13, 5, 9);
  struct Case {
    const char* format;
    const struct tm* time;
    std::string expected;
    const char* warning;  // fragment of the one warning expected, or nullptr
  } cases[] = {
      {"%-d", &fifth, "5", nullptr},
      {"%_d", &fifth, " 5", nullptr},
      {"%d", &fifth, "05", nullptr},
      {"%_H", &fifth, " 7", nullptr},
      {"%-j", &seventh, "7", nullptr},
      {"%_j", &seventh, "  7", nullptr},
      {"%-S", &fifth, "0", nullptr},
      {"%_S", &fifth, " 0", nullptr},
      {"%-M:%-S", &seventh, "5:9", nullptr},
      {"%-y", &fifth, "7", nullptr},
      {"%Ey", &fifth, "07", nullptr},
      {"%-Od", &fifth, "5", nullptr},
      {"%Y-%m-%d %H:%M", &seventh, "2017-01-07 13:05", nullptr},
      {"100%%", &fifth, "100%", nullptr},
      {"no conversion", &fifth, "no conversion", nullptr},
      {"100%", &fifth, "100%", "Trailing % passed to ruk_strdup_strftime"},
      {"%q", &fifth, system_strftime("%q", fifth),
       "ruk_strdup_strftime does not support non-standard escape code %q"},
      {"%-A", &fifth, "Friday", "ruk_strdup_strftime does not support modifier for non-numeric escape code %-A"},
      {"%_EA", &fifth, system_strftime("%EA", fifth), "ruk_strdup_strftime does not support modifier for non-numeric escape code %EA"},
      {"x%E", &fifth, "x", "Unfinished %E modifier passed to ruk_strdup_strftime"},
      {"x%O", &fifth, "x", "Unfinished %O modifier passed to ruk_strdup_strftime"},
      // A flag with nothing after it is kept as written.
      {"x%-", &fifth, "x%-", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    LogCapture log;
    kal::GChars result(ruk_strdup_strftime(c.format, c.time));
    ASSERT_NE(result.get(), nullptr);
    EXPECT_EQ(std::string(result.get()), c.expected);
    if (c.warning) {
      EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 1) << log.dump();
      EXPECT_TRUE(log.has(G_LOG_LEVEL_WARNING, c.warning)) << log.dump();
    } else {
      EXPECT_TRUE(log.messages().empty()) << log.dump();
    }
  }
}

TEST(RukStrftime, FormatsThatDoNotConvertGiveNull) {
  // The test programs run in the C locale, whose encoding has no "ä".
  const struct tm t = make_time(2007, 1, 5, 7, 0, 0);
  EXPECT_EQ(ruk_strdup_strftime("\xc3\xa4 %d", &t), nullptr);
  // Not UTF-8 at all.
  EXPECT_EQ(ruk_strdup_strftime("\xff %d", &t), nullptr);
}

TEST(RukStrftime, UsesTheLocaleOfTheMessagesAndKeepsUtf8) {
  if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 not generated (scripts/install-deps)";
  const struct tm t = make_time(2007, 3, 5, 7, 0, 0);
  kal::GChars day(ruk_strdup_strftime("%A, %-d. %B \xc3\xa4", &t));
  ASSERT_NE(day.get(), nullptr);
  EXPECT_STREQ(day.get(), "Montag, 5. M\xc3\xa4rz \xc3\xa4");
  setlocale(LC_ALL, "C");
}

TEST(RukIntern, EqualNamesAreOnePointer) {
  static const char name[] = "ruk-test-static-name";
  const gchar* a = ruk_intern_static_string(name);
  EXPECT_EQ(a, name) << "a static string is registered itself";
  std::string copy = name;
  EXPECT_EQ(ruk_intern_string(copy.c_str()), a);
  EXPECT_EQ(ruk_intern_static_string(nullptr), nullptr);
  EXPECT_EQ(ruk_intern_string(nullptr), nullptr);

  std::string fresh = "ruk-test-fresh-name";
  const gchar* b = ruk_intern_string(fresh.c_str());
  EXPECT_NE(b, fresh.c_str()) << "any other string is copied";
  fresh[0] = 'X';
  EXPECT_STREQ(b, "ruk-test-fresh-name");
}

struct RukTestThing {
  GObject parent;
  int initialised;
};
struct RukTestThingClass {
  GObjectClass parent_class;
  int class_initialised;
};

int iface_inits = 0;

TEST(RukTypes, RegisterSimpleTypeAndInterface) {
  GType type = ruk_type_register_static_simple(
      // The name is interned as a static string: it must live for the run.
      G_TYPE_OBJECT, "RukTestThing", sizeof(RukTestThingClass),
      [](gpointer klass, gpointer) { static_cast<RukTestThingClass*>(klass)->class_initialised = 1; },
      sizeof(RukTestThing),
      [](GTypeInstance* instance, gpointer) { reinterpret_cast<RukTestThing*>(instance)->initialised = 42; });
  ASSERT_NE(type, G_TYPE_INVALID);
  EXPECT_EQ(g_type_name(type), ruk_intern_static_string("RukTestThing"));
  EXPECT_EQ(g_type_parent(type), G_TYPE_OBJECT);
  EXPECT_FALSE(G_TYPE_IS_ABSTRACT(type));

  struct Iface {
    GTypeInterface parent;
  };
  GType iface = g_type_register_static_simple(G_TYPE_INTERFACE, "RukTestIface", sizeof(Iface), nullptr, 0, nullptr,
                                              GTypeFlags(0));
  ruk_type_add_interface_simple(type, iface, [](gpointer, gpointer) { ++iface_inits; });
  EXPECT_TRUE(g_type_is_a(type, iface));

  auto* thing = reinterpret_cast<RukTestThing*>(g_object_new(type, nullptr));
  EXPECT_EQ(thing->initialised, 42);
  EXPECT_EQ(G_TYPE_INSTANCE_GET_CLASS(thing, type, RukTestThingClass)->class_initialised, 1);
  EXPECT_EQ(iface_inits, 1);
  g_object_unref(thing);
}

TEST(RukNoops, ConstantCallbacksAndAtomics) {
  ruk_noop();
  EXPECT_EQ(ruk_noop_null(), nullptr);
  EXPECT_TRUE(ruk_noop_true());
  EXPECT_FALSE(ruk_noop_false());
  EXPECT_EQ(ruk_noop_one(), 1);
  EXPECT_EQ(ruk_noop_zero(), 0);

  // As a hash-table predicate that removes every entry.
  GHashTable* table = g_hash_table_new(g_direct_hash, g_direct_equal);
  for (int i = 1; i <= 5; ++i) g_hash_table_insert(table, GINT_TO_POINTER(i), GINT_TO_POINTER(i));
  EXPECT_EQ(g_hash_table_foreach_remove(table, reinterpret_cast<GHRFunc>(G_CALLBACK(ruk_noop_true)), nullptr), 5u);
  g_hash_table_unref(table);

  gint count = 1;
  ruk_atomic_inc(&count);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(ruk_atomic_dec_and_test(&count));
  EXPECT_TRUE(ruk_atomic_dec_and_test(&count));
  EXPECT_EQ(count, 0);
}

TEST(RukDataDir, DefaultThenTheStoredPointer) {
  EXPECT_STREQ(ruk_get_data_dir(), "/usr/share");
  static const char dir[] = "/opt/x/share";
  ruk_set_data_dir(dir);
  EXPECT_EQ(ruk_get_data_dir(), dir) << "the pointer itself is kept";
}

TEST(RukI18n, BindsTheCatalogueOnceBelowTheDataDirectory) {
  ruk_i18n_init();
  EXPECT_STREQ(bindtextdomain("Kalmora", nullptr), "/usr/share/locale");
  EXPECT_STREQ(bind_textdomain_codeset("Kalmora", nullptr), "UTF-8");
  // Later calls leave a binding made since alone.
  bindtextdomain("Kalmora", "/elsewhere/locale");
  ruk_i18n_init();
  EXPECT_STREQ(bindtextdomain("Kalmora", nullptr), "/elsewhere/locale");
}

TEST(RukI18n, RelocatedDataDirectoryKeepsItsCatalogues) {
  static const char dir[] = "/opt/app/share";
  ruk_set_data_dir(dir);
  ruk_i18n_init();
  EXPECT_STREQ(bindtextdomain("Kalmora", nullptr), "/opt/app/share/locale");
}

TEST(RukFocus, SendFocusChangeDeliversTheEventAndNotifies) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  gtk_widget_show_all(window);
  kal::test::run_until_idle();

  struct Seen {
    int focus_in = 0, focus_out = 0, notified = 0;
    int window_refs_ok = 0;
  } seen;
  g_signal_connect(entry, "focus-in-event", G_CALLBACK(+[](GtkWidget* w, GdkEventFocus* e, Seen* s) -> gboolean {
                     ++s->focus_in;
                     if (e->window == w->window && e->in) ++s->window_refs_ok;
                     return FALSE;
                   }),
                   &seen);
  g_signal_connect(entry, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEventFocus* e, Seen* s) -> gboolean {
                     if (!e->in) ++s->focus_out;
                     return FALSE;
                   }),
                   &seen);
  g_signal_connect(entry, "notify::has-focus", G_CALLBACK(+[](GObject*, GParamSpec*, Seen* s) { ++s->notified; }),
                   &seen);

  ruk_gtk_widget_send_focus_change(entry, TRUE);
  EXPECT_TRUE(GTK_WIDGET_HAS_FOCUS(entry));
  EXPECT_EQ(seen.focus_in, 1);
  EXPECT_EQ(seen.window_refs_ok, 1);
  ruk_gtk_widget_send_focus_change(entry, FALSE);
  EXPECT_FALSE(GTK_WIDGET_HAS_FOCUS(entry));
  EXPECT_EQ(seen.focus_out, 1);
  EXPECT_EQ(seen.notified, 2);
  gtk_widget_destroy(window);
}

}  // namespace

TEST(RukUtils, EllipsizeCutsLongTextsAtACharacter) {
  struct Case {
    const char* name;
    std::string text;
    glong max;
    const char* expected;  // nullptr: not cut
  } const cases[] = {
      {"shorter", "abc", 5, nullptr},
      {"exactly the limit", "abcde", 5, nullptr},
      {"longer", "abcdef", 5, "abcde\u2026"},
      {"multibyte characters count once", "\u00e9\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9\u2026"},
      {"a broken sequence at the end stays inside the text", "a\xf0", 5, nullptr},
      {"nothing left", "abc", 0, "\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kal::GChars cut(ruk_str_ellipsize(c.text.c_str(), c.max));
    if (c.expected == nullptr)
      EXPECT_EQ(cut.get(), nullptr);
    else
      EXPECT_STREQ(cut.get(), c.expected);
  }
  // A megabyte is cut without being walked.
  std::string huge(1 << 20, 'x');
  kal::GChars cut(ruk_str_ellipsize(huge.c_str(), RUK_NAME_MAX_CHARS));
  EXPECT_EQ(g_utf8_strlen(cut.get(), -1), RUK_NAME_MAX_CHARS + 1);
}
