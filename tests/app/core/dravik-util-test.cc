/*
 * Sets the results of the utility functions against values worked out separately with strftime,
 * mktime, Pango and live GTK widgets. The date tests take a time from noon_days_ago, pass it
 * through humanize and compare the text with strftime_of for the same time, so both sides share
 * one zone and locale. The locale belongs to the whole process, so each of these tests sets the
 * one it needs before it formats anything.
 */
#include "app/core/dravik-util.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <time.h>

#include <string>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// Plain words in FORMAT pass through strftime unchanged, so a table can mix Today with conversions
// such as %X. A text that does not fit the buffer has length 0 and gives an empty string.
std::string strftime_of(const char* format, time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  char buffer[256];
  size_t n = strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

// Noon of the local day DAYS before today (negative: in the future), so
// that no daylight-saving shift moves it across midnight.
time_t noon_days_ago(int days) {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  tm.tm_hour = 12;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  // The day may drop to zero or below, and mktime carries it into an earlier month: 3 March of a
  // common year less 7 is day -4, which becomes 24 February.
  tm.tm_mday -= days;
  // Minus one lets mktime decide whether daylight-saving time holds on the target day; today's
  // flag would miss noon by an hour across a change.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

std::string humanize(time_t t, DravikDateStyle style) {
  kal::GChars text(dravik_util_humanize_file_time(t, style));
  return text.get();
}

TEST(Util, FileTimesInWords) {
  // Today, Yesterday and Unknown are expected in English, so the locale must be one without
  // translations.
  setlocale(LC_ALL, "C");
  struct Case {
    int days_ago;
    const char* simple;  // strftime formats of the expected texts
    const char* shortly;
  } cases[] = {
      {0, "Today", "Today at %X"},
      {1, "Yesterday", "Yesterday at %X"},
      {2, "%A", "%A at %X"},
      {3, "%A", "%A at %X"},
      {6, "%A", "%A at %X"},
      {7, "%x", "%x at %X"},
      {400, "%x", "%x at %X"},
      {-2, "%x", "%x at %X"},  // the future shows the date
  };
  // Six days ago is the last to show a weekday; at seven the name would equal today's, and the
  // date takes over. The long and ISO texts do not depend on the age.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days_ago);
    time_t t = noon_days_ago(c.days_ago);
    EXPECT_EQ(humanize(t, DRAVIK_DATE_STYLE_SIMPLE), strftime_of(c.simple, t));
    EXPECT_EQ(humanize(t, DRAVIK_DATE_STYLE_SHORT), strftime_of(c.shortly, t));
    EXPECT_EQ(humanize(t, DRAVIK_DATE_STYLE_LONG), strftime_of("%c", t));
    EXPECT_EQ(humanize(t, DRAVIK_DATE_STYLE_ISO), strftime_of("%Y-%m-%d %H:%M:%S", t));
  }
  // Zero means an unknown time in all four styles, not a day in 1970.
  for (DravikDateStyle style : {DRAVIK_DATE_STYLE_SIMPLE, DRAVIK_DATE_STYLE_SHORT, DRAVIK_DATE_STYLE_LONG,
                                DRAVIK_DATE_STYLE_ISO})
    EXPECT_EQ(humanize(0, style), "Unknown");
  time_t t = noon_days_ago(30);
  EXPECT_EQ(humanize(t, DravikDateStyle(9)), strftime_of("%Y-%m-%d %H:%M:%S", t)) << "styles past ISO write ISO";
}

TEST(Util, WeekdaysAndDatesFollowTheLocale) {
  // A failed setlocale keeps the old locale, so going on would prove nothing about German names.
  ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/install-deps";
  time_t t = noon_days_ago(3);
  std::string weekday = strftime_of("%A", t);
  EXPECT_EQ(humanize(t, DRAVIK_DATE_STYLE_SIMPLE), weekday);
  EXPECT_TRUE(g_utf8_validate(humanize(noon_days_ago(40), DRAVIK_DATE_STYLE_LONG).c_str(), -1, nullptr));
  setlocale(LC_ALL, "C");
}

TEST(Util, UriSchemes) {
  struct Case {
    const char* text;
    gboolean expected;
  } cases[] = {
      {"sftp:", TRUE},         {"sftp://host/dir", TRUE}, {"x:", TRUE},          {"svn+ssh://a", TRUE},
      {"a.b-c:d", TRUE},       {"file:///tmp", TRUE},      {"1http:", FALSE},     {"/usr/bin", FALSE},
      {"sftp", FALSE},         {"", FALSE},                {":", FALSE},          {"ht tp:", FALSE},
      {"~/Desktop", FALSE},    {"a_b:", FALSE},            {"\xc3\xa9t\xc3\xa9:", FALSE},
  };
  // A scheme is an ASCII letter, then letters, digits, plus, minus or dot, up to a colon. Nothing
  // need follow it, so "x:" passes, while "1http:" fails at its first character and "a_b:" at the
  // underscore.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dravik_util_has_uri_scheme(c.text), c.expected);
  }
}

