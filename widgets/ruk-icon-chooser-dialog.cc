// The icon chooser: a named icon of the current theme, browsed by context,
// or an image file.
#include "widgets/ruk-icon-chooser-dialog.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <cstdarg>
#include <cstring>
#include <initializer_list>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-cell-renderer-ellipsized-text.h"
#include "widgets/ruk-cell-renderer-icon.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-chooser-model-private.h"
#include "widgets/ruk-icon-view.h"
#include "widgets/ruk-thumbnail-preview.h"
#include "widgets/ruk-utils.h"

// The combo's active row decides which of the two choosers is in use: the icon view for rows up to
// 13, the file chooser above that. The pointers are borrowed from the widget tree, which owns the
// widgets, so nothing here is released separately.
struct _RukIconChooserDialogPrivate {
  GtkWidget* combo;
  GtkWidget* icon_chooser;
  GtkWidget* file_chooser;
};

G_DEFINE_TYPE_WITH_CODE(RukIconChooserDialog, ruk_icon_chooser_dialog, GTK_TYPE_DIALOG,
                        G_ADD_PRIVATE(RukIconChooserDialog))

namespace {

// The combo's pages, indexed like the model's contexts; "#" rows are
// drawn as separators.
const char* const kPageLabels[] = {
    N_("Action Icons"),   N_("Animations"),  N_("Application Icons"), N_("Menu Icons"),
    N_("Device Icons"),   N_("Emblems"),     N_("Emoticons"),         N_("International Denominations"),
    N_("File Type Icons"), N_("Location Icons"), N_("Status Icons"),   N_("Uncategorized Icons"),
    "#",                  N_("All Icons"),   "#",                     N_("Image Files"),
};

// Row 2 of kPageLabels, "Application Icons".
const gint kInitialPage = 2;

// gtk_tree_model_get returns a copy of the string; the holder frees it after the comparison. A row
// without text is not a separator.
gboolean row_is_separator(GtkTreeModel* model, GtkTreeIter* iter, gpointer) {
  gchar* text = nullptr;
  gtk_tree_model_get(model, iter, 0, &text, -1);
  kal::GChars owned(text);
  return text != nullptr && std::strcmp(text, "#") == 0;
}

// Filter callback that reads the page straight from the combo, so the filter has to be told to
// refilter whenever the combo changes.
gboolean row_visible(GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
  auto* dialog = RUK_ICON_CHOOSER_DIALOG(data);
  gint active = gtk_combo_box_get_active(GTK_COMBO_BOX(dialog->priv->combo));
  // Rows 13 and up are not tied to a context, and -1 means that no page is chosen yet; in both
  // cases every icon passes. On page 2 only model rows with context 2 pass.
  if (active > 12 || active < 0) return TRUE;
  guint context = 0;
  gtk_tree_model_get(model, iter, RUK_ICON_CHOOSER_MODEL_COLUMN_CONTEXT, &context, -1);
  return context == guint(active);
}

// Gives the filter, not the icon model beneath it, and null until update_model has installed one.
// Paths and iterators used with the view belong to this filter.
GtkTreeModel* filter_model(RukIconChooserDialog* dialog) {
  return ruk_icon_view_get_model(RUK_ICON_VIEW(dialog->priv->icon_chooser));
}

// Asks ruk_icon_chooser_dialog_get_icon itself, so the affirmative buttons are enabled exactly
// when that function would return something. The string is needed only for the null test and is
// freed at once.
void update_responses(RukIconChooserDialog* dialog) {
  gboolean sensitive = kal::GChars(ruk_icon_chooser_dialog_get_icon(dialog)) != nullptr;
  for (gint response : {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_APPLY, GTK_RESPONSE_OK, GTK_RESPONSE_YES})
    gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), response, sensitive);
}

