// The icons of an icon theme as a flat list model, one shared model per
// theme, rebuilt on every change of the theme.
#include "widgets/ruk-icon-chooser-model-private.h"

#include <cstring>

#include "config/kal-check.h"
#include "widgets/ruk-utils.h"

namespace {

// Lists the icon names of a GtkIconTheme, sorted and tagged with a context index, through the
// GtkTreeModel interface. The getters hand out a reference to the model stored on the theme, or
// create one, connect it to "changed" and fill it through rebuild. The rows are the nodes of one
// GList: an iter carries the model's stamp and a pointer to its node, so stepping is cheap, while
// paths and indices walk the list. The model holds a reference to the theme, but the theme keeps
// only a bare pointer back, which finalize clears.
const char kModelKey[] = "ruk-icon-chooser-default-model";

// The theme contexts in the order of the context indices 0 to 10.
const char* const kContexts[] = {
    "Actions", "Animations", "Applications", "Categories", "Devices", "Emblems",
    "Emotes",  "International", "MimeTypes", "Places", "Status",
};

// Owns both strings. icon_name is taken straight from the list GTK returns, without a copy, so it
// must be freed with g_free.
struct Item {
  guint context;
  gchar* icon_name;
  gchar* display_name;  // looked up on first request
};

void item_free(Item* item) {
  g_free(item->icon_name);
  g_free(item->display_name);
  g_free(item);
}

// Ignores ASCII case whatever the locale, so "Folder" sorts between "edit-copy" and "go-home".
// rebuild sorts the full list and each context's list with it, because its merge relies on both
// having the same order.
gint compare_names(gconstpointer a, gconstpointer b) {
  return g_ascii_strcasecmp(static_cast<const gchar*>(a), static_cast<const gchar*>(b));
}

}  // namespace

struct _RukIconChooserModel {
  GObject __parent__;
  GtkIconTheme* icon_theme;
  GList* items;  // of Item, in model order
  // Set once in init and copied into each iter, which ties the iter to this model.
  gint stamp;
};

struct _RukIconChooserModelClass {
  GObjectClass __parent__;
};

static void ruk_icon_chooser_model_tree_model_init(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(RukIconChooserModel,
                        ruk_icon_chooser_model,
                        G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, ruk_icon_chooser_model_tree_model_init))

static void ruk_icon_chooser_model_finalize(GObject* object) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(object);
  // Only the getter sets the theme, so an object made by a bare g_object_new has none.
  if (model->icon_theme) {
    // The handler was connected with the model as plain user data, so it has to go before the
    // model does, or the next "changed" would call into freed memory.
    g_signal_handlers_disconnect_matched(model->icon_theme, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, model);
    // Left in place, this pointer would be handed out by the next getter call after the model is
    // gone.
    if (g_object_get_data(G_OBJECT(model->icon_theme), kModelKey) == model)
      g_object_set_data(G_OBJECT(model->icon_theme), kModelKey, nullptr);
    g_object_unref(model->icon_theme);
  }
  g_list_free_full(model->items, GDestroyNotify(item_free));
  G_OBJECT_CLASS(ruk_icon_chooser_model_parent_class)->finalize(object);
}

static void ruk_icon_chooser_model_class_init(RukIconChooserModelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = ruk_icon_chooser_model_finalize;
}

static void ruk_icon_chooser_model_init(RukIconChooserModel* model) {
  // A random stamp makes it unlikely that an iter of another model passes the stamp checks.
  model->stamp = gint(g_random_int());
}

// ---- GtkTreeModel -----------------------------------------------------------

static GtkTreeModelFlags model_get_flags(GtkTreeModel*) {
  // Iters persist because each points at its list node, which stays put until its row is deleted;
  // a rebuild frees all nodes.
  return GtkTreeModelFlags(GTK_TREE_MODEL_ITERS_PERSIST | GTK_TREE_MODEL_LIST_ONLY);
}

static gint model_get_n_columns(GtkTreeModel*) {
  return RUK_ICON_CHOOSER_MODEL_N_COLUMNS;
}

static GType model_get_column_type(GtkTreeModel*, gint column) {
  switch (column) {
    case RUK_ICON_CHOOSER_MODEL_COLUMN_CONTEXT:
      return G_TYPE_UINT;
    case RUK_ICON_CHOOSER_MODEL_COLUMN_ICON_NAME:
    case RUK_ICON_CHOOSER_MODEL_COLUMN_DISPLAY_NAME:
      return G_TYPE_STRING;
    default:
      return G_TYPE_INVALID;
  }
}

