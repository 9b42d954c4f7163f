/*
 * Registers the shared enumerations with GObject and converts between zoom levels and icon sizes.
 * Each get_type function keeps a static type id and a static value table, and registers on its
 * first call. The zoom level type also installs a GValue transform, which goes through the same
 * size table as the two public conversion functions. That table is indexed by zoom level and must
 * stay in ascending order, because the way back searches it from the small end.
 */
#include "app/core/dravik-enum-types.h"

#include "config/kal-check.h"

namespace {

// Indexed by zoom level.
constexpr DravikIconSize kZoomIconSizes[] = {
    DRAVIK_ICON_SIZE_SMALLEST, DRAVIK_ICON_SIZE_SMALLER, DRAVIK_ICON_SIZE_SMALL, DRAVIK_ICON_SIZE_NORMAL,
    DRAVIK_ICON_SIZE_LARGE,    DRAVIK_ICON_SIZE_LARGER,  DRAVIK_ICON_SIZE_LARGEST, DRAVIK_ICON_SIZE_WAV,
    DRAVIK_ICON_SIZE_WAV2,     DRAVIK_ICON_SIZE_WAV3,    DRAVIK_ICON_SIZE_WAV4,
};
// Eleven entries, one for each DravikZoomLevel; a level added to the enumeration needs its size at
// the same position here.
constexpr gint kZoomLevels = G_N_ELEMENTS(kZoomIconSizes);

// GValue glue around dravik_zoom_level_to_icon_size; GObject calls it when a zoom level value is
// transformed into an icon size value.
void transform_zoom_level_to_icon_size(const GValue* src, GValue* dst) {
  g_value_set_enum(dst, dravik_zoom_level_to_icon_size(DravikZoomLevel(g_value_get_enum(src))));
}

// Registers an enumeration once, thread-safely; the value table is static
// and keeps its order (code walks it).
GType register_enum(gsize* type, const char* name, const GEnumValue* values) {
  // g_once_init_enter lets one thread through while TYPE is still 0 and makes others wait until
  // g_once_init_leave stores the id. TYPE must therefore point to static storage that starts at 0.
  // g_enum_register_static keeps a pointer to VALUES rather than a copy, so the table has to live
  // as long as the process.
  if (g_once_init_enter(type)) g_once_init_leave(type, g_enum_register_static(g_intern_static_string(name), values));
  return GType(*type);
}

}  // namespace

GType dravik_renamer_mode_get_type(void) {
  static gsize type = 0;
  // The all-zero entry ends the table; GObject counts the values up to it, so it must stay last in
  // this and the other tables.
  static const GEnumValue values[] = {
      {DRAVIK_RENAMER_MODE_NAME, "DRAVIK_RENAMER_MODE_NAME", "Name only"},
      {DRAVIK_RENAMER_MODE_SUFFIX, "DRAVIK_RENAMER_MODE_SUFFIX", "Suffix only"},
      {DRAVIK_RENAMER_MODE_BOTH, "DRAVIK_RENAMER_MODE_BOTH", "Name and Suffix"},
      {0, nullptr, nullptr},
  };
  return register_enum(&type, "DravikRenamerMode", values);
}

GType dravik_date_style_get_type(void) {
  static gsize type = 0;
  static const GEnumValue values[] = {
      {DRAVIK_DATE_STYLE_SIMPLE, "DRAVIK_DATE_STYLE_SIMPLE", "simple"},
      {DRAVIK_DATE_STYLE_SHORT, "DRAVIK_DATE_STYLE_SHORT", "short"},
      {DRAVIK_DATE_STYLE_LONG, "DRAVIK_DATE_STYLE_LONG", "long"},
      {DRAVIK_DATE_STYLE_ISO, "DRAVIK_DATE_STYLE_ISO", "iso"},
      {0, nullptr, nullptr},
  };
  return register_enum(&type, "DravikDateStyle", values);
}

