// The icons of one icon theme as a flat tree model, each with the theme
// context it belongs to; one shared model per theme, rebuilt when the theme
// changes. Private to the widget library (the icon chooser dialog).
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define RUK_TYPE_ICON_CHOOSER_MODEL (ruk_icon_chooser_model_get_type())
#define RUK_ICON_CHOOSER_MODEL(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_ICON_CHOOSER_MODEL, RukIconChooserModel))
#define RUK_IS_ICON_CHOOSER_MODEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_ICON_CHOOSER_MODEL))

typedef struct _RukIconChooserModel RukIconChooserModel;
typedef struct _RukIconChooserModelClass RukIconChooserModelClass;

typedef enum {
  RUK_ICON_CHOOSER_MODEL_COLUMN_CONTEXT,
  RUK_ICON_CHOOSER_MODEL_COLUMN_ICON_NAME,
  RUK_ICON_CHOOSER_MODEL_COLUMN_DISPLAY_NAME,
  RUK_ICON_CHOOSER_MODEL_N_COLUMNS,
} RukIconChooserModelColumn;

// Context indices: 0 to 10 are the theme contexts, 11 uncategorised; the
// dialog's combo adds 12 (separator), 13 all icons, 14 (separator), 15 image
// files.
enum {
  RUK_ICON_CHOOSER_CONTEXT_OTHER = 11,
  RUK_ICON_CHOOSER_CONTEXT_ALL = 13,
  RUK_ICON_CHOOSER_CONTEXT_FILE = 15,
};

GType ruk_icon_chooser_model_get_type(void) G_GNUC_CONST;

RukIconChooserModel* _ruk_icon_chooser_model_get_for_icon_theme(GtkIconTheme* icon_theme);
RukIconChooserModel* _ruk_icon_chooser_model_get_for_widget(GtkWidget* widget);
gboolean _ruk_icon_chooser_model_get_iter_for_icon_name(RukIconChooserModel* model,
                                                        GtkTreeIter* iter,
                                                        const gchar* icon_name);

G_END_DECLS
