// VelkTitledDialog: a dialog with a heading above its content that shows
// the window's title and icon, and an optional subtitle. Ctrl+W closes it
// as the window manager's close button would.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _VelkTitledDialogPrivate VelkTitledDialogPrivate;
typedef struct _VelkTitledDialogClass VelkTitledDialogClass;
typedef struct _VelkTitledDialog VelkTitledDialog;

#define VELK_TYPE_TITLED_DIALOG (velk_titled_dialog_get_type())
#define VELK_TITLED_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), VELK_TYPE_TITLED_DIALOG, VelkTitledDialog))
#define VELK_TITLED_DIALOG_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), VELK_TYPE_TITLED_DIALOG, VelkTitledDialogClass))
#define VELK_IS_TITLED_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), VELK_TYPE_TITLED_DIALOG))
#define VELK_IS_TITLED_DIALOG_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), VELK_TYPE_TITLED_DIALOG))
#define VELK_TITLED_DIALOG_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), VELK_TYPE_TITLED_DIALOG, VelkTitledDialogClass))

struct _VelkTitledDialogClass {
  GtkDialogClass parent_class;
};

struct _VelkTitledDialog {
  GtkDialog parent;
  VelkTitledDialogPrivate* priv;
};

GType velk_titled_dialog_get_type(void) G_GNUC_CONST;

GtkWidget* velk_titled_dialog_new(void);
// Like gtk_dialog_new_with_buttons, always without a separator above the
// buttons: pairs of button text and response id, ending with NULL.
GtkWidget* velk_titled_dialog_new_with_buttons(const gchar* title, GtkWindow* parent, GtkDialogFlags flags,
                                               const gchar* first_button_text, ...) G_GNUC_NULL_TERMINATED;

const gchar* velk_titled_dialog_get_subtitle(VelkTitledDialog* titled_dialog);
void velk_titled_dialog_set_subtitle(VelkTitledDialog* titled_dialog, const gchar* subtitle);

G_END_DECLS
