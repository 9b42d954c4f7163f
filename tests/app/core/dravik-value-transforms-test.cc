/*
 * Checks how text becomes a boolean, an integer or an enumeration value once
 * dravik_register_value_transforms has added its functions to GObject's process-wide table. Each
 * test walks a table of cases, initialises a GValue of the wanted type, fills it through convert
 * and reads it back. Odd input is expected to give a defined value, not a failed transformation.
 */
#include <glib-object.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/core/dravik-value-transforms.h"

namespace {

class ValueTransforms : public ::testing::Test {
 protected:
  // GLib has no transformations of its own from strings to these types, so without this call
  // convert would fail.
  void SetUp() override { dravik_register_value_transforms(); }

  // Converts text to a value of the given type through the registered
  // transformation, as the preferences loader does.
  static void convert(const char* text, GValue* dst) {
    // The caller must have initialised dst, since its type selects the transformation. The source
    // holds its own copy of the text, or null, until the unset.
    GValue src = G_VALUE_INIT;
    g_value_init(&src, G_TYPE_STRING);
    g_value_set_string(&src, text);
    ASSERT_TRUE(g_value_transform(&src, dst)) << text;
    g_value_unset(&src);
  }
};

TEST_F(ValueTransforms, OnlyTheExactWordFalseIsFalse) {
  struct Case {
    const char* text;
    gboolean expected;
  } cases[] = {
      {"FALSE", FALSE}, {"TRUE", TRUE},  {"false", TRUE}, {"False", TRUE}, {"", TRUE},
      {"0", TRUE},      {"FALSE ", TRUE}, {" FALSE", TRUE}, {nullptr, TRUE},
  };
  // Only the five capital letters alone give FALSE; a space before or after them, lower case,
  // empty text and null all give TRUE.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    GValue dst = G_VALUE_INIT;
    g_value_init(&dst, G_TYPE_BOOLEAN);
    convert(c.text, &dst);
    EXPECT_EQ(g_value_get_boolean(&dst), c.expected);
  }
}

TEST_F(ValueTransforms, IntFollowsStrtolAndClampsTo32Bits) {
  struct Case {
    const char* text;
    gint expected;
  } cases[] = {
      {"42", 42},
      {"  -17", -17},
      {"+8", 8},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"0x10", 0},
      {"2147483647", G_MAXINT},
      {"2147483648", G_MAXINT},
      {"99999999999999999999", G_MAXINT},
      {"-2147483649", G_MININT},
  };
  // Reading is decimal and stops at the first character that does not fit, so "0x10" gives the 0
  // before the x. 2147483648 may fit a long and is still cut to G_MAXINT.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    GValue dst = G_VALUE_INIT;
    g_value_init(&dst, G_TYPE_INT);
    convert(c.text, &dst);
    EXPECT_EQ(g_value_get_int(&dst), c.expected);
  }
}

TEST_F(ValueTransforms, UintFollowsStrtoulWithWrapAroundForMinus) {
  struct Case {
    const char* text;
    guint expected;
  } cases[] = {
      {"42", 42u},
      {" 7x", 7u},
      {"-1", G_MAXUINT},
      {"-2", G_MAXUINT - 1},
      {"+3", 3u},
      {"4294967295", G_MAXUINT},
      // Beyond 32 bits the value clamps rather than keeping its low bits.
      {"4294967296", G_MAXUINT},
      {"--5", 0u},
      {"- 5", 0u},
      {"", 0u},
  };
  // A minus sign wraps while a large value clamps. "-2" gives 4294967294, which clamping a 64-bit
  // result would turn into G_MAXUINT; "4294967296" gives G_MAXUINT, where keeping the low 32 bits
  // would give 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    GValue dst = G_VALUE_INIT;
    g_value_init(&dst, G_TYPE_UINT);
    convert(c.text, &dst);
    EXPECT_EQ(g_value_get_uint(&dst), c.expected);
  }
}

// The values have gaps and do not start at 0, so an index returned in place of a value would show.
enum KalTestLevel { KAL_TEST_LEVEL_SMALL = 3, KAL_TEST_LEVEL_NORMAL = 5, KAL_TEST_LEVEL_LARGER = 9 };

GType kal_test_level_get_type() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    // GObject keeps a pointer to this table, so it must be static. The once-guard matters because
    // a type name can be registered only once.
    static const GEnumValue values[] = {
        {KAL_TEST_LEVEL_SMALL, "KAL_TEST_LEVEL_SMALL", "small"},
        {KAL_TEST_LEVEL_NORMAL, "KAL_TEST_LEVEL_NORMAL", "normal"},
        {KAL_TEST_LEVEL_LARGER, "KAL_TEST_LEVEL_LARGER", "larger"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static("KalTestLevel", values));
  }
  return type;
}

// Holds nothing but the terminator, so there is no last value to fall back on and the result must
// be 0.
GType kal_test_empty_get_type() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GEnumValue values[] = {{0, nullptr, nullptr}};
    g_once_init_leave(&type, g_enum_register_static("KalTestEmpty", values));
  }
  return type;
}

TEST_F(ValueTransforms, EnumByValueNameElseTheLastValue) {
  struct Case {
    GType (*type)();
    const char* text;
    gint expected;
  } cases[] = {
      {kal_test_level_get_type, "KAL_TEST_LEVEL_SMALL", KAL_TEST_LEVEL_SMALL},
      {kal_test_level_get_type, "KAL_TEST_LEVEL_NORMAL", KAL_TEST_LEVEL_NORMAL},
      {kal_test_level_get_type, "KAL_TEST_LEVEL_LARGER", KAL_TEST_LEVEL_LARGER},
      // The nick is not a value name, nor is another capitalisation.
      {kal_test_level_get_type, "small", KAL_TEST_LEVEL_LARGER},
      {kal_test_level_get_type, "kal_test_level_small", KAL_TEST_LEVEL_LARGER},
      {kal_test_level_get_type, "", KAL_TEST_LEVEL_LARGER},
      {kal_test_level_get_type, "3", KAL_TEST_LEVEL_LARGER},
      {kal_test_empty_get_type, "ANYTHING", 0},
      // A toolkit enumeration: one registration serves every enum type.
      {gtk_state_type_get_type, "GTK_STATE_PRELIGHT", GTK_STATE_PRELIGHT},
      {gtk_state_type_get_type, "prelight", GTK_STATE_INSENSITIVE},
  };
  // Text that is no value name gives the last value listed: "3" yields 9, not the member whose
  // number is 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(g_type_name(c.type())) + " " + c.text);
    GValue dst = G_VALUE_INIT;
    // The lookup climbs from the concrete type to its parents, which is how a transformation
    // registered for the base enum type reaches each type here.
    g_value_init(&dst, c.type());
    convert(c.text, &dst);
    EXPECT_EQ(g_value_get_enum(&dst), c.expected);
  }
}

}  // namespace