void combo_changed(GtkComboBox* combo, RukIconChooserDialog* dialog) {
  RukIconChooserDialogPrivate* priv = dialog->priv;
  gint active = gtk_combo_box_get_active(combo);
  // Beyond "All Icons" at 13 there is only the separator at 14 and "Image Files" at 15.
  if (active > 13) {
    gtk_widget_show(priv->file_chooser);
    gtk_widget_hide(priv->icon_chooser);
  } else {
    gtk_widget_hide(priv->file_chooser);
    gtk_widget_show(priv->icon_chooser);
    // row_visible now gives different answers, so the filter has to evaluate its rows again. This
    // comes before the selection is read, because the selected paths count rows of the filter and
    // have to refer to the new page.
    if (GtkTreeModel* filter = filter_model(dialog)) gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(filter));
    GList* selected = ruk_icon_view_get_selected_items(RUK_ICON_VIEW(priv->icon_chooser));
    if (selected != nullptr)
      ruk_icon_view_scroll_to_path(RUK_ICON_VIEW(priv->icon_chooser), static_cast<GtkTreePath*>(selected->data), FALSE,
                                   0.0f, 0.0f);
    // The list and its paths are owned by this function; an empty selection gives a null list,
    // which is fine to free.
    g_list_free_full(selected, GDestroyNotify(gtk_tree_path_free));
  }
  // The page alone can change the answer, since each one has its own selection: an icon picked in
  // the view no longer counts once "Image Files" is showing.
  update_responses(dialog);
}

void selection_changed(RukIconChooserDialog* dialog) {
  update_responses(dialog);
}

// Handles "item-activated" of the icon view and "file-activated" of the file chooser, so
// activating an entry in either one acts like pressing the dialog's default button.
void activate_default(RukIconChooserDialog* dialog) {
  gtk_window_activate_default(GTK_WINDOW(dialog));
}

// Puts a filter over the model of the dialog's current theme, unless the
// view already shows that model.
void update_model(RukIconChooserDialog* dialog) {
  auto model = kal::adopt(_ruk_icon_chooser_model_get_for_widget(GTK_WIDGET(dialog)));
  // Without a model the view keeps what it shows.
  if (!model) return;
  GtkTreeModel* filter = filter_model(dialog);
  GtkTreeModel* current = filter ? gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(filter)) : nullptr;
  // A style can change while the icon theme stays the same. Comparing the underlying models by
  // pointer then keeps the present filter, and with it the paths that the view already uses.
  if (current != GTK_TREE_MODEL(model.get())) {
    auto new_filter = kal::adopt(gtk_tree_model_filter_new(GTK_TREE_MODEL(model.get()), nullptr));
    // The visible function can be set only once per filter and is installed before the view sees
    // any row. It reads the combo through the dialog, so the combo must exist before update_model
    // runs.
    gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(new_filter.get()), row_visible, dialog, nullptr);
    ruk_icon_view_set_model(RUK_ICON_VIEW(dialog->priv->icon_chooser), new_filter.get());
    ruk_icon_view_set_search_column(RUK_ICON_VIEW(dialog->priv->icon_chooser),
                                    RUK_ICON_CHOOSER_MODEL_COLUMN_DISPLAY_NAME);
  }
}

// GTK resets widget styles when the icon theme changes, so this is where the dialog picks up the
// new theme's model.
void ruk_icon_chooser_dialog_style_set(GtkWidget* widget, GtkStyle* previous_style) {
  GTK_WIDGET_CLASS(ruk_icon_chooser_dialog_parent_class)->style_set(widget, previous_style);
  update_model(RUK_ICON_CHOOSER_DIALOG(widget));
}

void ruk_icon_chooser_dialog_screen_changed(GtkWidget* widget, GdkScreen* previous_screen) {
  // The parent class may leave this slot empty, hence the test before chaining up.
  if (GTK_WIDGET_CLASS(ruk_icon_chooser_dialog_parent_class)->screen_changed)
    GTK_WIDGET_CLASS(ruk_icon_chooser_dialog_parent_class)->screen_changed(widget, previous_screen);
  // Icon themes belong to a screen, so moving to another one can call for a different model.
  update_model(RUK_ICON_CHOOSER_DIALOG(widget));
}

