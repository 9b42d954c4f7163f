// Property bindings. A binding holds no reference on its objects: it ends
// when the source handler goes away (source finalized or unbound) or, for
// a one-way binding, when the target is finalized (weak reference).
#include "widgets/ruk-binding.h"

#include <new>

#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

// Returns FALSE when GLib has no conversion between the two value types.
gboolean transform_standard(const GValue* src_value, GValue* dst_value, gpointer) {
  return g_value_transform(src_value, dst_value);
}

// Converts first and negates in place, so the target property has to be boolean: a source of TRUE
// arrives as FALSE.
gboolean transform_negate(const GValue* src_value, GValue* dst_value, gpointer) {
  if (!g_value_transform(src_value, dst_value)) return FALSE;
  g_value_set_boolean(dst_value, !g_value_get_boolean(dst_value));
  return TRUE;
}

// Named as it is because its failure message names it.
void ruk_bind_properties_transfer(GObject* src_object,
                                  GParamSpec* src_pspec,
                                  GObject* dst_object,
                                  GParamSpec* dst_pspec,
                                  RukBindingTransform transform,
                                  gpointer user_data) {
  // Both values start zeroed because g_value_init accepts only an unset GValue.
  GValue src_value = G_VALUE_INIT;
  GValue dst_value = G_VALUE_INIT;
  g_value_init(&src_value, G_PARAM_SPEC_VALUE_TYPE(src_pspec));
  g_object_get_property(src_object, src_pspec->name, &src_value);
  g_value_init(&dst_value, G_PARAM_SPEC_VALUE_TYPE(dst_pspec));
  gboolean result = transform(&src_value, &dst_value, user_data);
  g_value_unset(&src_value);
  if (result) {
    // Brings the value into the target's range before it is set: 150 for an integer property with
    // a maximum of 100 is written as 100.
    g_param_value_validate(dst_pspec, &dst_value);
    // Runs the target's setter and notify handlers, which may end the binding and free its record.
    // From here on only locals are touched.
    g_object_set_property(dst_object, dst_pspec->name, &dst_value);
  }
  g_value_unset(&dst_value);
  // A failed transform leaves the target as it was and logs a critical message instead of stopping
  // the program.
  if (!result) g_return_if_fail_warning(G_LOG_DOMAIN, __func__, "result");
}

// The detail limits the handler to one property. destroy runs once the handler is gone, whether
// through a disconnect or the object's finalization, and the bindings hang their cleanup on that.
gulong connect_notify(GObject* object,
                      GParamSpec* pspec,
                      GCallback callback,
                      gpointer data,
                      GClosureNotify destroy) {
  kal::GChars detailed(g_strconcat("notify::", pspec->name, nullptr));
  return g_signal_connect_data(object, detailed.get(), callback, data, destroy, GConnectFlags(0));
}

// One-way binding ------------------------------------------------------------

void binding_notify(GObject* gobject, GParamSpec* pspec, gpointer data) {
  auto* binding = static_cast<RukBinding*>(data);
  RukBindingLink* link = &binding->link;
  // Set to null by binding_on_dst_finalized; the handler may still be reached before its
  // disconnect has taken full effect.
  if (link->dst_object == nullptr) return;
  ruk_bind_properties_transfer(gobject, pspec, link->dst_object, link->dst_pspec, link->transform,
                               link->user_data);
}

// The weak reference is already spent when this runs. Clearing dst_object first keeps
// binding_release from calling g_object_weak_unref on the dying object.
void binding_on_dst_finalized(gpointer data, GObject*) {
  auto* binding = static_cast<RukBinding*>(data);
  binding->link.dst_object = nullptr;
  // Runs binding_release (now, or when a running emission of the handler
  // has finished).
  g_signal_handler_disconnect(binding->src_object, binding->link.handler);
}

// The single place where a one-way binding is freed, reached by unbinding, by the source's
// finalization and by the target's. Each route ends in the handler's closure being dropped, so the
// user's destroy function runs exactly once.
void binding_release(gpointer data, GClosure*) {
  auto* binding = static_cast<RukBinding*>(data);
  if (binding->destroy != nullptr) binding->destroy(binding->link.user_data);
  // A weak reference left behind would call back with a freed binding when the target goes.
  if (binding->link.dst_object != nullptr)
    g_object_weak_unref(binding->link.dst_object, binding_on_dst_finalized, binding);
  g_free(binding);
}

// Two-way binding ------------------------------------------------------------

// The public record plus what the two handler destroy functions share. The
// record is freed only after both handlers are gone, so a destroy function
// that runs late (its closure was still being invoked when disconnected)
// never finds freed memory.
struct MutualState {
  RukMutualBinding binding;  // first, so the public pointer is the state's
  // Set by the first handler to be destroyed; from then on neither direction copies.
  bool ended = false;
  // Handler closures still to be destroyed; the one that brings this to zero frees the state.
  int handlers = 2;
};

