// The thumbnail generator: its queue (newest first, replaced and running
// requests, the limit), what a delivery leaves on the files, batches,
// refreshes of stubs, and finalization while its worker is busy.
#include "app/core/dravik-thumbnail-generator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "tests/app/core/file-fixture.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "widgets/ruk-md5.h"

namespace kal::test {
namespace {

std::vector<DravikFile*> files_of(GList* list) {
  std::vector<DravikFile*> files;
  for (GList* l = list; l != nullptr; l = l->next) files.push_back(DRAVIK_FILE(l->data));
  return files;
}

class GeneratorTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    quark = g_quark_from_static_string("kaltest-thumbnail");
  }

  // A thumbnailer for text files that waits until the gate is opened, so
  // that requests stay where a test wants them.
  Ref<DravikVfsThumbFactory> gated_factory() {
    auto picture = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 48));
    gdk_pixbuf_fill(picture.get(), 0x2060a0ff);
    const std::string png = path("picture.png");
    EXPECT_TRUE(gdk_pixbuf_save(picture.get(), png.c_str(), "png", nullptr, NULL));
    const std::string script = write_file("bin/gated.sh",
                                          "#!/bin/sh\nwhile [ ! -e '" + gate() + "' ]; do sleep 0.02; done\ncp '" +
                                              png + "' \"$1\"\n",
                                          0755);
    write_file("home/.local/share/thumbnailers/gated.desktop",
               "[Desktop Entry]\nType=X-Thumbnailer\nMimeType=text/plain;\nX-Thumbnailer-Exec=" + script + " %o\n");
    return adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_NORMAL));
  }
  std::string gate() { return path("gate"); }
  // The normal cache file of a file in the home folder.
  std::string cached(const std::string& name) {
    kal::GChars digest(ruk_str_get_md5_str(("file://" + home() + "/" + name).c_str()));
    return home() + "/.cache/thumbnails/normal/" + digest.get() + ".png";
  }
  void open_gate() { write_file("gate", ""); }

  Ref<DravikFile> text_file(const std::string& name) { return file_for(make_file(name, "words\n")); }

  // Waits (without running the main loop) until the worker is idle.
  static bool worker_idle(DravikThumbnailGenerator* generator) {
    for (int i = 0; i < 1000; ++i) {
      DravikFile* running = nullptr;
      GList* waiting = _dravik_thumbnail_generator_list_waiting(generator, &running);
      const bool idle = waiting == nullptr && running == nullptr;
      dravik_file_list_free(waiting);
      if (running != nullptr) g_object_unref(running);
      if (idle) return true;
      g_usleep(10000);
    }
    return false;
  }

  // Waits until the worker is busy with FILE.
  static bool running(DravikThumbnailGenerator* generator, DravikFile* file) {
    for (int i = 0; i < 1000; ++i) {
      DravikFile* in_progress = nullptr;
      dravik_file_list_free(_dravik_thumbnail_generator_list_waiting(generator, &in_progress));
      if (in_progress != nullptr) g_object_unref(in_progress);
      if (in_progress == file) return true;
      g_usleep(10000);
    }
    return false;
  }

  static const DravikVfsImageMetaData* meta(DravikFile* file) {
    return static_cast<const DravikVfsImageMetaData*>(g_object_get_data(G_OBJECT(file), "dravik-vfs-image-meta-data"));
  }
  GdkPixbuf* delivered(DravikFile* file) const {
    return static_cast<GdkPixbuf*>(g_object_get_qdata(G_OBJECT(file), quark));
  }

  GQuark quark = 0;
};

