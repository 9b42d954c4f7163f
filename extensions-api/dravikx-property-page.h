// DravikxPropertyPage: the base widget of a page that an extension adds to
// the file properties dialog. One child inside a frame-like margin, plus the
// widget the dialog shows on the page's notebook tab.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define DRAVIKX_TYPE_PROPERTY_PAGE (dravikx_property_page_get_type())
#define DRAVIKX_PROPERTY_PAGE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_PROPERTY_PAGE, DravikxPropertyPage))
#define DRAVIKX_PROPERTY_PAGE_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIKX_TYPE_PROPERTY_PAGE, DravikxPropertyPageClass))
#define DRAVIKX_IS_PROPERTY_PAGE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_PROPERTY_PAGE))
#define DRAVIKX_IS_PROPERTY_PAGE_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIKX_TYPE_PROPERTY_PAGE))
#define DRAVIKX_PROPERTY_PAGE_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIKX_TYPE_PROPERTY_PAGE, DravikxPropertyPageClass))

typedef struct _DravikxPropertyPage DravikxPropertyPage;
typedef struct _DravikxPropertyPageClass DravikxPropertyPageClass;
typedef struct _DravikxPropertyPagePrivate DravikxPropertyPagePrivate;

struct _DravikxPropertyPageClass {
  GtkBinClass parent_class;
};

struct _DravikxPropertyPage {
  GtkBin parent_instance;
  DravikxPropertyPagePrivate* priv;
};

GType dravikx_property_page_get_type(void) G_GNUC_CONST;

GtkWidget* dravikx_property_page_new(const gchar* label);
GtkWidget* dravikx_property_page_new_with_label_widget(GtkWidget* label_widget);

// The label widget's text when it is a GtkLabel, else NULL; owned by the label.
const gchar* dravikx_property_page_get_label(DravikxPropertyPage* property_page);
// A text makes a new shown GtkLabel the label widget; NULL removes it.
void dravikx_property_page_set_label(DravikxPropertyPage* property_page, const gchar* label);
GtkWidget* dravikx_property_page_get_label_widget(DravikxPropertyPage* property_page);
// The widget must have no parent; a floating one is sunk and kept by the page.
void dravikx_property_page_set_label_widget(DravikxPropertyPage* property_page, GtkWidget* label_widget);

G_END_DECLS
