// The ownership holders: reference counts through copies, moves, adoption
// and sinking; sources and connections that end before or after their
// holder; locks, descriptors and out-parameters.
#include "config/kal-holders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;

guint refs(gpointer object) { return G_OBJECT(object)->ref_count; }

TEST(Holders, ReferenceCounts) {
  struct Case {
    const char* name;
    bool floating;  // starts floating: the holders own the only reference
    guint held;     // references while the holders live, the test's own included
    void (*run)(GObject* object, guint* seen);
  };
  const Case cases[] = {
      {"adopt takes the returned reference", false, 2,
       [](GObject* o, guint* seen) {
         auto held = kal::adopt(G_OBJECT(g_object_ref(o)));
         *seen = refs(o);
       }},
      {"ref adds one", false, 2,
       [](GObject* o, guint* seen) {
         auto held = kal::ref(o);
         *seen = refs(o);
       }},
      {"copy adds one", false, 3,
       [](GObject* o, guint* seen) {
         auto a = kal::ref(o);
         auto b = a;
         EXPECT_EQ(a.get(), b.get());
         *seen = refs(o);
       }},
      {"copy assignment drops what it held", false, 3,
       [](GObject* o, guint* seen) {
         auto a = kal::ref(o);
         auto b = kal::ref(o);
         b = a;
         *seen = refs(o);
       }},
      {"move is free", false, 2,
       [](GObject* o, guint* seen) {
         auto a = kal::ref(o);
         auto b = std::move(a);
         EXPECT_FALSE(a);
         EXPECT_EQ(b.get(), o);
         *seen = refs(o);
       }},
      {"move assignment drops what it held", false, 2,
       [](GObject* o, guint* seen) {
         auto a = kal::ref(o);
         auto b = kal::ref(o);
         b = std::move(a);
         EXPECT_FALSE(a);
         *seen = refs(o);
       }},
      {"release hands the reference back", false, 2,
       [](GObject* o, guint* seen) {
         auto a = kal::ref(o);
         GObject* back = a.release();
         EXPECT_FALSE(a);
         *seen = refs(o);
         g_object_unref(back);
       }},
      {"reset drops it", false, 1,
       [](GObject* o, guint* seen) {
         auto a = kal::ref(o);
         a.reset();
         *seen = refs(o);
       }},
      {"out drops the old reference and adopts the new", false, 2,
       [](GObject* o, guint* seen) {
         auto held = kal::ref(o);
         auto fill = [o](GObject** out) { *out = G_OBJECT(g_object_ref(o)); };
         fill(kal::out(held));
         EXPECT_EQ(held.get(), o);
         *seen = refs(o);
       }},
      {"sink takes over a floating reference", true, 1,
       [](GObject* o, guint* seen) {
         auto held = kal::sink(o);
         EXPECT_FALSE(g_object_is_floating(o));
         *seen = refs(o);
       }},
      {"sink adds one to a sunk object", false, 2,
       [](GObject* o, guint* seen) {
         auto held = kal::sink(o);
         *seen = refs(o);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GObject* object = G_OBJECT(g_object_new(c.floating ? G_TYPE_INITIALLY_UNOWNED : G_TYPE_OBJECT, nullptr));
    gpointer alive = object;
    g_object_add_weak_pointer(object, &alive);
    guint seen = 0;
    c.run(object, &seen);
    EXPECT_EQ(seen, c.held);
    if (c.floating) {
      EXPECT_EQ(alive, nullptr) << "the holder's reference was the last";
    } else {
      ASSERT_NE(alive, nullptr);
      EXPECT_EQ(refs(object), 1u) << "every holder gave its reference back";
      g_object_unref(object);
      EXPECT_EQ(alive, nullptr);
    }
  }
}

TEST(Holders, OutFillsMemoryHolders) {
  kal::GStrv argv(g_strsplit("stale", " ", -1));
  kal::Error error;
  ASSERT_TRUE(g_shell_parse_argv("cp 'a b' c", nullptr, kal::out(argv), error.out())) << error.message();
  ASSERT_NE(argv, nullptr);
  ASSERT_EQ(g_strv_length(argv.get()), 3u);
  EXPECT_STREQ(argv.get()[1], "a b");

  // A call that stores nothing leaves the holder empty, not with what it
  // had before.
  kal::GChars text(g_strdup("stale"));
  auto store_nothing = [](char** out) { *out = nullptr; };
  store_nothing(kal::out(text));
  EXPECT_EQ(text, nullptr);
  gsize length = 0;
  EXPECT_FALSE(g_file_get_contents("/nonexistent/file", kal::out(text), &length, error.out()));
  EXPECT_EQ(text, nullptr);
}

TEST(Holders, ErrorsMoveAndReset) {
  kal::Error first;
  g_set_error_literal(first.out(), G_FILE_ERROR, G_FILE_ERROR_NOENT, "first");
  kal::Error second;
  g_set_error_literal(second.out(), G_FILE_ERROR, G_FILE_ERROR_EXIST, "second");
  second = std::move(first);  // drops "second"
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  EXPECT_STREQ(second.message(), "first");
  kal::Error third(std::move(second));
  EXPECT_FALSE(second);
  EXPECT_TRUE(g_error_matches(third.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
  third.reset();
  EXPECT_FALSE(third);
  EXPECT_STREQ(third.message(), "");
}

gboolean count_and_stop(gpointer data) {
  ++*static_cast<int*>(data);
  return FALSE;
}

void run_pending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(Holders, Sources) {
  int calls = 0;
  {
    kal::Source pending(g_idle_add(count_and_stop, &calls));
    EXPECT_NE(g_main_context_find_source_by_id(nullptr, pending.id()), nullptr);
  }
  run_pending();
  EXPECT_EQ(calls, 0) << "the holder removed its source";

  LogCapture log;
  {
    kal::Source finished(g_idle_add(count_and_stop, &calls));
    run_pending();
    ASSERT_EQ(calls, 1);
    finished.forget();
    EXPECT_FALSE(finished);
  }
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << "a forgotten source is not removed again\n" << log.dump();

  calls = 0;
  kal::Source kept(g_idle_add(count_and_stop, &calls));
  guint dropped = g_idle_add(count_and_stop, &calls);
  kal::Source other(dropped);
  other = std::move(kept);
  EXPECT_FALSE(kept);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, dropped), nullptr) << "move assignment removed the old source";
  run_pending();
  EXPECT_EQ(calls, 1);
  other.forget();
}

void count_call(GObject*, GParamSpec*, gpointer data) { ++*static_cast<int*>(data); }

TEST(Holders, ConnectionsEndingEitherWay) {
  enum class End { HolderFirst, InstanceFirst, MovedThenInstance, MoveAssignedThenInstance, DisconnectedElsewhere };
  struct Case {
    const char* name;
    End end;
  };
  const Case cases[] = {
      {"holder dies first", End::HolderFirst},
      {"instance dies first", End::InstanceFirst},
      {"moved, then the instance dies", End::MovedThenInstance},
      {"move-assigned, then the instance dies", End::MoveAssignedThenInstance},
      {"handler disconnected by hand first", End::DisconnectedElsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    int calls = 0;
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    auto emit = [object] { g_signal_emit_by_name(object, "notify", nullptr); };
    {
      kal::Connection connection(object, g_signal_connect(object, "notify", G_CALLBACK(count_call), &calls));
      ASSERT_TRUE(connection);
      emit();
      EXPECT_EQ(calls, 1);
      switch (c.end) {
        case End::HolderFirst:
          break;
        case End::InstanceFirst:
          g_object_unref(std::exchange(object, nullptr));
          EXPECT_FALSE(connection);
          EXPECT_EQ(connection.instance(), nullptr);
          break;
        case End::MovedThenInstance: {
          kal::Connection moved(std::move(connection));
          EXPECT_FALSE(connection);
          EXPECT_EQ(moved.instance(), object);
          g_object_unref(std::exchange(object, nullptr));
          EXPECT_FALSE(moved);
          break;
        }
        case End::MoveAssignedThenInstance: {
          GObject* other = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
          int other_calls = 0;
          kal::Connection target(other, g_signal_connect(other, "notify", G_CALLBACK(count_call), &other_calls));
          target = std::move(connection);
          g_signal_emit_by_name(other, "notify", nullptr);
          EXPECT_EQ(other_calls, 0) << "the assigned-to holder let go of its old handler";
          g_object_unref(other);
          g_object_unref(std::exchange(object, nullptr));
          EXPECT_FALSE(target);
          break;
        }
        case End::DisconnectedElsewhere:
          g_signal_handler_disconnect(object, connection.id());
          break;
      }
    }
    if (object) {
      emit();
      EXPECT_EQ(calls, 1) << "the handler left with its holder";
      g_object_unref(object);
    }
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0) << log.dump();
  }
}

TEST(Holders, MutexLockHoldsForItsScope) {
  GMutex mutex;
  g_mutex_init(&mutex);
  // Tried from another thread: a GMutex is not recursive.
  auto free_elsewhere = [&mutex] {
    GThread* thread = g_thread_new("trylock", [](gpointer m) -> gpointer {
      gboolean got = g_mutex_trylock(static_cast<GMutex*>(m));
      if (got) g_mutex_unlock(static_cast<GMutex*>(m));
      return GINT_TO_POINTER(got);
    }, &mutex);
    return GPOINTER_TO_INT(g_thread_join(thread)) != 0;
  };
  {
    kal::MutexLock lock(&mutex);
    EXPECT_FALSE(free_elsewhere());
  }
  EXPECT_TRUE(free_elsewhere());
  g_mutex_clear(&mutex);
}

bool is_open(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

TEST(Holders, FileDescriptors) {
  int fd = -1;
  {
    kal::Fd held(open("/dev/null", O_RDONLY | O_CLOEXEC));
    fd = held.get();
    ASSERT_TRUE(is_open(fd));
  }
  EXPECT_FALSE(is_open(fd)) << "closed with its holder";

  kal::Fd first(open("/dev/null", O_RDONLY | O_CLOEXEC));
  fd = first.get();
  kal::Fd second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), fd);
  EXPECT_TRUE(is_open(fd)) << "a move does not close";

  int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
  second.reset(other);
  EXPECT_FALSE(is_open(fd)) << "reset closes what it held";
  EXPECT_TRUE(is_open(other));

  int released = second.release();
  EXPECT_FALSE(second);
  EXPECT_TRUE(is_open(released));
  kal::Fd closing(released);
  EXPECT_TRUE(closing.close());
  EXPECT_FALSE(is_open(released));
  EXPECT_FALSE(closing);
  EXPECT_TRUE(closing.close()) << "an empty holder has nothing to report";
}

}  // namespace