TEST_F(GeneratorTest, NewestFirstWithReplacedAndRunningRequests) {
  auto generator = adopt(dravik_thumbnail_generator_new(gated_factory().get()));
  auto a = text_file("a.txt"), b = text_file("b.txt"), c = text_file("c.txt");
  SignalCount a_changed(a.get(), "changed");
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), a.get(), nullptr, quark, -1);
  ASSERT_TRUE(running(generator.get(), a.get()));
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), b.get(), nullptr, quark, -1);
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), c.get(), nullptr, quark, -1);
  // Queued again while it waits: one request, at the head.
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), b.get(), nullptr, quark, -1);
  // Queued again while it is worked on: the new request is dropped.
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), a.get(), nullptr, quark, -1);

  DravikFile* in_progress = nullptr;
  GList* waiting = _dravik_thumbnail_generator_list_waiting(generator.get(), &in_progress);
  EXPECT_EQ(files_of(waiting), (std::vector<DravikFile*>{b.get(), c.get()}));
  EXPECT_EQ(in_progress, a.get());
  dravik_file_list_free(waiting);
  g_object_unref(in_progress);

  open_gate();
  ASSERT_TRUE(wait_for([&] { return meta(a.get()) && meta(b.get()) && meta(c.get()); }));
  for (DravikFile* f : {a.get(), b.get(), c.get()}) {
    ASSERT_NE(delivered(f), nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(delivered(f)), 64);
    // No image file: the record is there, not valid.
    EXPECT_EQ(meta(f)->valid, 0);
  }
  EXPECT_EQ(a_changed.count, 1);
}

// With limit 8, ten waiting requests and an eleventh: the seven newest
// wait on, with the one in progress; the others' targets may be asked for
// again.
TEST_F(GeneratorTest, TheLimitDropsWhatScrolledAway) {
  auto generator = adopt(dravik_thumbnail_generator_new(gated_factory().get()));
  auto first = text_file("first.txt");
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), first.get(), nullptr, quark, -1);
  ASSERT_TRUE(running(generator.get(), first.get()));
  std::vector<Ref<DravikFile>> files;
  for (int i = 0; i < 11; ++i) {
    files.push_back(text_file("f" + std::to_string(i) + ".txt"));
    dravik_file_set_thumb_state(files.back().get(), DRAVIK_FILE_THUMB_STATE_LOADING);
    dravik_thumbnail_generator_queue_thumbnail(generator.get(), files.back().get(), nullptr, quark, i < 10 ? 0 : 8);
  }
  DravikFile* in_progress = nullptr;
  GList* waiting = _dravik_thumbnail_generator_list_waiting(generator.get(), &in_progress);
  std::vector<DravikFile*> expected;
  for (int i = 10; i >= 4; --i) expected.push_back(files[size_t(i)].get());
  EXPECT_EQ(files_of(waiting), expected);
  EXPECT_EQ(in_progress, first.get());
  dravik_file_list_free(waiting);
  g_object_unref(in_progress);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(dravik_file_get_thumb_state(files[size_t(i)].get()),
              i < 4 ? DRAVIK_FILE_THUMB_STATE_UNKNOWN : DRAVIK_FILE_THUMB_STATE_LOADING)
        << i;
  open_gate();
  ASSERT_TRUE(wait_for([&] { return meta(files[4].get()) != nullptr; }));
}

// Results that finished while the main loop was busy come as one batch:
// one "files-changed" of the broadcaster and no single "file-changed".
TEST_F(GeneratorTest, ResultsArriveAsOneBatch) {
  auto broadcaster = adopt(dravik_file_monitor_get_default());
  SignalCount single(broadcaster.get(), "file-changed");
  guint batch_size = 0;
  int batches = 0;
  auto on_batch = +[](DravikFileMonitor*, GList* files, gpointer data) {
    auto* counts = static_cast<std::pair<int*, guint*>*>(data);
    ++*counts->first;
    *counts->second = g_list_length(files);
  };
  std::pair<int*, guint*> counts{&batches, &batch_size};
  Connection batch(broadcaster.get(), g_signal_connect(broadcaster.get(), "files-changed", G_CALLBACK(on_batch), &counts));

  auto generator = adopt(dravik_thumbnail_generator_new(gated_factory().get()));
  open_gate();
  std::vector<Ref<DravikFile>> files;
  for (const char* name : {"x.txt", "y.txt", "z.txt"}) {
    files.push_back(text_file(name));
    dravik_thumbnail_generator_queue_thumbnail(generator.get(), files.back().get(), nullptr, quark, -1);
  }
  ASSERT_TRUE(worker_idle(generator.get()));
  ASSERT_TRUE(wait_for([&] { return batches > 0; }));
  EXPECT_EQ(batches, 1);
  EXPECT_EQ(batch_size, 3u);
  EXPECT_EQ(single.count, 0);
  for (auto& f : files) EXPECT_NE(delivered(f.get()), nullptr);
}

