#include "app/window/dravik-tree-model.h"

#include <glib/gi18n-lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-folder.h"
#include "app/core/dravik-model-rows.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-util.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"
#include "widgets/ruk-binding.h"

namespace {

// GObject property ids start at 1, so PROP_0 only takes up the 0.
enum { PROP_0, PROP_CASE_SENSITIVE };

struct Item;

// One row, or the invisible root. A node without an item is a
// placeholder ("Loading...").
struct Node {
  // NULL for the root alone; walks towards the top stop by comparing with the root's address.
  Node* parent = nullptr;
  // Owned. Each child is allocated on its own, so its address stays the same when the vector grows
  // or is sorted, and iterators can carry it.
  std::vector<Node*> children;
  gint index = 0;  // among its siblings
  Item* item = nullptr;
  // How often views referenced the row. Counted on the node, so that a
  // placeholder that becomes a row keeps the references views hold on it.
  gint ref_count = 0;
};

// What a row stands for. A top row of a volume may have a volume and no file, which is its state
// while the volume is not mounted; other rows have a file from the start.
struct Item {
  // Source id of the queued load_folder call, 0 when none is queued. It must be removed before the
  // item is freed, because the source carries the bare item pointer.
  guint load_idle = 0;
  DravikFile* file = nullptr;         // one reference
  DravikFolder* folder = nullptr;     // one reference, while loaded
  DravikVfsVolume* volume = nullptr;  // one reference
  // Not referenced: items are freed at the latest in the model's finalize.
  DravikTreeModel* model = nullptr;
  // Sub-folders no filter wanted, one reference each.
  std::unordered_set<DravikFile*> hidden;
  // The three handler ids mean something only while folder is set; drop_folder disconnects them
  // together.
  gulong added_id = 0;
  gulong removed_id = 0;
  gulong loading_id = 0;
  bool watching = false;  // the trash root's file is watched
  // The way back from a folder signal, whose data is the item, to the row it belongs to. Set when
  // the item is put into a node.
  Node* node = nullptr;
};

// The pair of func and data is the identity by which a filter is removed again; data is not owned.
struct Filter {
  DravikTreeModelVisibleFunc func;
  gpointer data;
};

struct Layer;

// The model's C++ state, made in init and deleted in finalize.
struct Private {
  // Members are destroyed in reverse order of declaration, so the connections below go before the
  // monitor and the manager they were made on. Keep them declared after both.
  kal::Ref<DravikVfsVolumeManager> volume_manager;
  // Volumes the manager knows but that have no row, because they are not present or not removable.
  // A volume we follow is either here or in a top row, and either place holds a reference.
  std::vector<DravikVfsVolume*> hidden_volumes;  // one reference each
  // Bare pointers, kept alive by the reference of the hidden list or of the volume's row.
  std::vector<DravikVfsVolume*> followed;        // our "changed" handler is on these
  kal::Ref<DravikFileMonitor> file_monitor;
  kal::Connection files_changed;
  kal::Connection volumes_added;
  kal::Connection volumes_removed;
  kal::Connection volume_pre_unmount;
  gboolean case_sensitive = TRUE;
  std::vector<Filter> filters;
  // Never shown and never given to a view. Its children are the top level, and a NULL iterator
  // stands for it.
  Node root;
  // Source id of the pending cleanup, 0 when none is pending.
  guint cleanup_timer = 0;
  // Marks the iterators of this model; node_of turns away an iterator with another stamp. It is
  // set once, as iterators stay valid for the life of their row.
  gint stamp = 0;
  // The views' own layers, told of every change.
  std::vector<Layer*> layers;
};

// A folder and its ancestors, root first.
using Chain = std::vector<kal::Ref<DravikFile>>;

}  // namespace

// GObject allocates this struct as zeroed memory and runs no C++ constructors, so the members that
// need them live behind the pointer.
struct _DravikTreeModel {
  GObject parent;
  Private* priv;
};

static void dravik_tree_model_tree_model_init(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikTreeModel, dravik_tree_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, dravik_tree_model_tree_model_init))