// Fills the iter for a list node. A NULL node, which g_list_nth gives past the end and an empty
// model has as its head, becomes FALSE with the iter untouched, so callers pass the lookup result
// on unchecked.
static gboolean set_iter(RukIconChooserModel* model, GtkTreeIter* iter, GList* node) {
  if (node == nullptr) return FALSE;
  iter->stamp = model->stamp;
  iter->user_data = node;
  return TRUE;
}

static gboolean model_get_iter(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreePath* path) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(tree_model);
  // In a flat list only paths of depth 1 can match: "3" is the fourth row, "3:0" is nothing.
  if (gtk_tree_path_get_depth(path) != 1) return FALSE;
  gint index = gtk_tree_path_get_indices(path)[0];
  // The cast to guint below would turn -1 into a huge index.
  if (index < 0) return FALSE;
  return set_iter(model, iter, g_list_nth(model->items, guint(index)));
}

static GtkTreePath* model_get_path(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(tree_model);
  kal_return_val_if_fail(iter->stamp == model->stamp, nullptr);
  // Counts from the head, so the cost grows with the row's position.
  gint index = g_list_position(model->items, static_cast<GList*>(iter->user_data));
  if (index < 0) return nullptr;
  return gtk_tree_path_new_from_indices(index, -1);
}

static void model_get_value(GtkTreeModel* tree_model, GtkTreeIter* iter, gint column, GValue* value) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(tree_model);
  kal_return_if_fail(iter->stamp == model->stamp);
  auto* item = static_cast<Item*>(static_cast<GList*>(iter->user_data)->data);
  switch (column) {
    case RUK_ICON_CHOOSER_MODEL_COLUMN_CONTEXT:
      g_value_init(value, G_TYPE_UINT);
      g_value_set_uint(value, item->context);
      break;
    case RUK_ICON_CHOOSER_MODEL_COLUMN_ICON_NAME:
      g_value_init(value, G_TYPE_STRING);
      g_value_set_string(value, item->icon_name);
      break;
    case RUK_ICON_CHOOSER_MODEL_COLUMN_DISPLAY_NAME:
      // The theme lookup runs at most once per row until the next rebuild. Its result, or a copy
      // of the icon name when the theme gives no display name, stays in the item.
      if (item->display_name == nullptr) {
        GtkIconInfo* info = gtk_icon_theme_lookup_icon(model->icon_theme, item->icon_name, 48, GtkIconLookupFlags(0));
        if (info) {
          const gchar* name = gtk_icon_info_get_display_name(info);
          // The name belongs to the icon info, so it is copied before the info is freed.
          if (name) item->display_name = g_strdup(name);
          gtk_icon_info_free(info);
        }
        if (item->display_name == nullptr) item->display_name = g_strdup(item->icon_name);
      }
      g_value_init(value, G_TYPE_STRING);
      g_value_set_string(value, item->display_name);
      break;
    default:
      g_value_init(value, G_TYPE_INVALID);
      break;
  }
}

static gboolean model_iter_next(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(tree_model);
  kal_return_val_if_fail(iter->stamp == model->stamp, FALSE);
  GList* next = static_cast<GList*>(iter->user_data)->next;
  if (next == nullptr) {
    iter->stamp = 0;
    return FALSE;
  }
  iter->user_data = next;
  return TRUE;
}

static gboolean model_iter_children(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(tree_model);
  // A NULL parent means the invisible root, whose children are the rows; a real row has none.
  if (parent != nullptr) return FALSE;
  return set_iter(model, iter, model->items);
}

static gboolean model_iter_has_child(GtkTreeModel*, GtkTreeIter*) {
  return FALSE;
}

static gint model_iter_n_children(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(tree_model);
  // A NULL iter asks for the number of top-level rows.
  return iter == nullptr ? gint(g_list_length(model->items)) : 0;
}

static gboolean model_iter_nth_child(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  RukIconChooserModel* model = RUK_ICON_CHOOSER_MODEL(tree_model);
  if (parent != nullptr || n < 0) return FALSE;
  return set_iter(model, iter, g_list_nth(model->items, guint(n)));
}

static gboolean model_iter_parent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) {
  return FALSE;
}

