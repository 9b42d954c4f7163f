/*
 * Works out new names for a list of files lazily and serves them through GtkTreeModel. A change of
 * renamer, mode, order or file leads to mark_dirty, which takes the row out of its conflict group,
 * moves scan_from back and starts update_idle. The idle walks forward, and update_row computes the
 * name and enters the row in a group again, so clean rows are known to each other and dirty ones
 * are not. While the model is frozen no idle runs; thawing marks all rows. can-rename is read from
 * counts kept along with the rows, and can hold only once no idle is pending.
 */
#include "app/dialogs/dravik-renamer-model.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

// Rows that name one target in one folder: the ones that would be renamed
// to it and the ones that keep it as their name.
struct GroupKey {
  DravikVfsPath* folder;  // held by the members
  std::string target;
  // Folders are compared by path and not by pointer, so files that hold separate path objects for
  // one folder still meet in one group.
  bool operator==(const GroupKey& other) const {
    return target == other.target && dravik_vfs_path_equal(folder, other.folder);
  }
};

struct GroupKeyHash {
  size_t operator()(const GroupKey& key) const {
    return std::hash<std::string>()(key.target) * 31 + dravik_vfs_path_hash(key.folder);
  }
};

// Allocated on the heap and kept at one address from insert to remove_row, since tree iters,
// by_file and the groups all point at it.
struct Item {
  kal::Ref<DravikFile> file;
  kal::Ref<DravikVfsInfo> info;
  // A rename changes the file's record in place, so the record alone does
  // not tell that the name the row was computed from is gone.
  std::string computed_from;
  // Without a value the row keeps its name: none is computed yet, no renamer is set, the result
  // was refused, or it equals the old name. An empty string is a value of its own, which
  // _dravik_renamer_model_get_pairs leaves out.
  std::optional<std::string> name;
  // Set when the file's record has changed. It makes update_row report the row even if the new
  // name comes out the same, because the row shows data of the file too.
  bool changed = false;
  bool conflict = false;
  bool dirty = false;
  // The position is index - base of the model, so that rows leave the
  // front without renumbering the rest.
  gint64 index = 0;
  // Where the row stands in the conflict groups while it is clean.
  bool grouped = false;
  // What the row joined with, kept as copies. The file may have another name by the time the row
  // leaves, and leave_group has to find the old key.
  bool group_renames = false;
  kal::Ref<DravikVfsPath> group_folder;
  std::string group_target;
};

// renamers counts the members that would get the name by a rename. Members that merely keep it do
// not clash among themselves; a renamer clashes with any other member.
struct Group {
  std::vector<Item*> members;
  gint renamers = 0;
};

}  // namespace

struct _DravikRenamerModelPrivate {
  DravikRenamerMode mode = DRAVIK_RENAMER_MODE_NAME;
  kal::Ref<DravikFileMonitor> file_monitor;
  kal::Ref<DravikxRenamer> renamer;
  std::deque<Item*> rows;
  // Index of the front row. Taking that row off raises base by one: from base 0 and indices 0, 1,
  // 2 the rows left have indices 1 and 2 with base 1, so positions 0 and 1.
  gint64 base = 0;
  std::unordered_map<DravikFile*, Item*> by_file;
  std::unordered_map<GroupKey, Group, GroupKeyHash> groups;
  gboolean frozen = FALSE;
  gint stamp = g_random_int();
  // Dirty rows lie at or after this position.
  gsize scan_from = 0;
  gsize n_dirty = 0;
  gsize n_named = 0;
  gsize n_conflicts = 0;
  kal::Connection renamer_changed;
  kal::Connection monitor_changed;
  kal::Connection monitor_destroyed;
  kal::Source update_idle;
};

static void dravik_renamer_model_tree_model_init(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikRenamerModel, dravik_renamer_model, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(DravikRenamerModel)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, dravik_renamer_model_tree_model_init))

G_DEFINE_BOXED_TYPE(DravikRenamerPair, dravik_renamer_pair, dravik_renamer_pair_copy, dravik_renamer_pair_free)