void ruk_icon_chooser_dialog_close(GtkDialog* dialog) {
  GtkWidget* widget = GTK_WIDGET(dialog);
  // An unrealized dialog has no GdkWindow to put into the event.
  if (!ruk_widget_is_realized(widget)) return;
  // As if the window manager had asked the window to close.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own;
  // without it the widget's window would lose a reference.
  event->any.window = GDK_WINDOW(g_object_ref(ruk_widget_get_window(widget)));
  event->any.send_event = TRUE;
  // Goes through the normal delete-event path: GtkDialog answers with GTK_RESPONSE_DELETE_EVENT,
  // and handlers connected to "delete-event" get their say as they would for the window manager's
  // close button.
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

static void ruk_icon_chooser_dialog_class_init(RukIconChooserDialogClass* klass) {
  ruk_i18n_init();
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->style_set = ruk_icon_chooser_dialog_style_set;
  widget_class->screen_changed = ruk_icon_chooser_dialog_screen_changed;
  GTK_DIALOG_CLASS(klass)->close = ruk_icon_chooser_dialog_close;

  GtkBindingSet* set = gtk_binding_set_by_class(klass);
  // "close" is an action signal of GtkDialog whose class handler was replaced above. The final 0
  // says that the signal takes no arguments.
  gtk_binding_entry_add_signal(set, GDK_w, GDK_CONTROL_MASK, "close", 0);
  gtk_binding_entry_add_signal(set, GDK_W, GDK_CONTROL_MASK, "close", 0);
}

static void ruk_icon_chooser_dialog_init(RukIconChooserDialog* dialog) {
  ruk_i18n_init();
  // Set before any child is built, because the callbacks and helpers all reach the widgets through
  // dialog->priv.
  dialog->priv = static_cast<RukIconChooserDialogPrivate*>(ruk_icon_chooser_dialog_get_instance_private(dialog));
  RukIconChooserDialogPrivate* priv = dialog->priv;

  gtk_window_set_default_size(GTK_WINDOW(dialog), 780, 560);

  GtkWidget* vbox = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(vbox), 6);
  gtk_box_pack_start(GTK_BOX(ruk_dialog_get_vbox(GTK_DIALOG(dialog))), vbox, TRUE, TRUE, 0);
  gtk_widget_show(vbox);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);
  gtk_widget_show(hbox);

  GtkWidget* label = gtk_label_new_with_mnemonic(_("Select _icon from:"));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 0);
  gtk_widget_show(label);

  priv->combo = gtk_combo_box_new_text();
  // Rows are appended in array order, which makes the combo's active index a kPageLabels index.
  // The "#" entries skip translation so that row_is_separator still recognises them.
  for (const char* text : kPageLabels) gtk_combo_box_append_text(GTK_COMBO_BOX(priv->combo), std::strcmp(text, "#") ? _(text) : text);
  gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(priv->combo), row_is_separator, nullptr, nullptr);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), priv->combo);
  gtk_box_pack_start(GTK_BOX(hbox), priv->combo, TRUE, TRUE, 0);
  gtk_widget_show(priv->combo);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_ETCHED_IN);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_box_pack_start(GTK_BOX(vbox), scroller, TRUE, TRUE, 0);
  gtk_widget_show(scroller);

  priv->icon_chooser = ruk_icon_view_new();
  // combo_changed shows and hides only the icon view. Tying the scrolled window's visibility to it
  // keeps an empty frame from staying behind on the image page.
  ruk_binding_new(priv->icon_chooser, "visible", scroller, "visible");
  g_signal_connect_swapped(priv->icon_chooser, "item-activated", G_CALLBACK(activate_default), dialog);
  g_signal_connect_swapped(priv->icon_chooser, "selection-changed", G_CALLBACK(selection_changed), dialog);
  gtk_container_add(GTK_CONTAINER(scroller), priv->icon_chooser);
  gtk_widget_show(priv->icon_chooser);

  GtkCellRenderer* icon = GTK_CELL_RENDERER(g_object_new(RUK_TYPE_CELL_RENDERER_ICON, nullptr));
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(priv->icon_chooser), icon, TRUE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(priv->icon_chooser), icon, "icon",
                                RUK_ICON_CHOOSER_MODEL_COLUMN_ICON_NAME);
  // Names wrap at 104 pixels, between words where possible and inside a word that is too long.
  // Centring and top alignment make short and long names start at the same height under their
  // icons.
  GtkCellRenderer* text = GTK_CELL_RENDERER(g_object_new(RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT, "follow-state", TRUE,
                                                         "wrap-mode", PANGO_WRAP_WORD_CHAR, "wrap-width", 104,
                                                         "xalign", 0.5f, "yalign", 0.0f, nullptr));
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(priv->icon_chooser), text, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(priv->icon_chooser), text, "text",
                                RUK_ICON_CHOOSER_MODEL_COLUMN_DISPLAY_NAME);

  priv->file_chooser = gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_OPEN);
  // The result is handed out as a file name, so only files with a local path may be offered.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(priv->file_chooser), TRUE);
  ruk_gtk_file_chooser_add_thumbnail_preview(GTK_FILE_CHOOSER(priv->file_chooser));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(priv->file_chooser), "/usr/share/pixmaps");
  // The new filter is floating and the chooser takes it over when it is added. It lists the
  // formats gdk-pixbuf can read, in line with the check in ruk_icon_chooser_dialog_get_icon.
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, _("Image Files"));
  gtk_file_filter_add_pixbuf_formats(filter);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(priv->file_chooser), filter);
  gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(priv->file_chooser), filter);
  g_signal_connect_swapped(priv->file_chooser, "file-activated", G_CALLBACK(activate_default), dialog);
  g_signal_connect_swapped(priv->file_chooser, "selection-changed", G_CALLBACK(selection_changed), dialog);
  // Shown only on the image page, also when the caller shows everything.
  gtk_widget_set_no_show_all(priv->file_chooser, TRUE);
  gtk_box_pack_start(GTK_BOX(vbox), priv->file_chooser, TRUE, TRUE, 0);

  // Needs both the combo and the icon view. No page is active yet, so row_visible lets every row
  // through for the moment.
  update_model(dialog);
  // Connected only now, when all widgets and the model are in place, and before the first page is
  // set: that call emits "changed", and combo_changed then filters to page 2 and sets the button
  // states.
  g_signal_connect(priv->combo, "changed", G_CALLBACK(combo_changed), dialog);
  gtk_combo_box_set_active(GTK_COMBO_BOX(priv->combo), kInitialPage);
}

