#include "app/core/dravik-preferences.h"

#include <gtk/gtk.h>

#include <string>

#include "app/core/dravik-enum-types.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "config/velk-resource.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

constexpr const char kResource[] = "Dravik/dravikrc";
constexpr const char kGroup[] = "Configuration";

enum {
  PROP_0,
  PROP_DEFAULT_VIEW,
  PROP_LAST_COMPACT_VIEW_ZOOM_LEVEL,
  PROP_LAST_DETAILS_VIEW_COLUMN_ORDER,
  PROP_LAST_DETAILS_VIEW_COLUMN_WIDTHS,
  PROP_LAST_DETAILS_VIEW_FIXED_COLUMNS,
  PROP_LAST_DETAILS_VIEW_VISIBLE_COLUMNS,
  PROP_LAST_DETAILS_VIEW_ZOOM_LEVEL,
  PROP_LAST_ICON_VIEW_ZOOM_LEVEL,
  PROP_LAST_LOCATION_BAR,
  PROP_LAST_SEPARATOR_POSITION,
  PROP_LAST_SHOW_HIDDEN,
  PROP_LAST_SIDE_PANE,
  PROP_LAST_SORT_COLUMN,
  PROP_LAST_SORT_ORDER,
  PROP_LAST_STATUSBAR_VISIBLE,
  PROP_LAST_VIEW,
  PROP_LAST_WINDOW_HEIGHT,
  PROP_LAST_WINDOW_WIDTH,
  PROP_MISC_VOLUME_MANAGEMENT,
  PROP_MISC_CASE_SENSITIVE,
  PROP_MISC_DATE_STYLE,
  PROP_MISC_FOLDERS_FIRST,
  PROP_MISC_HORIZONTAL_WHEEL_NAVIGATES,
  PROP_MISC_RECURSIVE_PERMISSIONS,
  PROP_MISC_REMEMBER_GEOMETRY,
  PROP_MISC_SHOW_ABOUT_TEMPLATES,
  PROP_MISC_SHOW_THUMBNAILS,
  PROP_MISC_SINGLE_CLICK,
  PROP_MISC_SINGLE_CLICK_TIMEOUT,
  PROP_MISC_TEXT_BESIDE_ICONS,
  PROP_SHORTCUTS_ICON_EMBLEMS,
  PROP_SHORTCUTS_ICON_SIZE,
  PROP_TREE_ICON_EMBLEMS,
  PROP_TREE_ICON_SIZE,
  PROP_ALWAYS_NEW_WINDOW,
  PROP_IN_NEW_PROCESS,
  PROP_SHOW_TOOLBAR,
  PROP_ROX_BACKSPACE,
  PROP_MOUSEUP_MENU,
  PROP_SANE_WHEEL_ZOOM,
  PROP_SHOW_BUTTONS_LOCATION_BAR,
  PROP_SHOW_ENTRY_LOCATION_BAR,
  PROP_LAST_THUMBNAILS_VIEW_ZOOM_LEVEL,
  N_PROPERTIES,
};

enum class Kind { String, Boolean, Int, Uint, Enum };

struct Property {
  guint id;
  const char* name;
  const char* nick;  // the key in the file
  Kind kind;
  const char* string_default = nullptr;
  gint64 default_value = 0;  // booleans, numbers and enumeration values
  gint64 minimum = 0;
  gint64 maximum = 0;
  GType (*enum_type)() = nullptr;
};