// Without a factory no thumbnail is made, even when one is asked for; image
// sizes are probed all the same, and a header that cannot be read leaves a
// record that says so.
TEST_F(GeneratorTest, WithoutAFactoryImagesAreOnlyProbed) {
  auto generator = adopt(dravik_thumbnail_generator_new(nullptr));
  auto picture = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 300, 200));
  gdk_pixbuf_fill(picture.get(), 0);
  const std::string png = home() + "/picture.png";
  ASSERT_TRUE(gdk_pixbuf_save(picture.get(), png.c_str(), "png", nullptr, NULL));
  auto image = file_for(png);
  auto broken = file_for(make_file("broken.png", "\x89PNG but no more"));
  auto text = text_file("notes.txt");
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), image.get(), nullptr, quark, -1);
  dravik_thumbnail_generator_queue_file(generator.get(), broken.get(), 2048);
  dravik_thumbnail_generator_queue_file(generator.get(), text.get(), 2048);
  ASSERT_TRUE(wait_for([&] { return meta(image.get()) && meta(broken.get()) && meta(text.get()); }));
  EXPECT_EQ(delivered(image.get()), nullptr);
  EXPECT_EQ(meta(image.get())->width, 300);
  EXPECT_EQ(meta(image.get())->height, 200);
  EXPECT_EQ(meta(image.get())->valid, 1);
  EXPECT_EQ(meta(broken.get())->valid, 0);
  EXPECT_EQ(meta(broken.get())->width, 0);
  EXPECT_EQ(meta(text.get())->valid, 0);
}

// A file that nobody holds any more is skipped: it is delivered with an
// empty record and no thumbnail.
TEST_F(GeneratorTest, FilesNobodyHoldsAreSkipped) {
  auto generator = adopt(dravik_thumbnail_generator_new(gated_factory().get()));
  auto blocker = text_file("blocker.txt");
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), blocker.get(), nullptr, quark, -1);
  ASSERT_TRUE(running(generator.get(), blocker.get()));
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), text_file("released.txt").get(), nullptr, quark, -1);

  // Seen on its way out, in the batch of changes.
  auto broadcaster = adopt(dravik_file_monitor_get_default());
  struct Seen {
    GQuark quark;
    bool delivered = false, thumbnail = false, empty_record = false;
  } seen{quark};
  auto on_batch = +[](DravikFileMonitor*, GList* files, Seen* seen) {
    for (GList* l = files; l != nullptr; l = l->next) {
      auto* f = DRAVIK_FILE(l->data);
      if (g_strcmp0(dravik_vfs_path_get_name(f->info->path), "released.txt") != 0) continue;
      seen->delivered = true;
      seen->thumbnail = g_object_get_qdata(G_OBJECT(f), seen->quark) != nullptr;
      const DravikVfsImageMetaData zero{};
      auto* record = g_object_get_data(G_OBJECT(f), "dravik-vfs-image-meta-data");
      seen->empty_record = record != nullptr && memcmp(record, &zero, sizeof zero) == 0;
    }
  };
  Connection batch(broadcaster.get(), g_signal_connect(broadcaster.get(), "files-changed", G_CALLBACK(on_batch), &seen));
  open_gate();
  ASSERT_TRUE(wait_for([&] { return seen.delivered; }));
  EXPECT_FALSE(seen.thumbnail);
  EXPECT_TRUE(seen.empty_record);
  EXPECT_FALSE(g_file_test(cached("released.txt").c_str(), G_FILE_TEST_EXISTS)) << "no work was done";
  EXPECT_TRUE(g_file_test(cached("blocker.txt").c_str(), G_FILE_TEST_EXISTS));
}

// A thumbnail made from another file (a larger thumbnail's) for a target
// that is held: the source is held by the request alone, and served.
TEST_F(GeneratorTest, ASourceHeldOnlyByTheRequestIsServed) {
  auto generator = adopt(dravik_thumbnail_generator_new(gated_factory().get()));
  open_gate();
  auto target = text_file("target.txt");
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), text_file("source.txt").get(), target.get(), quark, -1);
  ASSERT_TRUE(wait_for([&] { return meta(target.get()) != nullptr; }));
  ASSERT_NE(delivered(target.get()), nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(delivered(target.get())), 64);
  EXPECT_TRUE(g_file_test(cached("source.txt").c_str(), G_FILE_TEST_EXISTS));
}

