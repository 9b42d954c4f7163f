#include "app/views/dravik-column-model.h"

#include <glib/gi18n-lib.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/core/dravik-preferences.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

constexpr gint N = DRAVIK_N_VISIBLE_COLUMNS;
constexpr gint kDefaultWidth = 50;
constexpr gint kDefaultNameWidth = 200;
// Wider than any screen; a larger entry is taken for a corrupt one.
constexpr gint64 kMaxWidth = 32767;

enum { COLUMNS_CHANGED, N_SIGNALS };
guint column_model_signals[N_SIGNALS];

DravikColumnModel* default_model = nullptr;

}  // namespace

struct _DravikColumnModelPrivate {
  DravikPreferences* preferences = nullptr;
  DravikColumn order[N] = {};
  gboolean visible[N] = {};
  gint widths[N] = {};
  gint stamp = g_random_int();
  gulong order_handler = 0;
  gulong visible_handler = 0;
  gulong widths_handler = 0;
};

static void dravik_column_model_tree_model_init(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikColumnModel, dravik_column_model, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(DravikColumnModel)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, dravik_column_model_tree_model_init))

namespace {

const gchar* value_name(gint column) {
  GEnumValue* value = g_enum_get_value(G_ENUM_CLASS(g_type_class_peek(DRAVIK_TYPE_COLUMN)), column);
  return value ? value->value_name : "";
}

// The column id of a value name, or -1 when it is none.
gint column_of_name(const gchar* name) {
  GEnumValue* value = g_enum_get_value_by_name(G_ENUM_CLASS(g_type_class_peek(DRAVIK_TYPE_COLUMN)), name);
  return value ? value->value : -1;
}

gchar* string_preference(DravikPreferences* preferences, const gchar* name) {
  gchar* text = nullptr;
  g_object_get(preferences, name, &text, nullptr);
  return text;
}

void load_order(DravikColumnModelPrivate* priv) {
  for (gint i = 0; i < N; i++) priv->order[i] = DravikColumn(i);
  kal::GChars text(string_preference(priv->preferences, "last-details-view-column-order"));
  if (!text || !*text.get()) return;
  kal::GStrv entries(g_strsplit(text.get(), ",", -1));
  // Every entry takes its position, known or not.
  for (gint i = 0; i < N && entries.get()[i] != nullptr; i++) {
    gint column = column_of_name(entries.get()[i]);
    if (column < 0 || column == priv->order[i]) continue;
    for (gint j = 0; j < N; j++)
      if (priv->order[j] == column) {
        priv->order[j] = priv->order[i];
        priv->order[i] = DravikColumn(column);
        break;
      }
  }
}

void load_visible(DravikColumnModelPrivate* priv) {
  for (gint i = 0; i < N; i++) priv->visible[i] = FALSE;
  kal::GChars text(string_preference(priv->preferences, "last-details-view-visible-columns"));
  if (text && *text.get()) {
    kal::GStrv entries(g_strsplit(text.get(), ",", -1));
    for (gchar** entry = entries.get(); *entry != nullptr; entry++) {
      gint column = column_of_name(*entry);
      if (column >= 0 && column < N) priv->visible[column] = TRUE;
    }
  }
  priv->visible[DRAVIK_COLUMN_NAME] = TRUE;
}

// An entry's width, or -1 when it is negative, too large or overflows;
// leading digits count, anything else reads as 0.
gint parse_width(const gchar* entry) {
  errno = 0;
  gchar* end = nullptr;
  gint64 value = g_ascii_strtoll(entry, &end, 10);
  if (end == entry) return 0;
  if (errno == ERANGE || value < 0 || value > kMaxWidth) return -1;
  return gint(value);
}

void load_widths(DravikColumnModelPrivate* priv) {
  for (gint i = 0; i < N; i++) priv->widths[i] = kDefaultWidth;
  priv->widths[DRAVIK_COLUMN_NAME] = kDefaultNameWidth;
  kal::GChars text(string_preference(priv->preferences, "last-details-view-column-widths"));
  if (!text || !*text.get()) return;
  kal::GStrv entries(g_strsplit(text.get(), ",", -1));
  for (gint i = 0; i < N && entries.get()[i] != nullptr; i++) {
    gint width = parse_width(entries.get()[i]);
    if (width >= 0) priv->widths[i] = width;
  }
}

gint row_of(DravikColumnModelPrivate* priv, gint column) {
  for (gint i = 0; i < N; i++)
    if (priv->order[i] == column) return i;
  return -1;
}

void emit_row_changed(DravikColumnModel* model, gint row) {
  GtkTreeIter iter;
  iter.stamp = model->priv->stamp;
  iter.user_data = GINT_TO_POINTER(row);
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_model_row_changed(GTK_TREE_MODEL(model), path, &iter);
  gtk_tree_path_free(path);
}

void write_string(DravikColumnModel* model, const gchar* property, gulong handler, const std::string& value) {
  DravikColumnModelPrivate* priv = model->priv;
  g_signal_handler_block(priv->preferences, handler);
  g_object_set(priv->preferences, property, value.c_str(), nullptr);
  g_signal_handler_unblock(priv->preferences, handler);
}

void store_order(DravikColumnModel* model) {
  std::string text;
  for (gint i = 0; i < N; i++) {
    if (i) text += ",";
    text += value_name(model->priv->order[i]);
  }
  write_string(model, "last-details-view-column-order", model->priv->order_handler, text);
}

void store_visible(DravikColumnModel* model) {
  std::string text;
  for (gint i = 0; i < N; i++) {
    if (!model->priv->visible[i]) continue;
    if (!text.empty()) text += ",";
    text += value_name(i);
  }
  write_string(model, "last-details-view-visible-columns", model->priv->visible_handler, text);
}

void store_widths(DravikColumnModel* model) {
  std::string text;
  for (gint i = 0; i < N; i++) {
    if (i) text += ",";
    text += std::to_string(model->priv->widths[i]);
  }
  write_string(model, "last-details-view-column-widths", model->priv->widths_handler, text);
}

// Another party changed the order or the visibility. The store announces
// every setting when it reads its file again, so a change is only passed on
// when the record really differs.
void layout_changed_elsewhere(DravikColumnModel* model, void (*load)(DravikColumnModelPrivate*)) {
  DravikColumnModelPrivate* priv = model->priv;
  DravikColumn order[N];
  gboolean visible[N];
  std::copy(priv->order, priv->order + N, order);
  std::copy(priv->visible, priv->visible + N, visible);
  load(priv);
  if (std::equal(order, order + N, priv->order) && std::equal(visible, visible + N, priv->visible)) return;
  for (gint i = 0; i < N; i++) emit_row_changed(model, i);
  g_signal_emit(model, column_model_signals[COLUMNS_CHANGED], 0);
}

// The tree model.

GtkTreeModelFlags get_flags(GtkTreeModel*) { return GtkTreeModelFlags(GTK_TREE_MODEL_ITERS_PERSIST | GTK_TREE_MODEL_LIST_ONLY); }

gint get_n_columns(GtkTreeModel*) { return DRAVIK_COLUMN_MODEL_N_COLUMNS; }

GType get_column_type(GtkTreeModel*, gint column) {
  switch (column) {
    case DRAVIK_COLUMN_MODEL_COLUMN_NAME: return G_TYPE_STRING;
    case DRAVIK_COLUMN_MODEL_COLUMN_MUTABLE:
    case DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE: return G_TYPE_BOOLEAN;
    default: return G_TYPE_INVALID;
  }
}

gboolean set_iter(GtkTreeModel* tree_model, GtkTreeIter* iter, gint row) {
  if (row < 0 || row >= N) return FALSE;
  iter->stamp = DRAVIK_COLUMN_MODEL(tree_model)->priv->stamp;
  iter->user_data = GINT_TO_POINTER(row);
  return TRUE;
}

gboolean get_iter(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreePath* path) {
  if (gtk_tree_path_get_depth(path) != 1) return FALSE;
  return set_iter(tree_model, iter, gtk_tree_path_get_indices(path)[0]);
}

GtkTreePath* get_path(GtkTreeModel*, GtkTreeIter* iter) {
  return gtk_tree_path_new_from_indices(GPOINTER_TO_INT(iter->user_data), -1);
}

void get_value(GtkTreeModel* tree_model, GtkTreeIter* iter, gint column, GValue* value) {
  auto* model = DRAVIK_COLUMN_MODEL(tree_model);
  gint row = GPOINTER_TO_INT(iter->user_data);
  g_return_if_fail(row >= 0 && row < N);
  DravikColumn id = model->priv->order[row];
  switch (column) {
    case DRAVIK_COLUMN_MODEL_COLUMN_NAME:
      g_value_init(value, G_TYPE_STRING);
      g_value_set_static_string(value, dravik_column_model_get_column_name(model, id));
      break;
    case DRAVIK_COLUMN_MODEL_COLUMN_MUTABLE:
      g_value_init(value, G_TYPE_BOOLEAN);
      g_value_set_boolean(value, id != DRAVIK_COLUMN_NAME);
      break;
    case DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE:
      g_value_init(value, G_TYPE_BOOLEAN);
      g_value_set_boolean(value, model->priv->visible[id]);
      break;
    default: g_assert_not_reached();
  }
}

gboolean iter_next(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  return set_iter(tree_model, iter, GPOINTER_TO_INT(iter->user_data) + 1);
}

gboolean iter_children(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return parent == nullptr && set_iter(tree_model, iter, 0);
}

gboolean iter_has_child(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

gint iter_n_children(GtkTreeModel*, GtkTreeIter* iter) { return iter == nullptr ? N : 0; }

gboolean iter_nth_child(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  return parent == nullptr && set_iter(tree_model, iter, n);
}

gboolean iter_parent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; }

}  // namespace

