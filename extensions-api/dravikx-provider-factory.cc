/*
 * Turns the extensions built into the process into provider objects that callers can list. Entry
 * points wait in builtin_entries until the first listing, when each becomes a module in use; every
 * factory then takes the modules' types into its own infos array and makes an instance for a type
 * when a listing first asks for it. Entries, modules and the default factory are shared by the
 * whole process, while infos and its instances belong to one factory.
 */
#include "extensions-api/dravikx-provider-factory.h"

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-provider-factory-private.h"
#include "extensions-api/dravikx-provider-module.h"
#include "widgets/ruk-utils.h"

namespace {

struct EntryPoints {
  DravikxExtensionInitializeFunc initialize;
  DravikxExtensionShutdownFunc shutdown;
  DravikxExtensionListTypesFunc list_types;
};


// The extensions built into the process, in the order they were added: the
// program's own three first (its entry point adds them), then any a test
// program adds.
GArray* builtin_entries = nullptr;

// The modules in use, once registered; they live as long as the process, so
// the types they registered stay valid.
GPtrArray* builtin_modules = nullptr;

DravikxProviderFactory* default_factory = nullptr;

// The holder owns the new module until release() hands that reference to builtin_modules. If the
// use fails, for example because initialize is null, the holder drops the module and the extension
// is left out. A successful use is not given back here.
void register_module(const EntryPoints& entry) {
  auto module = kal::adopt(dravikx_provider_module_new_builtin(entry.initialize, entry.shutdown, entry.list_types));
  if (!module || !g_type_module_use(G_TYPE_MODULE(module.get()))) return;
  g_ptr_array_add(builtin_modules, module.release());
}

// A non-null builtin_modules marks the work as done, even when the array is empty. It is created
// before the loop because register_module appends to it, and also without any entries because
// load_items reads its length.
void register_builtin_modules() {
  if (builtin_modules != nullptr) return;
  builtin_modules = g_ptr_array_new();
  if (builtin_entries != nullptr) {
    for (guint i = 0; i < builtin_entries->len; ++i) register_module(g_array_index(builtin_entries, EntryPoints, i));
  }
}

// Appends without looking for duplicates, so a type listed twice gets two items and two instances.
// With n_infos 2 and n_types 3 the array grows to 5 items and slots 2 to 4 are filled.
void add_types(DravikxProviderFactory* factory, const GType* types, gint n_types) {
  if (types == nullptr || n_types <= 0) return;
  factory->infos = static_cast<DravikxProviderInfo*>(
      ruk_realloc_n(factory->infos, sizeof(DravikxProviderInfo), gsize(factory->n_infos) + gsize(n_types)));
  for (gint i = 0; i < n_types; ++i) {
    factory->infos[factory->n_infos].instance = nullptr;
    factory->infos[factory->n_infos].type = types[i];
    ++factory->n_infos;
  }
}

// Registration happens once per process; each factory then takes the
// modules' provider types into its own items on its first listing, so a
// factory made after an earlier one was released still knows them.
void load_items(DravikxProviderFactory* factory) {
  static GQuark loaded_quark = g_quark_from_static_string("dravikx-provider-factory-loaded");
  if (g_object_get_qdata(G_OBJECT(factory), loaded_quark) != nullptr) return;
  // The mark is set before the work, so a listing of this factory made from inside an extension's
  // initialize returns early and the types are not added twice.
  g_object_set_qdata(G_OBJECT(factory), loaded_quark, GINT_TO_POINTER(1));

  register_builtin_modules();
  for (guint i = 0; i < builtin_modules->len; ++i) {
    auto* module = static_cast<DravikxProviderModule*>(g_ptr_array_index(builtin_modules, i));
    // These defaults matter: the call below returns without writing them when one of its checks
    // fails, and add_types then skips the module.
    const GType* types = nullptr;
    gint n_types = 0;
    dravikx_provider_module_list_types(module, &types, &n_types);
    add_types(factory, types, n_types);
  }
}

}  // namespace