namespace {

// The shared model. It is a weak pointer, which GObject sets back to NULL when the last reference
// goes.
DravikTreeModel* default_model = nullptr;

Private* priv_of(gpointer model) { return DRAVIK_TREE_MODEL(model)->priv; }

bool is_placeholder(const Node* node) { return node->item == nullptr; }
// True while a row's content has not arrived yet. An empty folder that was read has no children at
// all, so this is false for it.
bool only_placeholder(const Node* node) { return node->children.size() == 1 && is_placeholder(node->children[0]); }
bool is_row(const Private* priv, const Node* node) { return node != &priv->root && node->item != nullptr; }

void set_iter(Private* priv, GtkTreeIter* iter, Node* node) { _dravik_model_rows_set_iter(iter, priv->stamp, node); }

// A NULL iterator gives the root, as GTK asks for the top level that way. An iterator of another
// model gives NULL, which callers must tell apart from the root.
Node* node_of(Private* priv, GtkTreeIter* iter) {
  if (iter == nullptr) return &priv->root;
  return iter->stamp == priv->stamp ? static_cast<Node*>(iter->user_data) : nullptr;
}

// Walks up and prepends each index: the second child of the third top row gives "2:1". The root
// gives an empty path. The indices must be current, so call renumber before this.
GtkTreePath* path_of(Private* priv, Node* node) {
  GtkTreePath* path = gtk_tree_path_new();
  for (Node* n = node; n != &priv->root; n = n->parent) gtk_tree_path_prepend_index(path, n->index);
  return path;
}

// Only the siblings from the changed position on have moved, so the ones before it keep their
// index.
void renumber(Node* parent, gsize from) {
  for (gsize i = from; i < parent->children.size(); ++i) parent->children[i]->index = gint(i);
}

// What the layers hear of each change (they are at the end of the file).
void layer_inserted(Layer* layer, Node* node);
// Called while the row is still in place; the path it returns is handed to layer_deleted once the
// row is gone.
GtkTreePath* layer_deleting(Layer* layer, Node* node);
void layer_deleted(Layer* layer, Node* parent, GtkTreePath* path);
void layer_changed(Layer* layer, Node* node);
void layer_toggled(Layer* layer, Node* node);
void layer_reordered(Layer* layer, Node* parent, const std::vector<gint>& order);

void emit_changed(DravikTreeModel* model, Node* node) {
  Private* priv = model->priv;
  _dravik_model_rows_emit(GTK_TREE_MODEL(model), gtk_tree_model_row_changed, path_of(priv, node), priv->stamp, node);
  // The loop runs over a copy, so that a signal handler that creates a layer does not disturb it.
  // The other loops over the layers that emit do the same.
  for (Layer* layer : std::vector<Layer*>(priv->layers)) layer_changed(layer, node);
}

void emit_has_child_toggled(DravikTreeModel* model, Node* node) {
  Private* priv = model->priv;
  // The root has no iterator a signal could carry.
  if (node == &priv->root) return;
  _dravik_model_rows_emit(GTK_TREE_MODEL(model), gtk_tree_model_row_has_child_toggled, path_of(priv, node),
                          priv->stamp, node);
  for (Layer* layer : std::vector<Layer*>(priv->layers)) layer_toggled(layer, node);
}

// The order of sub-folders: natural order of the display names; folders
// whose names compare equal ("Music" and "music" without case, "a01" and
// "a001") are told apart by their bytes, so that only the same file is
// ever taken for the same row.
gint compare_files(const Private* priv, DravikFile* a, DravikFile* b) {
  // 0 is returned for the same pointer only. merge_chains relies on this when it steps over rows
  // that sort before a file and then compares pointers.
  if (a == b) return 0;
  gint order = dravik_file_compare_by_name(a, b, priv->case_sensitive);
  if (order != 0) return order;
  order = strcmp(a->info->display_name, b->info->display_name);
  if (order != 0) return order;
  order = g_strcmp0(dravik_vfs_path_get_name(a->info->path), dravik_vfs_path_get_name(b->info->path));
  if (order != 0) return order;
  // Two distinct files with the same names still need a fixed order, or sorting could not group
  // equal files. The address gives one that holds as long as both objects live.
  return a < b ? -1 : 1;
}

bool visible(DravikTreeModel* model, DravikFile* file) {
  Private* priv = model->priv;
  // Without filters everything shows. With several, one that accepts is enough: a file is hidden
  // only when all of them refuse it.
  if (priv->filters.empty()) return true;
  // A copy: a filter may register or drop filters while it runs.
  std::vector<Filter> filters = priv->filters;
  for (const Filter& filter : filters)
    if (filter.func(model, file, filter.data)) return true;
  return false;
}

bool is_trash_root(DravikFile* file) {
  return dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH &&
         dravik_vfs_path_is_root(file->info->path);
}

// ---- Items ------------------------------------------------------------------

void set_file(Item* item, DravikFile* file) {
  // Overwrites the pointer without releasing an old one, so the item must have no file. Callers
  // use a new item or check that file is NULL first.
  item->file = DRAVIK_FILE(g_object_ref(file));
  if (is_trash_root(file)) {
    // The watch is paired with the unwatch in reset_item through the watching flag.
    dravik_file_watch(file);
    item->watching = true;
  }
}

Item* new_item(DravikTreeModel* model, DravikFile* file, DravikVfsVolume* volume) {
  auto* item = new Item();
  item->model = model;
  if (file != nullptr) set_file(item, file);
  if (volume != nullptr) item->volume = DRAVIK_VFS_VOLUME(g_object_ref(volume));
  return item;
}

void drop_folder(Item* item) {
  if (item->folder == nullptr) return;
  // The handlers go before the reference: the folder may live on with other owners, and would then
  // call back with an item that is no longer there.
  g_signal_handler_disconnect(item->folder, item->added_id);
  g_signal_handler_disconnect(item->folder, item->removed_id);
  g_signal_handler_disconnect(item->folder, item->loading_id);
  g_object_unref(item->folder);
  item->folder = nullptr;
}

void drop_hidden(Item* item) {
  for (DravikFile* file : item->hidden) g_object_unref(file);
  item->hidden.clear();
}

// Back to no file and no folder; the volume stays.
void reset_item(Item* item) {
  // A queued load would otherwise run later with an item that has been freed or has lost its file.
  if (item->load_idle != 0) {
    g_source_remove(item->load_idle);
    item->load_idle = 0;
  }
  drop_folder(item);
  drop_hidden(item);
  if (item->file != nullptr) {
    // Unwatch needs the file, so it comes before our reference is given up.
    if (item->watching) dravik_file_unwatch(item->file);
    item->watching = false;
    g_object_unref(item->file);
    item->file = nullptr;
  }
}

void free_item(Item* item) {
  // Placeholders have no item, and remove_node passes theirs on as it is.
  if (item == nullptr) return;
  reset_item(item);
  if (item->volume != nullptr) g_object_unref(item->volume);
  delete item;
}

void hide_file(Item* item, DravikFile* file) {
  // The set takes one reference per file, so a file reported twice must not be referenced twice.
  if (item->hidden.insert(file).second) g_object_ref(file);
}

// ---- Nodes ----------------------------------------------------------------

Node* insert_node(DravikTreeModel* model, Node* parent, gsize position, Item* item) {
  Private* priv = model->priv;
  auto* node = new Node();
  node->parent = parent;
  node->item = item;
  // From here on folder signals can find the row. load_folder needs this link too, but it runs
  // from the main loop and so after the insertion, even when the load was queued earlier.
  if (item != nullptr) item->node = node;
  // A position beyond the end appends.
  position = std::min(position, parent->children.size());
  parent->children.insert(parent->children.begin() + gssize(position), node);
  // Must come before the signals: path_of and the views that answer them read the indices.
  renumber(parent, position);
  _dravik_model_rows_emit(GTK_TREE_MODEL(model), gtk_tree_model_row_inserted, path_of(priv, node), priv->stamp, node);
  for (Layer* layer : std::vector<Layer*>(priv->layers)) layer_inserted(layer, node);
  // The first child gives the parent its expander. Nothing is emitted when the parent is the root.
  if (parent->children.size() == 1) emit_has_child_toggled(model, parent);
  return node;
}

void add_placeholder(DravikTreeModel* model, Node* node) { insert_node(model, node, node->children.size(), nullptr); }

// Deletes NODE and everything below it, children first, so that a view
// never sees a row whose parent is gone.
void remove_node(DravikTreeModel* model, Node* node) {
  Private* priv = model->priv;
  while (!node->children.empty()) remove_node(model, node->children.back());
  Node* parent = node->parent;
  // The path describes the row's place before the removal, so it is taken while the node is still
  // among its siblings.
  GtkTreePath* path = path_of(priv, node);
  std::vector<std::pair<Layer*, GtkTreePath*>> layer_paths;
  // The layers also need the old indices, and the node itself, to work out their own path. They
  // are asked now and emit after the removal.
  for (Layer* layer : priv->layers) layer_paths.emplace_back(layer, layer_deleting(layer, node));
  parent->children.erase(parent->children.begin() + node->index);
  renumber(parent, gsize(node->index));
  // GTK expects row-deleted when the row is already out of the model, with the path it had before.
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
  gtk_tree_path_free(path);
  for (auto& [layer, layer_path] : layer_paths) layer_deleted(layer, parent, layer_path);
  // Last, because the node must stay allocated while handlers run. Releasing the item also stops a
  // queued load and cuts the folder's signals.
  free_item(node->item);
  delete node;
  if (parent->children.empty()) emit_has_child_toggled(model, parent);
}

void remove_children(DravikTreeModel* model, Node* node) {
  while (!node->children.empty()) remove_node(model, node->children.back());
}

// A row for FILE under NODE at POSITION, when a filter wants it; the
// placeholder becomes the row when it is NODE's only child.
Node* insert_folder(DravikTreeModel* model, Node* node, gsize position, DravikFile* file) {
  Private* priv = model->priv;
  if (!visible(model, file)) {
    // Remembered so that refilter_row can bring the file back without reading the folder again.
    // The root has no item to remember it in.
    if (is_row(priv, node)) hide_file(node->item, file);
    return nullptr;
  }
  dravik_file_assume_directory(file);
  Item* item = new_item(model, file, nullptr);
  Node* row;
  // Reusing the node keeps the references and the expanded state of the view: the parent never
  // goes through a moment without children. Position is ignored here, and the row ends up at index
  // 0.
  if (only_placeholder(node)) {
    row = node->children[0];
    row->item = item;
    item->node = row;
    // The layers hear of this as a change, and layer_changed may then hide the row, since a
    // placeholder is never refused but a file can be.
    emit_changed(model, row);
  } else {
    row = insert_node(model, node, position, item);
  }
  // Gives the new row an expander before anything is known of its sub-folders. Referencing this
  // child is what loads them.
  add_placeholder(model, row);
  return row;
}

void sort_children(DravikTreeModel* model, Node* node) {
  Private* priv = model->priv;
  if (node->children.size() < 2) return;
  std::vector<Node*> sorted = node->children;
  std::stable_sort(sorted.begin(), sorted.end(), [priv](Node* a, Node* b) {
    DravikFile* fa = a->item != nullptr ? a->item->file : nullptr;
    DravikFile* fb = b->item != nullptr ? b->item->file : nullptr;
    // Rows without a file sort first, and two of them count as equal; the stable sort then leaves
    // them in their old order.
    if (fa == nullptr || fb == nullptr) return fa == nullptr && fb != nullptr;
    return compare_files(priv, fa, fb) < 0;
  });
  // Nothing moved, so no signal is due.
  if (sorted == node->children) return;
  std::vector<gint> order(sorted.size());
  // order[new place] = old place, as GTK wants it. Children c, a, b sorted to a, b, c give 1, 2,
  // 0. The nodes still carry their old index here, so this must come before renumber.
  for (gsize i = 0; i < sorted.size(); ++i) order[i] = sorted[i]->index;
  node->children = std::move(sorted);
  renumber(node, 0);
  GtkTreePath* path = path_of(priv, node);
  GtkTreeIter iter;
  set_iter(priv, &iter, node);
  // For the top level GTK takes a NULL iterator together with the empty path.
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(model), path, node == &priv->root ? nullptr : &iter, order.data());
  gtk_tree_path_free(path);
  for (Layer* layer : std::vector<Layer*>(priv->layers)) layer_reordered(layer, node, order);
}

void sort_all(DravikTreeModel* model, Node* node) {
  // The top level keeps its fixed order and only the levels below it are sorted.
  if (node != &model->priv->root) sort_children(model, node);
  for (gsize i = 0; i < node->children.size(); ++i) sort_all(model, node->children[i]);
}

// ---- Merging ----------------------------------------------------------------