GType dravik_column_get_type(void) {
  static gsize type = 0;
  // The position in this table is not the value: DRAVIK_COLUMN_METAINFO (12) stands at index 8 and
  // DRAVIK_COLUMN_TYPE (8) at index 9. Look a column up by value, not by index.
  static const GEnumValue values[] = {
      {DRAVIK_COLUMN_DATE_ACCESSED, "DRAVIK_COLUMN_DATE_ACCESSED", "Date Accessed"},
      {DRAVIK_COLUMN_DATE_MODIFIED, "DRAVIK_COLUMN_DATE_MODIFIED", "Date Modified"},
      {DRAVIK_COLUMN_GROUP, "DRAVIK_COLUMN_GROUP", "Group"},
      {DRAVIK_COLUMN_MIME_TYPE, "DRAVIK_COLUMN_MIME_TYPE", "MIME Type"},
      {DRAVIK_COLUMN_NAME, "DRAVIK_COLUMN_NAME", "Name"},
      {DRAVIK_COLUMN_OWNER, "DRAVIK_COLUMN_OWNER", "Owner"},
      {DRAVIK_COLUMN_PERMISSIONS, "DRAVIK_COLUMN_PERMISSIONS", "Permissions"},
      {DRAVIK_COLUMN_SIZE, "DRAVIK_COLUMN_SIZE", "Size"},
      {DRAVIK_COLUMN_METAINFO, "DRAVIK_COLUMN_METAINFO", "MetaInfo"},
      {DRAVIK_COLUMN_TYPE, "DRAVIK_COLUMN_TYPE", "Type"},
      {DRAVIK_COLUMN_NONE, "DRAVIK_COLUMN_NONE", "Natural Order"},
      {DRAVIK_COLUMN_FILE, "DRAVIK_COLUMN_FILE", "File"},
      {DRAVIK_COLUMN_FILE_NAME, "DRAVIK_COLUMN_FILE_NAME", "File Name"},
      {0, nullptr, nullptr},
  };
  return register_enum(&type, "DravikColumn", values);
}

GType dravik_icon_size_get_type(void) {
  static gsize type = 0;
  // The values are pixel sizes with gaps between them (16, 24, 36 and so on), so they cannot serve
  // as indexes into this table either.
  static const GEnumValue values[] = {
      {DRAVIK_ICON_SIZE_SMALLEST, "DRAVIK_ICON_SIZE_SMALLEST", "smallest"},
      {DRAVIK_ICON_SIZE_SMALLER, "DRAVIK_ICON_SIZE_SMALLER", "smaller"},
      {DRAVIK_ICON_SIZE_SMALL, "DRAVIK_ICON_SIZE_SMALL", "small"},
      {DRAVIK_ICON_SIZE_NORMAL, "DRAVIK_ICON_SIZE_NORMAL", "normal"},
      {DRAVIK_ICON_SIZE_LARGE, "DRAVIK_ICON_SIZE_LARGE", "large"},
      {DRAVIK_ICON_SIZE_LARGER, "DRAVIK_ICON_SIZE_LARGER", "larger"},
      {DRAVIK_ICON_SIZE_LARGEST, "DRAVIK_ICON_SIZE_LARGEST", "largest"},
      {DRAVIK_ICON_SIZE_WAV, "DRAVIK_ICON_SIZE_WAV", "wav"},
      {DRAVIK_ICON_SIZE_WAV2, "DRAVIK_ICON_SIZE_WAV2", "wav2"},
      {DRAVIK_ICON_SIZE_WAV3, "DRAVIK_ICON_SIZE_WAV3", "wav3"},
      {DRAVIK_ICON_SIZE_WAV4, "DRAVIK_ICON_SIZE_WAV4", "wav4"},
      {0, nullptr, nullptr},
  };
  return register_enum(&type, "DravikIconSize", values);
}

