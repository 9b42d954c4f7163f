/*
 * Builds a GTK dialog whose own content box sits below a heading and a separator. Init does the
 * rearranging once, then connects to the window's icon, icon name and title notifications, so that
 * later changes to those properties reach the heading without further calls. The subtitle has no
 * window property behind it: it is stored in the private data, pushed to the heading by its setter
 * and offered as an object property. The close key binding goes through a made-up delete event
 * instead of hiding or destroying the dialog directly.
 */
#include "app/dialogs/velk-titled-dialog.h"

#include <gdk/gdkkeysyms.h>

#include "app/dialogs/velk-heading.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// GObject reserves property id 0, so PROP_0 holds that place and real ids start at 1.
enum { PROP_0, PROP_SUBTITLE };

}  // namespace

// GObject hands out this block as raw zeroed memory. Init runs the constructor in it and finalize
// the destructor, so members with constructors of their own may be added here.
struct _VelkTitledDialogPrivate {
  GtkWidget* heading = nullptr;  // inside the dialog
  // Own copy of the text, null while there is no subtitle.
  kal::GChars subtitle;
};

G_DEFINE_TYPE_WITH_PRIVATE(VelkTitledDialog, velk_titled_dialog, GTK_TYPE_DIALOG)

namespace {

// Copies all three window properties whichever of them changed. The unused parameters match a
// notify handler, which lets init call it directly with nulls. The heading must exist by then.
void update_heading(VelkTitledDialog* titled_dialog, GParamSpec*, gpointer) {
  GtkWindow* window = GTK_WINDOW(titled_dialog);
  VelkHeading* heading = VELK_HEADING(titled_dialog->priv->heading);
  velk_heading_set_icon(heading, gtk_window_get_icon(window));
  velk_heading_set_icon_name(heading, gtk_window_get_icon_name(window));
  velk_heading_set_title(heading, gtk_window_get_title(window));
}

}  // namespace

static void velk_titled_dialog_init(VelkTitledDialog* titled_dialog) {
  titled_dialog->priv = static_cast<VelkTitledDialogPrivate*>(velk_titled_dialog_get_instance_private(titled_dialog));
  // Placement new: constructs the members in the memory GObject already owns.
  new (titled_dialog->priv) VelkTitledDialogPrivate();

  // The heading goes above the dialog's own box, which keeps the content
  // and the buttons in their usual places.
  GtkWidget* content = ruk_dialog_get_vbox(GTK_DIALOG(titled_dialog));
  // Removing a child drops the container's reference, which may be the last one. This extra
  // reference keeps the box alive until it is packed again below.
  auto keep = kal::ref(content);
  // A window holds a single child, so the old box has to leave before the new one can be added.
  gtk_container_remove(GTK_CONTAINER(titled_dialog), content);

  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(titled_dialog), box);
  gtk_widget_show(box);

  titled_dialog->priv->heading = velk_heading_new();
  // Neither expands nor fills: the heading keeps its natural height when the dialog grows.
  gtk_box_pack_start(GTK_BOX(box), titled_dialog->priv->heading, FALSE, FALSE, 0);
  gtk_widget_show(titled_dialog->priv->heading);

  GtkWidget* separator = gtk_hseparator_new();
  gtk_box_pack_start(GTK_BOX(box), separator, FALSE, FALSE, 0);
  gtk_widget_show(separator);

  // Takes all the extra height. It needs no show call, since moving a widget leaves its visible
  // flag as it was.
  gtk_box_pack_start(GTK_BOX(box), content, TRUE, TRUE, 0);

  for (const char* signal : {"notify::icon", "notify::icon-name", "notify::title"})
    g_signal_connect(titled_dialog, signal, G_CALLBACK(update_heading), nullptr);
  // Notifications report later changes alone, so the first values are copied by hand.
  update_heading(titled_dialog, nullptr, nullptr);
}

static void velk_titled_dialog_finalize(GObject* object) {
  // Just the destructor runs: the memory belongs to the instance and GObject releases it.
  VELK_TITLED_DIALOG(object)->priv->~VelkTitledDialogPrivate();
  G_OBJECT_CLASS(velk_titled_dialog_parent_class)->finalize(object);
}

