// Property bindings: keep one object property equal to another without the
// two objects knowing each other. Neither kind holds a reference on its
// objects; a binding ends by itself when one of them is finalized.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// Fills dst_value (initialised to the target property's type) from
// src_value; TRUE on success.
typedef gboolean (*RukBindingTransform)(const GValue* src_value, GValue* dst_value, gpointer user_data);

// One direction of copying, embedded in the bindings below.
typedef struct _RukBindingLink {
  GObject* dst_object;
  GParamSpec* dst_pspec;
  gulong dst_handler;  // blocked on dst_object while this link sets it; 0 when none
  gulong handler;      // "notify::<source property>" on the source object
  RukBindingTransform transform;
  gpointer user_data;
} RukBindingLink;

typedef struct _RukBinding {
  GObject* src_object;
  GDestroyNotify destroy;
  RukBindingLink link;
} RukBinding;

typedef struct _RukMutualBinding {
  GDestroyNotify destroy;
  RukBindingLink direct;   // first object to second object
  RukBindingLink reverse;  // second object to first object
} RukMutualBinding;

RukBinding* ruk_binding_new(gpointer src_object,
                            const gchar* src_property,
                            gpointer dst_object,
                            const gchar* dst_property);
RukBinding* ruk_binding_new_full(gpointer src_object,
                                 const gchar* src_property,
                                 gpointer dst_object,
                                 const gchar* dst_property,
                                 RukBindingTransform transform,
                                 GDestroyNotify destroy_notify,
                                 gpointer user_data);
RukBinding* ruk_binding_new_with_negation(gpointer src_object,
                                          const gchar* src_property,
                                          gpointer dst_object,
                                          const gchar* dst_property);
void ruk_binding_unbind(RukBinding* binding);

RukMutualBinding* ruk_mutual_binding_new(gpointer object1,
                                         const gchar* property1,
                                         gpointer object2,
                                         const gchar* property2);
RukMutualBinding* ruk_mutual_binding_new_full(gpointer object1,
                                              const gchar* property1,
                                              gpointer object2,
                                              const gchar* property2,
                                              RukBindingTransform transform,
                                              RukBindingTransform reverse_transform,
                                              GDestroyNotify destroy_notify,
                                              gpointer user_data);
RukMutualBinding* ruk_mutual_binding_new_with_negation(gpointer object1,
                                                       const gchar* property1,
                                                       gpointer object2,
                                                       const gchar* property2);
void ruk_mutual_binding_unbind(RukMutualBinding* binding);

G_END_DECLS