// Sorted chains, looked at from DEPTH on; chains that are not longer than
// DEPTH are passed over.
void merge_chains(DravikTreeModel* model, Node* node, const std::vector<const Chain*>& chains, gsize depth) {
  // Walks chains and children side by side, both in compare_files order. With children bin, home
  // and the chains /etc and /home/docs at depth 1: bin is passed over, etc goes in at index 1,
  // then home matches and the second chain continues below it at depth 2. The merge only adds
  // rows; it never removes one.
  Private* priv = model->priv;
  gsize i = 0;
  gsize j = 0;
  while (j < chains.size()) {
    if (chains[j]->size() <= depth) {
      ++j;
      continue;
    }
    DravikFile* first = (*chains[j])[depth].get();
    // j to k is the run of chains that share this folder. Sorting made them neighbours, so the
    // folder is looked up once for the run.
    gsize k = j + 1;
    while (k < chains.size() && chains[k]->size() > depth && (*chains[k])[depth].get() == first) ++k;

    while (i < node->children.size()) {
      Item* item = node->children[i]->item;
      // Placeholders and rows without a file cannot match and are stepped over. The loop therefore
      // stops at the end or at a row that has a file, which the comparison below it depends on.
      if (item == nullptr || item->file == nullptr || compare_files(priv, item->file, first) < 0) {
        ++i;
        continue;
      }
      break;
    }
    if (i < node->children.size() && node->children[i]->item->file == first) {
      std::vector<const Chain*> rest;
      // Chains that end at this folder have nothing to add below it.
      for (gsize c = j; c < k; ++c)
        if (chains[c]->size() > depth + 1) rest.push_back(chains[c]);
      if (!rest.empty()) merge_chains(model, node->children[i], rest, depth + 1);
      ++i;
    } else if (Node* row = insert_folder(model, node, i, first)) {
      // A new row is not descended into: its sub-folders come when it loads.
      i = gsize(row->index) + 1;
    }
    // When a filter refused the folder, no row was added and i stays where it is, which is still
    // right for the next, later folder.
    j = k;
  }
}

void sort_chains(const Private* priv, std::vector<Chain>& chains) {
  // Compares folder by folder from the root, and a chain that is the start of another comes first:
  // / and /a sort before /a/b. This keeps chains with a common beginning together.
  std::sort(chains.begin(), chains.end(), [priv](const Chain& a, const Chain& b) {
    for (gsize i = 0; i < a.size() && i < b.size(); ++i) {
      gint order = compare_files(priv, a[i].get(), b[i].get());
      if (order != 0) return order < 0;
    }
    return a.size() < b.size();
  });
  // A folder reported twice would give two equal chains. They are neighbours after the sort, which
  // is all std::unique looks at.
  chains.erase(std::unique(chains.begin(), chains.end()), chains.end());
}

// Files found directly in NODE's folder become chains of length one, so merge_chains works on a
// single level. Anything that is not a directory is left out.
void merge_files(DravikTreeModel* model, Node* node, GList* files) {
  std::vector<Chain> chains;
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    if (dravik_file_is_directory_no_refresh(file)) chains.push_back(Chain{kal::ref(file)});
  }
  if (chains.empty()) return;
  sort_chains(model->priv, chains);
  // merge_chains passes on sub-ranges at each level. Pointers spare copying the chains, but chains
  // must not change any more from here on.
  std::vector<const Chain*> view;
  view.reserve(chains.size());
  for (const Chain& chain : chains) view.push_back(&chain);
  merge_chains(model, node, view, 0);
}

// Changed folders anywhere: local ones continue below the File System row,
// those in the trash below the Trash row.
void on_files_changed(DravikFileMonitor*, GList* files, DravikTreeModel* model) {
  Private* priv = model->priv;
  gdk_threads_enter();
  std::vector<Chain> chains;
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    if (!dravik_file_is_directory_no_refresh(file)) continue;
    // Climbs from the changed folder to the root and reverses: a change of /a/b gives /, /a, /a/b.
    // A chain has at least the folder itself, so chains[j][0] below exists.
    Chain chain;
    for (auto current = kal::ref(file); current; current = kal::adopt(dravik_file_get_parent(current.get(), nullptr)))
      chain.push_back(current);
    std::reverse(chain.begin(), chain.end());
    chains.push_back(std::move(chain));
  }
  sort_chains(priv, chains);
  for (gsize j = 0; j < chains.size();) {
    // Only a top row showing the very root of the chain takes it. A folder inside home thus grows
    // below the file system row, not below the home row, and chains of a root without a row are
    // dropped.
    DravikFile* first = chains[j][0].get();
    std::vector<const Chain*> rest;
    gsize k = j;
    for (; k < chains.size() && chains[k][0].get() == first; ++k)
      if (chains[k].size() > 1) rest.push_back(&chains[k]);
    for (Node* top : std::vector<Node*>(priv->root.children))
      if (top->item != nullptr && top->item->file == first) {
        // Depth 1, because element 0 is the top row itself.
        if (!rest.empty()) merge_chains(model, top, rest, 1);
        break;
      }
    j = k;
  }
  gdk_threads_leave();
}

// ---- Loading ----------------------------------------------------------------

void on_folder_loading(DravikFolder* folder, GParamSpec*, Item* item) {
  Node* node = item->node;
  // Reading has ended and no sub-folder took the placeholder's place: the folder has none to show,
  // so the placeholder goes, and the expander with it.
  if (!dravik_folder_get_loading(folder) && only_placeholder(node)) remove_node(item->model, node->children[0]);
}

void on_files_added(DravikFolder*, GList* files, Item* item) { merge_files(item->model, item->node, files); }

void on_files_removed(DravikFolder*, GList* files, Item* item) {
  DravikTreeModel* model = item->model;
  Node* node = item->node;
  // Built once, so that a long list of removed files does not search all rows for each of them.
  std::unordered_map<DravikFile*, Node*> rows;
  for (Node* child : node->children)
    if (child->item != nullptr && child->item->file != nullptr) rows.emplace(child->item->file, child);
  std::vector<Node*> gone;
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    auto row = rows.find(file);
    if (row != rows.end()) {
      gone.push_back(row->second);
      // Taken out of the map, so that a file listed twice does not put the same node into gone
      // twice and have it deleted twice.
      rows.erase(row);
    }
    auto hidden = item->hidden.find(file);
    if (hidden != item->hidden.end()) {
      // The file may be hidden instead of shown. The set's reference has to go with its entry.
      item->hidden.erase(hidden);
      g_object_unref(file);
    }
  }
  // Last rows first: a whole folder emptied costs no shifting.
  std::sort(gone.begin(), gone.end(), [](Node* a, Node* b) { return a->index > b->index; });
  for (Node* row : gone) remove_node(model, row);
}

gboolean load_folder(gpointer data) {
  auto* item = static_cast<Item*>(data);
  // The source ends when this returns FALSE, so its id is forgotten first; reset_item would
  // otherwise remove a source that no longer exists.
  item->load_idle = 0;
  // Idle and timeout sources added through GLib run without the GDK lock, which the code that
  // emits to views needs.
  gdk_threads_enter();
  // A volume's row may have no file, as after reset_row. If the volume is mounted by now, its
  // mount point becomes the row's file and is read like a folder.
  if (item->file == nullptr && item->volume != nullptr && dravik_vfs_volume_is_mounted(item->volume)) {
    if (DravikVfsPath* mount_point = dravik_vfs_volume_get_mount_point(item->volume)) {
      auto file = kal::adopt(dravik_file_get_for_path(mount_point, nullptr));
      if (file) set_file(item, file.get());
    }
  }
  if (item->file != nullptr && item->folder == nullptr) {
    item->folder = dravik_folder_get_for_file(item->file);
    if (item->folder != nullptr) {
      // The handlers are connected before the files present are merged, and they carry the item,
      // which leads back to the row through item->node.
      item->added_id = g_signal_connect(item->folder, "files-added", G_CALLBACK(on_files_added), item);
      item->removed_id = g_signal_connect(item->folder, "files-removed", G_CALLBACK(on_files_removed), item);
      item->loading_id = g_signal_connect(item->folder, "notify::loading", G_CALLBACK(on_folder_loading), item);
      DravikFolder* folder = item->folder;
      if (GList* files = dravik_folder_get_files(folder)) merge_files(item->model, item->node, files);
      // The merge may have led a filter to drop the row.
      if (item->folder == folder && !dravik_folder_get_loading(folder)) on_folder_loading(folder, nullptr, item);
    }
  }
  gdk_threads_leave();
  return FALSE;
}

void schedule_load(Item* item) {
  // Cheap to call for each row a view shows: a queued load or an open folder makes it do nothing.
  if (item->load_idle != 0 || item->folder != nullptr) return;
  // High priority puts the read before ordinary idle work, as a view is usually waiting for the
  // rows.
  item->load_idle = g_idle_add_full(G_PRIORITY_HIGH, load_folder, item, nullptr);
}

