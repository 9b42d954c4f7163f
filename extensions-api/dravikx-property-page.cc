#include "extensions-api/dravikx-property-page.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"

struct _DravikxPropertyPagePrivate {
  GtkWidget* label_widget;  // one reference of the page's, or NULL
};

namespace {

enum { PROP_0, PROP_LABEL, PROP_LABEL_WIDGET };

// Invalid property ids name this widget, as the other pages' warnings do.
void warn_invalid_property_id(GObject* object, guint property_id, GParamSpec* pspec) {
  g_warning("%s: invalid %s id %u for \"%s\" of type '%s' in '%s'", "dravikx-property-page", "property",
            property_id, pspec->name, G_PARAM_SPEC_TYPE_NAME(pspec), G_OBJECT_TYPE_NAME(object));
}

// The frame-like margin on each side: border width plus the style's
// thickness. GtkStyle has no accessor for its thickness in GTK 2.
void margins(GtkWidget* widget, gint* xmargin, gint* ymargin) {
  gint border = gint(gtk_container_get_border_width(GTK_CONTAINER(widget)));
  GtkStyle* style = ruk_widget_get_style(widget);
  *xmargin = border + (style != nullptr ? style->xthickness : 0);
  *ymargin = border + (style != nullptr ? style->ythickness : 0);
}

}  // namespace

G_DEFINE_TYPE_WITH_PRIVATE(DravikxPropertyPage, dravikx_property_page, GTK_TYPE_BIN)

static void dravikx_property_page_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  DravikxPropertyPage* page = DRAVIKX_PROPERTY_PAGE(object);
  switch (prop_id) {
    case PROP_LABEL:
      g_value_set_string(value, dravikx_property_page_get_label(page));
      break;
    case PROP_LABEL_WIDGET:
      g_value_set_object(value, dravikx_property_page_get_label_widget(page));
      break;
    default:
      warn_invalid_property_id(object, prop_id, pspec);
      break;
  }
}

static void dravikx_property_page_set_property(GObject* object, guint prop_id, const GValue* value,
                                               GParamSpec* pspec) {
  DravikxPropertyPage* page = DRAVIKX_PROPERTY_PAGE(object);
  switch (prop_id) {
    case PROP_LABEL:
      dravikx_property_page_set_label(page, g_value_get_string(value));
      break;
    case PROP_LABEL_WIDGET:
      dravikx_property_page_set_label_widget(page, GTK_WIDGET(g_value_get_object(value)));
      break;
    default:
      warn_invalid_property_id(object, prop_id, pspec);
      break;
  }
}

static void dravikx_property_page_destroy(GtkObject* object) {
  DravikxPropertyPage* page = DRAVIKX_PROPERTY_PAGE(object);
  if (GtkWidget* label_widget = page->priv->label_widget) {
    page->priv->label_widget = nullptr;
    gtk_widget_destroy(label_widget);
    g_object_unref(label_widget);
  }
  GTK_OBJECT_CLASS(dravikx_property_page_parent_class)->destroy(object);
}

static void dravikx_property_page_size_request(GtkWidget* widget, GtkRequisition* requisition) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child != nullptr && ruk_widget_is_visible(child)) {
    ruk_widget_size_request(child, requisition);
  } else {
    requisition->width = 0;
    requisition->height = 0;
  }
  gint xmargin, ymargin;
  margins(widget, &xmargin, &ymargin);
  requisition->width += 2 * xmargin;
  requisition->height += 2 * ymargin;
}

static void dravikx_property_page_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  ruk_widget_set_allocation(widget, allocation->x, allocation->y, allocation->width, allocation->height);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child != nullptr && ruk_widget_is_visible(child)) {
    gint xmargin, ymargin;
    margins(widget, &xmargin, &ymargin);
    GtkAllocation child_allocation;
    child_allocation.x = allocation->x + xmargin;
    child_allocation.y = allocation->y + ymargin;
    child_allocation.width = allocation->width - 2 * xmargin;
    child_allocation.height = allocation->height - 2 * ymargin;
    gtk_widget_size_allocate(child, &child_allocation);
  }
}