namespace {

enum { PROP_0, PROP_CAN_RENAME, PROP_FROZEN, PROP_MODE, PROP_RENAMER };

GParamSpec* can_rename_pspec = nullptr;

gsize position_of(DravikRenamerModelPrivate* priv, const Item* item) { return gsize(item->index - priv->base); }

void renumber_from(DravikRenamerModelPrivate* priv, gsize position) {
  for (gsize n = position; n < priv->rows.size(); ++n) priv->rows[n]->index = priv->base + gint64(n);
}

GtkTreePath* path_at(gsize position) { return gtk_tree_path_new_from_indices(gint(position), -1); }

// The iter carries the item's pointer and not its position, so it goes on naming the same row
// after inserts and reorders. It is void once that row is removed.
void fill_iter(DravikRenamerModel* model, Item* item, GtkTreeIter* iter) {
  iter->stamp = model->priv->stamp;
  iter->user_data = item;
  iter->user_data2 = nullptr;
  iter->user_data3 = nullptr;
}

void emit_row_changed(DravikRenamerModel* model, Item* item) {
  GtkTreeIter iter;
  fill_iter(model, item, &iter);
  GtkTreePath* path = path_at(position_of(model->priv, item));
  gtk_tree_model_row_changed(GTK_TREE_MODEL(model), path, &iter);
  gtk_tree_path_free(path);
}

void set_conflict(DravikRenamerModelPrivate* priv, Item* item, bool conflict) {
  if (item->conflict == conflict) return;
  item->conflict = conflict;
  if (conflict)
    ++priv->n_conflicts;
  else
    --priv->n_conflicts;
}

void set_name(DravikRenamerModelPrivate* priv, Item* item, std::optional<std::string> name) {
  if (item->name.has_value()) --priv->n_named;
  item->name = std::move(name);
  if (item->name.has_value()) ++priv->n_named;
}

void mark_dirty(DravikRenamerModel* model, Item* item);

// A row that becomes dirty is no longer known to the others. The rows that
// were marked because of it are checked again, so no red mark outlives
// its cause.
void leave_group(DravikRenamerModel* model, Item* item) {
  auto* priv = model->priv;
  if (!item->grouped) return;
  // Cleared first: mark_dirty below comes back here for the other rows, and the recursion ends
  // because a row that has left is not taken out again.
  item->grouped = false;
  GroupKey key{item->group_folder.get(), item->group_target};
  auto found = priv->groups.find(key);
  if (found == priv->groups.end()) return;
  Group& group = found->second;
  group.members.erase(std::remove(group.members.begin(), group.members.end(), item), group.members.end());
  if (item->group_renames) --group.renamers;
  // Collected before any is marked, since mark_dirty takes rows out of this same group and may
  // erase it while the loop would still walk its members.
  std::vector<Item*> marked;
  for (Item* other : group.members)
    if (other->conflict) marked.push_back(other);
  if (group.members.empty()) priv->groups.erase(found);
  for (Item* other : marked) mark_dirty(model, other);
}

// Enters the row's group; marks the clean rows in conflict with it and
// tells whether the row itself is in conflict.
bool join_group(DravikRenamerModel* model, Item* item) {
  auto* priv = model->priv;
  DravikVfsPath* folder = dravik_vfs_path_get_parent(item->file->info->path);
  if (folder == nullptr) return false;
  item->grouped = true;
  item->group_renames = item->name.has_value();
  item->group_folder = kal::ref(folder);
  // A row without a new name joins under its present one, so that a rename onto it is noticed. A
  // row that gets a new name does not hold its old one: with a to b and b to c, the second row
  // stands under c and neither is marked.
  item->group_target = item->name.has_value() ? *item->name : std::string(item->file->info->display_name);
  Group& group = priv->groups[GroupKey{item->group_folder.get(), item->group_target}];
  // Read before the row is added, or it would clash with itself. Say a.txt and b.txt of one folder
  // both become x.txt: the first finds no members and is not in conflict, the second finds one and
  // is, and the first goes into newly. A row that keeps its name is in conflict only if renamers
  // is above 0.
  bool own = item->group_renames ? !group.members.empty() : group.renamers > 0;
  std::vector<Item*> newly;
  for (Item* other : group.members)
    if ((item->group_renames || other->group_renames) && !other->conflict) newly.push_back(other);
  group.members.push_back(item);
  if (item->group_renames) ++group.renamers;
  for (Item* other : newly) {
    set_conflict(priv, other, true);
    emit_row_changed(model, other);
  }
  // update_row sets the row's own mark, so that it is reported in one signal with the new name.
  return own;
}

// text is the part of the name that the mode lets the renamer change, and the result replaces that
// part alone. index is the row's position. No result and a refused one both mean that the row
// keeps its name.
std::optional<std::string> apply_renamer(DravikRenamerModel* model, Item* item, const gchar* text, gsize index) {
  kal::GChars result(
      dravikx_renamer_process(model->priv->renamer.get(), DRAVIKX_FILE_INFO(item->file.get()), text, guint(index)));
  // A renamer's result that is no UTF-8 could be no display name.
  if (!result || !g_utf8_validate(result.get(), -1, nullptr)) return std::nullopt;
  return std::string(result.get());
}

std::optional<std::string> candidate_name(DravikRenamerModel* model, Item* item, gsize index) {
  auto* priv = model->priv;
  if (!priv->renamer) return std::nullopt;
  const gchar* display_name = item->file->info->display_name;
  const gchar* dot = std::strrchr(display_name, '.');
  // The last dot parts the suffix, so archive.tar.gz has gz. A dot that opens the name, as in
  // .profile, or ends it starts no suffix, and the name is taken whole.
  if (dot != nullptr && (dot == display_name || dot[1] == '\0')) dot = nullptr;
  std::optional<std::string> candidate;
  switch (priv->mode) {
    case DRAVIK_RENAMER_MODE_NAME:
      if (dot != nullptr) {
        std::string stem(display_name, dot);
        candidate = apply_renamer(model, item, stem.c_str(), index);
        if (candidate) *candidate += dot;
      } else {
        candidate = apply_renamer(model, item, display_name, index);
      }
      break;
    case DRAVIK_RENAMER_MODE_SUFFIX:
      if (dot != nullptr) {
        candidate = apply_renamer(model, item, dot + 1, index);
        // Puts back what stands before the suffix, dot included: for a.txt the first 2 bytes.
        if (candidate) candidate->insert(0, display_name, gsize(dot + 1 - display_name));
      }
      break;
    case DRAVIK_RENAMER_MODE_BOTH:
    default: candidate = apply_renamer(model, item, display_name, index); break;
  }
  // A result equal to the present name is no rename; kept, it would raise n_named and join its
  // group as a renamer.
  if (candidate && *candidate == display_name) candidate.reset();
  return candidate;
}

void notify_can_rename(DravikRenamerModel* model) { g_object_notify_by_pspec(G_OBJECT(model), can_rename_pspec); }

// One row's recomputation; TRUE when something of it shows differently.
bool update_row(DravikRenamerModel* model, Item* item, gsize index) {
  auto* priv = model->priv;
  bool was_changed = item->changed;
  item->changed = false;
  item->dirty = false;
  --priv->n_dirty;
  item->computed_from = item->file->info->display_name;
  auto candidate = candidate_name(model, item, index);
  bool visible;
  if (candidate == item->name) {
    visible = was_changed;
  } else {
    set_name(priv, item, std::move(candidate));
    visible = true;
  }
  // Follows set_name, because the stored name decides which group the row enters.
  bool conflict = join_group(model, item);
  if (conflict != item->conflict) {
    set_conflict(priv, item, conflict);
    visible = true;
  }
  return visible;
}

gboolean update_idle(gpointer data) {
  auto* model = DRAVIK_RENAMER_MODEL(data);
  auto* priv = model->priv;
  gdk_threads_enter();
  gboolean again = FALSE;
  if (!priv->frozen) {
    while (priv->n_dirty > 0 && priv->scan_from < priv->rows.size()) {
      // Moved on before the row is handled, so that a mark_dirty made from a signal handler can
      // still pull scan_from back.
      gsize index = priv->scan_from++;
      Item* item = priv->rows[index];
      if (!item->dirty) continue;
      if (update_row(model, item, index)) {
        emit_row_changed(model, item);
        // Stops here and asks for another call, which lets drawing and input in between two
        // visible changes. Rows that come out the same are passed in one go.
        again = TRUE;
        break;
      }
    }
  }
  if (!again) {
    // Returning FALSE removes the source, so the holder only forgets it. This comes before the
    // notification, since dravik_renamer_model_get_can_rename answers FALSE while update_idle is
    // set.
    priv->update_idle.forget();
    notify_can_rename(model);
  }
  gdk_threads_leave();
  return again;
}

// A row that is dirty already is not counted again, but the scan still moves back and the idle is
// still started; insert relies on that for its new row.
void mark_dirty(DravikRenamerModel* model, Item* item) {
  auto* priv = model->priv;
  if (!item->dirty) {
    item->dirty = true;
    ++priv->n_dirty;
  }
  priv->scan_from = std::min(priv->scan_from, position_of(priv, item));
  leave_group(model, item);
  // A frozen model only keeps the mark. The notification goes out with the start of the idle, the
  // moment at which can-rename has to turn FALSE.
  if (!priv->update_idle && !priv->frozen) {
    priv->update_idle = kal::Source(g_idle_add_full(300, update_idle, model, nullptr));
    notify_can_rename(model);
  }
}

// A name may depend on the row's position and on the renamer. Old names and conflict marks stay
// visible until the idle reaches the row.
void mark_all_dirty(DravikRenamerModel* model) {
  auto* priv = model->priv;
  for (gsize n = 0; n < priv->rows.size(); ++n) mark_dirty(model, priv->rows[n]);
}

// Drops a row: out of its group, out of the list, "row-deleted".
void remove_row(DravikRenamerModel* model, gsize position) {
  auto* priv = model->priv;
  Item* item = priv->rows[position];
  // Done while the item is whole: the group must drop its pointer, and rows marked because of it
  // are queued for a new check.
  leave_group(model, item);
  if (item->dirty) --priv->n_dirty;
  set_conflict(priv, item, false);
  set_name(priv, item, std::nullopt);
  priv->by_file.erase(item->file.get());
  if (position == 0) {
    priv->rows.pop_front();
    ++priv->base;
  } else {
    priv->rows.erase(priv->rows.begin() + gint64(position));
    renumber_from(priv, position);
  }
  // The rows behind moved up by one: with scan_from 5 and row 2 removed, the next row to look at
  // is now at 4.
  if (priv->scan_from > position) --priv->scan_from;
  delete item;
  // GTK wants "row-deleted" after the row is gone, with the path it had.
  GtkTreePath* path = path_at(position);
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
  gtk_tree_path_free(path);
}

void on_renamer_changed(DravikxRenamer*, gpointer data) { mark_all_dirty(DRAVIK_RENAMER_MODEL(data)); }

void on_file_changed(DravikFileMonitor*, DravikFile* file, gpointer data) {
  auto* model = DRAVIK_RENAMER_MODEL(data);
  auto* priv = model->priv;
  auto found = priv->by_file.find(file);
  if (found == priv->by_file.end()) return;
  Item* item = found->second;
  if (!dravik_vfs_info_matches(item->info.get(), file->info) || item->computed_from != file->info->display_name) {
    item->info = kal::ref(file->info);
    // While frozen the computed name is left alone and the row is only shown anew; thawing
    // recomputes it.
    if (!priv->frozen) {
      item->changed = true;
      mark_dirty(model, item);
      return;
    }
  }
  emit_row_changed(model, item);
}

void on_file_destroyed(DravikFileMonitor*, DravikFile* file, gpointer data) {
  auto* model = DRAVIK_RENAMER_MODEL(data);
  auto* priv = model->priv;
  auto found = priv->by_file.find(file);
  if (found == priv->by_file.end()) return;
  remove_row(model, position_of(priv, found->second));
  mark_all_dirty(model);
}

}  // namespace

