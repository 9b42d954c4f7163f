/*
 * Collects the installed applications on a worker thread and shows them in a tree store once they
 * are read. Construction starts load_applications, which scans the data directories and returns a
 * sorted list; poll_loader, a timeout on the main loop, sees the finished flag, joins the thread
 * and has fill build the two groups. While the worker runs, the two flags in Loader are the only
 * part of the model both threads touch; the tree is filled on the main thread alone. The thread
 * pointer doubles as the "loading" state, so it is cleared once the thread has been joined.
 */
#include "app/dialogs/dravik-chooser-model.h"

#include <glib/gi18n-lib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "config/extra-resource.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

enum { PROP_0, PROP_LOADING, PROP_MIME_INFO };

constexpr guint kPollInterval = 200;
// GLib runs larger numbers later: 300 comes after the default idle priority of 200, so pending
// events and idle work go before the poll.
constexpr gint kPollPriority = 300;

std::atomic<bool> fail_thread_start{false};

// What the loader thread and the main thread share. Lives in the model,
// which joins the thread before it goes.
struct Loader {
  std::atomic<bool> finished{false};
  std::atomic<bool> cancelled{false};
};

// Created in instance init, before the construct properties are set, and deleted in finalize after
// the thread is joined, because the worker holds a pointer to the loader member.
struct Private {
  DravikVfsMimeInfo* mime_info = nullptr;
  guint poll_id = 0;  // 0: no poll timeout
  // Non-null from a successful start until the join; dravik_chooser_model_get_loading reads just
  // this.
  GThread* thread = nullptr;
  Loader loader;
};

}  // namespace

struct _DravikChooserModelClass {
  GtkTreeStoreClass __parent__;
};

struct _DravikChooserModel {
  GtkTreeStore __parent__;
  Private* priv;
};

G_DEFINE_TYPE(DravikChooserModel, dravik_chooser_model, GTK_TYPE_TREE_STORE)

namespace {

// ---- The loader thread --------------------------------------------------------

// A directory on the path from an "applications" folder down to the one
// being read: entering one of them again would go round a link loop.
struct DirectoryId {
  dev_t device;
  ino_t inode;
};

// State of one worker run. The path is a stack of the directories being read, while found gathers
// entries from all data directories in the order they are scanned.
struct Scan {
  Loader* loader;
  std::vector<DirectoryId> path;
  std::vector<DravikVfsMimeApplication*> found;  // one reference each
};

// Walks the folder depth first and appends the usable entries to scan->found. The prefix carries
// the subfolders passed so far, each with a trailing slash, and is empty at the top.
void scan_directory(Scan* scan, const std::string& folder, const std::string& prefix) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (dir == nullptr) return;
  // Checked before each entry, so a model being finalized waits for little more than the entry in
  // hand. Relaxed order is enough because the flag publishes no other data.
  while (!scan->loader->cancelled.load(std::memory_order_relaxed)) {
    const gchar* name = g_dir_read_name(dir);
    if (name == nullptr) break;
    std::string file = folder + "/" + name;
    struct stat st;
    // stat follows symbolic links, so linked folders and files count as what they point to; a
    // dangling link fails here and is skipped.
    if (stat(file.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Only ancestors are compared, so a folder reached by two separate links is read twice,
      // while a link back to a parent is not entered.
      bool on_path = false;
      for (const DirectoryId& id : scan->path) on_path = on_path || (id.device == st.st_dev && id.inode == st.st_ino);
      if (on_path) continue;
      scan->path.push_back({st.st_dev, st.st_ino});
      scan_directory(scan, file, prefix + name + "/");
      scan->path.pop_back();
    } else if (S_ISREG(st.st_mode) && g_str_has_suffix(name, ".desktop")) {
      // The id is the path below "applications" with dashes for slashes: "kde/foo.desktop" is read
      // with prefix "kde/" and becomes "kde-foo.desktop".
      std::string desktop_id = prefix + name;
      for (char& c : desktop_id)
        if (c == '/') c = '-';
      DravikVfsMimeApplication* application =
          dravik_vfs_mime_application_new_from_file(file.c_str(), desktop_id.c_str());
      if (application == nullptr) continue;
      // An entry that declares no MIME types is dropped here and its reference released; the
      // others hand theirs to scan->found.
      const gchar* const* types = dravik_vfs_mime_application_get_mime_types(application);
      if (types == nullptr || types[0] == nullptr)
        g_object_unref(application);
      else
        scan->found.push_back(application);
    }
  }
  g_dir_close(dir);
}

// Compares bytes, not by locale, so "Zed" sorts before "abc".
gint compare_by_name(gconstpointer a, gconstpointer b) {
  return strcmp(dravik_vfs_mime_handler_get_name(DRAVIK_VFS_MIME_HANDLER(a)),
                dravik_vfs_mime_handler_get_name(DRAVIK_VFS_MIME_HANDLER(b)));
}

// Thread function. The returned list owns one reference per application and reaches the main
// thread through g_thread_join, also after a cancelled run, when it holds what was found until
// then.
gpointer load_applications(gpointer data) {
  auto* loader = static_cast<Loader*>(data);
  Scan scan{loader, {}, {}};
  kal::GStrv dirs(extra_resource_lookup_all(VELK_RESOURCE_DATA, "applications/"));
  for (gchar** dir = dirs.get(); dir != nullptr && *dir != nullptr; ++dir) {
    if (loader->cancelled.load(std::memory_order_relaxed)) break;
    // scan_directory adds its own slash, so trailing ones go: "/usr/share/applications/" becomes
    // "/usr/share/applications". The size test keeps a bare "/" intact.
    std::string folder = *dir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) continue;
    // Starts the stack afresh with the data directory itself, so a link inside it that leads back
    // to it is caught too.
    scan.path.assign(1, {st.st_dev, st.st_ino});
    scan_directory(&scan, folder, "");
  }