// In the order of installation.
const Property kProperties[] = {
    {PROP_DEFAULT_VIEW, "default-view", "DefaultView", Kind::String, "void"},
    {PROP_ALWAYS_NEW_WINDOW, "always-new-window", "AlwaysNewWindow", Kind::Boolean, nullptr, FALSE},
    {PROP_IN_NEW_PROCESS, "in-new-process", "InNewProcess", Kind::Boolean, nullptr, FALSE},
    {PROP_SHOW_TOOLBAR, "show-toolbar", "ShowToolbar", Kind::Boolean, nullptr, FALSE},
    {PROP_ROX_BACKSPACE, "rox-backspace", "RoxBackspace", Kind::Boolean, nullptr, FALSE},
    {PROP_MOUSEUP_MENU, "mouseup-menu", "MouseUpMenu", Kind::Boolean, nullptr, FALSE},
    {PROP_SANE_WHEEL_ZOOM, "sane-wheel-zoom", "SaneWheelZoom", Kind::Boolean, nullptr, FALSE},
    {PROP_SHOW_BUTTONS_LOCATION_BAR, "show-buttons-location-bar", "ShowButtonsLocationBar", Kind::Boolean, nullptr,
     FALSE},
    {PROP_SHOW_ENTRY_LOCATION_BAR, "show-entry-location-bar", "ShowEntryLocationBar", Kind::Boolean, nullptr, TRUE},
    {PROP_LAST_COMPACT_VIEW_ZOOM_LEVEL, "last-compact-view-zoom-level", "LastCompactViewZoomLevel", Kind::Enum,
     nullptr, DRAVIK_ZOOM_LEVEL_SMALLEST, 0, 0, dravik_zoom_level_get_type},
    {PROP_LAST_DETAILS_VIEW_COLUMN_ORDER, "last-details-view-column-order", "LastDetailsViewColumnOrder",
     Kind::String, "DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE,DRAVIK_COLUMN_DATE_MODIFIED"},
    {PROP_LAST_DETAILS_VIEW_COLUMN_WIDTHS, "last-details-view-column-widths", "LastDetailsViewColumnWidths",
     Kind::String, ""},
    {PROP_LAST_DETAILS_VIEW_FIXED_COLUMNS, "last-details-view-fixed-columns", "LastDetailsViewFixedColumns",
     Kind::Boolean, nullptr, FALSE},
    {PROP_LAST_DETAILS_VIEW_VISIBLE_COLUMNS, "last-details-view-visible-columns", "LastDetailsViewVisibleColumns",
     Kind::String, "DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE"},
    {PROP_LAST_DETAILS_VIEW_ZOOM_LEVEL, "last-details-view-zoom-level", "LastDetailsViewZoomLevel", Kind::Enum,
     nullptr, DRAVIK_ZOOM_LEVEL_SMALLER, 0, 0, dravik_zoom_level_get_type},
    {PROP_LAST_ICON_VIEW_ZOOM_LEVEL, "last-icon-view-zoom-level", "LastIconViewZoomLevel", Kind::Enum, nullptr,
     DRAVIK_ZOOM_LEVEL_NORMAL, 0, 0, dravik_zoom_level_get_type},
    {PROP_LAST_THUMBNAILS_VIEW_ZOOM_LEVEL, "last-thumbnails-view-zoom-level", "LastThumbnailsViewZoomLevel",
     Kind::Enum, nullptr, DRAVIK_ZOOM_LEVEL_WAV2, 0, 0, dravik_zoom_level_get_type},
    {PROP_LAST_LOCATION_BAR, "last-location-bar", "LastLocationBar", Kind::String, "DravikLocationButtons"},
    {PROP_LAST_SEPARATOR_POSITION, "last-separator-position", "LastSeparatorPosition", Kind::Int, nullptr, 170, 0,
     G_MAXINT},
    {PROP_LAST_SHOW_HIDDEN, "last-show-hidden", "LastShowHidden", Kind::Boolean, nullptr, FALSE},
    {PROP_LAST_SIDE_PANE, "last-side-pane", "LastSidePane", Kind::String, "DravikShortcutsPane"},
    {PROP_LAST_SORT_COLUMN, "last-sort-column", "LastSortColumn", Kind::Enum, nullptr, DRAVIK_COLUMN_NAME, 0, 0,
     dravik_column_get_type},
    {PROP_LAST_SORT_ORDER, "last-sort-order", "LastSortOrder", Kind::Enum, nullptr, GTK_SORT_ASCENDING, 0, 0,
     gtk_sort_type_get_type},
    {PROP_LAST_STATUSBAR_VISIBLE, "last-statusbar-visible", "LastStatusbarVisible", Kind::Boolean, nullptr, TRUE},
    {PROP_LAST_VIEW, "last-view", "LastView", Kind::String, "DravikIconView"},
    {PROP_LAST_WINDOW_HEIGHT, "last-window-height", "LastWindowHeight", Kind::Int, nullptr, 480, 1, G_MAXINT},
    {PROP_LAST_WINDOW_WIDTH, "last-window-width", "LastWindowWidth", Kind::Int, nullptr, 640, 1, G_MAXINT},
    {PROP_MISC_VOLUME_MANAGEMENT, "misc-volume-management", "MiscVolumeManagement", Kind::Boolean, nullptr, TRUE},
    {PROP_MISC_CASE_SENSITIVE, "misc-case-sensitive", "MiscCaseSensitive", Kind::Boolean, nullptr, FALSE},
    {PROP_MISC_DATE_STYLE, "misc-date-style", "MiscDateStyle", Kind::Enum, nullptr, DRAVIK_DATE_STYLE_SIMPLE, 0, 0,
     dravik_date_style_get_type},
    {PROP_MISC_FOLDERS_FIRST, "misc-folders-first", "MiscFoldersFirst", Kind::Boolean, nullptr, TRUE},
    {PROP_MISC_HORIZONTAL_WHEEL_NAVIGATES, "misc-horizontal-wheel-navigates", "MiscHorizontalWheelNavigates",
     Kind::Boolean, nullptr, FALSE},
    {PROP_MISC_RECURSIVE_PERMISSIONS, "misc-recursive-permissions", "MiscRecursivePermissions", Kind::Enum, nullptr,
     DRAVIK_RECURSIVE_PERMISSIONS_ASK, 0, 0, dravik_recursive_permissions_get_type},
    {PROP_MISC_REMEMBER_GEOMETRY, "misc-remember-geometry", "MiscRememberGeometry", Kind::Boolean, nullptr, TRUE},
    {PROP_MISC_SHOW_ABOUT_TEMPLATES, "misc-show-about-templates", "MiscShowAboutTemplates", Kind::Boolean, nullptr,
     TRUE},
    {PROP_MISC_SHOW_THUMBNAILS, "misc-show-thumbnails", "MiscShowThumbnails", Kind::Boolean, nullptr, TRUE},
    {PROP_MISC_SINGLE_CLICK, "misc-single-click", "MiscSingleClick", Kind::Boolean, nullptr, FALSE},
    {PROP_MISC_SINGLE_CLICK_TIMEOUT, "misc-single-click-timeout", "MiscSingleClickTimeout", Kind::Uint, nullptr, 500,
     0, G_MAXUINT},
    {PROP_MISC_TEXT_BESIDE_ICONS, "misc-text-beside-icons", "MiscTextBesideIcons", Kind::Boolean, nullptr, FALSE},
    {PROP_SHORTCUTS_ICON_EMBLEMS, "shortcuts-icon-emblems", "ShortcutsIconEmblems", Kind::Boolean, nullptr, TRUE},
    {PROP_SHORTCUTS_ICON_SIZE, "shortcuts-icon-size", "ShortcutsIconSize", Kind::Enum, nullptr,
     DRAVIK_ICON_SIZE_SMALLER, 0, 0, dravik_icon_size_get_type},
    {PROP_TREE_ICON_EMBLEMS, "tree-icon-emblems", "TreeIconEmblems", Kind::Boolean, nullptr, TRUE},
    {PROP_TREE_ICON_SIZE, "tree-icon-size", "TreeIconSize", Kind::Enum, nullptr, DRAVIK_ICON_SIZE_SMALLEST, 0, 0,
     dravik_icon_size_get_type},
};
static_assert(G_N_ELEMENTS(kProperties) == N_PROPERTIES - 1);