static void dravik_renamer_model_init(DravikRenamerModel* model) {
  // GObject hands out zeroed memory without running constructors, so the C++ members are built in
  // place here and destroyed by hand in finalize.
  model->priv = new (dravik_renamer_model_get_instance_private(model)) DravikRenamerModelPrivate();
  auto* priv = model->priv;
  priv->file_monitor = kal::adopt(dravik_file_monitor_get_default());
  priv->monitor_changed = kal::Connection(
      priv->file_monitor.get(),
      g_signal_connect(priv->file_monitor.get(), "file-changed", G_CALLBACK(on_file_changed), model));
  priv->monitor_destroyed = kal::Connection(
      priv->file_monitor.get(),
      g_signal_connect(priv->file_monitor.get(), "file-destroyed", G_CALLBACK(on_file_destroyed), model));
}

static void dravik_renamer_model_finalize(GObject* object) {
  auto* model = DRAVIK_RENAMER_MODEL(object);
  auto* priv = model->priv;
  // Handlers and the idle hold a bare pointer to the model, so they are taken off before the rows
  // they would use. The groups go before the items, whose folders their keys point to.
  priv->renamer_changed.disconnect();
  priv->renamer.reset();
  priv->monitor_changed.disconnect();
  priv->monitor_destroyed.disconnect();
  priv->update_idle.remove();
  priv->groups.clear();
  for (Item* item : priv->rows) delete item;
  priv->rows.clear();
  priv->~DravikRenamerModelPrivate();
  G_OBJECT_CLASS(dravik_renamer_model_parent_class)->finalize(object);
}