GType dravik_recursive_permissions_get_type(void) {
  static gsize type = 0;
  static const GEnumValue values[] = {
      {DRAVIK_RECURSIVE_PERMISSIONS_ASK, "DRAVIK_RECURSIVE_PERMISSIONS_ASK", "ask"},
      {DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS, "DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS", "always"},
      {DRAVIK_RECURSIVE_PERMISSIONS_NEVER, "DRAVIK_RECURSIVE_PERMISSIONS_NEVER", "never"},
      {0, nullptr, nullptr},
  };
  return register_enum(&type, "DravikRecursivePermissions", values);
}

GType dravik_zoom_level_get_type(void) {
  static gsize type = 0;
  static const GEnumValue values[] = {
      {DRAVIK_ZOOM_LEVEL_SMALLEST, "DRAVIK_ZOOM_LEVEL_SMALLEST", "smallest"},
      {DRAVIK_ZOOM_LEVEL_SMALLER, "DRAVIK_ZOOM_LEVEL_SMALLER", "smaller"},
      {DRAVIK_ZOOM_LEVEL_SMALL, "DRAVIK_ZOOM_LEVEL_SMALL", "small"},
      {DRAVIK_ZOOM_LEVEL_NORMAL, "DRAVIK_ZOOM_LEVEL_NORMAL", "normal"},
      {DRAVIK_ZOOM_LEVEL_LARGE, "DRAVIK_ZOOM_LEVEL_LARGE", "large"},
      {DRAVIK_ZOOM_LEVEL_LARGER, "DRAVIK_ZOOM_LEVEL_LARGER", "larger"},
      {DRAVIK_ZOOM_LEVEL_LARGEST, "DRAVIK_ZOOM_LEVEL_LARGEST", "largest"},
      {DRAVIK_ZOOM_LEVEL_WAV, "DRAVIK_ZOOM_LEVEL_WAV", "wav"},
      {DRAVIK_ZOOM_LEVEL_WAV2, "DRAVIK_ZOOM_LEVEL_WAV2", "wav2"},
      {DRAVIK_ZOOM_LEVEL_WAV3, "DRAVIK_ZOOM_LEVEL_WAV3", "wav3"},
      {DRAVIK_ZOOM_LEVEL_WAV4, "DRAVIK_ZOOM_LEVEL_WAV4", "wav4"},
      {0, nullptr, nullptr},
  };
  // Does not use register_enum, because the transform has to be in place before the type id is
  // published: g_once_init_leave comes last, so no thread can get the type without its conversion.
  // DRAVIK_TYPE_ICON_SIZE registers the icon size type on the way if that has not happened yet; it
  // has a once variable of its own, so the two do not block each other.
  if (g_once_init_enter(&type)) {
    GType zoom_level = g_enum_register_static(g_intern_static_string("DravikZoomLevel"), values);
    g_value_register_transform_func(zoom_level, DRAVIK_TYPE_ICON_SIZE, transform_zoom_level_to_icon_size);
    g_once_init_leave(&type, zoom_level);
  }
  return GType(type);
}

DravikIconSize dravik_zoom_level_to_icon_size(DravikZoomLevel zoom_level) {
  // An index outside the table would read past it.
  kal_return_val_if_fail(zoom_level >= 0 && zoom_level < kZoomLevels, DRAVIK_ICON_SIZE_NORMAL);
  // The levels count up from 0, so the level is the index: DRAVIK_ZOOM_LEVEL_NORMAL is 3 and gives
  // 48.
  return kZoomIconSizes[zoom_level];
}

// Takes the first entry that is not smaller than ICON_SIZE. 40 passes over 16, 24 and 36 and stops
// at 48, level 3; exactly 48 gives level 3 too, so a size from the table leads back to its own
// level. Zero and negative sizes give level 0.
DravikZoomLevel dravik_icon_size_to_zoom_level(gint icon_size) {
  for (gint level = 0; level < kZoomLevels; ++level)
    if (kZoomIconSizes[level] >= icon_size) return DravikZoomLevel(level);
  // Reached for sizes above 1024, the last entry.
  return DRAVIK_ZOOM_LEVEL_WAV4;
}