  // The first data directory that provides a desktop id wins.
  GList* result = nullptr;
  std::unordered_set<std::string> seen;
  for (DravikVfsMimeApplication* application : scan.found) {
    bool hidden = (dravik_vfs_mime_handler_get_flags(DRAVIK_VFS_MIME_HANDLER(application)) &
                   DRAVIK_VFS_MIME_HANDLER_HIDDEN) != 0;
    // insert reports false for an id already in the set, so a later duplicate is released instead
    // of listed.
    if (hidden || !seen.insert(dravik_vfs_mime_application_get_desktop_id(application)).second) {
      g_object_unref(application);
      continue;
    }
    result = g_list_prepend(result, application);
  }
  // Stable, so equal names keep the order of the directories.
  result = g_list_sort(g_list_reverse(result), compare_by_name);
  // Must be the last step: once the poll sees the flag it joins, and the join should then have
  // almost nothing to wait for.
  loader->finished.store(true, std::memory_order_release);
  return result;
}

// ---- Filling the tree -----------------------------------------------------------

void append_group(DravikChooserModel* model, const gchar* title, const gchar* icon, GList* applications) {
  GtkTreeStore* store = GTK_TREE_STORE(model);
  GtkTreeIter parent;
  // Inserting with the values in one call means views never see a half-filled row.
  gtk_tree_store_insert_with_values(store, &parent, nullptr, -1, DRAVIK_CHOOSER_MODEL_COLUMN_NAME, title,
                                    DRAVIK_CHOOSER_MODEL_COLUMN_ICON, icon, DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT,
                                    PANGO_WEIGHT_SEMIBOLD, DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT_SET, TRUE, -1);
  GtkIconTheme* icon_theme = gtk_icon_theme_get_default();
  GtkTreeIter child;
  for (GList* l = applications; l != nullptr; l = l->next) {
    auto* handler = DRAVIK_VFS_MIME_HANDLER(l->data);
    // Every row names its weight: a view applies the "weight" attribute
    // after "weight-set", and setting a weight sets it, so a row left at 0
    // would be drawn in the thinnest face, which reads as greyed out.
    gtk_tree_store_insert_with_values(store, &child, &parent, -1, DRAVIK_CHOOSER_MODEL_COLUMN_NAME,
                                      dravik_vfs_mime_handler_get_name(handler), DRAVIK_CHOOSER_MODEL_COLUMN_ICON,
                                      dravik_vfs_mime_handler_lookup_icon_name(handler, icon_theme),
                                      DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, l->data,
                                      DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT, PANGO_WEIGHT_NORMAL, -1);
  }
  if (applications == nullptr)
    gtk_tree_store_insert_with_values(store, &child, &parent, -1, DRAVIK_CHOOSER_MODEL_COLUMN_NAME,
                                      _("None available"), DRAVIK_CHOOSER_MODEL_COLUMN_STYLE, PANGO_STYLE_ITALIC,
                                      DRAVIK_CHOOSER_MODEL_COLUMN_STYLE_SET, TRUE, DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT,
                                      PANGO_WEIGHT_NORMAL, -1);
}