// Unloads rows no view references (parents first, their rows are gone).
void unload(DravikTreeModel* model, Node* node) {
  for (gsize i = 0; i < node->children.size(); ++i) {
    Node* child = node->children[i];
    Item* item = child->item;
    // Only rows with an open folder and no reference on themselves are closed. Other rows are kept
    // and searched further down.
    if (item != nullptr && item->folder != nullptr && child->ref_count == 0) {
      // The folder goes first, so that none of its signals arrives while the rows below are being
      // deleted. The new placeholder lets the row load again later.
      drop_folder(item);
      remove_children(model, child);
      add_placeholder(model, child);
    } else {
      unload(model, child);
    }
  }
}

gboolean cleanup(gpointer data) {
  auto* model = DRAVIK_TREE_MODEL(data);
  // The timeout does not repeat, so the id is cleared and the next request can start a new one.
  model->priv->cleanup_timer = 0;
  gdk_threads_enter();
  unload(model, &model->priv->root);
  gdk_threads_leave();
  return FALSE;
}

// ---- Filtering ---------------------------------------------------------------

void refilter_children(DravikTreeModel* model, Node* node);

void refilter_row(DravikTreeModel* model, Node* node) {
  Item* item = node->item;
  // A lone placeholder means that the folder's rows are still to come, and insert_folder will ask
  // the filters about each of them then.
  if (!only_placeholder(node) && !item->hidden.empty()) {
    // Collected first, because the loop below erases from the set that is being walked.
    std::vector<DravikFile*> now_visible;
    for (DravikFile* file : item->hidden)
      if (visible(model, file)) now_visible.push_back(file);
    for (DravikFile* file : now_visible) {
      item->hidden.erase(file);
      dravik_file_assume_directory(file);
      // Appended in any place and sorted once at the end, instead of finding a position for each
      // row.
      Node* row = insert_node(model, node, node->children.size(), new_item(model, file, nullptr));
      add_placeholder(model, row);
      // The set's reference, given back only now that the new item holds its own.
      g_object_unref(file);
    }
    if (!now_visible.empty()) sort_children(model, node);
  }
  // Also goes through rows that were visible before, which may have to go or may have hidden files
  // of their own.
  refilter_children(model, node);
}

void refilter_children(DravikTreeModel* model, Node* node) {
  Private* priv = model->priv;
  for (gsize i = 0; i < node->children.size();) {
    Node* child = node->children[i];
    // A placeholder has no file to ask about and nothing below it.
    if (child->item == nullptr) {
      ++i;
      continue;
    }
    // The top level is fixed.
    if (node != &priv->root && child->item->file != nullptr && !visible(model, child->item->file)) {
      // The file is remembered before the row goes: hide_file takes a reference, while remove_node
      // releases the row's own.
      hide_file(node->item, child->item->file);
      remove_node(model, child);
      // i stays, because the next sibling has moved into this place.
      continue;
    }
    refilter_row(model, child);
    ++i;
  }
}

// ---- Volumes ----------------------------------------------------------------

bool shown(DravikVfsVolume* volume) {
  return dravik_vfs_volume_is_present(volume) && dravik_vfs_volume_is_removable(volume);
}

Node* row_of_volume(Private* priv, DravikVfsVolume* volume) {
  for (Node* top : priv->root.children)
    if (top->item != nullptr && top->item->volume == volume) return top;
  return nullptr;
}

void reset_row(DravikTreeModel* model, Node* node) {
  // First the file, folder and any queued load, then the rows, so that no folder signal meets a
  // half-emptied row. The volume stays, and the row with it.
  reset_item(node->item);
  remove_children(model, node);
  add_placeholder(model, node);
}

void on_volume_changed(DravikVfsVolume* volume, DravikTreeModel* model) {
  Private* priv = model->priv;
  // Moves a volume between the hidden list and a top row, and keeps the row's file in step with
  // the mount state. New volumes come through here as well, since on_volumes_added first puts them
  // into the hidden list.
  auto hidden = std::find(priv->hidden_volumes.begin(), priv->hidden_volumes.end(), volume);
  if (hidden != priv->hidden_volumes.end()) {
    if (!shown(volume)) return;
    priv->hidden_volumes.erase(hidden);
    // Takes its own reference on the volume before the hidden list's one is dropped, so the count
    // cannot fall to zero in between.
    Item* item = new_item(model, nullptr, volume);
    g_object_unref(volume);  // the hidden list's reference; the item has its own
    if (dravik_vfs_volume_is_mounted(volume))
      if (DravikVfsPath* mount_point = dravik_vfs_volume_get_mount_point(volume)) {
        auto file = kal::adopt(dravik_file_get_for_path(mount_point, nullptr));
        if (file) set_file(item, file.get());
      }
    // Mounted volumes are loaded without waiting for a view.
    if (item->file != nullptr) schedule_load(item);
    // Keeps the file system row last. With home, trash and root in place the size is 3, so the
    // first volume goes in at 2 and the next at 3.
    gsize before_last = priv->root.children.empty() ? 0 : priv->root.children.size() - 1;
    Node* row = insert_node(model, &priv->root, before_last, item);
    add_placeholder(model, row);
    return;
  }
  Node* row = row_of_volume(priv, volume);
  // Neither hidden nor shown: there is nothing to update.
  if (row == nullptr) return;
  Item* item = row->item;
  if (!shown(volume)) {
    // The hidden list's reference is taken before remove_node releases the one held by the row's
    // item.
    priv->hidden_volumes.push_back(DRAVIK_VFS_VOLUME(g_object_ref(volume)));
    remove_node(model, row);
    return;
  }
  if (dravik_vfs_volume_is_mounted(volume)) {
    if (item->file == nullptr)
      if (DravikVfsPath* mount_point = dravik_vfs_volume_get_mount_point(volume)) {
        auto file = kal::adopt(dravik_file_get_for_path(mount_point, nullptr));
        if (file) {
          set_file(item, file.get());
          // Mounted volumes are loaded without waiting for a view.
          schedule_load(item);
        }
      }
  } else if (item->file != nullptr) {
    // Unmounted: the file no longer leads anywhere, so the row falls back to a placeholder and
    // loses everything below it.
    reset_row(model, row);
  }
  emit_changed(model, row);
}

void on_volumes_added(DravikVfsVolumeManager*, GList* volumes, DravikTreeModel* model) {
  Private* priv = model->priv;
  for (GList* lp = volumes; lp != nullptr; lp = lp->next) {
    auto* volume = DRAVIK_VFS_VOLUME(lp->data);
    // Starts out hidden; on_volume_changed then moves it to a row if it is present and removable.
    // One piece of code thus decides this for new and for changed volumes.
    priv->hidden_volumes.push_back(DRAVIK_VFS_VOLUME(g_object_ref(volume)));
    g_signal_connect(volume, "changed", G_CALLBACK(on_volume_changed), model);
    priv->followed.push_back(volume);
    on_volume_changed(volume, model);
  }
}

void on_volumes_removed(DravikVfsVolumeManager*, GList* volumes, DravikTreeModel* model) {
  Private* priv = model->priv;
  for (GList* lp = volumes; lp != nullptr; lp = lp->next) {
    auto* volume = DRAVIK_VFS_VOLUME(lp->data);
    auto followed = std::find(priv->followed.begin(), priv->followed.end(), volume);
    if (followed != priv->followed.end()) {
      priv->followed.erase(followed);
      // Disconnected while the hidden list or the row still keeps the volume alive.
      g_signal_handlers_disconnect_by_func(volume, reinterpret_cast<gpointer>(on_volume_changed), model);
    }
    auto hidden = std::find(priv->hidden_volumes.begin(), priv->hidden_volumes.end(), volume);
    if (hidden != priv->hidden_volumes.end()) {
      // The list and the rows exclude each other, so one of the two branches is enough.
      priv->hidden_volumes.erase(hidden);
      g_object_unref(volume);
    } else if (Node* row = row_of_volume(priv, volume)) {
      remove_node(model, row);
    }
  }
}

// Nothing of the volume stays open while it is unmounted.
void on_volume_pre_unmount(DravikVfsVolumeManager*, DravikVfsVolume* volume, DravikTreeModel* model) {
  if (Node* row = row_of_volume(model->priv, volume)) reset_row(model, row);
}

void append_top(DravikTreeModel* model, DravikVfsPath* path) {
  auto file = kal::adopt(dravik_file_get_for_path(path, nullptr));
  // When no file can be had for the path, that top row is simply left out.
  if (!file) return;
  Node* row = insert_node(model, &model->priv->root, model->priv->root.children.size(),
                          new_item(model, file.get(), nullptr));
  add_placeholder(model, row);
}

