// A container laying its children out on a grid of equal cells that wraps
// to the width it is given.
#include "widgets/ruk-wrap-table.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-utils.h"

// Lays out visible children on a grid whose cell is the largest child request, with as many
// columns as the given width holds. Height depends on width, so the two layout passes feed each
// other: allocation stores the rectangle it is given, and the size request derives rows and height
// from that stored width. When an allocation changes the column count, it queues a resize and
// leaves the placing of children to a later pass. Adding a child, removing a visible one or
// changing a property also queues a resize. Children are kept in one list, whose order is the
// order on the grid.
struct _RukWrapTablePrivate {
  GList* children;  // in insertion order
  // The rectangle from the latest allocation; its width is zero until the first one, so the first
  // size request counts a single column.
  GtkAllocation allocation;
  guint col_spacing;
  guint row_spacing;
  // TRUE stretches each child to the full cell; FALSE gives it its own requested size at the
  // cell's top left corner.
  gboolean homogeneous;
  gint num_cols;  // as computed by the last allocation
};

// Generates the get_type function, the parent class pointer used by finalize, and the private-data
// accessor used by init.
G_DEFINE_TYPE_WITH_PRIVATE(RukWrapTable, ruk_wrap_table, GTK_TYPE_CONTAINER)

namespace {

// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_COL_SPACING, PROP_ROW_SPACING, PROP_HOMOGENEOUS };

// The cell: the largest requested width and height over the visible
// children (each at least 1 when there is one); n_visible counts them.
void get_max_size(RukWrapTable* table, gint* max_width, gint* max_height, gint* n_visible) {
  *max_width = 0;
  *max_height = 0;
  *n_visible = 0;
  for (GList* node = table->priv->children; node != nullptr; node = node->next) {
    auto* child = GTK_WIDGET(node->data);
    // Hidden children neither enlarge the cell nor count towards the rows; the placing loop skips
    // them by the same test.
    if (!ruk_widget_is_visible(child)) continue;
    GtkRequisition requisition;
    ruk_widget_size_request(child, &requisition);
    *max_width = MAX(*max_width, requisition.width);
    *max_height = MAX(*max_height, requisition.height);
    ++*n_visible;
  }
  if (*n_visible > 0) {
    *max_width = MAX(*max_width, 1);
    *max_height = MAX(*max_height, 1);
  }
}

// Spacings are unsigned properties but enter the layout as pixels.
gint spacing_px(guint spacing) { return gint(MIN(spacing, guint(G_MAXINT))); }

void ruk_wrap_table_size_request(GtkWidget* widget, GtkRequisition* requisition) {
  auto* table = RUK_WRAP_TABLE(widget);
  gint max_width, max_height, n;
  get_max_size(table, &max_width, &max_height, &n);
  // With no visible child there is no cell size to divide by, and the table asks for no space, not
  // even its border.
  if (n == 0) {
    requisition->width = 0;
    requisition->height = 0;
    return;
  }
  gint border = gint(gtk_container_get_border_width(GTK_CONTAINER(widget)));
  gint columns = ruk_wrap_table_get_num_fitting(table->priv->allocation.width - 2 * border,
                                                spacing_px(table->priv->col_spacing), max_width);
  // Keeps the division below away from zero, which the fitting function returns for arguments it
  // rejects.
  columns = MAX(columns, 1);
  // Rounds up so that a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3 =
  // 3 rows.
  gint rows = MAX((n + columns - 1) / columns, 1);
  // -1: the table takes the width its parent gives it and wraps to it.
  requisition->width = -1;
  // Spacing lies only between rows: 3 rows of 50 with spacing 5 and border 4 request 150 + 10 + 8
  // = 168.
  requisition->height = rows * max_height + (rows - 1) * spacing_px(table->priv->row_spacing) + 2 * border;
}

void ruk_wrap_table_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  auto* table = RUK_WRAP_TABLE(widget);
  RukWrapTablePrivate* priv = table->priv;
  ruk_widget_set_allocation(widget, allocation->x, allocation->y, allocation->width, allocation->height);
  // Must be stored before the early returns below, because the next size request reads its width
  // from here.
  priv->allocation = *allocation;

  gint max_width, max_height, n;
  get_max_size(table, &max_width, &max_height, &n);
  if (n == 0) return;

  gint border = gint(gtk_container_get_border_width(GTK_CONTAINER(widget)));
  gint col_spacing = spacing_px(priv->col_spacing);
  gint row_spacing = spacing_px(priv->row_spacing);
  gint columns = ruk_wrap_table_get_num_fitting(allocation->width - 2 * border, col_spacing, max_width);
  // Seven children going from 2 columns to 3 need 3 rows instead of 4, so the height requested
  // earlier no longer applies. The count starts at 0 and a computed one is at least 1, so the
  // first allocation with visible children always takes this branch.
  if (columns != priv->num_cols) {
    // The height request depends on the count: lay out in the allocation
    // that follows the new request.
    priv->num_cols = columns;
    gtk_widget_queue_resize(widget);
    return;
  }

