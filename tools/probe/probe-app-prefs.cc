// Probe commands of the application's stores: the preferences (by property
// name, values as the preferences file holds them) and the per-path
// metadata store.
#include <glib-object.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/dravik-metafile.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

// The value as the preferences file writes it.
std::string stored_text(const GValue* value) {
  GValue text = G_VALUE_INIT;
  g_value_init(&text, G_TYPE_STRING);
  if (G_VALUE_HOLDS_STRING(value))
    g_value_copy(value, &text);
  else
    g_value_transform(value, &text);
  std::string s = g_value_get_string(&text) ? g_value_get_string(&text) : "";
  g_value_unset(&text);
  return s;
}

std::string property_text(DravikPreferences* preferences, GParamSpec* pspec) {
  GValue value = G_VALUE_INIT;
  g_value_init(&value, pspec->value_type);
  g_object_get_property(G_OBJECT(preferences), pspec->name, &value);
  std::string s = stored_text(&value);
  g_value_unset(&value);
  return s;
}

int cmd_prefs(int argc, char** argv) {
  const bool get = argc == 3 && std::strcmp(argv[1], "get") == 0;
  const bool set = argc == 4 && std::strcmp(argv[1], "set") == 0;
  if (!get && !set) return kal::probe::usage_error(argv[0]);
  const char* name = argv[2];

  kal::probe::VfsLayer layer;
  // As at start-up: the file is read through these conversions.
  dravik_register_value_transforms();
  auto preferences = kal::adopt(dravik_preferences_get_default());
  GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(preferences.get()), name);
  if (pspec == nullptr) {
    std::fprintf(stderr, "kalmora-probe: no preference \"%s\"\n", name);
    return 1;
  }

  if (set) {
    // The text is read as the preferences file would be read.
    GValue text = G_VALUE_INIT;
    g_value_init(&text, G_TYPE_STRING);
    g_value_set_static_string(&text, argv[3]);
    GValue value = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    g_value_transform(&text, &value);
    const std::string wanted = stored_text(&value);
    // Out of range values are refused here, with the object system's warning.
    g_object_set_property(G_OBJECT(preferences.get()), name, &value);
    g_value_unset(&value);
    g_value_unset(&text);
    const std::string now = property_text(preferences.get(), pspec);
    std::printf("%s\n", kal::probe::escape_field(now.c_str()).c_str());
    // Dropping the last reference writes the pending change at once.
    preferences.reset();
    return now == wanted ? 0 : 1;
  }

  std::printf("%s\n", kal::probe::escape_field(property_text(preferences.get(), pspec).c_str()).c_str());
  return 0;
}

struct MetaKey {
  const char* name;
  DravikMetafileKey key;
  const char* default_value;  // what the key's writers pass: storing it removes the entry
};

const MetaKey kMetaKeys[] = {
    {"emblems", DRAVIK_METAFILE_KEY_EMBLEMS, ""},
    {"view-type", DRAVIK_METAFILE_KEY_VIEW_TYPE, "void"},
    {"icon-size", DRAVIK_METAFILE_KEY_ICON_SIZE, "32"},
    {"geometry", DRAVIK_METAFILE_KEY_GEOMETRY, ""},
    {"view-flags", DRAVIK_METAFILE_KEY_VIEW_FLAGS, "3"},
};

const MetaKey* find_meta_key(const char* text) {
  for (const MetaKey& k : kMetaKeys)
    if (std::strcmp(text, k.name) == 0 || (text[0] == '0' + int(k.key) && text[1] == '\0')) return &k;
  return nullptr;
}

// An absolute file name, a "file:" or "trash:" URI, or a name relative to
// the working directory.
kal::Ref<DravikVfsPath> path_arg(const char* text, kal::Error& error) {
  kal::GChars absolute(std::strchr(text, ':') != nullptr || g_path_is_absolute(text)
                           ? g_strdup(text)
                           : g_build_filename(kal::GChars(g_get_current_dir()).get(), text, nullptr));
  return kal::adopt(dravik_vfs_path_new(absolute.get(), error.out()));
}

int cmd_meta(int argc, char** argv) {
  const bool get = argc == 4 && std::strcmp(argv[1], "get") == 0;
  const bool set = (argc == 5 || argc == 6) && std::strcmp(argv[1], "set") == 0;
  if (!get && !set) return kal::probe::usage_error(argv[0]);
  const MetaKey* key = find_meta_key(argv[3]);
  if (key == nullptr) {
    std::fprintf(stderr, "kalmora-probe: unknown key \"%s\"\n", argv[3]);
    return 2;
  }
  guint scope = 1;
  if (argc == 6) {
    char* end = nullptr;
    unsigned long mask = std::strtoul(argv[5], &end, 10);
    if (*argv[5] == '\0' || *end != '\0' || mask < 1 || mask > 7) {
      std::fprintf(stderr, "kalmora-probe: scope \"%s\" is no mask of 1, 2 and 4\n", argv[5]);
      return 2;
    }
    scope = guint(mask);
  }

  kal::probe::VfsLayer layer;
  kal::Error error;
  auto path = path_arg(argv[2], error);
  if (!path) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  auto metafile = kal::adopt(dravik_metafile_get_default());
  if (set) {
    dravik_metafile_store(metafile.get(), path.get(), key->key, argv[4], key->default_value, scope);
    return 0;
  }
  const gchar* value = dravik_metafile_fetch(metafile.get(), path.get(), key->key, nullptr);
  if (value == nullptr) return 1;
  std::printf("%s\n", kal::probe::escape_field(value).c_str());
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("prefs", "get|set NAME [VALUE]", cmd_prefs);
KAL_PROBE_COMMAND("meta", "get|set PATH KEY [VALUE] [SCOPE]", cmd_meta);