void free_tree(Node* node) {
  // Unlike remove_node this emits nothing and renumbers nothing, so it is for the end of the model
  // only. Freeing the items still removes queued loads and folder handlers.
  for (Node* child : node->children) {
    free_tree(child);
    free_item(child->item);
    delete child;
  }
  node->children.clear();
}

}  // namespace

static void dravik_tree_model_init(DravikTreeModel* model) {
  auto* priv = new Private();
  model->priv = priv;
  // Set before any row exists, because the insertions below already emit iterators with it.
  priv->stamp = g_random_int();

  priv->file_monitor = kal::adopt(dravik_file_monitor_get_default());
  priv->files_changed = kal::Connection(
      priv->file_monitor.get(),
      g_signal_connect(priv->file_monitor.get(), "files-changed", G_CALLBACK(on_files_changed), model));
  priv->volume_manager = kal::adopt(dravik_vfs_volume_manager_get_default());
  DravikVfsVolumeManager* manager = priv->volume_manager.get();
  priv->volumes_added =
      kal::Connection(manager, g_signal_connect(manager, "volumes-added", G_CALLBACK(on_volumes_added), model));
  priv->volumes_removed =
      kal::Connection(manager, g_signal_connect(manager, "volumes-removed", G_CALLBACK(on_volumes_removed), model));
  priv->volume_pre_unmount = kal::Connection(
      manager, g_signal_connect(manager, "volume-pre-unmount", G_CALLBACK(on_volume_pre_unmount), model));

  // The order matters: on_volume_changed puts volumes before the last top row, so the root has to
  // be added last, and before the volumes.
  append_top(model, kal::adopt(dravik_vfs_path_get_for_home()).get());
  append_top(model, kal::adopt(dravik_vfs_path_get_for_trash()).get());
  append_top(model, kal::adopt(dravik_vfs_path_get_for_root()).get());

  // The copy is only of the list, not of the volumes; on_volumes_added takes the references it
  // needs.
  GList* volumes = g_list_copy(dravik_vfs_volume_manager_get_volumes(manager));
  on_volumes_added(manager, volumes, model);
  g_list_free(volumes);
}

static void dravik_tree_model_finalize(GObject* object) {
  auto* model = DRAVIK_TREE_MODEL(object);
  Private* priv = model->priv;
  // The timeout holds a bare model pointer and must not fire after this.
  if (priv->cleanup_timer != 0) g_source_remove(priv->cleanup_timer);
  // Before the references below are dropped, as these may be the last ones on the volumes.
  for (DravikVfsVolume* volume : priv->followed)
    g_signal_handlers_disconnect_by_func(volume, reinterpret_cast<gpointer>(on_volume_changed), model);
  for (DravikVfsVolume* volume : priv->hidden_volumes) g_object_unref(volume);
  free_tree(&priv->root);
  delete priv;
  G_OBJECT_CLASS(dravik_tree_model_parent_class)->finalize(object);
}

static void dravik_tree_model_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CASE_SENSITIVE: g_value_set_boolean(value, DRAVIK_TREE_MODEL(object)->priv->case_sensitive); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_tree_model_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* model = DRAVIK_TREE_MODEL(object);
  switch (id) {
    case PROP_CASE_SENSITIVE: {
      gboolean case_sensitive = g_value_get_boolean(value);
      // An unchanged value costs no sorting and sends no notification.
      if (model->priv->case_sensitive == case_sensitive) break;
      model->priv->case_sensitive = case_sensitive;
      // Follows the assignment, since compare_files reads the new setting from priv.
      sort_all(model, &model->priv->root);
      // Needed because the property is installed with G_PARAM_EXPLICIT_NOTIFY: GObject sends
      // nothing by itself when it is set.
      g_object_notify_by_pspec(object, pspec);
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_tree_model_class_init(DravikTreeModelClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_tree_model_finalize;
  gobject_class->get_property = dravik_tree_model_get_property;
  gobject_class->set_property = dravik_tree_model_set_property;
  g_object_class_install_property(
      gobject_class, PROP_CASE_SENSITIVE,
      g_param_spec_boolean("case-sensitive", "case-sensitive", "case-sensitive", TRUE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS)));
}

// ---- GtkTreeModel ------------------------------------------------------------

namespace {

// An iterator holds the address of its node, and this does not change when siblings are added,
// removed or sorted. It is good until its own row is deleted.
GtkTreeModelFlags get_flags(GtkTreeModel*) { return GTK_TREE_MODEL_ITERS_PERSIST; }

gint get_n_columns(GtkTreeModel*) { return DRAVIK_TREE_MODEL_N_COLUMNS; }

GType get_column_type(GtkTreeModel*, gint column) {
  switch (column) {
    case DRAVIK_TREE_MODEL_COLUMN_FILE: return DRAVIK_TYPE_FILE;
    case DRAVIK_TREE_MODEL_COLUMN_NAME: return G_TYPE_STRING;
    case DRAVIK_TREE_MODEL_COLUMN_ATTR: return PANGO_TYPE_ATTR_LIST;
    case DRAVIK_TREE_MODEL_COLUMN_VOLUME: return DRAVIK_VFS_TYPE_VOLUME;
    default: return G_TYPE_INVALID;
  }
}

gboolean get_iter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
  Private* priv = priv_of(model);
  Node* node = &priv->root;
  const gint depth = gtk_tree_path_get_depth(path);
  const gint* indices = gtk_tree_path_get_indices(path);
  if (depth < 1) return FALSE;
  for (gint d = 0; d < depth; ++d) {
    // Each index is checked at its own level, so a path that has become too long or too large
    // gives FALSE.
    if (indices[d] < 0 || gsize(indices[d]) >= node->children.size()) return FALSE;
    node = node->children[gsize(indices[d])];
  }
  set_iter(priv, iter, node);
  return TRUE;
}

GtkTreePath* get_path(GtkTreeModel* model, GtkTreeIter* iter) {
  Private* priv = priv_of(model);
  Node* node = node_of(priv, iter);
  return node == nullptr ? nullptr : path_of(priv, node);
}

void get_value(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value) {
  Private* priv = priv_of(model);
  Node* node = node_of(priv, iter);
  // Done before any return, so the caller gets a value of the right type even for an iterator that
  // is not ours.
  g_value_init(value, get_column_type(model, column));
  if (node == nullptr || node == &priv->root) return;
  Item* item = node->item;
  switch (column) {
    case DRAVIK_TREE_MODEL_COLUMN_FILE:
      // A placeholder leaves the value at NULL, as does a volume row without a file.
      if (item != nullptr) g_value_set_object(value, item->file);
      break;
    case DRAVIK_TREE_MODEL_COLUMN_NAME:
      // The volume's name wins over the name of its mount folder. The strings are not copied into
      // the value, so it must not outlive the row's volume or file.
      if (item != nullptr && item->volume != nullptr)
        g_value_set_static_string(value, dravik_vfs_volume_get_name(item->volume));
      else if (item != nullptr && item->file != nullptr)
        g_value_set_static_string(value, item->file->info->display_name);
      else
        g_value_set_static_string(value, _("Loading..."));
      break;
    case DRAVIK_TREE_MODEL_COLUMN_ATTR:
      // Top rows are bold and placeholders below them italic; other rows leave the attribute list
      // at NULL.
      if (node->parent == &priv->root)
        g_value_set_boxed(value, dravik_pango_attr_list_bold());
      else if (item == nullptr)
        g_value_set_boxed(value, dravik_pango_attr_list_italic());
      break;
    case DRAVIK_TREE_MODEL_COLUMN_VOLUME:
      if (item != nullptr) g_value_set_object(value, item->volume);
      break;
    default: break;
  }
}

gboolean iter_next(GtkTreeModel* model, GtkTreeIter* iter) {
  Private* priv = priv_of(model);
  Node* node = node_of(priv, iter);
  if (node == nullptr || node == &priv->root) return FALSE;
  gsize next = gsize(node->index) + 1;
  if (next >= node->parent->children.size()) return FALSE;
  set_iter(priv, iter, node->parent->children[next]);
  return TRUE;
}

gboolean iter_nth_child(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  Private* priv = priv_of(model);
  Node* node = node_of(priv, parent);
  // A NULL parent has become the root here, so n then counts the top rows.
  if (node == nullptr || n < 0 || gsize(n) >= node->children.size()) return FALSE;
  set_iter(priv, iter, node->children[gsize(n)]);
  return TRUE;
}

gboolean iter_children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return iter_nth_child(model, iter, parent, 0);
}