static void dravikx_property_page_class_init(DravikxPropertyPageClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = dravikx_property_page_get_property;
  gobject_class->set_property = dravikx_property_page_set_property;

  GTK_OBJECT_CLASS(klass)->destroy = dravikx_property_page_destroy;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  ruk_widget_class_set_size_request(widget_class, dravikx_property_page_size_request);
  widget_class->size_allocate = dravikx_property_page_size_allocate;

  g_object_class_install_property(
      gobject_class, PROP_LABEL,
      g_param_spec_string("label", _("Label"), _("Text of the page's label"), nullptr, G_PARAM_READWRITE));
  g_object_class_install_property(
      gobject_class, PROP_LABEL_WIDGET,
      g_param_spec_object("label-widget", _("Label widget"), _("A widget to display in place of the usual page label"),
                          GTK_TYPE_WIDGET, G_PARAM_READWRITE));
}

static void dravikx_property_page_init(DravikxPropertyPage* page) {
  page->priv = static_cast<DravikxPropertyPagePrivate*>(dravikx_property_page_get_instance_private(page));
  page->priv->label_widget = nullptr;
}

GtkWidget* dravikx_property_page_new(const gchar* label) {
  return GTK_WIDGET(g_object_new(DRAVIKX_TYPE_PROPERTY_PAGE, "label", label, nullptr));
}

GtkWidget* dravikx_property_page_new_with_label_widget(GtkWidget* label_widget) {
  return GTK_WIDGET(g_object_new(DRAVIKX_TYPE_PROPERTY_PAGE, "label-widget", label_widget, nullptr));
}

const gchar* dravikx_property_page_get_label(DravikxPropertyPage* property_page) {
  kal_return_val_if_fail(DRAVIKX_IS_PROPERTY_PAGE (property_page), nullptr);
  GtkWidget* label_widget = property_page->priv->label_widget;
  if (label_widget != nullptr && GTK_IS_LABEL(label_widget)) return gtk_label_get_text(GTK_LABEL(label_widget));
  return nullptr;
}

void dravikx_property_page_set_label(DravikxPropertyPage* property_page, const gchar* label) {
  kal_return_if_fail(DRAVIKX_IS_PROPERTY_PAGE (property_page));
  if (label == nullptr) {
    dravikx_property_page_set_label_widget(property_page, nullptr);
    return;
  }
  GtkWidget* label_widget = gtk_label_new(label);
  dravikx_property_page_set_label_widget(property_page, label_widget);
  gtk_widget_show(label_widget);
}

GtkWidget* dravikx_property_page_get_label_widget(DravikxPropertyPage* property_page) {
  kal_return_val_if_fail(DRAVIKX_IS_PROPERTY_PAGE (property_page), nullptr);
  return property_page->priv->label_widget;
}

void dravikx_property_page_set_label_widget(DravikxPropertyPage* property_page, GtkWidget* label_widget) {
  kal_return_if_fail(DRAVIKX_IS_PROPERTY_PAGE (property_page));
  kal_return_if_fail(label_widget == NULL || (GTK_IS_WIDGET (label_widget) && gtk_widget_get_parent (label_widget) == NULL));

  DravikxPropertyPagePrivate* priv = property_page->priv;
  if (label_widget == priv->label_widget) return;

  if (priv->label_widget != nullptr) g_object_unref(priv->label_widget);
  priv->label_widget = label_widget != nullptr ? GTK_WIDGET(ruk_gtk_object_ref_sink(label_widget)) : nullptr;

  GObject* object = G_OBJECT(property_page);
  g_object_freeze_notify(object);
  g_object_notify(object, "label");
  g_object_notify(object, "label-widget");
  g_object_thaw_notify(object);
}
