/*
 * Lets the renamer tests run real renamer widgets against a file info backed by a plain path.
 * SetUp loads the renamer types, make builds a renamer, process feeds it texts, and realize shows
 * it in a window. The widgets made on the way gather in widgets_, which TearDown empties before
 * the base class cleans up.
 */
#include "tests/extensions/sbr/sbr-test-support.h"

#include <cstdarg>

#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "extensions/dravik-builtin-extensions.h"
#include "tests/support/kal-gui.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"

typedef struct {
  GObject parent_instance;
  // Owned by the instance: set by file_new, freed in finalize.
  gchar* path;
} KalSbrTestFile;
typedef struct {
  GObjectClass parent_class;
} KalSbrTestFileClass;

static void kal_sbr_test_file_iface_init(DravikxFileInfoIface* iface) {
  auto path = [](DravikxFileInfo* f) { return reinterpret_cast<KalSbrTestFile*>(f)->path; };
  // Being static, it can be used by the lambdas below without a capture; a capturing lambda would
  // not convert to the plain function pointers iface holds.
  static const auto get_path = path;
  iface->get_name = [](DravikxFileInfo* f) -> gchar* { return g_path_get_basename(get_path(f)); };
  iface->get_uri = [](DravikxFileInfo* f) -> gchar* { return g_filename_to_uri(get_path(f), nullptr, nullptr); };
  iface->get_parent_uri = [](DravikxFileInfo* f) -> gchar* {
    gchar* dir = g_path_get_dirname(get_path(f));
    gchar* uri = g_filename_to_uri(dir, nullptr, nullptr);
    g_free(dir);
    return uri;
  };
  iface->get_uri_scheme = [](DravikxFileInfo*) -> gchar* { return g_strdup("file"); };
  iface->get_mime_type = [](DravikxFileInfo*) -> gchar* { return g_strdup("application/octet-stream"); };
  iface->has_mime_type = [](DravikxFileInfo*, const gchar*) -> gboolean { return FALSE; };
  iface->is_directory = [](DravikxFileInfo*) -> gboolean { return FALSE; };
  // Builds a new info on each call and hands it to the caller; null when the path or the info
  // cannot be made.
  iface->get_vfs_info = [](DravikxFileInfo* f) -> DravikVfsInfo* {
    DravikVfsPath* vfs_path = dravik_vfs_path_new(get_path(f), nullptr);
    if (vfs_path == nullptr) return nullptr;
    DravikVfsInfo* info = dravik_vfs_info_new_for_path(vfs_path, nullptr);
    dravik_vfs_path_unref(vfs_path);
    return info;
  };
}

G_DEFINE_TYPE_WITH_CODE(KalSbrTestFile, kal_sbr_test_file, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_FILE_INFO, kal_sbr_test_file_iface_init))

static void kal_sbr_test_file_class_init(KalSbrTestFileClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
    g_free(reinterpret_cast<KalSbrTestFile*>(object)->path);
    // Chained last, because the parent's finalize ends the instance that path is read from.
    G_OBJECT_CLASS(kal_sbr_test_file_parent_class)->finalize(object);
  };
}

static void kal_sbr_test_file_init(KalSbrTestFile*) {}

namespace kal::test::sbr {

DravikxFileInfo* file_new(const std::string& path) {
  auto* file = static_cast<KalSbrTestFile*>(g_object_new(kal_sbr_test_file_get_type(), nullptr));
  file->path = g_strdup(path.c_str());
  return reinterpret_cast<DravikxFileInfo*>(file);
}

// The table frees keys and values with g_free, so insert only g_malloc'd copies such as g_strdup
// gives.
GHashTable* new_table() { return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free); }

// Copies the strings, so the result outlives the table, and sorts them by key. A NULL value must
// not occur, as std::string cannot be built from it.
Settings to_map(GHashTable* table) {
  Settings result;
  GHashTableIter iter;
  gpointer key, value;
  g_hash_table_iter_init(&iter, table);
  while (g_hash_table_iter_next(&iter, &key, &value))
    result[static_cast<const char*>(key)] = static_cast<const char*>(value);
  return result;
}

void SbrTest::SetUp() {
  HomeTest::SetUp();
  if (!ensure_gtk()) GTEST_SKIP() << "no display";
  dravik_register_value_transforms();
  // Loading the extension's module registers the renamer types.
  dravik_builtin_extensions_register();
  DravikxProviderFactory* factory = dravikx_provider_factory_get_default();
  // Called for its side effect; the list itself is dropped at once.
  GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_RENAMER_PROVIDER);
  g_list_free_full(providers, g_object_unref);
  g_object_unref(factory);
}

// Runs after a skipped SetUp too, when widgets_ is simply empty. Each entry carries its own
// reference, so a pointer stays valid through the destroy until the unref.
void SbrTest::TearDown() {
  for (GtkWidget* w : widgets_) {
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
  widgets_.clear();
  HomeTest::TearDown();
}

// Takes name and value pairs closed by nullptr, as g_object_new does; with no first property the
// rest is not read.
DravikxRenamer* SbrTest::make(GType type, const char* first_property, ...) {
  va_list args;
  va_start(args, first_property);
  auto* renamer = DRAVIKX_RENAMER(g_object_new_valist(type, first_property, args));
  va_end(args);
  // Takes over the floating reference, so a later gtk_container_add adds its own.
  g_object_ref_sink(renamer);
  widgets_.push_back(GTK_WIDGET(renamer));
  return renamer;
}

std::vector<std::string> SbrTest::process(DravikxRenamer* renamer, const std::vector<std::string>& texts,
                                          DravikxFileInfo* file) {
  std::vector<std::string> result;
  for (guint i = 0; i < texts.size(); ++i) {
    auto own = kal::adopt(file_new(root() + "/" + texts[i]));
    kal::GChars name(dravikx_renamer_process(renamer, file != nullptr ? file : own.get(), texts[i].c_str(), i));
    // A null result still fills its slot, so result[i] always belongs to texts[i].
    result.push_back(name.get() != nullptr ? name.get() : "<null>");
  }
  return result;
}

void SbrTest::realize(DravikxRenamer* renamer) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(renamer));
  gtk_widget_show_all(window);
  // GTK keeps its own reference to a toplevel; this extra one pairs with the unref in TearDown.
  g_object_ref_sink(window);
  widgets_.push_back(window);
}

bool painted_invalid(GtkWidget* control) {
  GtkRcStyle* style = gtk_widget_get_modifier_style(control);
  // Without this flag no base colour was set on the control itself, only by the theme.
  if ((style->color_flags[GTK_STATE_NORMAL] & GTK_RC_BASE) == 0) return false;
  const GdkColor& base = style->base[GTK_STATE_NORMAL];
  const GdkColor& text = style->text[GTK_STATE_NORMAL];
  // Channels have 16 bits: 0xffff, 0x6666, 0x6666 is #ff6666, a light red, here under white text.
  return base.red == 0xffff && base.green == 0x6666 && base.blue == 0x6666 && text.red == 0xffff &&
         text.green == 0xffff && text.blue == 0xffff;
}

}  // namespace kal::test::sbr