gboolean iter_has_child(GtkTreeModel* model, GtkTreeIter* iter) {
  Node* node = node_of(priv_of(model), iter);
  return node != nullptr && !node->children.empty();
}

gint iter_n_children(GtkTreeModel* model, GtkTreeIter* iter) {
  Node* node = node_of(priv_of(model), iter);
  // For a NULL iterator this is the number of top rows.
  return node == nullptr ? 0 : gint(node->children.size());
}

gboolean iter_parent(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* child) {
  Private* priv = priv_of(model);
  Node* node = node_of(priv, child);
  // A top row's parent is the root, which views must not see, so it counts as having none.
  if (node == nullptr || node == &priv->root || node->parent == &priv->root) return FALSE;
  set_iter(priv, iter, node->parent);
  return TRUE;
}

// Views reference the rows they show: a shown placeholder, or a shown row
// below a folder not loaded yet, loads that folder.
void ref_node(GtkTreeModel* model, GtkTreeIter* iter) {
  Private* priv = priv_of(model);
  Node* node = node_of(priv, iter);
  if (node == nullptr || node == &priv->root) return;
  Node* parent = node->parent;
  ++node->ref_count;
  // Top rows have nothing above them to load. For the rest it is the parent's folder that is read:
  // expanding home references its "Loading..." child, and that queues the load of home.
  if (!is_row(priv, parent)) return;
  if (node->item == nullptr || (parent->item->file != nullptr && parent->item->folder == nullptr))
    schedule_load(parent->item);
}

void unref_node(GtkTreeModel* model, GtkTreeIter* iter) {
  Private* priv = priv_of(model);
  Node* node = node_of(priv, iter);
  // The count never falls below zero, which would hide a later reference from the check in unload.
  if (node == nullptr || node == &priv->root || node->ref_count <= 0) return;
  // Dropping to zero unloads nothing at once. That is left to dravik_tree_model_cleanup, so a row
  // collapsed for a moment keeps its content.
  --node->ref_count;
}

}  // namespace

static void dravik_tree_model_tree_model_init(GtkTreeModelIface* iface) {
  iface->get_flags = get_flags;
  iface->get_n_columns = get_n_columns;
  iface->get_column_type = get_column_type;
  iface->get_iter = get_iter;
  iface->get_path = get_path;
  iface->get_value = get_value;
  iface->iter_next = iter_next;
  iface->iter_children = iter_children;
  iface->iter_has_child = iter_has_child;
  iface->iter_n_children = iter_n_children;
  iface->iter_nth_child = iter_nth_child;
  iface->iter_parent = iter_parent;
  iface->ref_node = ref_node;
  iface->unref_node = unref_node;
}

// ---- Public ------------------------------------------------------------------

DravikTreeModel* dravik_tree_model_get_default(void) {
  // Each caller owns one reference: the first gets the one from creation, later ones a new one.
  if (default_model != nullptr) return DRAVIK_TREE_MODEL(g_object_ref(default_model));
  default_model = DRAVIK_TREE_MODEL(g_object_new(DRAVIK_TYPE_TREE_MODEL, nullptr));
  g_object_add_weak_pointer(G_OBJECT(default_model), reinterpret_cast<gpointer*>(&default_model));
  DravikPreferences* preferences = dravik_preferences_get_default();
  // Ties the preferences object to the model, whose end releases the reference we got.
  g_object_set_data_full(G_OBJECT(default_model), "dravik-preferences", preferences, g_object_unref);
  ruk_binding_new(preferences, "misc-case-sensitive", default_model, "case-sensitive");
  return default_model;
}

void dravik_tree_model_add_visible_func(DravikTreeModel* model, DravikTreeModelVisibleFunc func, gpointer data) {
  kal_return_if_fail(DRAVIK_IS_TREE_MODEL (model));
  kal_return_if_fail(func != NULL);
  // Rows already there are not looked at again until dravik_tree_model_refilter is called. Data is
  // kept as a bare pointer and must stay valid until the filter is removed.
  model->priv->filters.push_back(Filter{func, data});
}

void dravik_tree_model_remove_visible_func(DravikTreeModel* model, DravikTreeModelVisibleFunc func, gpointer data) {
  kal_return_if_fail(DRAVIK_IS_TREE_MODEL (model));
  auto& filters = model->priv->filters;
  auto it = std::find_if(filters.begin(), filters.end(),
                         [&](const Filter& filter) { return filter.func == func && filter.data == data; });
  // Removes one registration; a pair that was added twice needs two calls.
  if (it != filters.end()) filters.erase(it);
}

void dravik_tree_model_refilter(DravikTreeModel* model) {
  kal_return_if_fail(DRAVIK_IS_TREE_MODEL (model));
  refilter_children(model, &model->priv->root);
}

gboolean dravik_tree_model_is_loaded(DravikTreeModel* model, GtkTreeIter* iter) {
  kal_return_val_if_fail(DRAVIK_IS_TREE_MODEL (model), FALSE);
  kal_return_val_if_fail(iter != NULL && iter->stamp == model->priv->stamp, FALSE);
  Node* node = static_cast<Node*>(iter->user_data);
  // A folder read and found empty has no children and counts as loaded, while a row still showing
  // its placeholder does not.
  return node->item != nullptr && node->item->folder != nullptr && !dravik_folder_get_loading(node->item->folder) &&
         !only_placeholder(node);
}

void dravik_tree_model_cleanup(DravikTreeModel* model) {
  kal_return_if_fail(DRAVIK_IS_TREE_MODEL (model));
  if (model->priv->cleanup_timer != 0) return;
  // Requests within the half second share one timer, and a view that references rows again before
  // it fires keeps them loaded.
  model->priv->cleanup_timer = g_timeout_add_full(G_PRIORITY_LOW, 500, cleanup, model, nullptr);
}

// ---- A view's own layer --------------------------------------------------------
//
// The rows of the model less those the view's filter refuses (below the top
// level). A refused row hides its whole subtree; rows below a hidden one
// are not asked about until it shows again. The layer's iterators carry the
// model's nodes, so they persist as the model's do, and references pass
// through to the model: only what the view shows is loaded.

namespace {

// The state of one view's filter. Hidden nodes are kept in two forms that must agree: a node is in
// the set exactly when it is in the list of its parent.
struct Layer {
  // Not referenced, since the layer object owns this struct.
  GObject* self = nullptr;  // the layer object
  DravikTreeModel* model = nullptr;  // referenced
  DravikTreeModelVisibleFunc func = nullptr;
  gpointer data = nullptr;
  gint stamp = 0;
  // Answers quickly whether one node is hidden. It may hold nodes below another hidden row; these
  // entries are out of date and are settled by reveal.
  std::unordered_set<Node*> hidden;
  // Lets counts and indices look at the hidden siblings only. An empty list is erased, so a
  // missing entry means that no child is hidden.
  std::unordered_map<Node*, std::vector<Node*>> hidden_by_parent;
};

}  // namespace

struct _DravikTreeModelLayer {
  GObject parent;
  Layer* layer;
};
typedef struct _DravikTreeModelLayer DravikTreeModelLayer;
typedef struct {
  GObjectClass parent_class;
} DravikTreeModelLayerClass;

static void dravik_tree_model_layer_tree_model_init(GtkTreeModelIface* iface);
GType dravik_tree_model_layer_get_type(void);

G_DEFINE_TYPE_WITH_CODE(DravikTreeModelLayer, dravik_tree_model_layer, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, dravik_tree_model_layer_tree_model_init))

namespace {

Layer* layer_of(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, dravik_tree_model_layer_get_type(), DravikTreeModelLayer)->layer;
}

Node* root_of(Layer* layer) { return &layer->model->priv->root; }

bool rejects(Layer* layer, Node* node) {
  // Top rows, placeholders and rows without a file are never refused, and the filter is not called
  // for them.
  if (node->parent == root_of(layer) || node->item == nullptr || node->item->file == nullptr) return false;
  return !layer->func(layer->model, node->item->file, layer->data);
}

// Whether NODE or one above it is hidden.
bool hides(Layer* layer, Node* node) {
  // Costs a walk to the top. For the root itself the loop does not run and the answer is false.
  for (Node* n = node; n != root_of(layer); n = n->parent)
    if (layer->hidden.count(n) != 0) return true;
  return false;
}

void hide(Layer* layer, Node* node) {
  // Only a new entry is added to the parent's list; a second one would make count_visible too
  // small.
  if (layer->hidden.insert(node).second) layer->hidden_by_parent[node->parent].push_back(node);
}

