#include "app/core/dravik-thumbnail-generator.h"

#include <errno.h>
#include <gdk/gdk.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/core/dravik-file-monitor.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-file-info.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

constexpr char kImageMetaData[] = "dravik-vfs-image-meta-data";
// The thumbnailer's nice value: the worker yields to the window.
constexpr int kWorkerNice = 5;

enum RequestFlags : guint {
  // Taken by the worker: never dropped or replaced.
  REQUEST_IN_PROGRESS = 1 << 0,
  REQUEST_WANTS_THUMBNAIL = 1 << 1,
};

// One request, owned by whichever list holds it.
struct Request {
  DravikVfsImageMetaData meta;
  DravikFile* file;    // what the work is done on
  DravikFile* target;  // what receives the results; FILE unless named
  // Taken at queue time: the worker never touches the file objects.
  DravikVfsInfo* info;
  // The target's own, when it is not FILE: the size record describes the
  // target (a thumbnail made from a larger thumbnail is not that image).
  DravikVfsInfo* target_info;
  DravikFileDeferredReload file_reload;
  DravikFileDeferredReload target_reload;
  GQuark quark;  // 0: the thumbnail is not kept
  GdkPixbuf* pixbuf;
  guint flags;
};

// Main thread: requests hold file objects.
void request_free(Request* r) {
  dravik_file_deferred_reload_clear(&r->file_reload);
  dravik_file_deferred_reload_clear(&r->target_reload);
  if (r->pixbuf != nullptr) g_object_unref(r->pixbuf);
  dravik_vfs_info_unref(r->info);
  if (r->target_info != nullptr) dravik_vfs_info_unref(r->target_info);
  g_object_unref(r->target);
  g_object_unref(r->file);
  g_free(r);
}

void request_list_free(GList* requests) {
  g_list_free_full(requests, reinterpret_cast<GDestroyNotify>(request_free));
}

// Everything that is not plain C.
//
// The queue lock guards both lists, the idle id, the cancelled flag and the
// thread. Finalization joins the worker before it frees anything: the
// worker may have taken a request off the head and not yet begun on it, so
// waiting only for the request it is busy with would free that one under
// its feet.
struct Private {
  kal::Ref<DravikVfsThumbFactory> factory;
  GMutex queue_lock;
  GCond request_cond;
  GThread* thread = nullptr;
  guint idle_id = 0;
  GList* requests = nullptr;  // waiting and in progress, newest first
  GList* replies = nullptr;   // finished, the last finished first
  bool cancelled = false;
};

}  // namespace

struct _DravikThumbnailGenerator {
  GObject parent;
  Private* priv;
};

G_DEFINE_TYPE(DravikThumbnailGenerator, dravik_thumbnail_generator, G_TYPE_OBJECT)

namespace {

// The worker thread: everything it touches is the request's own (copied
// information, private paths), the thumbnail factory, the file system and
// the files' reference counts, read only.
void process(Private* p, Request* r) {
  DravikVfsInfo* reloaded = dravik_file_deferred_reload_load(&r->file_reload);
  DravikVfsInfo* target_reloaded = dravik_file_deferred_reload_load(&r->target_reload);
  const DravikVfsInfo* info = reloaded != nullptr ? reloaded : r->info;
  const DravikVfsInfo* measured = r->target_info == nullptr ? info
                                  : target_reloaded != nullptr ? target_reloaded
                                                               : r->target_info;
  if (info->type != DRAVIK_VFS_FILE_TYPE_REGULAR && info->type != DRAVIK_VFS_FILE_TYPE_DIRECTORY) return;
  // Results that nobody would see are not worked for: the target has no
  // holder but the request. (A source other than the target, such as the
  // file of a larger thumbnail that a smaller one is made from, is held by
  // the request alone: judged by its own count, such a request would never
  // be served and its icon ordered again at every redraw.)
  const gint holders = g_atomic_int_get(&G_OBJECT(r->target)->ref_count);
  if (holders <= (r->file == r->target ? 2 : 1)) return;

  const bool wants = (r->flags & REQUEST_WANTS_THUMBNAIL) != 0;
  if (wants && p->factory) {
    // What the factory reads off the source describes the target only when
    // they are one file.
    DravikVfsImageMetaData scratch;
    DravikVfsImageMetaData* record = measured == info ? &r->meta : &scratch;
    GdkPixbuf* pixbuf = dravik_vfs_thumb_factory_generate_thumbnail_wmeta_at(p->factory.get(), info, nullptr,
                                                                             record, sizeof *record);
    if (r->quark != 0)
      r->pixbuf = pixbuf;
    else if (pixbuf != nullptr)
      g_object_unref(pixbuf);
  }
  if (wants && r->meta.valid) return;
  const gchar* mime =
      measured->mime_info != nullptr ? dravik_vfs_mime_info_get_name(measured->mime_info) : nullptr;
  if (mime == nullptr || !g_str_has_prefix(mime, "image/")) return;
  kal::GChars filename(dravik_vfs_path_dup_string(measured->path));
  gint width = 0, height = 0;
  if (filename != nullptr && gdk_pixbuf_get_file_info(filename.get(), &width, &height) != nullptr && width > 0 &&
      height > 0) {
    r->meta.width = width;
    r->meta.height = height;
    r->meta.valid = 1;
  } else {
    r->meta.width = r->meta.height = r->meta.valid = 0;
  }
}

gboolean deliver(gpointer data);

gpointer worker(gpointer data) {
  auto* self = static_cast<DravikThumbnailGenerator*>(data);
  Private* p = self->priv;
  errno = 0;
  const int nice_now = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) (void)setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), MIN(nice_now + kWorkerNice, 19));

  g_mutex_lock(&p->queue_lock);
  for (;;) {
    while (!p->cancelled && p->requests == nullptr) g_cond_wait(&p->request_cond, &p->queue_lock);
    if (p->cancelled) break;
    // The newest: what is on screen now.
    auto* r = static_cast<Request*>(p->requests->data);
    r->flags |= REQUEST_IN_PROGRESS;
    g_mutex_unlock(&p->queue_lock);
    process(p, r);
    g_mutex_lock(&p->queue_lock);
    // Cancelled meanwhile: the request stays where it is, finalization
    // frees it once this thread has ended.
    if (p->cancelled) break;
    p->requests = g_list_remove(p->requests, r);
    p->replies = g_list_prepend(p->replies, r);
    if (p->idle_id == 0) p->idle_id = g_idle_add_full(G_PRIORITY_LOW, deliver, self, nullptr);
  }
  g_mutex_unlock(&p->queue_lock);
  return nullptr;
}

