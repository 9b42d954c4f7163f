/*
 * Works out which handlers can take a given list of files, using one shared object that every
 * caller gets. The first call of dravik_sendto_model_get_matching sets up the folder watches and
 * fills the handler list; later calls reuse that list until on_folder_changed empties and refills
 * it. The list is kept in descending id order because the matching loop walks it forwards and
 * prepends each fit, which turns the answer around to ascending order. The list owns one reference
 * per handler and each answer takes its own, so an answer already handed out outlives a reload.
 */
#include "app/window/dravik-sendto-model.h"

#include <glib/gi18n-lib.h>

#include <cstring>

#include "app/core/dravik-file.h"
#include "config/extra-resource.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/io/dravik-vfs-monitor.h"

namespace {

constexpr const char* SENDTO_PREFIX = "Dravik/sendto/";
constexpr gsize SENDTO_PREFIX_LENGTH = 14;  // strlen(SENDTO_PREFIX)
constexpr const char* BUILT_IN_ID = "kalmora-sendto-email.desktop";
// A mail entry of this name stood where the built-in entry is now.
constexpr const char* REPLACED_MAIL_ENTRY = "Dravik/sendto/dravik-sendto-email.desktop";

// Holds no reference of its own; the weak pointer set below clears it when the last user lets go,
// and the next request then builds a new model.
DravikSendtoModel* default_model = nullptr;

}  // namespace

struct _DravikSendtoModel {
  GObject parent;

  DravikVfsMonitor* monitor;  // NULL until the first question
  GList* handles;             // DravikVfsMonitorHandle, one per data directory
  GList* handlers;            // DravikVfsMimeApplication, descending desktop id
};

G_DEFINE_TYPE(DravikSendtoModel, dravik_sendto_model, G_TYPE_OBJECT)

static void dravik_sendto_model_init(DravikSendtoModel*) {}

static void drop_handlers(DravikSendtoModel* model) {
  g_list_free_full(model->handlers, g_object_unref);
  model->handlers = nullptr;
}

static void dravik_sendto_model_finalize(GObject* object) {
  auto* model = DRAVIK_SENDTO_MODEL(object);
  drop_handlers(model);
  // The monitor is NULL when nobody ever asked for handlers. The watches carry a plain pointer to
  // this model, so they have to go before the model does, and while the monitor is still
  // referenced.
  if (model->monitor != nullptr) {
    for (GList* lp = model->handles; lp != nullptr; lp = lp->next)
      dravik_vfs_monitor_remove(model->monitor, static_cast<DravikVfsMonitorHandle*>(lp->data));
    g_list_free(model->handles);
    g_object_unref(model->monitor);
  }
  G_OBJECT_CLASS(dravik_sendto_model_parent_class)->finalize(object);
}

static void dravik_sendto_model_class_init(DravikSendtoModelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_sendto_model_finalize;
}

// Keeps descending byte order of desktop id; an equal id goes before the
// one already there.
static void insert_handler(DravikSendtoModel* model, DravikVfsMimeApplication* handler) {
  // The list takes over the caller's reference, so a caller must not release the handler after
  // this call.
  const gchar* id = dravik_vfs_mime_application_get_desktop_id(handler);
  GList* lp = model->handlers;
  for (; lp != nullptr; lp = lp->next) {
    const gchar* other = dravik_vfs_mime_application_get_desktop_id(DRAVIK_VFS_MIME_APPLICATION(lp->data));
    if (strcmp(id, other) >= 0) break;
  }
  // With "c" and "a" in the list, "b" stops at "a" and lands between them. When the loop runs out,
  // lp is NULL and the handler is appended as the smallest id.
  model->handlers = g_list_insert_before(model->handlers, lp, handler);
}