// Valid only while binding stays the first member of MutualState.
MutualState* mutual_state(RukMutualBinding* binding) {
  return reinterpret_cast<MutualState*>(binding);
}

// One per handler, so that the shared callbacks can tell which direction they serve. Deleted by
// mutual_handler_destroyed.
struct MutualLinkData {
  MutualState* state;
  RukBindingLink* link;
};

void mutual_notify(GObject* gobject, GParamSpec* pspec, gpointer data) {
  auto* link_data = static_cast<MutualLinkData*>(data);
  MutualState* state = link_data->state;
  if (state->ended) return;
  RukBindingLink* link = link_data->link;
  // Stops the write from echoing back. If the target clamps 150 to 100, an unblocked reverse
  // handler would copy 100 over the source's 150. Other handlers on the target still run.
  g_signal_handler_block(link->dst_object, link->dst_handler);
  ruk_bind_properties_transfer(gobject, pspec, link->dst_object, link->dst_pspec, link->transform,
                               link->user_data);
  // Setting the target may have ended the binding (and disconnected the
  // blocked handler with it).
  if (!state->ended) g_signal_handler_unblock(link->dst_object, link->dst_handler);
}

// Called once for each of the two handlers. The first call ends the binding and disconnects the
// other handler, which normally re-enters this function: the inner call lowers the count from 2 to
// 1, the outer one from 1 to 0 and frees the state. If the other closure is still running, its
// later call does the freeing.
void mutual_handler_destroyed(gpointer data, GClosure*) {
  auto* link_data = static_cast<MutualLinkData*>(data);
  MutualState* state = link_data->state;
  RukMutualBinding* binding = &state->binding;
  if (!state->ended) {
    // Set before any outside code runs, so the nested call skips this block and the user's destroy
    // function is called only once.
    state->ended = true;
    if (binding->destroy != nullptr) binding->destroy(binding->direct.user_data);
    // The other link's handler lives on the object this link writes to.
    RukBindingLink* other = link_data->link == &binding->direct ? &binding->reverse : &binding->direct;
    GObject* other_source = link_data->link->dst_object;
    // The object this handler was connected to. For the direct link, other is the reverse link,
    // which writes to the first object, and that is where the direct handler lives.
    GObject* own_source = other->dst_object;
    gulong other_handler = other->handler;
    // Both ids are cleared, which is why the one still needed was copied to a local first.
    binding->direct.handler = 0;
    binding->reverse.handler = 0;
    // With both ends on one object, that object's finalization (or the
    // unbind call) takes the other handler away itself; disconnecting it
    // from here would pull it out from under the toolkit's handler walk.
    if (other_source != own_source && g_signal_handler_is_connected(other_source, other_handler))
      g_signal_handler_disconnect(other_source, other_handler);
  }
  delete link_data;
  if (--state->handlers == 0) {
    // The state was built by placement new in g_malloc0 memory, so it takes an explicit destructor
    // call and g_free, not delete.
    state->~MutualState();
    g_free(state);
  }
}

}  // namespace

// Both property names must exist on their objects, because the specs found are used without a null
// test. The returned record belongs to the signal handler: callers may pass it to
// ruk_binding_unbind but never free it, and it is invalid once either object has been finalized.
RukBinding* ruk_binding_new_full(gpointer src_object,
                                 const gchar* src_property,
                                 gpointer dst_object,
                                 const gchar* dst_property,
                                 RukBindingTransform transform,
                                 GDestroyNotify destroy_notify,
                                 gpointer user_data) {
  kal_return_val_if_fail(G_IS_OBJECT (src_object), nullptr);
  kal_return_val_if_fail(G_IS_OBJECT (dst_object), nullptr);

  GObject* src = G_OBJECT(src_object);
  GObject* dst = G_OBJECT(dst_object);
  GParamSpec* src_pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(src), src_property);
  GParamSpec* dst_pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(dst), dst_property);
  if (transform == nullptr) transform = transform_standard;

  // The target takes the source's value at once, before any handler is connected, so the two agree
  // from the start.
  ruk_bind_properties_transfer(src, src_pspec, dst, dst_pspec, transform, user_data);

  auto* binding = g_new0(RukBinding, 1);
  binding->src_object = src;
  binding->destroy = destroy_notify;
  binding->link.dst_object = dst;
  binding->link.dst_pspec = dst_pspec;
  // Nothing flows back in a one-way binding, so there is no handler to block.
  binding->link.dst_handler = 0;
  binding->link.transform = transform;
  binding->link.user_data = user_data;
  binding->link.handler =
      connect_notify(src, src_pspec, G_CALLBACK(binding_notify), binding, binding_release);
  // Paired with the g_object_weak_unref in binding_release.
  g_object_weak_ref(dst, binding_on_dst_finalized, binding);
  return binding;
}