// The batch of finished requests, in the main thread, as one batch of file
// changes.
gboolean deliver(gpointer data) {
  auto* self = static_cast<DravikThumbnailGenerator*>(data);
  Private* p = self->priv;
  // A handler of "changed" may drop the last reference.
  g_object_ref(self);
  g_mutex_lock(&p->queue_lock);
  GList* replies = p->replies;
  p->replies = nullptr;
  p->idle_id = 0;
  g_mutex_unlock(&p->queue_lock);

  gdk_threads_enter();
  dravik_file_monitor_freeze_thaw(TRUE);
  for (GList* l = replies; l != nullptr; l = l->next) {
    auto* r = static_cast<Request*>(l->data);
    if ((r->flags & REQUEST_WANTS_THUMBNAIL) != 0 && r->pixbuf != nullptr && r->quark != 0) {
      g_object_set_qdata_full(G_OBJECT(r->target), r->quark, r->pixbuf, g_object_unref);
      r->pixbuf = nullptr;
    }
    g_object_set_data_full(G_OBJECT(r->target), kImageMetaData, g_memdup2(&r->meta, sizeof r->meta), g_free);
    const gboolean replaced = dravik_file_deferred_reload_apply(&r->file_reload, r->file);
    dravik_file_deferred_reload_apply(&r->target_reload, r->target);
    dravikx_file_info_changed(DRAVIKX_FILE_INFO(r->target));
    if (r->file != r->target && replaced) dravikx_file_info_changed(DRAVIKX_FILE_INFO(r->file));
  }
  request_list_free(replies);
  dravik_file_monitor_freeze_thaw(FALSE);
  gdk_threads_leave();
  g_object_unref(self);
  return FALSE;
}