static void dravik_renamer_model_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* model = DRAVIK_RENAMER_MODEL(object);
  switch (id) {
    case PROP_CAN_RENAME: g_value_set_boolean(value, dravik_renamer_model_get_can_rename(model)); break;
    case PROP_FROZEN: g_value_set_boolean(value, dravik_renamer_model_get_frozen(model)); break;
    case PROP_MODE: g_value_set_enum(value, dravik_renamer_model_get_mode(model)); break;
    case PROP_RENAMER: g_value_set_object(value, dravik_renamer_model_get_renamer(model)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_renamer_model_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* model = DRAVIK_RENAMER_MODEL(object);
  switch (id) {
    case PROP_FROZEN: dravik_renamer_model_set_frozen(model, g_value_get_boolean(value)); break;
    case PROP_MODE: dravik_renamer_model_set_mode(model, DravikRenamerMode(g_value_get_enum(value))); break;
    case PROP_RENAMER:
      dravik_renamer_model_set_renamer(model, static_cast<DravikxRenamer*>(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_renamer_model_class_init(DravikRenamerModelClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_renamer_model_finalize;
  gobject_class->get_property = dravik_renamer_model_get_property;
  gobject_class->set_property = dravik_renamer_model_set_property;
  can_rename_pspec = g_param_spec_boolean("can-rename", "can-rename", "can-rename", FALSE,
                                          GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property(gobject_class, PROP_CAN_RENAME, can_rename_pspec);
  g_object_class_install_property(gobject_class, PROP_FROZEN,
                                  g_param_spec_boolean("frozen", "frozen", "frozen", FALSE,
                                                       GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(
      gobject_class, PROP_MODE,
      g_param_spec_enum("mode", "mode", "mode", DRAVIK_TYPE_RENAMER_MODE, DRAVIK_RENAMER_MODE_NAME,
                        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_RENAMER,
                                  g_param_spec_object("renamer", "renamer", "renamer", DRAVIKX_TYPE_RENAMER,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

// ---- GtkTreeModel ----------------------------------------------------------------

static GtkTreeModelFlags model_get_flags(GtkTreeModel*) {
  // Iters persist because they carry item pointers; storing the items by value in rows would break
  // that promise.
  return GtkTreeModelFlags(GTK_TREE_MODEL_ITERS_PERSIST | GTK_TREE_MODEL_LIST_ONLY);
}

static gint model_get_n_columns(GtkTreeModel*) { return DRAVIK_RENAMER_MODEL_N_COLUMNS; }

static GType model_get_column_type(GtkTreeModel*, gint column) {
  switch (column) {
    case DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT: return G_TYPE_BOOLEAN;
    case DRAVIK_RENAMER_MODEL_COLUMN_FILE: return DRAVIK_TYPE_FILE;
    case DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME:
    case DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME: return G_TYPE_STRING;
    default: return G_TYPE_INVALID;
  }
}

static gboolean model_get_iter(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreePath* path) {
  auto* model = DRAVIK_RENAMER_MODEL(tree_model);
  if (gtk_tree_path_get_depth(path) != 1) return FALSE;
  gint index = gtk_tree_path_get_indices(path)[0];
  if (index < 0 || gsize(index) >= model->priv->rows.size()) return FALSE;
  fill_iter(model, model->priv->rows[gsize(index)], iter);
  return TRUE;
}

static GtkTreePath* model_get_path(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  auto* model = DRAVIK_RENAMER_MODEL(tree_model);
  return path_at(position_of(model->priv, static_cast<Item*>(iter->user_data)));
}

static void model_get_value(GtkTreeModel* tree_model, GtkTreeIter* iter, gint column, GValue* value) {
  auto* item = static_cast<Item*>(iter->user_data);
  g_value_init(value, model_get_column_type(tree_model, column));
  switch (column) {
    case DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT: g_value_set_boolean(value, item->conflict); break;
    case DRAVIK_RENAMER_MODEL_COLUMN_FILE: g_value_set_object(value, item->file.get()); break;
    case DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME:
      // A row that keeps its name shows nothing here, except in conflict, where the present name
      // appears as the one another row would take.
      if (item->name.has_value())
        g_value_set_string(value, item->name->c_str());
      else
        g_value_set_static_string(value, item->conflict ? item->file->info->display_name : "");
      break;
    case DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME: g_value_set_string(value, item->file->info->display_name); break;
    default: break;
  }
}

static gboolean model_iter_nth_child(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  auto* model = DRAVIK_RENAMER_MODEL(tree_model);
  if (parent != nullptr || n < 0 || gsize(n) >= model->priv->rows.size()) return FALSE;
  fill_iter(model, model->priv->rows[gsize(n)], iter);
  return TRUE;
}

static gboolean model_iter_next(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  auto* model = DRAVIK_RENAMER_MODEL(tree_model);
  gsize next = position_of(model->priv, static_cast<Item*>(iter->user_data)) + 1;
  if (next >= model->priv->rows.size()) return FALSE;
  fill_iter(model, model->priv->rows[next], iter);
  return TRUE;
}

static gboolean model_iter_children(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return model_iter_nth_child(tree_model, iter, parent, 0);
}

static gboolean model_iter_has_child(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

static gint model_iter_n_children(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  return iter == nullptr ? gint(DRAVIK_RENAMER_MODEL(tree_model)->priv->rows.size()) : 0;
}

static gboolean model_iter_parent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; }

static void dravik_renamer_model_tree_model_init(GtkTreeModelIface* iface) {
  iface->get_flags = model_get_flags;
  iface->get_n_columns = model_get_n_columns;
  iface->get_column_type = model_get_column_type;
  iface->get_iter = model_get_iter;
  iface->get_path = model_get_path;
  iface->get_value = model_get_value;
  iface->iter_next = model_iter_next;
  iface->iter_children = model_iter_children;
  iface->iter_has_child = model_iter_has_child;
  iface->iter_n_children = model_iter_n_children;
  iface->iter_nth_child = model_iter_nth_child;
  iface->iter_parent = model_iter_parent;
}

// ---- public ----------------------------------------------------------------------

DravikRenamerModel* dravik_renamer_model_new(void) {
  return DRAVIK_RENAMER_MODEL(g_object_new(DRAVIK_TYPE_RENAMER_MODEL, nullptr));
}

gboolean dravik_renamer_model_get_can_rename(DravikRenamerModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_MODEL (model), FALSE);
  auto* priv = model->priv;
  // The counts are final only when no idle is pending. Three rows, one of them with a new name and
  // none in conflict, give TRUE; two rows given the same name in one folder make n_conflicts 2 and
  // give FALSE.
  return priv->renamer && !priv->frozen && !priv->update_idle && !priv->rows.empty() && priv->n_conflicts == 0 &&
         priv->n_named > 0;
}

gboolean dravik_renamer_model_get_frozen(DravikRenamerModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_MODEL (model), FALSE);
  return model->priv->frozen;
}

void dravik_renamer_model_set_frozen(DravikRenamerModel* model, gboolean frozen) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_MODEL (model));
  auto* priv = model->priv;
  // TRUE may come as any nonzero number; only 0 or 1 compares rightly with the stored value.
  frozen = !!frozen;
  if (priv->frozen == frozen) return;
  priv->frozen = frozen;
  // Freezing drops the idle and leaves dirty rows marked. Thawing queues all rows and not just
  // those, because on_file_changed marks none while frozen.
  if (frozen)
    priv->update_idle.remove();
  else
    mark_all_dirty(model);
  g_object_freeze_notify(G_OBJECT(model));
  notify_can_rename(model);
  g_object_notify(G_OBJECT(model), "frozen");
  g_object_thaw_notify(G_OBJECT(model));
}

DravikRenamerMode dravik_renamer_model_get_mode(DravikRenamerModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_MODEL (model), DRAVIK_RENAMER_MODE_NAME);
  return model->priv->mode;
}

void dravik_renamer_model_set_mode(DravikRenamerModel* model, DravikRenamerMode mode) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_MODEL (model));
  if (model->priv->mode == mode) return;
  model->priv->mode = mode;
  mark_all_dirty(model);
  g_object_notify(G_OBJECT(model), "mode");
}

DravikxRenamer* dravik_renamer_model_get_renamer(DravikRenamerModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_MODEL (model), NULL);
  return model->priv->renamer.get();
}

void dravik_renamer_model_set_renamer(DravikRenamerModel* model, DravikxRenamer* renamer) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_MODEL (model));
  kal_return_if_fail(renamer == NULL || DRAVIKX_IS_RENAMER (renamer));
  auto* priv = model->priv;
  if (priv->renamer.get() == renamer) return;
  // Goes first, while the old renamer is still held; the next line may drop the last reference to
  // it.
  priv->renamer_changed.disconnect();
  priv->renamer = renamer != nullptr ? kal::ref(renamer) : kal::Ref<DravikxRenamer>();
  if (renamer != nullptr)
    priv->renamer_changed =
        kal::Connection(renamer, g_signal_connect(renamer, "changed", G_CALLBACK(on_renamer_changed), model));
  mark_all_dirty(model);
  g_object_notify(G_OBJECT(model), "renamer");
}

void dravik_renamer_model_insert(DravikRenamerModel* model, DravikFile* file, gint position) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_MODEL (model));
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  auto* priv = model->priv;
  if (priv->by_file.count(file) != 0) return;
  gsize n = priv->rows.size();
  gsize at = position < 0 || gsize(position) >= n ? n : gsize(position);
  auto* item = new Item();
  item->file = kal::ref(file);
  item->info = kal::ref(file->info);
  // Marked by hand, since mark_dirty needs the position of a row in the list. The loop at the end
  // finds it dirty and does not count it again.
  item->dirty = true;
  ++priv->n_dirty;
  priv->rows.insert(priv->rows.begin() + gint64(at), item);
  renumber_from(priv, at);
  priv->by_file[file] = item;
  GtkTreeIter iter;
  fill_iter(model, item, &iter);
  GtkTreePath* path = path_at(at);
  gtk_tree_model_row_inserted(GTK_TREE_MODEL(model), path, &iter);
  gtk_tree_path_free(path);
  // The rows behind a row inserted in the middle have moved, and a
  // renamer may number them by position.
  for (gsize k = at; k < priv->rows.size(); ++k) mark_dirty(model, priv->rows[k]);
}