static void load(DravikSendtoModel* model) {
  DravikVfsMimeDesktopFile mail = {_("Mail Recipient"), "internet-mail", "kalmora-sendto-email %F", nullptr};
  if (auto* built_in = dravik_vfs_mime_application_new_from_file_virtual(nullptr, BUILT_IN_ID, &mail))
    insert_handler(model, built_in);

  kal::GChars pattern(g_strconcat(SENDTO_PREFIX, "*.desktop", nullptr));
  kal::GStrv specs(extra_resource_match(VELK_RESOURCE_DATA, pattern.get(), TRUE));
  for (gchar** spec = specs.get(); spec != nullptr && *spec != nullptr; ++spec) {
    if (strcmp(*spec, REPLACED_MAIL_ENTRY) == 0) continue;
    kal::GChars path(extra_resource_lookup(VELK_RESOURCE_DATA, *spec));
    if (!path) continue;
    // The id is what follows the folder prefix: "Dravik/sendto/foo.desktop" loses its first 14
    // bytes and becomes "foo.desktop".
    const gchar* desktop_id = strlen(*spec) > SENDTO_PREFIX_LENGTH ? *spec + SENDTO_PREFIX_LENGTH : *spec;
    if (auto* handler = dravik_vfs_mime_application_new_from_file(path.get(), desktop_id))
      insert_handler(model, handler);
  }
}

static void on_folder_changed(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent, DravikVfsPath*,
                              DravikVfsPath*, gpointer user_data) {
  auto* model = DRAVIK_SENDTO_MODEL(user_data);
  drop_handlers(model);
  load(model);
}

static void watch_folders(DravikSendtoModel* model) {
  model->monitor = dravik_vfs_monitor_get_default();
  kal::GStrv dirs(extra_resource_dirs(VELK_RESOURCE_DATA));
  for (gchar** dir = dirs.get(); dir != nullptr && *dir != nullptr; ++dir) {
    kal::GChars folder(g_build_filename(*dir, "Dravik", "sendto", nullptr));
    auto path = kal::adopt(dravik_vfs_path_new(folder.get(), nullptr));
    if (!path) continue;
    auto* handle = dravik_vfs_monitor_add_directory(model->monitor, path.get(), on_folder_changed, model);
    if (handle != nullptr) model->handles = g_list_append(model->handles, handle);
  }
}

DravikSendtoModel* dravik_sendto_model_get_default(void) {
  if (default_model != nullptr) return DRAVIK_SENDTO_MODEL(g_object_ref(default_model));
  default_model = DRAVIK_SENDTO_MODEL(g_object_new(DRAVIK_TYPE_SENDTO_MODEL, nullptr));
  g_object_add_weak_pointer(G_OBJECT(default_model), reinterpret_cast<gpointer*>(&default_model));
  return default_model;
}

GList* dravik_sendto_model_get_matching(DravikSendtoModel* sendto_model, GList* files) {
  kal_return_val_if_fail(DRAVIK_IS_SENDTO_MODEL(sendto_model), NULL);
  if (files == nullptr) return nullptr;

  // The monitor pointer doubles as the mark that the list was loaded. The watches come first, so
  // that an entry added while the list is being read still causes a notification.
  if (sendto_model->monitor == nullptr) {
    watch_folders(sendto_model);
    load(sendto_model);
  }

  gboolean several = files->next != nullptr;
  gboolean any_in_trash = FALSE;
  for (GList* lp = files; lp != nullptr; lp = lp->next)
    if (dravik_vfs_path_get_scheme(DRAVIK_FILE(lp->data)->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH)
      any_in_trash = TRUE;

  GList* matching = nullptr;
  for (GList* hp = sendto_model->handlers; hp != nullptr; hp = hp->next) {
    auto* handler = DRAVIK_VFS_MIME_APPLICATION(hp->data);
    auto flags = dravik_vfs_mime_handler_get_flags(DRAVIK_VFS_MIME_HANDLER(handler));
    if (several && (flags & DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI) == 0) continue;
    // A single trashed file in the selection is enough to rule out a handler that does not take
    // URIs.
    if (any_in_trash && (flags & DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS) == 0) continue;

    const gchar* const* mime_types = dravik_vfs_mime_application_get_mime_types(handler);
    // A handler that lists no types is offered for files of any type. Otherwise each file must
    // match at least one type: with image/png and text/plain, a PNG and a text file pass together,
    // and adding a PDF drops the handler.
    if (mime_types != nullptr && *mime_types != nullptr) {
      gboolean all_fit = TRUE;
      for (GList* lp = files; all_fit && lp != nullptr; lp = lp->next) {
        gboolean fits = FALSE;
        for (const gchar* const* type = mime_types; !fits && *type != nullptr; ++type)
          fits = dravikx_file_info_has_mime_type(DRAVIKX_FILE_INFO(lp->data), *type);
        all_fit = fits;
      }
      if (!all_fit) continue;
    }
    matching = g_list_prepend(matching, g_object_ref(handler));
  }
  return matching;
}