void queue(DravikThumbnailGenerator* self, DravikFile* file, DravikFile* target, GQuark quark, bool wants,
           gint limit) {
  Private* p = self->priv;
  auto* r = g_new0(Request, 1);
  r->file = DRAVIK_FILE(g_object_ref(file));
  r->target = DRAVIK_FILE(g_object_ref(target));
  r->info = dravik_vfs_info_copy(file->info);
  if (target != file) r->target_info = dravik_vfs_info_copy(target->info);
  dravik_file_deferred_reload_init(&r->file_reload, file);
  dravik_file_deferred_reload_init(&r->target_reload, target != file ? target : nullptr);
  r->quark = quark;
  r->flags = wants ? guint(REQUEST_WANTS_THUMBNAIL) : 0u;

  // Released after the lock: releasing a file may run its handlers.
  GList* dropped = nullptr;
  g_mutex_lock(&p->queue_lock);
  for (GList* l = p->requests; l != nullptr; l = l->next) {
    auto* old = static_cast<Request*>(l->data);
    if (old->file != file) continue;
    if ((old->flags & REQUEST_IN_PROGRESS) != 0) {
      g_mutex_unlock(&p->queue_lock);
      request_free(r);
      return;
    }
    p->requests = g_list_delete_link(p->requests, l);
    dropped = g_list_prepend(dropped, old);
    break;
  }
  p->requests = g_list_prepend(p->requests, r);

  // Requests for items that scrolled away: the limit - 1 newest stay, and
  // the one in progress wherever it is.
  GList* reset = nullptr;
  if (limit > 0 && g_list_length(p->requests) > guint(limit)) {
    for (GList* l = g_list_nth(p->requests, guint(limit - 1)); l != nullptr;) {
      GList* next = l->next;
      auto* old = static_cast<Request*>(l->data);
      if ((old->flags & REQUEST_IN_PROGRESS) == 0) {
        p->requests = g_list_delete_link(p->requests, l);
        dropped = g_list_prepend(dropped, old);
        reset = g_list_prepend(reset, old->target);
      }
      l = next;
    }
  }

  if (p->thread == nullptr) {
    kal::Error error;
    p->thread = g_thread_try_new("thumbnails", worker, self, error.out());
    if (p->thread == nullptr) g_warning("Failed to launch thumbnail generator thread: %s", error.message());
  }
  g_cond_signal(&p->request_cond);
  g_mutex_unlock(&p->queue_lock);

  // The next icon request queues them again.
  for (GList* l = reset; l != nullptr; l = l->next)
    dravik_file_set_thumb_state(DRAVIK_FILE(l->data), DRAVIK_FILE_THUMB_STATE_UNKNOWN);
  g_list_free(reset);
  request_list_free(dropped);
}

}  // namespace

static void dravik_thumbnail_generator_init(DravikThumbnailGenerator* self) {
  self->priv = new Private();
  g_mutex_init(&self->priv->queue_lock);
  g_cond_init(&self->priv->request_cond);
}

static void dravik_thumbnail_generator_finalize(GObject* object) {
  Private* p = DRAVIK_THUMBNAIL_GENERATOR(object)->priv;
  g_mutex_lock(&p->queue_lock);
  p->cancelled = true;
  GThread* thread = p->thread;
  p->thread = nullptr;
  g_cond_broadcast(&p->request_cond);
  g_mutex_unlock(&p->queue_lock);
  // The request being worked on is finished first; nothing of the batch is
  // delivered.
  if (thread != nullptr) g_thread_join(thread);
  if (p->idle_id != 0) g_source_remove(p->idle_id);
  request_list_free(p->requests);
  request_list_free(p->replies);
  g_cond_clear(&p->request_cond);
  g_mutex_clear(&p->queue_lock);
  delete p;
  G_OBJECT_CLASS(dravik_thumbnail_generator_parent_class)->finalize(object);  // last
}

static void dravik_thumbnail_generator_class_init(DravikThumbnailGeneratorClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_thumbnail_generator_finalize;
}

DravikThumbnailGenerator* dravik_thumbnail_generator_new(DravikVfsThumbFactory* factory) {
  kal_return_val_if_fail(factory == NULL || DRAVIK_VFS_IS_THUMB_FACTORY (factory), NULL);
  auto* self = DRAVIK_THUMBNAIL_GENERATOR(g_object_new(DRAVIK_TYPE_THUMBNAIL_GENERATOR, nullptr));
  if (factory != nullptr) self->priv->factory = kal::ref(factory);
  return self;
}

void dravik_thumbnail_generator_queue_file(DravikThumbnailGenerator* generator, DravikFile* file, gint limit) {
  kal_return_if_fail(DRAVIK_IS_THUMBNAIL_GENERATOR (generator));
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  queue(generator, file, file, 0, false, limit);
}

void dravik_thumbnail_generator_queue_thumbnail(DravikThumbnailGenerator* generator, DravikFile* file,
                                                DravikFile* target, GQuark quark, gint limit) {
  kal_return_if_fail(DRAVIK_IS_THUMBNAIL_GENERATOR (generator));
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  kal_return_if_fail(target == NULL || DRAVIK_IS_FILE (target));
  queue(generator, file, target != nullptr ? target : file, quark, true, limit);
}

GList* _dravik_thumbnail_generator_list_waiting(DravikThumbnailGenerator* generator, DravikFile** in_progress) {
  kal_return_val_if_fail(DRAVIK_IS_THUMBNAIL_GENERATOR (generator), NULL);
  Private* p = generator->priv;
  GList* waiting = nullptr;
  if (in_progress != nullptr) *in_progress = nullptr;
  g_mutex_lock(&p->queue_lock);
  for (GList* l = p->requests; l != nullptr; l = l->next) {
    auto* r = static_cast<Request*>(l->data);
    if ((r->flags & REQUEST_IN_PROGRESS) == 0)
      waiting = g_list_prepend(waiting, g_object_ref(r->file));
    else if (in_progress != nullptr)
      *in_progress = DRAVIK_FILE(g_object_ref(r->file));
  }
  g_mutex_unlock(&p->queue_lock);
  return g_list_reverse(waiting);
}