GtkWidget* ruk_icon_chooser_dialog_new(const gchar* title, GtkWindow* parent, const gchar* first_button_text, ...) {
  kal_return_val_if_fail(parent == NULL || GTK_IS_WINDOW (parent), nullptr);
  auto* dialog =
      RUK_ICON_CHOOSER_DIALOG(g_object_new(RUK_TYPE_ICON_CHOOSER_DIALOG, "has-separator", FALSE, "title", title, nullptr));
  if (parent != nullptr) {
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // Follows the parent, since a modal parent would otherwise keep input from reaching the new
    // dialog.
    gtk_window_set_modal(GTK_WINDOW(dialog), gtk_window_get_modal(parent));
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  }
  va_list args;
  va_start(args, first_button_text);
  // Each round takes one response id and then the next text, so "Cancel", GTK_RESPONSE_CANCEL,
  // "OK", GTK_RESPONSE_OK, NULL adds two buttons. A null first text adds none and reads no further
  // argument.
  for (const gchar* text = first_button_text; text != nullptr; text = va_arg(args, const gchar*)) {
    gint response = va_arg(args, gint);
    gtk_dialog_add_button(GTK_DIALOG(dialog), text, response);
  }
  va_end(args);
  // The update during initialisation ran before there were any buttons to make insensitive, so it
  // is repeated for those just added.
  update_responses(dialog);
  return GTK_WIDGET(dialog);
}