void dravik_renamer_model_reorder(DravikRenamerModel* model, GList* row_paths, gint position) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_MODEL (model));
  auto* priv = model->priv;
  gint n = gint(priv->rows.size());
  if (n < 2) return;
  if (position < 0 || position > n) position = n;
  std::vector<gint> keys(static_cast<gsize>(n));
  // The keys leave the value position free for the moved rows. With 5 rows, position 2 and rows 0
  // and 4 to move, the keys start as 0, 1, 3, 4, 5 and become 2, 1, 3, 4, 2; sorted, that gives
  // the old indices 1, 0, 4, 2, 3.
  for (gint k = 0; k < n; ++k) keys[gsize(k)] = k < position ? k : k + 1;
  for (GList* lp = row_paths; lp != nullptr; lp = lp->next) {
    auto* path = static_cast<GtkTreePath*>(lp->data);
    if (gtk_tree_path_get_depth(path) < 1) continue;
    gint index = std::clamp(gtk_tree_path_get_indices(path)[0], 0, n - 1);
    keys[gsize(index)] = position;
  }
  std::vector<gint> order(static_cast<gsize>(n));
  for (gint k = 0; k < n; ++k) order[gsize(k)] = k;
  // Ties keep the old order: the sort is stable over the old indices.
  std::stable_sort(order.begin(), order.end(), [&keys](gint a, gint b) { return keys[gsize(a)] < keys[gsize(b)]; });
  std::deque<Item*> rows;
  for (gint old_index : order) rows.push_back(priv->rows[gsize(old_index)]);
  priv->rows.swap(rows);
  // Before the signal, because its handlers may ask for the path of an iter.
  renumber_from(priv, 0);
  GtkTreePath* root = gtk_tree_path_new();
  // order gives the old position for each new one, the form GTK expects.
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(model), root, nullptr, order.data());
  gtk_tree_path_free(root);
  mark_all_dirty(model);
}