void unhide(Layer* layer, Node* node) {
  if (layer->hidden.erase(node) == 0) return;
  auto found = layer->hidden_by_parent.find(node->parent);
  if (found == layer->hidden_by_parent.end()) return;
  auto& siblings = found->second;
  auto at = std::find(siblings.begin(), siblings.end(), node);
  if (at != siblings.end()) siblings.erase(at);
  // Keeps the rule that a list in the map is never empty, on which the short way in nth_visible
  // rests.
  if (siblings.empty()) layer->hidden_by_parent.erase(found);
}

const std::vector<Node*>* hidden_children(Layer* layer, Node* parent) {
  auto found = layer->hidden_by_parent.find(parent);
  return found == layer->hidden_by_parent.end() ? nullptr : &found->second;
}

gint count_visible(Layer* layer, Node* parent) {
  const std::vector<Node*>* hidden = hidden_children(layer, parent);
  return gint(parent->children.size()) - (hidden != nullptr ? gint(hidden->size()) : 0);
}

gint visible_index(Layer* layer, Node* node) {
  // The model's index less the hidden siblings in front: with rows 1 and 3 hidden, the row at 4 is
  // at 2 for the view.
  gint index = node->index;
  if (const std::vector<Node*>* hidden = hidden_children(layer, node->parent))
    for (Node* sibling : *hidden)
      if (sibling->index < node->index) --index;
  return index;
}

GtkTreePath* visible_path(Layer* layer, Node* node) {
  GtkTreePath* path = gtk_tree_path_new();
  // Meant for rows that are visible up to the top; callers check this with hides or know it from
  // how they got there.
  for (Node* n = node; n != root_of(layer); n = n->parent) gtk_tree_path_prepend_index(path, visible_index(layer, n));
  return path;
}

Node* nth_visible(Layer* layer, Node* parent, gint n) {
  if (n < 0) return nullptr;
  // With nothing hidden the place in the layer is the place in the model, and no search is needed.
  if (hidden_children(layer, parent) == nullptr)
    return gsize(n) < parent->children.size() ? parent->children[gsize(n)] : nullptr;
  // n goes down for visible children only. With a, b, c, d, where b is hidden, n = 2 passes a and
  // c and returns d.
  for (Node* child : parent->children)
    if (layer->hidden.count(child) == 0 && n-- == 0) return child;
  return nullptr;
}

Node* next_visible(Layer* layer, Node* node) {
  Node* parent = node->parent;
  for (gsize i = gsize(node->index) + 1; i < parent->children.size(); ++i)
    if (layer->hidden.count(parent->children[i]) == 0) return parent->children[i];
  return nullptr;
}

void set_layer_iter(Layer* layer, GtkTreeIter* iter, Node* node) {
  _dravik_model_rows_set_iter(iter, layer->stamp, node);
}

Node* layer_node(Layer* layer, GtkTreeIter* iter) {
  if (iter == nullptr) return root_of(layer);
  // The layer has its own stamp, so that an iterator must be translated before it is used with the
  // other model.
  return iter->stamp == layer->stamp ? static_cast<Node*>(iter->user_data) : nullptr;
}

void emit_layer(Layer* layer, Node* node, void (*emit)(GtkTreeModel*, GtkTreePath*, GtkTreeIter*)) {
  if (node == root_of(layer)) return;
  _dravik_model_rows_emit(GTK_TREE_MODEL(layer->self), emit, visible_path(layer, node), layer->stamp, node);
}

// Asks about the rows below NODE, which comes out of hiding.
void reveal(Layer* layer, Node* node) {
  for (Node* child : node->children) {
    // A refused child is not descended into: its subtree is asked about when the child itself
    // comes out. Nothing is emitted here, as the view does not know these rows yet.
    if (rejects(layer, child)) {
      hide(layer, child);
    } else {
      unhide(layer, child);
      reveal(layer, child);
    }
  }
}

void show_again(Layer* layer, Node* node) {
  unhide(layer, node);
  // Before the signal, because a view may ask for the children as soon as it hears of the row.
  reveal(layer, node);
  emit_layer(layer, node, gtk_tree_model_row_inserted);
  // The rows below are not announced one by one; this tells the view that it can fetch them.
  if (count_visible(layer, node) > 0) emit_layer(layer, node, gtk_tree_model_row_has_child_toggled);
  // The row is the only visible child, so the parent has just gained its expander.
  if (count_visible(layer, node->parent) == 1) emit_layer(layer, node->parent, gtk_tree_model_row_has_child_toggled);
}

void hide_now(Layer* layer, Node* node) {
  GtkTreePath* path = visible_path(layer, node);
  // Hidden before the signal, so that a view that looks at the model from its handler already
  // finds the row gone.
  hide(layer, node);
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(layer->self), path);
  gtk_tree_path_free(path);
  if (count_visible(layer, node->parent) == 0) emit_layer(layer, node->parent, gtk_tree_model_row_has_child_toggled);
}

void layer_inserted(Layer* layer, Node* node) {
  // Nothing needs recording below a hidden row: reveal asks about all children when it shows
  // again.
  if (hides(layer, node->parent)) return;
  if (rejects(layer, node)) {
    hide(layer, node);
    return;
  }
  emit_layer(layer, node, gtk_tree_model_row_inserted);
  // The model tells of its first child itself; here only of the first one
  // of this layer among hidden ones.
  if (count_visible(layer, node->parent) == 1 && node->parent->children.size() > 1)
    emit_layer(layer, node->parent, gtk_tree_model_row_has_child_toggled);
}

GtkTreePath* layer_deleting(Layer* layer, Node* node) {
  // The node's children were removed before it, so the entry is of no more use, and the key must
  // not outlive the node.
  layer->hidden_by_parent.erase(node);
  if (layer->hidden.count(node) != 0) {
    unhide(layer, node);
    // The view never had this row. NULL tells layer_deleted to stay silent.
    return nullptr;
  }
  return hides(layer, node->parent) ? nullptr : visible_path(layer, node);
}

void layer_deleted(Layer* layer, Node* parent, GtkTreePath* path) {
  if (path == nullptr) return;
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(layer->self), path);
  gtk_tree_path_free(path);
  // What is left below the parent is all hidden, so its expander goes. When nothing at all is
  // left, remove_node sends the toggle and it arrives through layer_toggled.
  if (count_visible(layer, parent) == 0 && !parent->children.empty())
    emit_layer(layer, parent, gtk_tree_model_row_has_child_toggled);
}

void layer_changed(Layer* layer, Node* node) {
  if (hides(layer, node->parent)) return;
  // The old state comes from the set and the new one from the filter; the two together decide
  // between showing, hiding, a plain change and silence. A placeholder that turns into a refused
  // folder is hidden this way.
  bool was_hidden = layer->hidden.count(node) != 0;
  bool refused = rejects(layer, node);
  if (was_hidden && !refused)
    show_again(layer, node);
  else if (!was_hidden && refused)
    hide_now(layer, node);
  else if (!was_hidden)
    emit_layer(layer, node, gtk_tree_model_row_changed);
}

void layer_toggled(Layer* layer, Node* node) {
  if (!hides(layer, node)) emit_layer(layer, node, gtk_tree_model_row_has_child_toggled);
}

void layer_reordered(Layer* layer, Node* parent, const std::vector<gint>& order) {
  if (parent != root_of(layer) && hides(layer, parent)) return;
  // The visible rows' old places, counted among the visible ones.
  std::vector<Node*> old_nodes(order.size());
  // order[i] is the old place of the child now at i. For children now c, a, b the order is 2, 0,
  // 1, which gives back a, b, c.
  for (gsize i = 0; i < order.size(); ++i) old_nodes[gsize(order[i])] = parent->children[i];
  std::unordered_map<Node*, gint> old_place;
  gint n = 0;
  for (Node* node : old_nodes)
    if (layer->hidden.count(node) == 0) old_place[node] = n++;
  std::vector<gint> visible_order;
  visible_order.reserve(gsize(n));
  bool moved = false;
  for (Node* node : parent->children)
    if (layer->hidden.count(node) == 0) {
      // With a hidden, b and c had the places 0 and 1, and the new order c, b gives 1, 0. With c
      // hidden, a and b keep 0 and 1, so nothing moved for this view.
      moved = moved || old_place[node] != gint(visible_order.size());
      visible_order.push_back(old_place[node]);
    }
  // Only hidden rows changed places, so the view hears nothing.
  if (!moved) return;
  GtkTreePath* path = visible_path(layer, parent);
  GtkTreeIter iter;
  set_layer_iter(layer, &iter, parent);
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(layer->self), path, parent == root_of(layer) ? nullptr : &iter,
                                visible_order.data());
  gtk_tree_path_free(path);
}