// Splits the applications into the two groups. The loaded list is only borrowed: others shares its
// elements without references, hence the plain g_list_free, while the recommended list owns its
// own.
void fill(DravikChooserModel* model, GList* loaded) {
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  GList* recommended = dravik_vfs_mime_database_get_applications(database.get(), model->priv->mime_info);
  GList* others = nullptr;
  for (GList* l = loaded; l != nullptr; l = l->next) {
    // Compared by dravik_vfs_mime_application_equal, not by pointer, because the database and the
    // worker obtain their objects separately.
    bool is_recommended = false;
    for (GList* r = recommended; r != nullptr && !is_recommended; r = r->next)
      is_recommended = dravik_vfs_mime_application_equal(l->data, r->data);
    if (!is_recommended) others = g_list_prepend(others, l->data);
  }
  others = g_list_reverse(others);
  append_group(model, _("Recommended Applications"), "preferences-desktop-default-applications", recommended);
  append_group(model, _("Other Applications"), "gnome-applications", others);
  g_list_free(others);
  g_list_free_full(recommended, g_object_unref);
}

gboolean poll_loader(gpointer data) {
  auto* model = DRAVIK_CHOOSER_MODEL(data);
  Private* priv = model->priv;
  if (!priv->loader.finished.load(std::memory_order_acquire)) return TRUE;
  // GLib calls timeout functions without the GDK lock, and filling the tree can run GTK handlers,
  // so the lock is taken first. The unfinished case above returns without needing it.
  gdk_threads_enter();
  auto* loaded = static_cast<GList*>(g_thread_join(priv->thread));
  // Cleared before the notification, so handlers of "loading" read FALSE and find the tree already
  // filled.
  priv->thread = nullptr;
  fill(model, loaded);
  g_object_notify(G_OBJECT(model), "loading");
  g_list_free_full(loaded, g_object_unref);
  gdk_threads_leave();
  return FALSE;
}

// Runs whenever the source goes, whether poll_loader returned FALSE or finalize removed it, so
// poll_id never names a dead source.
void poll_removed(gpointer data) { DRAVIK_CHOOSER_MODEL(data)->priv->poll_id = 0; }

void start_loading(DravikChooserModel* model) {
  Private* priv = model->priv;
  if (!fail_thread_start.load())
    priv->thread = g_thread_try_new("chooser-model", load_applications, &priv->loader, nullptr);
  // Without a thread there is nothing to wait for: the model stays empty
  // and not loading.
  if (priv->thread == nullptr) return;
  // If the worker is done before this line, nothing is lost: the first tick finds the flag set.
  priv->poll_id = g_timeout_add_full(kPollPriority, kPollInterval, poll_loader, model, poll_removed);
}

// ---- Class --------------------------------------------------------------------

void dravik_chooser_model_constructed(GObject* object) {
  G_OBJECT_CLASS(dravik_chooser_model_parent_class)->constructed(object);
  start_loading(DRAVIK_CHOOSER_MODEL(object));
}

void dravik_chooser_model_finalize(GObject* object) {
  Private* priv = DRAVIK_CHOOSER_MODEL(object)->priv;
  // The source goes first, since its destroy notify still writes to priv and a later tick would
  // use a freed model.
  if (priv->poll_id != 0) g_source_remove(priv->poll_id);
  if (priv->thread != nullptr) {
    priv->loader.cancelled.store(true);
    // The join is needed even though the result is unwanted: the worker uses priv->loader until it
    // returns, and the list's references must be released.
    auto* loaded = static_cast<GList*>(g_thread_join(priv->thread));
    g_list_free_full(loaded, g_object_unref);
  }
  if (priv->mime_info != nullptr) dravik_vfs_mime_info_unref(priv->mime_info);
  delete priv;
  G_OBJECT_CLASS(dravik_chooser_model_parent_class)->finalize(object);
}