GParamSpec* make_pspec(const Property& p) {
  // The blurb is the name, as it always was.
  constexpr auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  switch (p.kind) {
    case Kind::String:
      return g_param_spec_string(p.name, p.nick, p.name, p.string_default, flags);
    case Kind::Boolean:
      return g_param_spec_boolean(p.name, p.nick, p.name, gboolean(p.default_value), flags);
    case Kind::Int:
      return g_param_spec_int(p.name, p.nick, p.name, gint(p.minimum), gint(p.maximum), gint(p.default_value), flags);
    case Kind::Uint:
      return g_param_spec_uint(p.name, p.nick, p.name, guint(p.minimum), guint(p.maximum), guint(p.default_value),
                               flags);
    case Kind::Enum:
      return g_param_spec_enum(p.name, p.nick, p.name, p.enum_type(), gint(p.default_value), flags);
  }
  return nullptr;
}

// Everything that is not plain C.
struct Private {
  DravikVfsMonitorHandle* watch = nullptr;
  // The file was missing when the watch was set, so the folder that will
  // hold it is watched instead.
  bool watching_folder = false;
  DravikVfsMonitor* monitor = nullptr;
  // An unset slot (no type) stands for the property's default.
  GValue values[N_PROPERTIES] = {};
  // Set here since the last store that reached the file: the keys the next
  // store writes. Every other key is left as the file has it, so a setting
  // that another program changed meanwhile is not undone.
  bool pending[N_PROPERTIES] = {};
  // The file went away: the next store writes back every setting this
  // program holds, not only the ones changed since, so that the new file
  // does not forget them. A file that comes back is read instead.
  bool file_lost = false;
  bool loading = false;
  kal::Source load_idle;
  kal::Source store_idle;
};

