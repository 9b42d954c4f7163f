// The enumerations that preferences, views, renderers and dialogs share.
// Each is also a registered GLib enumeration type, so it can be a property
// type and be kept in the preferences file by its value name.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// Which part of a file name the bulk renamer changes.
typedef enum {
  DRAVIK_RENAMER_MODE_NAME,
  DRAVIK_RENAMER_MODE_SUFFIX,
  DRAVIK_RENAMER_MODE_BOTH,
} DravikRenamerMode;

// How dates are written.
typedef enum {
  DRAVIK_DATE_STYLE_SIMPLE,
  DRAVIK_DATE_STYLE_SHORT,
  DRAVIK_DATE_STYLE_LONG,
  DRAVIK_DATE_STYLE_ISO,
} DravikDateStyle;

// The columns of the list model and the detailed view. MetaInfo came last
// by value but stands beside Size in the declared order.
typedef enum {
  DRAVIK_COLUMN_DATE_ACCESSED = 0,
  DRAVIK_COLUMN_DATE_MODIFIED = 1,
  DRAVIK_COLUMN_GROUP = 2,
  DRAVIK_COLUMN_MIME_TYPE = 3,
  DRAVIK_COLUMN_NAME = 4,
  DRAVIK_COLUMN_OWNER = 5,
  DRAVIK_COLUMN_PERMISSIONS = 6,
  DRAVIK_COLUMN_SIZE = 7,
  DRAVIK_COLUMN_METAINFO = 12,
  DRAVIK_COLUMN_TYPE = 8,
  DRAVIK_COLUMN_NONE = 9,
  DRAVIK_COLUMN_FILE = 10,
  DRAVIK_COLUMN_FILE_NAME = 11,
} DravikColumn;

// Icon sizes; the value is the size in pixels.
typedef enum {
  DRAVIK_ICON_SIZE_SMALLEST = 16,
  DRAVIK_ICON_SIZE_SMALLER = 24,
  DRAVIK_ICON_SIZE_SMALL = 36,
  DRAVIK_ICON_SIZE_NORMAL = 48,
  DRAVIK_ICON_SIZE_LARGE = 64,
  DRAVIK_ICON_SIZE_LARGER = 96,
  DRAVIK_ICON_SIZE_LARGEST = 128,
  DRAVIK_ICON_SIZE_WAV = 256,
  DRAVIK_ICON_SIZE_WAV2 = 384,
  DRAVIK_ICON_SIZE_WAV3 = 512,
  DRAVIK_ICON_SIZE_WAV4 = 1024,
} DravikIconSize;

// Whether a permission change on a folder applies to its contents.
typedef enum {
  DRAVIK_RECURSIVE_PERMISSIONS_ASK,
  DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS,
  DRAVIK_RECURSIVE_PERMISSIONS_NEVER,
} DravikRecursivePermissions;

typedef enum {
  DRAVIK_ZOOM_LEVEL_SMALLEST,
  DRAVIK_ZOOM_LEVEL_SMALLER,
  DRAVIK_ZOOM_LEVEL_SMALL,
  DRAVIK_ZOOM_LEVEL_NORMAL,
  DRAVIK_ZOOM_LEVEL_LARGE,
  DRAVIK_ZOOM_LEVEL_LARGER,
  DRAVIK_ZOOM_LEVEL_LARGEST,
  DRAVIK_ZOOM_LEVEL_WAV,
  DRAVIK_ZOOM_LEVEL_WAV2,
  DRAVIK_ZOOM_LEVEL_WAV3,
  DRAVIK_ZOOM_LEVEL_WAV4,
} DravikZoomLevel;

#define DRAVIK_TYPE_RENAMER_MODE (dravik_renamer_mode_get_type())
#define DRAVIK_TYPE_DATE_STYLE (dravik_date_style_get_type())
#define DRAVIK_TYPE_COLUMN (dravik_column_get_type())
#define DRAVIK_TYPE_ICON_SIZE (dravik_icon_size_get_type())
#define DRAVIK_TYPE_RECURSIVE_PERMISSIONS (dravik_recursive_permissions_get_type())
#define DRAVIK_TYPE_ZOOM_LEVEL (dravik_zoom_level_get_type())

GType dravik_renamer_mode_get_type(void) G_GNUC_CONST;
GType dravik_date_style_get_type(void) G_GNUC_CONST;
GType dravik_column_get_type(void) G_GNUC_CONST;
GType dravik_icon_size_get_type(void) G_GNUC_CONST;
GType dravik_recursive_permissions_get_type(void) G_GNUC_CONST;
// Also registers the value conversion from a zoom level to its icon size,
// so a zoom-level property can be bound to an icon-size property.
GType dravik_zoom_level_get_type(void) G_GNUC_CONST;

// The icon size of a zoom level (0 to 10).
DravikIconSize dravik_zoom_level_to_icon_size(DravikZoomLevel zoom_level);
// The smallest zoom level whose icon is at least that large (the largest
// level for anything above its size).
DravikZoomLevel dravik_icon_size_to_zoom_level(gint icon_size);

G_END_DECLS