static void ruk_icon_chooser_model_tree_model_init(GtkTreeModelIface* iface) {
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

// ---- building -----------------------------------------------------------------

static void rebuild(RukIconChooserModel* model) {
  GtkTreeModel* tree_model = GTK_TREE_MODEL(model);
  // One path serves every signal, since rows leave and enter at index 0.
  GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
  // Each row is unlinked before its signal goes out, so a listener that reads the model already
  // finds it gone. Three rows give three signals, each for path 0.
  while (model->items != nullptr) {
    auto* item = static_cast<Item*>(model->items->data);
    model->items = g_list_delete_link(model->items, model->items);
    item_free(item);
    gtk_tree_model_row_deleted(tree_model, path);
  }

  GList* names = g_list_sort(gtk_icon_theme_list_icons(model->icon_theme, nullptr), compare_names);
  GList* items = nullptr;
  for (GList* l = names; l; l = l->next) {
    auto* item = g_new0(Item, 1);
    item->context = RUK_ICON_CHOOSER_CONTEXT_OTHER;
    item->icon_name = static_cast<gchar*>(l->data);  // taken over
    items = g_list_prepend(items, item);
  }
  // Frees only the links; the strings now belong to the items.
  g_list_free(names);
  items = g_list_reverse(items);

  // Walks the two sorted lists side by side. With items a, b, c, d and a context holding b and d,
  // next waits at b until the item b, then moves to d. A name listed under both Devices (4) and
  // Places (9) ends with 9, as the later context overwrites the earlier.
  for (guint context = 0; context < G_N_ELEMENTS(kContexts); context++) {
    GList* in_context = g_list_sort(gtk_icon_theme_list_icons(model->icon_theme, kContexts[context]), compare_names);
    GList* next = in_context;
    for (GList* l = items; l && next; l = l->next) {
      auto* item = static_cast<Item*>(l->data);
      if (std::strcmp(item->icon_name, static_cast<const gchar*>(next->data)) == 0) {
        item->context = context;
        next = next->next;
      }
    }
    // These strings were only compared, so they are freed along with the links.
    g_list_free_full(in_context, g_free);
  }

  // From the last to the first at the head, so that the rows end sorted.
  GtkTreeIter iter;
  // Contexts are complete before the first row is announced, so listeners read final values. Names
  // a, b, c go in as c, b, a, and the list agrees with the signal at each step.
  for (GList* l = g_list_last(items); l; l = l->prev) {
    model->items = g_list_prepend(model->items, l->data);
    set_iter(model, &iter, model->items);
    gtk_tree_model_row_inserted(tree_model, path, &iter);
  }
  g_list_free(items);
  gtk_tree_path_free(path);
}

static void theme_changed(GtkIconTheme*, RukIconChooserModel* model) {
  rebuild(model);
}

// The caller gets a reference to release in both cases: one added to the shared model, or the
// initial one of a new model.
RukIconChooserModel* _ruk_icon_chooser_model_get_for_icon_theme(GtkIconTheme* icon_theme) {
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), nullptr);
  auto* model = static_cast<RukIconChooserModel*>(g_object_get_data(G_OBJECT(icon_theme), kModelKey));
  if (model != nullptr) return RUK_ICON_CHOOSER_MODEL(g_object_ref(model));
  model = RUK_ICON_CHOOSER_MODEL(g_object_new(RUK_TYPE_ICON_CHOOSER_MODEL, nullptr));
  model->icon_theme = GTK_ICON_THEME(g_object_ref(icon_theme));
  // Stored without a reference or destroy notify: if the theme owned the model, the two would keep
  // each other alive.
  g_object_set_data(G_OBJECT(icon_theme), kModelKey, model);
  g_signal_connect(icon_theme, "changed", G_CALLBACK(theme_changed), model);
  rebuild(model);
  return model;
}

RukIconChooserModel* _ruk_icon_chooser_model_get_for_widget(GtkWidget* widget) {
  kal_return_val_if_fail(GTK_IS_WIDGET (widget), nullptr);
  // Widgets on one screen share its icon theme and therefore one model.
  return _ruk_icon_chooser_model_get_for_icon_theme(gtk_icon_theme_get_for_screen(gtk_widget_get_screen(widget)));
}

gboolean _ruk_icon_chooser_model_get_iter_for_icon_name(RukIconChooserModel* model,
                                                        GtkTreeIter* iter,
                                                        const gchar* icon_name) {
  kal_return_val_if_fail(RUK_IS_ICON_CHOOSER_MODEL (model), FALSE);
  kal_return_val_if_fail(icon_name != NULL, FALSE);
  // Exact and case-sensitive, unlike the sort order, so the whole list is searched. On a miss the
  // iter stays untouched.
  for (GList* l = model->items; l; l = l->next) {
    if (std::strcmp(static_cast<Item*>(l->data)->icon_name, icon_name) == 0) return set_iter(model, iter, l);
  }
  return FALSE;
}