RukBinding* ruk_binding_new(gpointer src_object,
                            const gchar* src_property,
                            gpointer dst_object,
                            const gchar* dst_property) {
  return ruk_binding_new_full(src_object, src_property, dst_object, dst_property, nullptr, nullptr,
                              nullptr);
}

RukBinding* ruk_binding_new_with_negation(gpointer src_object,
                                          const gchar* src_property,
                                          gpointer dst_object,
                                          const gchar* dst_property) {
  return ruk_binding_new_full(src_object, src_property, dst_object, dst_property, transform_negate,
                              nullptr, nullptr);
}

// The disconnect leads to binding_release, which frees the record, so the pointer must not be used
// afterwards, nor passed here once the binding has ended by itself.
void ruk_binding_unbind(RukBinding* binding) {
  kal_return_if_fail(binding != NULL);
  g_signal_handler_disconnect(binding->src_object, binding->link.handler);
}

RukMutualBinding* ruk_mutual_binding_new_full(gpointer object1,
                                              const gchar* property1,
                                              gpointer object2,
                                              const gchar* property2,
                                              RukBindingTransform transform,
                                              RukBindingTransform reverse_transform,
                                              GDestroyNotify destroy_notify,
                                              gpointer user_data) {
  kal_return_val_if_fail(G_IS_OBJECT (object1), nullptr);
  kal_return_val_if_fail(G_IS_OBJECT (object2), nullptr);

  GObject* first = G_OBJECT(object1);
  GObject* second = G_OBJECT(object2);
  GParamSpec* pspec1 = g_object_class_find_property(G_OBJECT_GET_CLASS(first), property1);
  GParamSpec* pspec2 = g_object_class_find_property(G_OBJECT_GET_CLASS(second), property2);
  if (transform == nullptr) transform = transform_standard;
  if (reverse_transform == nullptr) reverse_transform = transform_standard;

  // The second object takes the first one's value; the first is never
  // overwritten at creation.
  ruk_bind_properties_transfer(first, pspec1, second, pspec2, transform, user_data);

  auto* state = new (g_malloc0(sizeof(MutualState))) MutualState();
  RukMutualBinding* binding = &state->binding;
  binding->destroy = destroy_notify;

  binding->direct.dst_object = second;
  binding->direct.dst_pspec = pspec2;
  binding->direct.transform = transform;
  binding->direct.user_data = user_data;
  // mutual_handler_destroyed is the closure's destroy function and owns the new MutualLinkData.
  binding->direct.handler = connect_notify(first, pspec1, G_CALLBACK(mutual_notify),
                                           new MutualLinkData{state, &binding->direct},
                                           mutual_handler_destroyed);

  binding->reverse.dst_object = first;
  binding->reverse.dst_pspec = pspec1;
  binding->reverse.transform = reverse_transform;
  binding->reverse.user_data = user_data;
  binding->reverse.handler = connect_notify(second, pspec2, G_CALLBACK(mutual_notify),
                                            new MutualLinkData{state, &binding->reverse},
                                            mutual_handler_destroyed);

  // Filled in last because both ids must exist. Each link blocks the handler listening on the
  // object it writes to: the direct link writes to the second object, where the reverse handler
  // sits.
  binding->direct.dst_handler = binding->reverse.handler;
  binding->reverse.dst_handler = binding->direct.handler;
  return binding;
}

RukMutualBinding* ruk_mutual_binding_new(gpointer object1,
                                         const gchar* property1,
                                         gpointer object2,
                                         const gchar* property2) {
  return ruk_mutual_binding_new_full(object1, property1, object2, property2, nullptr, nullptr,
                                     nullptr, nullptr);
}

// Negating both ways keeps the pair stable: TRUE on the first gives FALSE on the second, and
// copying that back gives TRUE again.
RukMutualBinding* ruk_mutual_binding_new_with_negation(gpointer object1,
                                                       const gchar* property1,
                                                       gpointer object2,
                                                       const gchar* property2) {
  return ruk_mutual_binding_new_full(object1, property1, object2, property2, transform_negate,
                                     transform_negate, nullptr, nullptr);
}

// Disconnecting the direct handler is enough when the objects differ, since its destroy function
// removes the reverse one.
void ruk_mutual_binding_unbind(RukMutualBinding* binding) {
  kal_return_if_fail(binding != NULL);
  MutualState* state = mutual_state(binding);
  // Covers a call made after the binding has ended but while a handler closure still keeps the
  // state alive, for example from the user's destroy function.
  if (state->ended) return;
  // The reverse link writes to the first object; the direct handler lives there.
  GObject* first = binding->reverse.dst_object;
  GObject* second = binding->direct.dst_object;
  // Read ahead of the disconnect, which clears the ids and may free the state; what follows uses
  // locals only.
  gulong reverse_handler = binding->reverse.handler;
  g_signal_handler_disconnect(first, binding->direct.handler);
  // On a shared object mutual_handler_destroyed leaves the second handler in place, so it is
  // removed here.
  if (first == second) g_signal_handler_disconnect(second, reverse_handler);
}