// A stub from a fast listing is read in full by the worker; the delivery
// puts the new information in place.
TEST_F(GeneratorTest, StubsAreReadInTheWorker) {
  make_file("listed.txt", "some words\n");
  auto folder = path_for(home());
  GList* infos = dravik_vfs_list_directory_fast(folder.get(), nullptr);
  Ref<DravikFile> stub;
  for (GList* l = infos; l != nullptr; l = l->next) {
    auto* info = static_cast<DravikVfsInfo*>(l->data);
    if (g_strcmp0(dravik_vfs_path_get_name(info->path), "listed.txt") == 0)
      stub = adopt(dravik_file_get_for_info(info));
  }
  dravik_vfs_info_list_free(infos);
  ASSERT_TRUE(stub);
  ASSERT_NE(stub->info->flags & DRAVIK_VFS_INFO_FLAG_FAST, 0u);
  SignalCount changed(stub.get(), "changed");
  auto generator = adopt(dravik_thumbnail_generator_new(nullptr));
  dravik_thumbnail_generator_queue_file(generator.get(), stub.get(), 2048);
  ASSERT_TRUE(wait_for([&] { return changed.count > 0; }));
  EXPECT_EQ(stub->info->flags & DRAVIK_VFS_INFO_FLAG_FAST, 0u);
  EXPECT_EQ(stub->info->size, 11u);
  ASSERT_NE(stub->info->mime_info, nullptr);
  EXPECT_STREQ(dravik_vfs_mime_info_get_name(stub->info->mime_info), "text/plain");
}

// Finalization waits for the thumbnail in the making, then frees the queue;
// nothing of it is delivered.
TEST_F(GeneratorTest, FinalizingWaitsForTheWorker) {
  auto generator = adopt(dravik_thumbnail_generator_new(gated_factory().get()));
  auto busy = text_file("busy.txt"), waiting = text_file("waiting.txt");
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), busy.get(), nullptr, quark, -1);
  ASSERT_TRUE(running(generator.get(), busy.get()));
  dravik_thumbnail_generator_queue_thumbnail(generator.get(), waiting.get(), nullptr, quark, -1);
  std::thread opener([this] {
    g_usleep(200000);
    open_gate();
  });
  generator.reset();
  opener.join();
  // The running request was finished: its thumbnail is in the cache.
  EXPECT_TRUE(g_file_test(cached("busy.txt").c_str(), G_FILE_TEST_EXISTS));
  // Nothing is pending.
  for (gint64 end = g_get_monotonic_time() + 300000; g_get_monotonic_time() < end;) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  EXPECT_EQ(meta(busy.get()), nullptr);
  EXPECT_EQ(meta(waiting.get()), nullptr);
}

// Generators made and released while their workers run, over and over: the
// sanitizer build proves no request is used after it was freed.
TEST_F(GeneratorTest, MadeAndReleasedWhileWorking) {
  std::vector<Ref<DravikFile>> files;
  for (int i = 0; i < 4; ++i) {
    auto picture = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40 + i, 30));
    gdk_pixbuf_fill(picture.get(), 0x804020ff);
    const std::string png = home() + "/p" + std::to_string(i) + ".png";
    ASSERT_TRUE(gdk_pixbuf_save(picture.get(), png.c_str(), "png", nullptr, NULL));
    files.push_back(file_for(png));
  }
  files.push_back(text_file("plain.txt"));
  auto factory = adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_NORMAL));
  int delivered_some = 0;
  for (int round = 0; round < 1000; ++round) {
    auto generator = adopt(dravik_thumbnail_generator_new(round % 3 == 0 ? nullptr : factory.get()));
    for (size_t i = 0; i <= size_t(round % 5); ++i) {
      DravikFile* f = files[(size_t(round) + i) % files.size()].get();
      if (round % 2 == 0)
        dravik_thumbnail_generator_queue_thumbnail(generator.get(), f, nullptr, quark, 3);
      else
        dravik_thumbnail_generator_queue_file(generator.get(), f, 3);
    }
    // Now and then the worker gets some way, or a delivery is pending.
    if (round % 7 == 0) g_usleep(500);
    if (round % 11 == 0) {
      g_main_context_iteration(nullptr, FALSE);
      if (meta(files[0].get()) != nullptr) ++delivered_some;
    }
  }
  SUCCEED() << delivered_some;
}

}  // namespace
}  // namespace kal::test