TEST(Util, TimeStampsAreLocalTime) {
  struct tm tm = {};
  // struct tm counts years from 1900 and months from 0, so month 7 is August.
  tm.tm_year = 2004 - 1900;
  tm.tm_mon = 7;
  tm.tm_mday = 31;
  tm.tm_hour = 22;
  tm.tm_min = 32;
  tm.tm_sec = 8;
  tm.tm_isdst = -1;
  time_t expected = mktime(&tm);
  EXPECT_EQ(dravik_util_time_from_rfc3339("2004-08-31T22:32:08"), expected);
  struct Case {
    const char* text;
  } bad[] = {{""}, {"2004-08-31"}, {"2004-08-31 22:32:08"}, {"last tuesday"}, {"T22:32:08"}};
  // Date, T and time are all required. A text that cannot be read gives 0, the same value humanize
  // shows as Unknown.
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dravik_util_time_from_rfc3339(c.text), 0);
  }
}

TEST(Util, SharedAttributeLists) {
  struct Case {
    PangoAttrList* (*get)();
    std::vector<PangoAttrType> types;
    double scale;
  } cases[] = {
      {dravik_pango_attr_list_big, {PANGO_ATTR_SCALE}, 1.2},
      {dravik_pango_attr_list_big_bold, {PANGO_ATTR_SCALE, PANGO_ATTR_WEIGHT}, 1.2},
      {dravik_pango_attr_list_bold, {PANGO_ATTR_WEIGHT}, 0},
      {dravik_pango_attr_list_italic, {PANGO_ATTR_STYLE}, 0},
      {dravik_pango_attr_list_small_italic, {PANGO_ATTR_SCALE, PANGO_ATTR_STYLE}, 0.8333333333333},
      {dravik_pango_attr_list_underline_single, {PANGO_ATTR_UNDERLINE}, 0},
  };
  for (const Case& c : cases) {
    PangoAttrList* list = c.get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(c.get(), list) << "one shared list";
    PangoAttrIterator* it = pango_attr_list_get_iterator(list);
    for (PangoAttrType type : c.types) {
      PangoAttribute* attribute = pango_attr_iterator_get(it, type);
      ASSERT_NE(attribute, nullptr) << type;
      EXPECT_EQ(attribute->start_index, 0u);
      EXPECT_EQ(attribute->end_index, G_MAXUINT) << "over the whole text";
      switch (type) {
        // The comparison is exact, so the table must hold Pango's own constants: 5.0 / 6 would not
        // equal 0.8333333333333. Rows without a scale attribute carry 0, which is not compared.
        case PANGO_ATTR_SCALE: EXPECT_EQ(reinterpret_cast<PangoAttrFloat*>(attribute)->value, c.scale); break;
        case PANGO_ATTR_WEIGHT:
          EXPECT_EQ(reinterpret_cast<PangoAttrInt*>(attribute)->value, PANGO_WEIGHT_BOLD);
          break;
        case PANGO_ATTR_STYLE:
          EXPECT_EQ(reinterpret_cast<PangoAttrInt*>(attribute)->value, PANGO_STYLE_ITALIC);
          break;
        case PANGO_ATTR_UNDERLINE:
          EXPECT_EQ(reinterpret_cast<PangoAttrInt*>(attribute)->value, PANGO_UNDERLINE_SINGLE);
          break;
        default: break;
      }
    }
    pango_attr_iterator_destroy(it);
  }
}

TEST(Util, TheScreenAndWindowOfADialogsParent) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  GdkScreen* screen = gdk_screen_get_default();
  // A marker that is never dereferenced: only a function that writes null, rather than leaving the
  // variable alone, passes the check below.
  GtkWindow* window = reinterpret_cast<GtkWindow*>(0x1);
  EXPECT_EQ(dravik_util_parse_parent(nullptr, &window), screen);
  EXPECT_EQ(window, nullptr);
  window = reinterpret_cast<GtkWindow*>(0x1);
  EXPECT_EQ(dravik_util_parse_parent(screen, &window), screen);
  EXPECT_EQ(window, nullptr);

  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  GtkWidget* button = gtk_button_new_with_label("parent");
  gtk_container_add(GTK_CONTAINER(box), button);
  gtk_container_add(GTK_CONTAINER(toplevel), box);
  EXPECT_EQ(dravik_util_parse_parent(button, &window), screen);
  EXPECT_EQ(window, GTK_WINDOW(toplevel));
  // Nothing in this test shows the window, so parse_parent itself must have mapped it.
  EXPECT_TRUE(ruk_widget_get_mapped(toplevel)) << "shown at once";
  EXPECT_EQ(dravik_util_parse_parent(button, nullptr), screen) << "the window may be left out";

  // No container adopts this label, so the test sinks its floating reference and releases it
  // itself. The variable window still holds the toplevel here, so the null expected next must have
  // been written by the call.
  GtkWidget* loose = GTK_WIDGET(g_object_ref_sink(gtk_label_new("no window")));
  EXPECT_EQ(dravik_util_parse_parent(loose, &window), screen);
  EXPECT_EQ(window, nullptr);
  g_object_unref(loose);
  gtk_widget_destroy(toplevel);
}

}  // namespace
