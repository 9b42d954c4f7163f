// The shared enumerations: their registered value tables (order matters to
// code that walks them), the zoom-level to icon-size mapping both ways and
// the conversions that bindings and the preferences file rely on.
#include <glib-object.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-value-transforms.h"
#include "tests/support/kal-test-env.h"

namespace {

struct Entry {
  gint value;
  const char* name;
  const char* nick;
};

// Reads the registered values of an enum type in table order. The entries hold the table's own
// string pointers, not copies of the text. The type must be an enum, because the class is cast
// without a check.
std::vector<Entry> value_table(GType type) {
  auto* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
  std::vector<Entry> entries;
  // n_values leaves out the zeroed entry that ends a GEnumValue array.
  for (guint i = 0; i < klass->n_values; ++i)
    entries.push_back({klass->values[i].value, klass->values[i].value_name, klass->values[i].value_nick});
  g_type_class_unref(klass);
  return entries;
}

// Position and value are checked separately because they can differ: in DravikColumn, MetaInfo
// stands at index 8, between Size and Type, yet has the value 12, while Type at index 9 has the
// value 8.
TEST(EnumTypes, ValueTablesInDeclaredOrder) {
  struct Case {
    const char* type_name;
    // A function rather than a ready type id, so that the loop can call it twice and compare the
    // results.
    GType (*get_type)();
    std::vector<Entry> expected;
  } cases[] = {
      {"DravikRenamerMode", dravik_renamer_mode_get_type,
       {{0, "DRAVIK_RENAMER_MODE_NAME", "Name only"},
        {1, "DRAVIK_RENAMER_MODE_SUFFIX", "Suffix only"},
        {2, "DRAVIK_RENAMER_MODE_BOTH", "Name and Suffix"}}},
      {"DravikDateStyle", dravik_date_style_get_type,
       {{0, "DRAVIK_DATE_STYLE_SIMPLE", "simple"},
        {1, "DRAVIK_DATE_STYLE_SHORT", "short"},
        {2, "DRAVIK_DATE_STYLE_LONG", "long"},
        {3, "DRAVIK_DATE_STYLE_ISO", "iso"}}},
      {"DravikColumn", dravik_column_get_type,
       {{0, "DRAVIK_COLUMN_DATE_ACCESSED", "Date Accessed"},
        {1, "DRAVIK_COLUMN_DATE_MODIFIED", "Date Modified"},
        {2, "DRAVIK_COLUMN_GROUP", "Group"},
        {3, "DRAVIK_COLUMN_MIME_TYPE", "MIME Type"},
        {4, "DRAVIK_COLUMN_NAME", "Name"},
        {5, "DRAVIK_COLUMN_OWNER", "Owner"},
        {6, "DRAVIK_COLUMN_PERMISSIONS", "Permissions"},
        {7, "DRAVIK_COLUMN_SIZE", "Size"},
        {12, "DRAVIK_COLUMN_METAINFO", "MetaInfo"},
        {8, "DRAVIK_COLUMN_TYPE", "Type"},
        {9, "DRAVIK_COLUMN_NONE", "Natural Order"},
        {10, "DRAVIK_COLUMN_FILE", "File"},
        {11, "DRAVIK_COLUMN_FILE_NAME", "File Name"}}},
      {"DravikIconSize", dravik_icon_size_get_type,
       {{16, "DRAVIK_ICON_SIZE_SMALLEST", "smallest"},
        {24, "DRAVIK_ICON_SIZE_SMALLER", "smaller"},
        {36, "DRAVIK_ICON_SIZE_SMALL", "small"},
        {48, "DRAVIK_ICON_SIZE_NORMAL", "normal"},
        {64, "DRAVIK_ICON_SIZE_LARGE", "large"},
        {96, "DRAVIK_ICON_SIZE_LARGER", "larger"},
        {128, "DRAVIK_ICON_SIZE_LARGEST", "largest"},
        {256, "DRAVIK_ICON_SIZE_WAV", "wav"},
        {384, "DRAVIK_ICON_SIZE_WAV2", "wav2"},
        {512, "DRAVIK_ICON_SIZE_WAV3", "wav3"},
        {1024, "DRAVIK_ICON_SIZE_WAV4", "wav4"}}},
      {"DravikRecursivePermissions", dravik_recursive_permissions_get_type,
       {{0, "DRAVIK_RECURSIVE_PERMISSIONS_ASK", "ask"},
        {1, "DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS", "always"},
        {2, "DRAVIK_RECURSIVE_PERMISSIONS_NEVER", "never"}}},
      {"DravikZoomLevel", dravik_zoom_level_get_type,
       {{0, "DRAVIK_ZOOM_LEVEL_SMALLEST", "smallest"},
        {1, "DRAVIK_ZOOM_LEVEL_SMALLER", "smaller"},
        {2, "DRAVIK_ZOOM_LEVEL_SMALL", "small"},
        {3, "DRAVIK_ZOOM_LEVEL_NORMAL", "normal"},
        {4, "DRAVIK_ZOOM_LEVEL_LARGE", "large"},
        {5, "DRAVIK_ZOOM_LEVEL_LARGER", "larger"},
        {6, "DRAVIK_ZOOM_LEVEL_LARGEST", "largest"},
        {7, "DRAVIK_ZOOM_LEVEL_WAV", "wav"},
        {8, "DRAVIK_ZOOM_LEVEL_WAV2", "wav2"},
        {9, "DRAVIK_ZOOM_LEVEL_WAV3", "wav3"},
        {10, "DRAVIK_ZOOM_LEVEL_WAV4", "wav4"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type_name);
    GType type = c.get_type();
    // Fatal, since value_table below relies on the type being an enum.
    ASSERT_TRUE(G_TYPE_IS_ENUM(type));
    EXPECT_STREQ(g_type_name(type), c.type_name);
    EXPECT_EQ(c.get_type(), type);  // registered once
    auto actual = value_table(type);
    // Also fatal: the loop indexes both vectors up to the actual size and would run past the end
    // of a shorter expected list.
    ASSERT_EQ(actual.size(), c.expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      SCOPED_TRACE(c.expected[i].name);
      EXPECT_EQ(actual[i].value, c.expected[i].value);
      EXPECT_STREQ(actual[i].name, c.expected[i].name);
      EXPECT_STREQ(actual[i].nick, c.expected[i].nick);
    }
  }
}

TEST(EnumTypes, ZoomLevelsAndIconSizesMapBothWays) {
  // Indexed by zoom level, so sizes[3] is 48, the normal size.
  const gint sizes[] = {16, 24, 36, 48, 64, 96, 128, 256, 384, 512, 1024};
  for (gint level = 0; level <= 10; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(dravik_zoom_level_to_icon_size(DravikZoomLevel(level)), sizes[level]);
    EXPECT_EQ(dravik_icon_size_to_zoom_level(sizes[level]), level);
  }

  // A size between two entries goes to the level of the next larger one: 17 lies above 16 and
  // gives level 1 (24), and 129 lies above 128 and gives level 7 (256). Sizes below 16, zero and
  // negatives included, give level 0, and those above 1024 stay at level 10.
  struct Case {
    gint size;
    gint level;
  } cases[] = {
      {G_MININT, 0}, {-1, 0}, {0, 0}, {15, 0}, {17, 1},  {25, 2},       {37, 3},
      {49, 4},       {129, 7}, {513, 10}, {1025, 10}, {G_MAXINT, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(dravik_icon_size_to_zoom_level(c.size), c.level);
  }
}

// Takes the nearest values on either side of the valid range 0 to 10. Each must log a critical
// message and still return a usable size, the normal one, instead of reading outside the table.
TEST(EnumTypes, ZoomLevelOutsideTheTableIsRefused) {
  for (gint level : {-1, 11}) {
    SCOPED_TRACE(level);
    // Created anew for each level and before the call, so the expected count is one per level and
    // not a running total.
    kal::test::LogCapture log;
    EXPECT_EQ(dravik_zoom_level_to_icon_size(DravikZoomLevel(level)), DRAVIK_ICON_SIZE_NORMAL);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "dravik_zoom_level_to_icon_size"), 1) << log.dump();
  }
}

// A zoom-level property bound to an icon-size property goes through this.
TEST(EnumTypes, ZoomLevelValueConvertsToItsIconSize) {
  GValue level = G_VALUE_INIT;
  g_value_init(&level, DRAVIK_TYPE_ZOOM_LEVEL);
  GValue size = G_VALUE_INIT;
  // The target is initialised with its type beforehand, because g_value_transform picks the
  // conversion from the types of the two values.
  g_value_init(&size, DRAVIK_TYPE_ICON_SIZE);
  for (gint l = 0; l <= 10; ++l) {
    SCOPED_TRACE(l);
    g_value_set_enum(&level, l);
    // Success only says that some conversion ran. The check after it settles which one: level 3
    // has to become 48, not stay 3.
    ASSERT_TRUE(g_value_transform(&level, &size));
    EXPECT_EQ(g_value_get_enum(&size), dravik_zoom_level_to_icon_size(DravikZoomLevel(l)));
  }
}

// The preferences file keeps enumerations by value name.
TEST(EnumTypes, StoredValueNamesConvertBack) {
  // Has to come before the first conversion, as GLib itself has no transform from a string to an
  // enumeration.
  dravik_register_value_transforms();
  // Text is matched against the full value name. Anything else falls back to the last entry of the
  // table, by position and not by number: "Name" is the nick of column 4, but it gives
  // DRAVIK_COLUMN_FILE_NAME, which is 11 and stands last, although MetaInfo has the higher value
  // 12.
  struct Case {
    GType type;
    const char* text;
    gint value;
  } cases[] = {
      {DRAVIK_TYPE_ZOOM_LEVEL, "DRAVIK_ZOOM_LEVEL_LARGER", 5},
      {DRAVIK_TYPE_ICON_SIZE, "DRAVIK_ICON_SIZE_SMALLER", 24},
      {DRAVIK_TYPE_COLUMN, "DRAVIK_COLUMN_METAINFO", 12},
      {DRAVIK_TYPE_COLUMN, "Name", DRAVIK_COLUMN_FILE_NAME},  // a nick is no name: the last value
      {DRAVIK_TYPE_DATE_STYLE, "DRAVIK_DATE_STYLE_ISO", 3},
      {DRAVIK_TYPE_RECURSIVE_PERMISSIONS, "DRAVIK_RECURSIVE_PERMISSIONS_NEVER", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Both values are set up again for each case, since g_value_init expects a zeroed GValue and
    // the target type changes from case to case.
    GValue text = G_VALUE_INIT;
    g_value_init(&text, G_TYPE_STRING);
    // The value keeps the pointer without copying the text, which is fine for the string literals
    // in the table.
    g_value_set_static_string(&text, c.text);
    GValue value = G_VALUE_INIT;
    g_value_init(&value, c.type);
    ASSERT_TRUE(g_value_transform(&text, &value));
    EXPECT_EQ(g_value_get_enum(&value), c.value);
    g_value_unset(&text);
  }
}

}  // namespace