static void velk_titled_dialog_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_SUBTITLE:
      g_value_set_string(value, velk_titled_dialog_get_subtitle(VELK_TITLED_DIALOG(object)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

static void velk_titled_dialog_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_SUBTITLE:
      // A null string is accepted and clears the subtitle.
      velk_titled_dialog_set_subtitle(VELK_TITLED_DIALOG(object), g_value_get_string(value));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

// Closes as the window manager would: a delete event that the dialog
// answers with its delete-event response.
static void velk_titled_dialog_close(GtkDialog* dialog) {
  GtkWidget* widget = GTK_WIDGET(dialog);
  // Before realization there is no GdkWindow that the event could name.
  if (!ruk_widget_is_realized(widget)) return;
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own.
  event->any.window = GDK_WINDOW(g_object_ref(ruk_widget_get_window(widget)));
  event->any.send_event = TRUE;
  // Runs the handlers before returning. GTK destroys the dialog if they leave the delete event
  // unhandled.
  gtk_main_do_event(event);
  gdk_event_free(event);
}

static void velk_titled_dialog_class_init(VelkTitledDialogClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = velk_titled_dialog_finalize;
  gobject_class->get_property = velk_titled_dialog_get_property;
  gobject_class->set_property = velk_titled_dialog_set_property;

  // Replaces the default handler of GtkDialog's "close" signal, which Escape is bound to as well,
  // so both keys take the same path.
  GTK_DIALOG_CLASS(klass)->close = velk_titled_dialog_close;

  g_object_class_install_property(gobject_class, PROP_SUBTITLE,
                                  g_param_spec_string("subtitle", "subtitle", "subtitle", nullptr,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

  // The bindings belong to the class, so derived dialogs get them too.
  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  gtk_binding_entry_add_signal(binding_set, GDK_w, GDK_CONTROL_MASK, "close", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_W, GDK_CONTROL_MASK, "close", 0);
}

GtkWidget* velk_titled_dialog_new(void) { return GTK_WIDGET(g_object_new(VELK_TYPE_TITLED_DIALOG, nullptr)); }

GtkWidget* velk_titled_dialog_new_with_buttons(const gchar* title, GtkWindow* parent, GtkDialogFlags flags,
                                               const gchar* first_button_text, ...) {
  // The flags are a bit mask, and each tested bit becomes a boolean property set at construction.
  GtkWidget* dialog = GTK_WIDGET(g_object_new(
      VELK_TYPE_TITLED_DIALOG, "destroy-with-parent", (flags & GTK_DIALOG_DESTROY_WITH_PARENT) != 0, "has-separator",
      FALSE, "modal", (flags & GTK_DIALOG_MODAL) != 0, "title", title, nullptr));
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);

  va_list args;
  va_start(args, first_button_text);
  // Reads text and id by turns: for "No", 1, "Yes", 2, NULL it adds two buttons and stops at the
  // NULL. A null first text adds none and reads no further argument.
  for (const gchar* text = first_button_text; text != nullptr; text = va_arg(args, const gchar*)) {
    gint response_id = va_arg(args, gint);
    gtk_dialog_add_button(GTK_DIALOG(dialog), text, response_id);
  }
  va_end(args);
  return dialog;
}

const gchar* velk_titled_dialog_get_subtitle(VelkTitledDialog* titled_dialog) {
  kal_return_val_if_fail(VELK_IS_TITLED_DIALOG (titled_dialog), NULL);
  // Still owned by the dialog; the pointer is good until the subtitle is next set or the dialog is
  // finalized.
  return titled_dialog->priv->subtitle.get();
}

void velk_titled_dialog_set_subtitle(VelkTitledDialog* titled_dialog, const gchar* subtitle) {
  kal_return_if_fail(VELK_IS_TITLED_DIALOG (titled_dialog));
  // Text that is not valid UTF-8 is refused before anything changes, so the previous subtitle
  // stays.
  kal_return_if_fail(subtitle == NULL || g_utf8_validate (subtitle, -1, NULL));
  titled_dialog->priv->subtitle.reset(g_strdup(subtitle));
  velk_heading_set_subtitle(VELK_HEADING(titled_dialog->priv->heading), subtitle);
  g_object_notify(G_OBJECT(titled_dialog), "subtitle");
}