DravikPreferences* default_preferences = nullptr;

}  // namespace

struct _DravikPreferences {
  GObject parent;
  Private* priv;
};

G_DEFINE_TYPE(DravikPreferences, dravik_preferences, G_TYPE_OBJECT)

namespace {

void watch_file(DravikPreferences* self);
void unwatch_file(DravikPreferences* self);

// The slot's value, or the default for an unset slot. Reads the slots
// directly, so it also serves the store made during finalization.
void value_of(DravikPreferences* self, GParamSpec* pspec, GValue* value) {
  const GValue* slot = &self->priv->values[pspec->param_id];
  if (G_IS_VALUE(slot))
    g_value_copy(slot, value);
  else
    g_param_value_set_default(pspec, value);
}

// Whether the value would be taken as it is (validation changes nothing).
bool fits(GParamSpec* pspec, const GValue* value) {
  GValue copy = G_VALUE_INIT;
  g_value_init(&copy, pspec->value_type);
  g_value_copy(value, &copy);
  const bool changed = g_param_value_validate(pspec, &copy);
  g_value_unset(&copy);
  return !changed;
}

// Sets the property to the value read from the file, unless it has it
// already (so only what changed is notified). After our own store
// (after_store), what cannot be taken is passed over silently: its warning
// came with the load that first met it.
void apply_loaded(DravikPreferences* self, GParamSpec* pspec, const GValue* value, bool after_store) {
  GValue current = G_VALUE_INIT;
  g_value_init(&current, pspec->value_type);
  value_of(self, pspec, &current);
  const bool same = g_param_values_cmp(pspec, value, &current) == 0;
  g_value_unset(&current);
  if (same || (after_store && !fits(pspec, value))) return;
  g_object_set_property(G_OBJECT(self), pspec->name, value);
}

void load(DravikPreferences* self, bool after_store = false) {
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, kResource, TRUE);
  if (rc == nullptr) {
    if (!after_store) g_warning("Failed to load dravik preferences.");
    return;
  }

  GObject* object = G_OBJECT(self);
  g_object_freeze_notify(object);
  velk_rc_set_group(rc, kGroup);
  self->priv->loading = true;

  guint n_specs = 0;
  GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(object), &n_specs);
  for (guint i = 0; i < n_specs; ++i) {
    GParamSpec* pspec = specs[i];
    // A change not yet written wins over the file: it is written next.
    if (self->priv->pending[pspec->param_id]) continue;
    // An absent key leaves the property as it is: an edit that drops a
    // key does not reset the setting.
    const gchar* text = velk_rc_read_entry(rc, g_param_spec_get_nick(pspec), nullptr);
    if (text == nullptr) continue;

    GValue src = G_VALUE_INIT;
    g_value_init(&src, G_TYPE_STRING);
    g_value_set_static_string(&src, text);
    if (G_IS_PARAM_SPEC_STRING(pspec)) {
      apply_loaded(self, pspec, &src, after_store);
    } else if (g_value_type_transformable(G_TYPE_STRING, pspec->value_type)) {
      GValue dst = G_VALUE_INIT;
      g_value_init(&dst, pspec->value_type);
      // A number out of range is refused here by the object system, with
      // its warning, and the property keeps its value.
      if (g_value_transform(&src, &dst)) apply_loaded(self, pspec, &dst, after_store);
      g_value_unset(&dst);
    } else if (!after_store) {
      g_warning("Failed to load property \"%s\"", pspec->name);
    }
    g_value_unset(&src);
  }
  g_free(specs);

  self->priv->loading = false;
  velk_rc_close(rc);
  g_object_thaw_notify(object);
}