void dravik_renamer_model_clear(DravikRenamerModel* model) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_MODEL (model));
  // A "row-deleted" handler may drop the last reference held elsewhere.
  auto keep = kal::ref(model);
  // Joins the can-rename notifications sent during the removals. Taking rows from the front needs
  // no renumbering.
  g_object_freeze_notify(G_OBJECT(model));
  while (!model->priv->rows.empty()) remove_row(model, 0);
  g_object_thaw_notify(G_OBJECT(model));
}

void dravik_renamer_model_remove(DravikRenamerModel* model, GtkTreePath* path) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_MODEL (model));
  kal_return_if_fail(path != NULL);
  auto* priv = model->priv;
  if (gtk_tree_path_get_depth(path) != 1) return;
  gint index = gtk_tree_path_get_indices(path)[0];
  if (index < 0 || gsize(index) >= priv->rows.size()) return;
  remove_row(model, gsize(index));
  mark_all_dirty(model);
}

// FALSE also for a frozen model with dirty rows, as freezing removes the idle.
gboolean _dravik_renamer_model_is_updating(DravikRenamerModel* model) { return bool(model->priv->update_idle); }

GList* _dravik_renamer_model_get_pairs(DravikRenamerModel* model) {
  GList* pairs = nullptr;
  for (Item* item : model->priv->rows)
    if (item->name.has_value() && !item->name->empty())
      pairs = g_list_prepend(pairs, dravik_renamer_pair_new(item->file.get(), item->name->c_str()));
  return g_list_reverse(pairs);
}