gchar* ruk_icon_chooser_dialog_get_icon(RukIconChooserDialog* dialog) {
  kal_return_val_if_fail(RUK_IS_ICON_CHOOSER_DIALOG (dialog), nullptr);
  RukIconChooserDialogPrivate* priv = dialog->priv;
  gint active = gtk_combo_box_get_active(GTK_COMBO_BOX(priv->combo));
  if (active > 13) {
    kal::GChars filename(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(priv->file_chooser)));
    // Recognises the image format without decoding the picture, so a folder or a text file counts
    // as no choice. release() passes the string to the caller, who frees it with g_free.
    if (filename && gdk_pixbuf_get_file_info(filename.get(), nullptr, nullptr) != nullptr) return filename.release();
    return nullptr;
  }
  GtkTreeModel* model = filter_model(dialog);
  GList* selected = ruk_icon_view_get_selected_items(RUK_ICON_VIEW(priv->icon_chooser));
  gchar* icon = nullptr;
  GtkTreeIter iter;
  // Takes the first selected path. icon stays null when there is no model, no selection or no such
  // row; otherwise it is a copy the caller has to free.
  if (model && selected && gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath*>(selected->data)))
    gtk_tree_model_get(model, &iter, RUK_ICON_CHOOSER_MODEL_COLUMN_ICON_NAME, &icon, -1);
  g_list_free_full(selected, GDestroyNotify(gtk_tree_path_free));
  return icon;
}

gboolean ruk_icon_chooser_dialog_set_icon(RukIconChooserDialog* dialog, const gchar* icon) {
  kal_return_val_if_fail(RUK_IS_ICON_CHOOSER_DIALOG (dialog), FALSE);
  kal_return_val_if_fail(icon != NULL, FALSE);
  RukIconChooserDialogPrivate* priv = dialog->priv;

  if (g_path_is_absolute(icon)) {
    // Selecting comes before the page switch, so a file the chooser refuses leaves the current
    // page as it was.
    if (!gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(priv->file_chooser), icon)) return FALSE;
    // The constant serves as a combo row here and so has to match the position of "Image Files" in
    // kPageLabels.
    gtk_combo_box_set_active(GTK_COMBO_BOX(priv->combo), RUK_ICON_CHOOSER_CONTEXT_FILE);
    return TRUE;
  }

  GtkTreeModel* filter = filter_model(dialog);
  if (filter == nullptr) return FALSE;
  // The search runs on the complete model under the filter, so icons of contexts not on show are
  // found too.
  auto* model = RUK_ICON_CHOOSER_MODEL(gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(filter)));
  GtkTreeIter child_iter;
  if (!_ruk_icon_chooser_model_get_iter_for_icon_name(model, &child_iter, icon)) return FALSE;

  GtkTreeIter iter;
  // Conversion fails when the filter hides the row. Suppose page 2 is showing and the icon has
  // context 5: setting row 5 runs combo_changed at once, which refilters, and the second
  // conversion then finds the row.
  if (!gtk_tree_model_filter_convert_child_iter_to_iter(GTK_TREE_MODEL_FILTER(filter), &iter, &child_iter)) {
    guint context = 0;
    gtk_tree_model_get(GTK_TREE_MODEL(model), &child_iter, RUK_ICON_CHOOSER_MODEL_COLUMN_CONTEXT, &context, -1);
    gtk_combo_box_set_active(GTK_COMBO_BOX(priv->combo), gint(context));
    if (!gtk_tree_model_filter_convert_child_iter_to_iter(GTK_TREE_MODEL_FILTER(filter), &iter, &child_iter))
      return FALSE;
  }
  GtkTreePath* path = gtk_tree_model_get_path(filter, &iter);
  ruk_icon_view_select_path(RUK_ICON_VIEW(priv->icon_chooser), path);
  // Placing the cursor as well lets keyboard navigation continue from the chosen icon. The path is
  // freed only after both calls have used it.
  ruk_icon_view_set_cursor(RUK_ICON_VIEW(priv->icon_chooser), path, nullptr, FALSE);
  gtk_tree_path_free(path);
  return TRUE;
}
