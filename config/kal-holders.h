// Ownership holders for GLib references and memory.
//
// Every transfer of a reference is visible at the call site:
//   auto file = kal::adopt(dravik_vfs_path_new(...));   // takes the returned ref
//   auto view = kal::ref(widget);                        // adds one of its own
// Holders move cheaply; copying one adds a reference. get() lends the
// pointer, release() hands the reference back to C.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace kal {

// How a pointer type is referenced and released. GObject-derived types use
// the default; boxed records with counts of their own declare a
// specialisation with KAL_DEFINE_REF_TRAITS next to their type.
template <typename T>
struct RefTraits {
  static T* ref(T* p) { return static_cast<T*>(g_object_ref(p)); }
  static void unref(T* p) { g_object_unref(p); }
};

#define KAL_DEFINE_REF_TRAITS(Type, ref_fn, unref_fn)              \
  namespace kal {                                                  \
  template <>                                                      \
  struct RefTraits<Type> {                                         \
    static Type* ref(Type* p) { return ref_fn(p); }                \
    static void unref(Type* p) { unref_fn(p); }                    \
  };                                                               \
  }

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const Ref& other) : p_(other.p_ ? RefTraits<T>::ref(other.p_) : nullptr) {}
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~Ref() { reset(); }

  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  static Ref ref(T* p) { return adopt(p ? RefTraits<T>::ref(p) : nullptr); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() { return std::exchange(p_, nullptr); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) RefTraits<T>::unref(p);
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

template <typename T>
Ref<T> adopt(T* p) {
  return Ref<T>::adopt(p);
}

template <typename T>
Ref<T> ref(T* p) {
  return Ref<T>::ref(p);
}

// A widget the code keeps: takes over the floating reference (or adds one
// when it was sunk already), so the holder owns exactly one reference.
template <typename T>
Ref<T> sink(T* p) {
  return Ref<T>::adopt(p ? static_cast<T*>(g_object_ref_sink(p)) : nullptr);
}

// GLib-allocated memory.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
template <typename T>
using GMem = std::unique_ptr<T, GFreeDeleter>;
using GChars = std::unique_ptr<char, GFreeDeleter>;

inline GChars adopt_chars(char* s) { return GChars(s); }

struct GStrvDeleter {
  void operator()(char** v) const { g_strfreev(v); }
};
using GStrv = std::unique_ptr<char*, GStrvDeleter>;

// A GError out-parameter that frees what it collected.
class Error {
 public:
  Error() = default;
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  Error(Error&& other) noexcept : e_(std::exchange(other.e_, nullptr)) {}
  ~Error() { g_clear_error(&e_); }

  GError** out() {
    g_clear_error(&e_);
    return &e_;
  }
  GError* get() const { return e_; }
  GError* operator->() const { return e_; }
  explicit operator bool() const { return e_ != nullptr; }
  const char* message() const { return e_ ? e_->message : ""; }
  GError* release() { return std::exchange(e_, nullptr); }

 private:
  GError* e_ = nullptr;
};

// A main-loop source that is removed with its holder, so no callback
// outlives the object that owns it.
class Source {
 public:
  Source() = default;
  explicit Source(guint id) : id_(id) {}
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  Source(Source&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Source& operator=(Source&& other) noexcept {
    if (this != &other) {
      remove();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~Source() { remove(); }

  guint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void remove() {
    if (guint id = std::exchange(id_, 0)) g_source_remove(id);
  }
  // The source ended by itself (its callback returned FALSE).
  void forget() { id_ = 0; }

 private:
  guint id_ = 0;
};

// A signal connection that is disconnected with its holder.
class Connection {
 public:
  Connection() = default;
  Connection(gpointer instance, gulong id) : instance_(instance), id_(id) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept
      : instance_(std::exchange(o.instance_, nullptr)), id_(std::exchange(o.id_, 0)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      disconnect();
      instance_ = std::exchange(o.instance_, nullptr);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  ~Connection() { disconnect(); }

  void disconnect() {
    if (instance_ && id_ && g_signal_handler_is_connected(instance_, id_))
      g_signal_handler_disconnect(instance_, id_);
    instance_ = nullptr;
    id_ = 0;
  }
  gulong id() const { return id_; }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace kal