// Writes the settings changed since the last store, and only those: the
// rc file writes them into the file as it is on disk at that moment (read
// again under its lock), so keys that another program wrote meanwhile stay.
void store(DravikPreferences* self) {
  Private* priv = self->priv;
  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, kResource, FALSE);
  if (rc == nullptr) {
    g_warning("Failed to store dravik preferences.");
    return;
  }

  // Our own write must not come back as a change to reload.
  unwatch_file(self);
  velk_rc_set_group(rc, kGroup);

  guint n_specs = 0;
  GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(self), &n_specs);
  for (guint i = 0; i < n_specs; ++i) {
    GParamSpec* pspec = specs[i];
    if (!priv->pending[pspec->param_id] && !(priv->file_lost && G_IS_VALUE(&priv->values[pspec->param_id])))
      continue;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    value_of(self, pspec, &value);
    GValue text = G_VALUE_INIT;
    g_value_init(&text, G_TYPE_STRING);
    if (G_VALUE_HOLDS_STRING(&value))
      g_value_copy(&value, &text);
    else
      g_value_transform(&value, &text);
    if (const gchar* s = g_value_get_string(&text)) velk_rc_write_entry(rc, g_param_spec_get_nick(pspec), s);
    g_value_unset(&text);
    g_value_unset(&value);
  }
  velk_rc_flush(rc);
  // What did not reach the file stays to be written by the next store.
  if (!velk_rc_is_dirty(rc)) {
    for (guint i = 0; i < n_specs; ++i) priv->pending[specs[i]->param_id] = false;
    priv->file_lost = false;
  }
  g_free(specs);
  velk_rc_rollback(rc);  // a failed write is reported once, not again by the close
  velk_rc_close(rc);
  watch_file(self);
}

gboolean load_idle_cb(gpointer data) {
  auto* self = DRAVIK_PREFERENCES(data);
  load(self);
  self->priv->load_idle.forget();
  return FALSE;
}

gboolean store_idle_cb(gpointer data) {
  auto* self = DRAVIK_PREFERENCES(data);
  store(self);
  self->priv->store_idle.forget();
  // The file now holds what another program changed while the store was
  // pending (no reload was made then): take it in.
  load(self, true);
  return FALSE;
}

// A pending store writes what is in memory anyway, so an outside edit made
// meanwhile is not read back (the store overwrites it).
void schedule_load(DravikPreferences* self) {
  Private* priv = self->priv;
  if (!priv->load_idle && !priv->store_idle)
    priv->load_idle = kal::Source(g_idle_add_full(G_PRIORITY_LOW, load_idle_cb, self, nullptr));
}

void file_changed(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent event, DravikVfsPath*,
                  DravikVfsPath*, gpointer data) {
  auto* self = DRAVIK_PREFERENCES(data);
  if (event != DRAVIK_VFS_MONITOR_EVENT_DELETED) {
    schedule_load(self);
    return;
  }
  // An editor that saves by writing a new file and renaming it over the
  // old one takes away the file we were watching. Watch again: when the
  // new file is in place already, it is read now; otherwise the folder is
  // watched until the file comes back. A file that was only deleted is
  // not read (the next store writes it again).
  unwatch_file(self);
  watch_file(self);
  if (self->priv->watch != nullptr && !self->priv->watching_folder) schedule_load(self);
  self->priv->file_lost = self->priv->watching_folder;
}

// Only while the file is missing: anything in its folder may be the file
// coming back.
void folder_changed(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent, DravikVfsPath*,
                    DravikVfsPath*, gpointer data) {
  auto* self = DRAVIK_PREFERENCES(data);
  kal::GChars filename(velk_resource_save_location(VELK_RESOURCE_CONFIG, kResource, FALSE));
  if (!filename || !g_file_test(filename.get(), G_FILE_TEST_EXISTS)) return;
  self->priv->file_lost = false;
  unwatch_file(self);
  watch_file(self);
  if (self->priv->watch != nullptr && !self->priv->watching_folder) schedule_load(self);
}

