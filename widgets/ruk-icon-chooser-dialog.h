// A dialog that lets the user pick a named icon of the current icon theme,
// browsed by the theme's contexts, or an image file.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define RUK_TYPE_ICON_CHOOSER_DIALOG (ruk_icon_chooser_dialog_get_type())
#define RUK_ICON_CHOOSER_DIALOG(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_ICON_CHOOSER_DIALOG, RukIconChooserDialog))
#define RUK_ICON_CHOOSER_DIALOG_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_ICON_CHOOSER_DIALOG, RukIconChooserDialogClass))
#define RUK_IS_ICON_CHOOSER_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_ICON_CHOOSER_DIALOG))
#define RUK_IS_ICON_CHOOSER_DIALOG_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_ICON_CHOOSER_DIALOG))
#define RUK_ICON_CHOOSER_DIALOG_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_ICON_CHOOSER_DIALOG, RukIconChooserDialogClass))

typedef struct _RukIconChooserDialogPrivate RukIconChooserDialogPrivate;
typedef struct _RukIconChooserDialog RukIconChooserDialog;
typedef struct _RukIconChooserDialogClass RukIconChooserDialogClass;

struct _RukIconChooserDialog {
  GtkDialog __parent__;
  RukIconChooserDialogPrivate* priv;
};

// The dialog's "close" action (Ctrl+W) is the class slot of GtkDialog.
struct _RukIconChooserDialogClass {
  GtkDialogClass __parent__;
};

GType ruk_icon_chooser_dialog_get_type(void) G_GNUC_CONST;

// Buttons as NULL-terminated pairs of text and response id.
GtkWidget* ruk_icon_chooser_dialog_new(const gchar* title,
                                       GtkWindow* parent,
                                       const gchar* first_button_text,
                                       ...) G_GNUC_MALLOC G_GNUC_NULL_TERMINATED;

// An icon name or an absolute image file name, newly allocated; NULL when
// nothing usable is chosen.
gchar* ruk_icon_chooser_dialog_get_icon(RukIconChooserDialog* dialog);
gboolean ruk_icon_chooser_dialog_set_icon(RukIconChooserDialog* dialog, const gchar* icon);

G_END_DECLS
