// Property bindings between plain objects.
#include <gtest/gtest.h>

#include "tests/support/kal-test-env.h"
#include "widgets/ruk-binding.h"

namespace {

// A small object with the property kinds the bindings are used with.
struct KalBindObject {
  GObject parent;
  gboolean flag;
  // Backs two properties: "number" directly and "text" as its decimal form, so a binding to either
  // end shows up in this one field.
  gint number;
  gint notifications;  // "number" notifications seen
};
struct KalBindObjectClass {
  GObjectClass parent_class;
};

// GObject reserves property id 0, so the first entry only moves the real ids up to 1.
enum { PROP_0, PROP_FLAG, PROP_NUMBER, PROP_TEXT };

GType kal_bind_object_get_type();
// The macro itself declares the init and class_init functions, which is why they can be defined
// further down.
G_DEFINE_TYPE(KalBindObject, kal_bind_object, G_TYPE_OBJECT)

void kal_bind_object_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<KalBindObject*>(object);
  switch (id) {
    case PROP_FLAG: g_value_set_boolean(value, self->flag); break;
    case PROP_NUMBER: g_value_set_int(value, self->number); break;
    // The value takes over the newly allocated string and frees it, so no copy is left behind.
    case PROP_TEXT: g_value_take_string(value, g_strdup_printf("%d", self->number)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void kal_bind_object_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<KalBindObject*>(object);
  switch (id) {
    case PROP_FLAG: self->flag = g_value_get_boolean(value); break;
    case PROP_NUMBER: self->number = g_value_get_int(value); break;
    case PROP_TEXT: self->number = atoi(g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// Class handler that runs for each notification of an instance. It counts sets rather than
// changes, because g_object_set notifies even when the value stays the same. Writing the field
// directly, or setting "text", leaves the count alone.
void kal_bind_object_notify(GObject* object, GParamSpec* pspec) {
  if (g_strcmp0(pspec->name, "number") == 0) reinterpret_cast<KalBindObject*>(object)->notifications++;
}

void kal_bind_object_class_init(KalBindObjectClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->get_property = kal_bind_object_get_property;
  object_class->set_property = kal_bind_object_set_property;
  object_class->notify = kal_bind_object_notify;
  g_object_class_install_property(object_class, PROP_FLAG,
                                  g_param_spec_boolean("flag", "flag", "flag", FALSE, G_PARAM_READWRITE));
  // The range matters to the validation test: a transformed value above 100 has to end up as 100.
  g_object_class_install_property(object_class, PROP_NUMBER,
                                  g_param_spec_int("number", "number", "number", -100, 100, 0, G_PARAM_READWRITE));
  g_object_class_install_property(object_class, PROP_TEXT,
                                  g_param_spec_string("text", "text", "text", nullptr, G_PARAM_READWRITE));
}

// GObject hands out zero-filled instances, so flag, number and the counter already start at 0.
void kal_bind_object_init(KalBindObject*) {}

// Fills the fields directly instead of through properties, so a new object has no notifications
// counted. The caller owns the single reference, and dropping it finalizes the object.
KalBindObject* new_object(gint number = 0, gboolean flag = FALSE) {
  auto* o = static_cast<KalBindObject*>(g_object_new(kal_bind_object_get_type(), nullptr));
  o->number = number;
  o->flag = flag;
  return o;
}

// Number of times count_destroy has run. It is shared by all tests here, so the fixture's SetUp
// sets it back to 0.
int destroyed = 0;
// Destroy notify given to the bindings. Besides counting, it checks that the user data comes back
// unchanged as the 42 the test passed in.
void count_destroy(gpointer data) {
  destroyed++;
  EXPECT_EQ(GPOINTER_TO_INT(data), 42);
}

// Transform for the forward direction; TRUE reports success. The target value must already be
// initialised as an int, as g_value_set_int requires.
gboolean double_it(const GValue* src, GValue* dst, gpointer) {
  g_value_set_int(dst, g_value_get_int(src) * 2);
  return TRUE;
}
// The reverse of double_it. Integer division drops the remainder, so only even numbers survive the
// round trip: 30 gives 15, but 31 would give 15 too.
gboolean halve_it(const GValue* src, GValue* dst, gpointer) {
  g_value_set_int(dst, g_value_get_int(src) / 2);
  return TRUE;
}
// Reports failure and leaves the target value unset, for the test of a failing transform.
gboolean refuse(const GValue*, GValue*, gpointer) { return FALSE; }

class Binding : public ::testing::Test {
 protected:
  void SetUp() override { destroyed = 0; }
};

TEST_F(Binding, OneWayNegationFollowsSource) {
  KalBindObject* src = new_object(0, FALSE);
  KalBindObject* dst = new_object(0, FALSE);
  ASSERT_NE(ruk_binding_new_with_negation(src, "flag", dst, "flag"), nullptr);
  // Creating the binding already copies once: the source's FALSE arrives negated before any
  // property is set.
  EXPECT_TRUE(dst->flag);
  g_object_set(src, "flag", TRUE, nullptr);
  EXPECT_FALSE(dst->flag);
  g_object_set(src, "flag", FALSE, nullptr);
  EXPECT_TRUE(dst->flag);
  // Changing the target of a one-way binding does not reach the source.
  g_object_set(dst, "flag", FALSE, nullptr);
  EXPECT_FALSE(src->flag);
  g_object_unref(src);
  g_object_unref(dst);
}

TEST_F(Binding, OneWayThroughRegisteredTransformAndValidation) {
  KalBindObject* src = new_object(7);
  KalBindObject* dst = new_object(0);
  // int -> string through g_value_transform.
  ruk_binding_new(src, "number", dst, "text");
  // The 7 travelled as the string "7" into "text", whose setter parsed it back into number.
  EXPECT_EQ(dst->number, 7);
  // A transformed value outside the target's range is brought into range.
  KalBindObject* big = new_object(0);
  ruk_binding_new_full(src, "number", big, "number", double_it, nullptr, nullptr);
  EXPECT_EQ(big->number, 14);
  // Both bindings hang on this one source. The text target has no range and gets 80, while the
  // doubled 160 exceeds the maximum of the other target and becomes 100.
  g_object_set(src, "number", 80, nullptr);
  EXPECT_EQ(dst->number, 80);
  EXPECT_EQ(big->number, 100);
  g_object_unref(src);
  g_object_unref(dst);
  g_object_unref(big);
}

TEST_F(Binding, OneWayEndsWithTarget) {
  KalBindObject* src = new_object(1);
  KalBindObject* dst = new_object(0);
  ruk_binding_new_full(src, "number", dst, "number", nullptr, count_destroy, GINT_TO_POINTER(42));
  EXPECT_EQ(dst->number, 1);
  // This is the last reference, so the target is finalized here. A binding that held its own
  // reference would keep it alive, and destroyed would still be 0.
  g_object_unref(dst);
  EXPECT_EQ(destroyed, 1);
  kal::test::LogCapture log;
  // The source outlives the binding. Setting it now must neither reach for the finalized target,
  // which GLib would be likely to complain about in the log, nor run the destroy notify again.
  g_object_set(src, "number", 5, nullptr);
  g_object_unref(src);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(log.messages().empty()) << log.dump();
}

TEST_F(Binding, OneWayEndsWithSource) {
  KalBindObject* src = new_object(1);
  KalBindObject* dst = new_object(0);
  ruk_binding_new_full(src, "number", dst, "number", nullptr, count_destroy, GINT_TO_POINTER(42));
  // Finalizing the source ends the binding from the other side, with the target still alive.
  g_object_unref(src);
  EXPECT_EQ(destroyed, 1);
  // The weak reference on the target is gone with the binding.
  g_object_unref(dst);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Binding, UnbindStopsCopying) {
  KalBindObject* src = new_object(3);
  KalBindObject* dst = new_object(0);
  RukBinding* binding =
      ruk_binding_new_full(src, "number", dst, "number", nullptr, count_destroy, GINT_TO_POINTER(42));
  // Unbinding runs the destroy notify at once, while both objects still live; their later
  // finalization must not run it a second time.
  ruk_binding_unbind(binding);
  EXPECT_EQ(destroyed, 1);
  g_object_set(src, "number", 9, nullptr);
  // The 3 comes from the copy made at creation; the 9 set after unbinding does not arrive.
  EXPECT_EQ(dst->number, 3);
  g_object_unref(dst);
  g_object_unref(src);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Binding, FailingTransformLeavesTargetAndLogs) {
  KalBindObject* src = new_object(3);
  KalBindObject* dst = new_object(11);
  kal::test::LogCapture log;
  // The constructor still returns a binding although its first copy fails.
  ASSERT_NE(ruk_binding_new_full(src, "number", dst, "number", refuse, nullptr, nullptr), nullptr);
  // The 11 shows that a refused value is dropped, not replaced by a default such as 0.
  EXPECT_EQ(dst->number, 11);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "ruk_bind_properties_transfer: assertion 'result' failed"), 1)
      << log.dump();
  g_object_set(src, "number", 4, nullptr);
  EXPECT_EQ(dst->number, 11);
  // The binding stays in place: each change is tried again.
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "'result'"), 2);
  g_object_unref(src);
  g_object_unref(dst);
}

TEST_F(Binding, NonObjectsAreRefused) {
  KalBindObject* obj = new_object();
  kal::test::LogCapture log;
  // A type instance that is no object.
  GParamSpec* not_an_object = g_param_spec_ref_sink(g_param_spec_int("n", "n", "n", 0, 1, 0, G_PARAM_READWRITE));
  // The argument is a valid type instance, so the check can read its type and refuse it, unlike
  // the null pointers below.
  EXPECT_EQ(ruk_binding_new(not_an_object, "number", obj, "number"), nullptr);
  g_param_spec_unref(not_an_object);
  EXPECT_EQ(ruk_binding_new(obj, "number", nullptr, "number"), nullptr);
  EXPECT_EQ(ruk_mutual_binding_new(nullptr, "number", obj, "number"), nullptr);
  EXPECT_EQ(ruk_mutual_binding_new(obj, "number", nullptr, "number"), nullptr);
  // The message names the _full function although the short one was called, which shows that the
  // short form passes its arguments on and the check is made there.
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "ruk_binding_new_full: assertion 'G_IS_OBJECT (src_object)' failed"))
      << log.dump();
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'G_IS_OBJECT (dst_object)'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "ruk_mutual_binding_new_full: assertion 'G_IS_OBJECT (object1)' failed"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'G_IS_OBJECT (object2)'"));
  g_object_unref(obj);
}