void watch_file(DravikPreferences* self) {
  Private* priv = self->priv;
  if (priv->watch != nullptr) return;

  kal::GChars filename(velk_resource_save_location(VELK_RESOURCE_CONFIG, kResource, TRUE));
  if (!filename) return;
  auto path = kal::adopt(dravik_vfs_path_new(filename.get(), nullptr));
  if (!path) return;
  DravikVfsPath* folder = dravik_vfs_path_get_parent(path.get());

  // The kernel watches files, not names: a missing file is waited for in
  // its folder. The watch follows what was there when it was made, so when
  // the file came or went meanwhile, it is made again.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    const bool exists = g_file_test(filename.get(), G_FILE_TEST_EXISTS);
    if (exists)
      priv->watch = dravik_vfs_monitor_add_file(priv->monitor, path.get(), file_changed, self);
    else if (folder != nullptr)
      priv->watch = dravik_vfs_monitor_add_directory(priv->monitor, folder, folder_changed, self);
    priv->watching_folder = !exists;
    if (priv->watch == nullptr || attempt == kAttempts || g_file_test(filename.get(), G_FILE_TEST_EXISTS) == exists)
      return;
    unwatch_file(self);
  }
}

void unwatch_file(DravikPreferences* self) {
  Private* priv = self->priv;
  if (priv->watch == nullptr) return;
  dravik_vfs_monitor_remove(priv->monitor, priv->watch);
  priv->watch = nullptr;
  priv->watching_folder = false;
}

}  // namespace

static void dravik_preferences_init(DravikPreferences* self) {
  self->priv = new Private();
  self->priv->monitor = dravik_vfs_monitor_get_default();
  load(self);
  watch_file(self);
}

static void dravik_preferences_finalize(GObject* object) {
  auto* self = DRAVIK_PREFERENCES(object);
  Private* priv = self->priv;
  // A change made just before the last reference went is not lost.
  if (priv->store_idle) {
    store(self);
    priv->store_idle.remove();
  }
  priv->load_idle.remove();
  if (priv->monitor != nullptr) {
    unwatch_file(self);
    g_object_unref(priv->monitor);
    priv->monitor = nullptr;
  }
  for (GValue& value : priv->values)
    if (G_IS_VALUE(&value)) g_value_unset(&value);
  delete priv;
  G_OBJECT_CLASS(dravik_preferences_parent_class)->finalize(object);
}

static void dravik_preferences_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  if (id == PROP_0 || id >= N_PROPERTIES) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  value_of(DRAVIK_PREFERENCES(object), pspec, value);
}

static void dravik_preferences_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  if (id == PROP_0 || id >= N_PROPERTIES) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  auto* self = DRAVIK_PREFERENCES(object);
  Private* priv = self->priv;
  GValue* slot = &priv->values[id];
  if (!G_IS_VALUE(slot)) {
    g_value_init(slot, pspec->value_type);
    g_param_value_set_default(pspec, slot);
  }
  if (g_param_values_cmp(pspec, value, slot) == 0) return;
  g_value_copy(value, slot);
  if (!priv->loading) priv->pending[id] = true;
  // One idle writes all changes made before it runs.
  if (!priv->store_idle && !priv->loading)
    priv->store_idle = kal::Source(g_idle_add_full(G_PRIORITY_LOW, store_idle_cb, self, nullptr));
}

static void dravik_preferences_class_init(DravikPreferencesClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_preferences_finalize;
  gobject_class->get_property = dravik_preferences_get_property;
  gobject_class->set_property = dravik_preferences_set_property;
  for (const Property& p : kProperties) g_object_class_install_property(gobject_class, p.id, make_pspec(p));
}

DravikPreferences* dravik_preferences_get_default(void) {
  if (default_preferences == nullptr) {
    default_preferences = DRAVIK_PREFERENCES(g_object_new(DRAVIK_TYPE_PREFERENCES, nullptr));
    g_object_add_weak_pointer(G_OBJECT(default_preferences), reinterpret_cast<gpointer*>(&default_preferences));
  } else {
    g_object_ref(default_preferences);
  }
  return default_preferences;
}

gboolean dravik_preferences_get_boolean(const gchar* property_name) {
  kal_return_val_if_fail(property_name != NULL, FALSE);
  auto preferences = kal::adopt(dravik_preferences_get_default());
  if (!preferences) return FALSE;
  gboolean value = FALSE;
  g_object_get(preferences.get(), property_name, &value, nullptr);
  return value;
}

void dravik_preferences_set_boolean(const gchar* property_name, gboolean value) {
  kal_return_if_fail(property_name != NULL);
  auto preferences = kal::adopt(dravik_preferences_get_default());
  if (preferences) g_object_set(preferences.get(), property_name, value, nullptr);
}