static void dravik_column_model_tree_model_init(GtkTreeModelIface* iface) {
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
}

static void dravik_column_model_init(DravikColumnModel* self) {
  self->priv = new (dravik_column_model_get_instance_private(self)) DravikColumnModelPrivate();
  DravikColumnModelPrivate* priv = self->priv;
  g_type_class_ref(DRAVIK_TYPE_COLUMN);
  priv->preferences = dravik_preferences_get_default();
  priv->order_handler = g_signal_connect_swapped(
      priv->preferences, "notify::last-details-view-column-order",
      G_CALLBACK(+[](DravikColumnModel* model) { layout_changed_elsewhere(model, load_order); }), self);
  priv->visible_handler = g_signal_connect_swapped(
      priv->preferences, "notify::last-details-view-visible-columns",
      G_CALLBACK(+[](DravikColumnModel* model) { layout_changed_elsewhere(model, load_visible); }), self);
  priv->widths_handler = g_signal_connect_swapped(
      priv->preferences, "notify::last-details-view-column-widths",
      G_CALLBACK(+[](DravikColumnModel* model) { load_widths(model->priv); }), self);
  load_order(priv);
  load_widths(priv);
  load_visible(priv);
}

static void dravik_column_model_finalize(GObject* object) {
  DravikColumnModelPrivate* priv = DRAVIK_COLUMN_MODEL(object)->priv;
  g_signal_handler_disconnect(priv->preferences, priv->order_handler);
  g_signal_handler_disconnect(priv->preferences, priv->visible_handler);
  g_signal_handler_disconnect(priv->preferences, priv->widths_handler);
  g_object_unref(priv->preferences);
  g_type_class_unref(g_type_class_peek(DRAVIK_TYPE_COLUMN));
  priv->~DravikColumnModelPrivate();
  G_OBJECT_CLASS(dravik_column_model_parent_class)->finalize(object);
}