TEST_F(Binding, MutualCopiesBothWaysWithoutBouncing) {
  KalBindObject* a = new_object(5);
  KalBindObject* b = new_object(0);
  ruk_mutual_binding_new(a, "number", b, "number");
  EXPECT_EQ(a->number, 5);
  EXPECT_EQ(b->number, 5);
  // The copy made at creation has already notified b once, so the counting starts afresh here.
  a->notifications = b->notifications = 0;

  // The 9 goes from b to a, and a's own notification must not send it back. A bounce would leave
  // the values equal, so only the counters can reveal it.
  g_object_set(b, "number", 9, nullptr);
  EXPECT_EQ(a->number, 9);
  EXPECT_EQ(a->notifications, 1);
  EXPECT_EQ(b->notifications, 1);  // not set a second time from a's notification

  g_object_set(a, "number", -3, nullptr);
  EXPECT_EQ(b->number, -3);
  // The counters were not reset in between, so 2 means one more notification for each object.
  EXPECT_EQ(a->notifications, 2);
  EXPECT_EQ(b->notifications, 2);
  g_object_unref(a);
  g_object_unref(b);
}

TEST_F(Binding, MutualTransformsAndNegation) {
  KalBindObject* a = new_object(4);
  KalBindObject* b = new_object(0);
  // The first transform serves a to b, the second b to a: 4 arrives as 8, later 30 comes back as
  // 15, and 1 goes over as 2.
  ruk_mutual_binding_new_full(a, "number", b, "number", double_it, halve_it, nullptr, nullptr);
  EXPECT_EQ(b->number, 8);
  g_object_set(b, "number", 30, nullptr);
  EXPECT_EQ(a->number, 15);
  g_object_set(a, "number", 1, nullptr);
  EXPECT_EQ(b->number, 2);

  KalBindObject* c = new_object(0, TRUE);
  KalBindObject* d = new_object(0, TRUE);
  ruk_mutual_binding_new_with_negation(c, "flag", d, "flag");
  // Both flags start as TRUE, so the change in d shows that the first object's value wins when the
  // binding is made.
  EXPECT_FALSE(d->flag);
  g_object_set(d, "flag", TRUE, nullptr);
  EXPECT_FALSE(c->flag);
  g_object_set(c, "flag", TRUE, nullptr);
  EXPECT_FALSE(d->flag);
  for (auto* o : {a, b, c, d}) g_object_unref(o);
}

