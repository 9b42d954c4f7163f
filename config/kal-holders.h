// Ownership holders for GLib references and memory.
//
// Every transfer of a reference is visible at the call site:
//   auto file = kal::adopt(dravik_vfs_path_new(...));   // takes the returned ref
//   auto view = kal::ref(widget);                        // adds one of its own
// Holders move cheaply; copying one adds a reference. get() lends the
// pointer, release() hands the reference back to C.
#pragma once

#include <glib-object.h>
#include <unistd.h>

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
  Error& operator=(Error&& other) noexcept {
    if (this != &other) {
      g_clear_error(&e_);
      e_ = std::exchange(other.e_, nullptr);
    }
    return *this;
  }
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
  void reset() { g_clear_error(&e_); }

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

// A signal connection that is disconnected with its holder. The holder
// watches its instance through a weak pointer, so an instance that dies
// first (its handlers die with it) leaves an empty holder behind instead of
// one that would read freed memory. Main thread only, like the weak pointer.
class Connection {
 public:
  Connection() = default;
  Connection(gpointer instance, gulong id) : instance_(instance), id_(id) { watch(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept : instance_(o.instance_), id_(o.id_) {
    o.unwatch();
    o.instance_ = nullptr;
    o.id_ = 0;
    watch();
  }
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      disconnect();
      instance_ = o.instance_;
      id_ = o.id_;
      o.unwatch();
      o.instance_ = nullptr;
      o.id_ = 0;
      watch();
    }
    return *this;
  }
  ~Connection() { disconnect(); }

  void disconnect() {
    if (instance_ && id_ && g_signal_handler_is_connected(instance_, id_))
      g_signal_handler_disconnect(instance_, id_);
    unwatch();
    instance_ = nullptr;
    id_ = 0;
  }
  // The handler was disconnected elsewhere; the holder lets go without
  // touching it.
  void forget() {
    unwatch();
    instance_ = nullptr;
    id_ = 0;
  }
  gulong id() const { return id_; }
  // The instance while it lives; null once it died or the holder let go.
  gpointer instance() const { return instance_; }
  explicit operator bool() const { return instance_ != nullptr && id_ != 0; }

 private:
  // The weak pointer is registered at the holder's own address, so a move
  // hands it over.
  void watch() {
    if (instance_) g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  void unwatch() {
    if (instance_) g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
  }

  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// Holds a GMutex for a scope.
class MutexLock {
 public:
  explicit MutexLock(GMutex* mutex) : mutex_(mutex) { g_mutex_lock(mutex_); }
  ~MutexLock() { g_mutex_unlock(mutex_); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  GMutex* mutex_;
};

// An open file descriptor, closed with its holder. Where the result of the
// close matters (a file just written), call close() and look at it.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { close(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    close();
    fd_ = fd;
  }
  // Closes now; false when close(2) reported an error (a write that did not
  // reach the disk). The descriptor is gone either way: close is never
  // retried on Linux.
  bool close() {
    int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

// An out-parameter that fills a holder: f(kal::out(argv)) passes a fresh
// pointer to f and hands what f stored to the holder at the end of the full
// expression; what the holder had before is dropped first. So read the
// holder after the statement, not in the same expression as the call.
template <typename Holder, typename Pointer>
class OutParam {
 public:
  explicit OutParam(Holder& holder) : holder_(holder) { holder_ = Holder(); }
  ~OutParam() { store(holder_, p_); }
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;

  operator Pointer*() && { return &p_; }

 private:
  template <typename T, typename D>
  static void store(std::unique_ptr<T, D>& holder, Pointer p) { holder.reset(p); }
  template <typename T>
  static void store(Ref<T>& holder, Pointer p) { holder = Ref<T>::adopt(p); }

  Holder& holder_;
  Pointer p_ = nullptr;
};

template <typename T, typename D>
OutParam<std::unique_ptr<T, D>, typename std::unique_ptr<T, D>::pointer> out(std::unique_ptr<T, D>& holder) {
  return OutParam<std::unique_ptr<T, D>, typename std::unique_ptr<T, D>::pointer>(holder);
}

template <typename T>
OutParam<Ref<T>, T*> out(Ref<T>& holder) {
  return OutParam<Ref<T>, T*>(holder);
}

}  // namespace kal

// GLib's own counted records.
KAL_DEFINE_REF_TRAITS(GKeyFile, g_key_file_ref, g_key_file_unref)
KAL_DEFINE_REF_TRAITS(GHashTable, g_hash_table_ref, g_hash_table_unref)
KAL_DEFINE_REF_TRAITS(GPtrArray, g_ptr_array_ref, g_ptr_array_unref)
KAL_DEFINE_REF_TRAITS(GArray, g_array_ref, g_array_unref)