static void dravik_column_model_class_init(DravikColumnModelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_column_model_finalize;
  column_model_signals[COLUMNS_CHANGED] =
      g_signal_new("columns-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                   G_STRUCT_OFFSET(DravikColumnModelClass, columns_changed), nullptr, nullptr,
                   g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

DravikColumnModel* dravik_column_model_get_default(void) {
  if (default_model != nullptr) return DRAVIK_COLUMN_MODEL(g_object_ref(default_model));
  default_model = DRAVIK_COLUMN_MODEL(g_object_new(DRAVIK_TYPE_COLUMN_MODEL, nullptr));
  g_object_add_weak_pointer(G_OBJECT(default_model), reinterpret_cast<gpointer*>(&default_model));
  return default_model;
}

const DravikColumn* dravik_column_model_get_column_order(DravikColumnModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_COLUMN_MODEL(model), NULL);
  return model->priv->order;
}

DravikColumn dravik_column_model_get_column_for_iter(DravikColumnModel* model, GtkTreeIter* iter) {
  kal_return_val_if_fail(DRAVIK_IS_COLUMN_MODEL(model), DravikColumn(-1));
  kal_return_val_if_fail(iter->stamp == model->priv->stamp, DravikColumn(-1));
  return model->priv->order[GPOINTER_TO_INT(iter->user_data)];
}

const gchar* dravik_column_model_get_column_name(DravikColumnModel* model, DravikColumn column) {
  kal_return_val_if_fail(DRAVIK_IS_COLUMN_MODEL(model), NULL);
  kal_return_val_if_fail(column < DRAVIK_N_VISIBLE_COLUMNS, NULL);
  GEnumValue* value = g_enum_get_value(G_ENUM_CLASS(g_type_class_peek(DRAVIK_TYPE_COLUMN)), column);
  return value ? _(value->value_nick) : _("Unknown");
}

gboolean dravik_column_model_get_column_visible(DravikColumnModel* model, DravikColumn column) {
  kal_return_val_if_fail(DRAVIK_IS_COLUMN_MODEL(model), FALSE);
  kal_return_val_if_fail(column < DRAVIK_N_VISIBLE_COLUMNS, FALSE);
  return model->priv->visible[column];
}

void dravik_column_model_set_column_visible(DravikColumnModel* model, DravikColumn column, gboolean visible) {
  kal_return_if_fail(DRAVIK_IS_COLUMN_MODEL(model));
  kal_return_if_fail(column < DRAVIK_N_VISIBLE_COLUMNS);
  DravikColumnModelPrivate* priv = model->priv;
  visible = !!visible;
  if (column == DRAVIK_COLUMN_NAME || priv->visible[column] == visible) return;
  priv->visible[column] = visible;
  emit_row_changed(model, row_of(priv, column));
  g_signal_emit(model, column_model_signals[COLUMNS_CHANGED], 0);
  store_visible(model);
}

gint dravik_column_model_get_column_width(DravikColumnModel* model, DravikColumn column) {
  kal_return_val_if_fail(DRAVIK_IS_COLUMN_MODEL(model), 0);
  kal_return_val_if_fail(column < DRAVIK_N_VISIBLE_COLUMNS, 0);
  return model->priv->widths[column];
}

void dravik_column_model_set_column_width(DravikColumnModel* model, DravikColumn column, gint width) {
  kal_return_if_fail(DRAVIK_IS_COLUMN_MODEL(model));
  kal_return_if_fail(column < DRAVIK_N_VISIBLE_COLUMNS);
  kal_return_if_fail(width >= 0);
  if (model->priv->widths[column] == width) return;
  model->priv->widths[column] = width;
  store_widths(model);
}

void dravik_column_model_exchange(DravikColumnModel* model, GtkTreeIter* first, GtkTreeIter* second) {
  kal_return_if_fail(DRAVIK_IS_COLUMN_MODEL(model));
  kal_return_if_fail(first->stamp == model->priv->stamp);
  kal_return_if_fail(second->stamp == model->priv->stamp);
  DravikColumnModelPrivate* priv = model->priv;
  gint a = GPOINTER_TO_INT(first->user_data);
  gint b = GPOINTER_TO_INT(second->user_data);
  std::swap(priv->order[a], priv->order[b]);
  gint new_order[N];
  for (gint i = 0; i < N; i++) new_order[i] = i;
  new_order[a] = b;
  new_order[b] = a;
  GtkTreePath* path = gtk_tree_path_new();
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(model), path, nullptr, new_order);
  gtk_tree_path_free(path);
  g_signal_emit(model, column_model_signals[COLUMNS_CHANGED], 0);
  store_order(model);
}