TEST_F(Binding, MutualEndsWithEitherObjectOnce) {
  for (bool first_goes : {true, false}) {
    SCOPED_TRACE(first_goes ? "first object finalized" : "second object finalized");
    // SetUp runs once for the whole test, not for each pass of the loop, so the counter is reset
    // by hand.
    destroyed = 0;
    KalBindObject* a = new_object(2);
    KalBindObject* b = new_object(0);
    ruk_mutual_binding_new_full(a, "number", b, "number", nullptr, nullptr, count_destroy, GINT_TO_POINTER(42));
    KalBindObject* gone = first_goes ? a : b;
    KalBindObject* stays = first_goes ? b : a;
    kal::test::LogCapture log;
    // Finalizes one end only. The binding must end now and let go of the other object as well, or
    // the set below would work on a finalized one.
    g_object_unref(gone);
    EXPECT_EQ(destroyed, 1);
    g_object_set(stays, "number", 77, nullptr);
    g_object_unref(stays);
    // Still 1: the survivor's finalization must not end the binding again.
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(log.messages().empty()) << log.dump();
  }
}

TEST_F(Binding, MutualUnbindAndSameObject) {
  KalBindObject* a = new_object(2);
  KalBindObject* b = new_object(0);
  RukMutualBinding* binding =
      ruk_mutual_binding_new_full(a, "number", b, "number", nullptr, nullptr, count_destroy, GINT_TO_POINTER(42));
  ruk_mutual_binding_unbind(binding);
  EXPECT_EQ(destroyed, 1);
  g_object_set(a, "number", 50, nullptr);
  g_object_set(b, "number", 60, nullptr);
  // Each object keeps its own value, so unbinding has cut both directions.
  EXPECT_EQ(a->number, 50);
  EXPECT_EQ(b->number, 60);

  // Both ends on one object: its finalization ends the binding once.
  kal::test::LogCapture log;
  ruk_mutual_binding_new_full(a, "flag", a, "number", nullptr, nullptr, count_destroy, GINT_TO_POINTER(42));
  g_object_unref(a);
  // One call from the unbind above plus one for this binding; a notify for each of its two ends
  // would give 3.
  EXPECT_EQ(destroyed, 2);
  RukMutualBinding* same =
      ruk_mutual_binding_new_full(b, "flag", b, "number", nullptr, nullptr, count_destroy, GINT_TO_POINTER(42));
  ruk_mutual_binding_unbind(same);
  EXPECT_EQ(destroyed, 3);
  // With the binding gone, a nonzero number no longer turns into a TRUE flag on the same object.
  g_object_set(b, "number", 1, nullptr);
  EXPECT_FALSE(b->flag);
  g_object_unref(b);
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(log.messages().empty()) << log.dump();
}

}  // namespace