  // The table has no window of its own, so child positions include the origin of its allocation.
  gint x0 = allocation->x + border;
  gint x = x0;
  gint y = allocation->y + border;
  gint right = allocation->x + allocation->width;
  for (GList* node = priv->children; node != nullptr; node = node->next) {
    auto* child = GTK_WIDGET(node->data);
    if (!ruk_widget_is_visible(child)) continue;
    // The second condition keeps the first cell of a row in place even when it is wider than the
    // table; otherwise a narrow table would skip a row before placing it.
    if (x + max_width > right && x != x0) {
      x = x0;
      y += max_height + row_spacing;
    }
    GtkAllocation child_allocation;
    child_allocation.x = x;
    child_allocation.y = y;
    if (priv->homogeneous) {
      child_allocation.width = max_width;
      child_allocation.height = max_height;
    } else {
      GtkRequisition requisition;
      gtk_widget_get_child_requisition(child, &requisition);
      child_allocation.width = requisition.width;
      child_allocation.height = requisition.height;
      // The cell is the maximum over these same children, measured at the top of this function; a
      // child exceeding it here stops the program.
      g_assert(child_allocation.width <= max_width);
      g_assert(child_allocation.height <= max_height);
    }
    gtk_widget_size_allocate(child, &child_allocation);
    // Advances by the cell width, not the child's own, so columns stay aligned when children
    // differ in size.
    x += max_width + col_spacing;
  }
}

void ruk_wrap_table_add(GtkContainer* container, GtkWidget* widget) {
  auto* table = RUK_WRAP_TABLE(container);
  // Parenting takes the table's reference on the child, sinking a floating one; the list stores
  // only the pointer.
  gtk_widget_set_parent(widget, GTK_WIDGET(table));
  table->priv->children = g_list_append(table->priv->children, widget);
  GtkWidget* self = GTK_WIDGET(table);
  // A child added to a table already on screen has missed the parent's realize and map, so it is
  // brought to the same state here.
  if (ruk_widget_is_realized(self)) gtk_widget_realize(widget);
  if (ruk_widget_is_visible(self) && ruk_widget_is_visible(widget) && ruk_widget_get_mapped(self))
    gtk_widget_map(widget);
  gtk_widget_queue_resize(self);
}

void ruk_wrap_table_remove(GtkContainer* container, GtkWidget* widget) {
  auto* table = RUK_WRAP_TABLE(container);
  GList* node = g_list_find(table->priv->children, widget);
  if (node == nullptr) return;
  // Read before unparenting, which drops the table's reference and may destroy the widget.
  gboolean was_visible = ruk_widget_is_visible(widget);
  gtk_widget_unparent(widget);
  // Deletes by the link found earlier, so the widget itself is not touched again.
  table->priv->children = g_list_delete_link(table->priv->children, node);
  if (was_visible) gtk_widget_queue_resize(GTK_WIDGET(table));
}

// The unnamed flag asks for internal children too; the table has none, so both cases walk the same
// list.
void ruk_wrap_table_forall(GtkContainer* container, gboolean, GtkCallback callback, gpointer data) {
  auto* table = RUK_WRAP_TABLE(container);
  for (GList* node = table->priv->children; node != nullptr;) {
    g_assert(GTK_IS_WIDGET (node->data));
    // The saved link covers removal of the current child only; a callback must not remove the
    // following one.
    GList* next = node->next;  // the callback may remove this child
    callback(GTK_WIDGET(node->data), data);
    node = next;
  }
}

