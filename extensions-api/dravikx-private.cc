#include "extensions-api/dravikx-private.h"

namespace {

GQuark object_list_quark() {
  static GQuark quark = g_quark_from_static_string("dravikx-object-list");
  return quark;
}

}  // namespace

void dravikx_object_list_take_reference(GList* objects, gpointer provider) {
  GQuark quark = object_list_quark();
  for (GList* l = objects; l != nullptr; l = l->next) {
    // The new reference is taken before the data is replaced: replacing a
    // tie to the same provider drops the old reference first, which must
    // never be the provider's last one.
    g_object_set_qdata_full(G_OBJECT(l->data), quark, g_object_ref(provider), g_object_unref);
  }
}