G_DEFINE_TYPE(DravikxProviderFactory, dravikx_provider_factory, G_TYPE_OBJECT)

static void dravikx_provider_factory_finalize(GObject* object) {
  DravikxProviderFactory* factory = DRAVIKX_PROVIDER_FACTORY(object);
  for (gint i = 0; i < factory->n_infos; ++i) {
    // Drops just the factory's own reference; an instance that a caller still holds lives on.
    if (factory->infos[i].instance != nullptr) g_object_unref(factory->infos[i].instance);
  }
  g_free(factory->infos);
  G_OBJECT_CLASS(dravikx_provider_factory_parent_class)->finalize(object);
}

static void dravikx_provider_factory_class_init(DravikxProviderFactoryClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravikx_provider_factory_finalize;
}

static void dravikx_provider_factory_init(DravikxProviderFactory* factory) {
  factory->infos = nullptr;
  factory->n_infos = 0;
}

DravikxProviderFactory* dravikx_provider_factory_get_default(void) {
  if (default_factory == nullptr)
    default_factory = static_cast<DravikxProviderFactory*>(g_object_new(DRAVIKX_TYPE_PROVIDER_FACTORY, nullptr));
  // After the first call the new factory has two references, one kept in default_factory and one
  // for the caller.
  return static_cast<DravikxProviderFactory*>(g_object_ref(default_factory));
}

void dravikx_provider_factory_release_default(void) {
  if (DravikxProviderFactory* factory = default_factory) {
    // Cleared before the unref, so default_factory never points to a factory being finalized. A
    // later get_default makes a new factory, which reuses the registered modules but makes its own
    // instances.
    default_factory = nullptr;
    g_object_unref(factory);
  }
}

GList* dravikx_provider_factory_list_providers(DravikxProviderFactory* factory, GType type) {
  kal_return_val_if_fail(DRAVIKX_IS_PROVIDER_FACTORY (factory), nullptr);
  load_items(factory);

  GList* providers = nullptr;
  for (gint i = 0; i < factory->n_infos; ++i) {
    // The pointer stays valid while g_object_new runs below, since infos is reallocated just
    // during this factory's first load.
    DravikxProviderInfo* info = &factory->infos[i];
    // True for the type itself, for types derived from it and, if it is an interface, for types
    // implementing it.
    if (!g_type_is_a(info->type, type)) continue;
    // Made on first demand, then shared by every caller.
    if (info->instance == nullptr) info->instance = static_cast<GObject*>(g_object_new(info->type, nullptr));
    if (info->instance != nullptr) providers = g_list_prepend(providers, g_object_ref(info->instance));
  }
  // Prepending avoids walking the list for each item but leaves it backwards: matches A then C
  // give C, A, and the reversal restores A, C.
  return g_list_reverse(providers);
}

void dravikx_provider_factory_add_builtin(DravikxExtensionInitializeFunc initialize,
                                          DravikxExtensionShutdownFunc shutdown,
                                          DravikxExtensionListTypesFunc list_types) {
  // The entry is copied into the array by value, and none of its functions is called yet.
  if (builtin_entries == nullptr) builtin_entries = g_array_new(FALSE, FALSE, sizeof(EntryPoints));
  EntryPoints entry = {initialize, shutdown, list_types};
  g_array_append_val(builtin_entries, entry);
}

GType* _dravikx_provider_factory_list_types(DravikxProviderFactory* factory, gint* n_types) {
  *n_types = 0;
  kal_return_val_if_fail(DRAVIKX_IS_PROVIDER_FACTORY (factory), nullptr);
  load_items(factory);
  // Room for at least one type is requested, so an empty factory does not ask for zero bytes; the
  // count still tells the caller that there are none.
  GType* types = static_cast<GType*>(ruk_malloc_n(sizeof(GType), gsize(MAX(factory->n_infos, 1))));
  for (gint i = 0; i < factory->n_infos; ++i) types[i] = factory->infos[i].type;
  *n_types = factory->n_infos;
  return types;
}