void refilter_layer(Layer* layer, Node* parent) {
  for (gsize i = 0; i < parent->children.size(); ++i) {
    Node* child = parent->children[i];
    // Rows that stay hidden are passed over with all that is below them. Rows that come back have
    // their subtree settled by show_again, so only those that stay visible are descended into.
    bool was_hidden = layer->hidden.count(child) != 0;
    bool refused = rejects(layer, child);
    if (was_hidden && !refused)
      show_again(layer, child);
    else if (!was_hidden && refused)
      hide_now(layer, child);
    else if (!was_hidden)
      refilter_layer(layer, child);
  }
}

// ---- The layer as a GtkTreeModel ----

GtkTreeModelFlags layer_get_flags(GtkTreeModel*) { return GTK_TREE_MODEL_ITERS_PERSIST; }
gint layer_get_n_columns(GtkTreeModel*) { return DRAVIK_TREE_MODEL_N_COLUMNS; }
GType layer_get_column_type(GtkTreeModel* model, gint column) {
  return gtk_tree_model_get_column_type(GTK_TREE_MODEL(layer_of(model)->model), column);
}

gboolean layer_get_iter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
  Layer* layer = layer_of(model);
  const gint depth = gtk_tree_path_get_depth(path);
  const gint* indices = gtk_tree_path_get_indices(path);
  if (depth < 1) return FALSE;
  Node* node = root_of(layer);
  // nth_visible gives NULL for an index out of range, which ends the walk.
  for (gint d = 0; d < depth && node != nullptr; ++d) node = nth_visible(layer, node, indices[d]);
  if (node == nullptr) return FALSE;
  set_layer_iter(layer, iter, node);
  return TRUE;
}

GtkTreePath* layer_get_path(GtkTreeModel* model, GtkTreeIter* iter) {
  Layer* layer = layer_of(model);
  Node* node = layer_node(layer, iter);
  return node == nullptr ? nullptr : visible_path(layer, node);
}

void layer_get_value(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value) {
  Layer* layer = layer_of(model);
  GtkTreeIter model_iter;
  // The same node under the model's stamp: this is all it takes to turn an iterator of the layer
  // into one of the model.
  set_iter(layer->model->priv, &model_iter, layer_node(layer, iter));
  gtk_tree_model_get_value(GTK_TREE_MODEL(layer->model), &model_iter, column, value);
}

gboolean layer_iter_next(GtkTreeModel* model, GtkTreeIter* iter) {
  Layer* layer = layer_of(model);
  Node* node = layer_node(layer, iter);
  Node* next = node != nullptr && node != root_of(layer) ? next_visible(layer, node) : nullptr;
  if (next == nullptr) return FALSE;
  set_layer_iter(layer, iter, next);
  return TRUE;
}

gboolean layer_iter_nth_child(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  Layer* layer = layer_of(model);
  Node* node = layer_node(layer, parent);
  Node* child = node != nullptr ? nth_visible(layer, node, n) : nullptr;
  if (child == nullptr) return FALSE;
  set_layer_iter(layer, iter, child);
  return TRUE;
}

gboolean layer_iter_children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return layer_iter_nth_child(model, iter, parent, 0);
}

gboolean layer_iter_has_child(GtkTreeModel* model, GtkTreeIter* iter) {
  Layer* layer = layer_of(model);
  Node* node = layer_node(layer, iter);
  return node != nullptr && count_visible(layer, node) > 0;
}

gint layer_iter_n_children(GtkTreeModel* model, GtkTreeIter* iter) {
  Layer* layer = layer_of(model);
  Node* node = layer_node(layer, iter);
  return node == nullptr ? 0 : count_visible(layer, node);
}

gboolean layer_iter_parent(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* child) {
  Layer* layer = layer_of(model);
  Node* node = layer_node(layer, child);
  if (node == nullptr || node == root_of(layer) || node->parent == root_of(layer)) return FALSE;
  set_layer_iter(layer, iter, node->parent);
  return TRUE;
}

void layer_ref_node(GtkTreeModel* model, GtkTreeIter* iter) {
  Layer* layer = layer_of(model);
  GtkTreeIter model_iter;
  set_iter(layer->model->priv, &model_iter, layer_node(layer, iter));
  // The model counts the reference and may queue a load, so hidden rows, which the view cannot
  // reference, cause none.
  gtk_tree_model_ref_node(GTK_TREE_MODEL(layer->model), &model_iter);
}

void layer_unref_node(GtkTreeModel* model, GtkTreeIter* iter) {
  Layer* layer = layer_of(model);
  GtkTreeIter model_iter;
  set_iter(layer->model->priv, &model_iter, layer_node(layer, iter));
  gtk_tree_model_unref_node(GTK_TREE_MODEL(layer->model), &model_iter);
}

}  // namespace

static void dravik_tree_model_layer_init(DravikTreeModelLayer* self) {
  self->layer = new Layer();
  self->layer->self = G_OBJECT(self);
  // Drawn separately from the model's stamp, to tell the iterators of the two apart.
  self->layer->stamp = g_random_int();
}

static void dravik_tree_model_layer_finalize(GObject* object) {
  Layer* layer = layer_of(object);
  // NULL when the object was not made through dravik_tree_model_layer_new.
  if (layer->model != nullptr) {
    auto& layers = layer->model->priv->layers;
    // Unregistered before the reference is dropped: that may be the last one, and the list of
    // layers goes with the model.
    layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
    g_object_unref(layer->model);
  }
  delete layer;
  G_OBJECT_CLASS(dravik_tree_model_layer_parent_class)->finalize(object);
}

static void dravik_tree_model_layer_class_init(DravikTreeModelLayerClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_tree_model_layer_finalize;
}

static void dravik_tree_model_layer_tree_model_init(GtkTreeModelIface* iface) {
  iface->get_flags = layer_get_flags;
  iface->get_n_columns = layer_get_n_columns;
  iface->get_column_type = layer_get_column_type;
  iface->get_iter = layer_get_iter;
  iface->get_path = layer_get_path;
  iface->get_value = layer_get_value;
  iface->iter_next = layer_iter_next;
  iface->iter_children = layer_iter_children;
  iface->iter_has_child = layer_iter_has_child;
  iface->iter_n_children = layer_iter_n_children;
  iface->iter_nth_child = layer_iter_nth_child;
  iface->iter_parent = layer_iter_parent;
  iface->ref_node = layer_ref_node;
  iface->unref_node = layer_unref_node;
}

GtkTreeModel* dravik_tree_model_layer_new(DravikTreeModel* model, DravikTreeModelVisibleFunc func, gpointer data) {
  kal_return_val_if_fail(DRAVIK_IS_TREE_MODEL (model), NULL);
  kal_return_val_if_fail(func != NULL, NULL);
  auto* self = static_cast<DravikTreeModelLayer*>(g_object_new(dravik_tree_model_layer_get_type(), nullptr));
  Layer* layer = self->layer;
  // Keeps the model, and thus the nodes in the layer's sets, alive as long as the layer.
  layer->model = DRAVIK_TREE_MODEL(g_object_ref(model));
  layer->func = func;
  // A bare pointer that must stay valid as long as the layer. The filter already runs in the
  // reveal call below, so data must be ready by then.
  layer->data = data;
  // Decides on all rows present without a signal, since no view can be connected yet.
  reveal(layer, &model->priv->root);
  model->priv->layers.push_back(layer);
  return GTK_TREE_MODEL(self);
}

void dravik_tree_model_layer_refilter(GtkTreeModel* layer) {
  kal_return_if_fail(G_TYPE_CHECK_INSTANCE_TYPE (layer, dravik_tree_model_layer_get_type()));
  // To be called when the answers of func may have changed; the layer does not notice that by
  // itself.
  refilter_layer(layer_of(layer), root_of(layer_of(layer)));
}

gboolean dravik_tree_model_layer_get_model_iter(GtkTreeModel* layer, GtkTreeIter* layer_iter, GtkTreeIter* model_iter) {
  kal_return_val_if_fail(G_TYPE_CHECK_INSTANCE_TYPE (layer, dravik_tree_model_layer_get_type()), FALSE);
  kal_return_val_if_fail(layer_iter != NULL && model_iter != NULL, FALSE);
  Layer* l = layer_of(layer);
  Node* node = layer_node(l, layer_iter);
  // A stale or foreign iterator gives FALSE and leaves model_iter untouched.
  if (node == nullptr || node == root_of(l)) return FALSE;
  set_iter(l->model->priv, model_iter, node);
  return TRUE;
}