void ruk_wrap_table_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  auto* table = RUK_WRAP_TABLE(object);
  switch (prop_id) {
    case PROP_COL_SPACING:
      g_value_set_uint(value, ruk_wrap_table_get_col_spacing(table));
      break;
    case PROP_ROW_SPACING:
      g_value_set_uint(value, ruk_wrap_table_get_row_spacing(table));
      break;
    case PROP_HOMOGENEOUS:
      g_value_set_boolean(value, ruk_wrap_table_get_homogeneous(table));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void ruk_wrap_table_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  auto* table = RUK_WRAP_TABLE(object);
  switch (prop_id) {
    case PROP_COL_SPACING:
      ruk_wrap_table_set_col_spacing(table, g_value_get_uint(value));
      break;
    case PROP_ROW_SPACING:
      ruk_wrap_table_set_row_spacing(table, g_value_get_uint(value));
      break;
    case PROP_HOMOGENEOUS:
      ruk_wrap_table_set_homogeneous(table, g_value_get_boolean(value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void ruk_wrap_table_finalize(GObject* object) {
  auto* table = RUK_WRAP_TABLE(object);
  // Children are removed (and the list emptied) when the table is destroyed.
  g_list_free(table->priv->children);
  G_OBJECT_CLASS(ruk_wrap_table_parent_class)->finalize(object);
}

}  // namespace

static void ruk_wrap_table_class_init(RukWrapTableClass* klass) {
  // Binds the message catalogue before the property names and descriptions below are translated.
  ruk_i18n_init();

  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->get_property = ruk_wrap_table_get_property;
  object_class->set_property = ruk_wrap_table_set_property;
  object_class->finalize = ruk_wrap_table_finalize;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  ruk_widget_class_set_size_request(widget_class, ruk_wrap_table_size_request);
  widget_class->size_allocate = ruk_wrap_table_size_allocate;

  GtkContainerClass* container_class = GTK_CONTAINER_CLASS(klass);
  container_class->add = ruk_wrap_table_add;
  container_class->remove = ruk_wrap_table_remove;
  container_class->forall = ruk_wrap_table_forall;

  g_object_class_install_property(
      object_class, PROP_COL_SPACING,
      g_param_spec_uint("col-spacing", _("Column spacing"), _("The amount of space between two consecutive columns"),
                        0, G_MAXUINT, 0, G_PARAM_READWRITE));
  g_object_class_install_property(
      object_class, PROP_ROW_SPACING,
      g_param_spec_uint("row-spacing", _("Row spacing"), _("The amount of space between two consecutive rows"), 0,
                        G_MAXUINT, 0, G_PARAM_READWRITE));
  g_object_class_install_property(
      object_class, PROP_HOMOGENEOUS,
      g_param_spec_boolean("homogeneous", _("Homogeneous"), _("Whether the children should be all the same size"),
                           FALSE, G_PARAM_READWRITE));
}

static void ruk_wrap_table_init(RukWrapTable* table) {
  // GObject zero-fills the private data, which gives the empty list, zero spacings and zero column
  // count the layout starts from.
  table->priv = static_cast<RukWrapTablePrivate*>(ruk_wrap_table_get_instance_private(table));
  ruk_widget_set_has_window(GTK_WIDGET(table), FALSE);
}

// Returns a floating reference, as GTK widget constructors do; the container it is added to takes
// ownership.
GtkWidget* ruk_wrap_table_new(gboolean homogeneous) {
  return GTK_WIDGET(g_object_new(RUK_TYPE_WRAP_TABLE, "homogeneous", homogeneous, nullptr));
}

guint ruk_wrap_table_get_col_spacing(const RukWrapTable* table) {
  kal_return_val_if_fail(RUK_IS_WRAP_TABLE (table), 0);
  return table->priv->col_spacing;
}

void ruk_wrap_table_set_col_spacing(RukWrapTable* table, guint col_spacing) {
  kal_return_if_fail(RUK_IS_WRAP_TABLE (table));
  // Setting the current value again causes neither a relayout nor a notification from here.
  if (table->priv->col_spacing == col_spacing) return;
  table->priv->col_spacing = col_spacing;
  gtk_widget_queue_resize(GTK_WIDGET(table));
  g_object_notify(G_OBJECT(table), "col-spacing");
}

guint ruk_wrap_table_get_row_spacing(const RukWrapTable* table) {
  kal_return_val_if_fail(RUK_IS_WRAP_TABLE (table), 0);
  return table->priv->row_spacing;
}

void ruk_wrap_table_set_row_spacing(RukWrapTable* table, guint row_spacing) {
  kal_return_if_fail(RUK_IS_WRAP_TABLE (table));
  if (table->priv->row_spacing == row_spacing) return;
  table->priv->row_spacing = row_spacing;
  gtk_widget_queue_resize(GTK_WIDGET(table));
  g_object_notify(G_OBJECT(table), "row-spacing");
}

gboolean ruk_wrap_table_get_homogeneous(const RukWrapTable* table) {
  kal_return_val_if_fail(RUK_IS_WRAP_TABLE (table), FALSE);
  return table->priv->homogeneous;
}

void ruk_wrap_table_set_homogeneous(RukWrapTable* table, gboolean homogeneous) {
  kal_return_if_fail(RUK_IS_WRAP_TABLE (table));
  // Any nonzero value counts as true; reducing it to 1 lets the comparison treat 2 and TRUE as
  // equal.
  homogeneous = !!homogeneous;
  if (table->priv->homogeneous == homogeneous) return;
  table->priv->homogeneous = homogeneous;
  gtk_widget_queue_resize(GTK_WIDGET(table));
  g_object_notify(G_OBJECT(table), "homogeneous");
}

gint ruk_wrap_table_get_num_fitting(gint available, gint spacing, gint max_child_size) {
  kal_return_val_if_fail(spacing >= 0, 0);
  kal_return_val_if_fail(max_child_size > 0, 0);
  // Adding one spacing to the width makes up for the last column having none after it. With cells
  // of 100 and spacing 10, a width of 320 gives 330 / 110 = 3 columns, while 319 gives 2.
  gint fitting = (MAX(available, 0) + spacing) / (max_child_size + spacing);
  // A width too small for even one cell, or a negative one left after subtracting borders, still
  // yields one column.
  return MAX(fitting, 1);
}