void dravik_chooser_model_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  auto* model = DRAVIK_CHOOSER_MODEL(object);
  switch (prop_id) {
    case PROP_LOADING: g_value_set_boolean(value, dravik_chooser_model_get_loading(model)); break;
    case PROP_MIME_INFO: g_value_set_boxed(value, model->priv->mime_info); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

void dravik_chooser_model_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  auto* model = DRAVIK_CHOOSER_MODEL(object);
  switch (prop_id) {
    case PROP_MIME_INFO:
      // Construct-only, so this runs once per model and there is no earlier value to release;
      // finalize gives up the one taken here.
      model->priv->mime_info = static_cast<DravikVfsMimeInfo*>(g_value_dup_boxed(value));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

}  // namespace

static void dravik_chooser_model_class_init(DravikChooserModelClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->constructed = dravik_chooser_model_constructed;
  gobject_class->finalize = dravik_chooser_model_finalize;
  gobject_class->get_property = dravik_chooser_model_get_property;
  gobject_class->set_property = dravik_chooser_model_set_property;

  g_object_class_install_property(
      gobject_class, PROP_LOADING,
      g_param_spec_boolean("loading", "loading", "loading", FALSE,
                           GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(
      gobject_class, PROP_MIME_INFO,
      g_param_spec_boxed("mime-info", "mime-info", "mime-info", DRAVIK_VFS_TYPE_MIME_INFO,
                         GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS)));
}

static void dravik_chooser_model_init(DravikChooserModel* model) {
  model->priv = new Private();
  // The order must match DravikChooserModelColumn, because the store finds a column's type by its
  // index.
  GType types[DRAVIK_CHOOSER_MODEL_N_COLUMNS] = {
      G_TYPE_STRING, G_TYPE_STRING,     DRAVIK_VFS_TYPE_MIME_APPLICATION, PANGO_TYPE_STYLE,
      G_TYPE_BOOLEAN, PANGO_TYPE_WEIGHT, G_TYPE_BOOLEAN,
  };
  gtk_tree_store_set_column_types(GTK_TREE_STORE(model), DRAVIK_CHOOSER_MODEL_N_COLUMNS, types);
}

DravikChooserModel* dravik_chooser_model_new(DravikVfsMimeInfo* mime_info) {
  kal_return_val_if_fail(mime_info != NULL, NULL);
  return DRAVIK_CHOOSER_MODEL(g_object_new(DRAVIK_TYPE_CHOOSER_MODEL, "mime-info", mime_info, nullptr));
}

gboolean dravik_chooser_model_get_loading(DravikChooserModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_CHOOSER_MODEL (model), FALSE);
  return model->priv->thread != nullptr;
}

DravikVfsMimeInfo* dravik_chooser_model_get_mime_info(DravikChooserModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_CHOOSER_MODEL (model), NULL);
  return model->priv->mime_info;
}

// Asks the database first and touches the tree only on success, so the row and the system stay in
// step.
gboolean dravik_chooser_model_remove(DravikChooserModel* model, GtkTreeIter* iter, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_CHOOSER_MODEL (model), FALSE);
  kal_return_val_if_fail(iter != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  DravikVfsMimeApplication* application = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(model), iter, DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, -1);
  if (application == nullptr) return TRUE;
  // gtk_tree_model_get returned a new reference; holding it keeps the application alive after the
  // row's own reference is gone.
  auto hold = kal::adopt(application);
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  if (!dravik_vfs_mime_database_remove_application(database.get(), application, error)) return FALSE;
  // GTK moves the caller's iter to the next row of the same group, or invalidates it when there is
  // none.
  gtk_tree_store_remove(GTK_TREE_STORE(model), iter);
  return TRUE;
}

// Applies to the whole process until called again with FALSE; models that are already loading are
// not affected.
void _dravik_chooser_model_fail_thread_start(gboolean fail) { fail_thread_start.store(fail != FALSE); }