// ---- DravikRenamerPair -----------------------------------------------------------

DravikRenamerPair* dravik_renamer_pair_new(DravikFile* file, const gchar* name) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  kal_return_val_if_fail(g_utf8_validate (name, -1, NULL), NULL);
  auto* pair = g_slice_new0(DravikRenamerPair);
  pair->file = DRAVIK_FILE(g_object_ref(file));
  pair->name = g_strdup(name);
  return pair;
}

DravikRenamerPair* dravik_renamer_pair_copy(DravikRenamerPair* pair) {
  kal_return_val_if_fail(pair != NULL, NULL);
  return dravik_renamer_pair_new(pair->file, pair->name);
}

// Takes a gpointer to fit GDestroyNotify, which dravik_renamer_pair_list_free needs; null is
// ignored.
void dravik_renamer_pair_free(gpointer data) {
  auto* pair = static_cast<DravikRenamerPair*>(data);
  if (pair == nullptr) return;
  g_object_unref(pair->file);
  g_free(pair->name);
  g_slice_free(DravikRenamerPair, pair);
}

GList* dravik_renamer_pair_list_copy(GList* pair_list) {
  GList* copy = nullptr;
  // Walked backwards, since prepending turns the order round. An empty list has no last element
  // and yields null.
  for (GList* lp = g_list_last(pair_list); lp != nullptr; lp = lp->prev)
    copy = g_list_prepend(copy, dravik_renamer_pair_copy(static_cast<DravikRenamerPair*>(lp->data)));
  return copy;
}

void dravik_renamer_pair_list_free(GList* pair_list) { g_list_free_full(pair_list, dravik_renamer_pair_free); }
