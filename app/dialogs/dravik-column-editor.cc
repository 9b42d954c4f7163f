/*
 * Builds and runs the dialog that orders, shows and hides the columns of the detailed list view.
 * The tree view displays the default column model directly, so edits go straight into that model
 * and closing the dialog has nothing to apply or undo. The buttons act on the selected row through
 * move_selected and flip_selected; the model's signals and the selection's "changed" lead back to
 * update_buttons, which decides what can be pressed next. Restoring the defaults goes through the
 * preferences instead of the model. The model can outlive the dialog, so the handlers on it are
 * disconnected in finalize.
 */
#include "app/dialogs/dravik-column-editor.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-util.h"
#include "app/dialogs/dravik-column-editor-private.h"
#include "app/views/dravik-column-model.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-binding.h"

// Holds a reference to the preferences and to the column model, both released in finalize. The
// widget pointers are borrowed: the dialog's container tree owns the widgets.
struct _DravikColumnEditorPrivate {
  DravikPreferences* preferences = nullptr;
  DravikColumnModel* column_model = nullptr;
  GtkWidget* tree_view = nullptr;
  GtkWidget* up_button = nullptr;
  GtkWidget* down_button = nullptr;
  GtkWidget* show_button = nullptr;
  GtkWidget* hide_button = nullptr;
  // Kept because the handlers sit on the shared model, not on a child of the dialog, and so do not
  // vanish with the widgets.
  gulong row_changed_handler = 0;
  gulong rows_reordered_handler = 0;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikColumnEditor, dravik_column_editor, DRAVIK_TYPE_ABSTRACT_DIALOG)

namespace {

GtkTreeSelection* selection_of(DravikColumnEditor* editor) {
  return gtk_tree_view_get_selection(GTK_TREE_VIEW(editor->priv->tree_view));
}

// Derives the state of the four buttons from the selected row; without a selection all four are
// insensitive. It serves as handler for several signals, whose further arguments it ignores.
void update_buttons(DravikColumnEditor* editor) {
  DravikColumnEditorPrivate* priv = editor->priv;
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  gboolean up = FALSE, down = FALSE, show = FALSE, hide = FALSE;
  if (gtk_tree_selection_get_selected(selection_of(editor), &model, &iter)) {
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    // The code treats the model as a flat list, so the first index is the row number.
    gint position = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    gboolean mutable_ = FALSE, visible = FALSE;
    gtk_tree_model_get(model, &iter, DRAVIK_COLUMN_MODEL_COLUMN_MUTABLE, &mutable_, DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE,
                       &visible, -1);
    // With three rows, row 0 gives up = FALSE and down = 1 < 3, TRUE; row 2 gives up = TRUE and
    // down = 3 < 3, FALSE.
    up = position > 0;
    down = position + 1 < gtk_tree_model_iter_n_children(model, nullptr);
    // At most one of the two is TRUE, and neither for a column that is not mutable. flip_selected
    // relies on this.
    show = mutable_ && !visible;
    hide = mutable_ && visible;
  }
  gtk_widget_set_sensitive(priv->up_button, up);
  gtk_widget_set_sensitive(priv->down_button, down);
  gtk_widget_set_sensitive(priv->show_button, show);
  gtk_widget_set_sensitive(priv->hide_button, hide);
}

// Exchanges the selected row with its neighbour OFFSET rows away.
void move_selected(DravikColumnEditor* editor, gint offset) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(selection_of(editor), &model, &iter)) return;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  gint position = gtk_tree_path_get_indices(path)[0] + offset;
  gtk_tree_path_free(path);
  GtkTreeIter other;
  // Stops at both ends: from row 0 an offset of -1 gives -1, and from the last of three rows +1
  // gives 3, for which there is no child.
  if (position < 0 || !gtk_tree_model_iter_nth_child(model, &other, nullptr, position)) return;
  dravik_column_model_exchange(editor->priv->column_model, &iter, &other);
}

// Does not test whether the column is mutable. Its callers see to that: the check box is
// activatable, and Show or Hide sensitive, only on mutable rows.
void flip_visibility(DravikColumnEditor* editor, GtkTreeIter* iter) {
  DravikColumnModel* model = editor->priv->column_model;
  DravikColumn column = dravik_column_model_get_column_for_iter(model, iter);
  dravik_column_model_set_column_visible(model, column, !dravik_column_model_get_column_visible(model, column));
}

// Serves both Show and Hide. Only the button that fits the current state is sensitive, so
// inverting the state does what its label says.
void flip_selected(DravikColumnEditor* editor) {
  GtkTreeIter iter;
  if (gtk_tree_selection_get_selected(selection_of(editor), nullptr, &iter)) flip_visibility(editor, &iter);
}

// Sets the two properties to the defaults declared in their param specs, so no default is repeated
// here. Column widths and the automatic sizing option are left as they are.
void use_default(DravikColumnEditor* editor) {
  DravikPreferences* preferences = editor->priv->preferences;
  for (const char* name : {"last-details-view-column-order", "last-details-view-visible-columns"}) {
    // Both names must be properties of the preferences class, as the result is used at once.
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(preferences), name);
    GValue value = G_VALUE_INIT;
    // The value needs the property's own type before g_param_value_set_default can fill it.
    g_value_init(&value, pspec->value_type);
    g_param_value_set_default(pspec, &value);
    g_object_set_property(G_OBJECT(preferences), name, &value);
    g_value_unset(&value);
  }
  // Emits "changed" if a row was selected, and update_buttons then greys out the four buttons
  // until the user picks a row again.
  gtk_tree_selection_unselect_all(selection_of(editor));
}

// Returns a frame with a bold title and stores the table inside it in *table. The frame owns the
// table; the caller still has to pack and show the frame, while the contents are already shown.
GtkWidget* titled_frame(const gchar* title, GtkWidget** table, guint rows, guint columns) {
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_NONE);
  gtk_container_set_border_width(GTK_CONTAINER(frame), 0);
  GtkWidget* label = gtk_label_new(title);
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_bold());
  gtk_frame_set_label_widget(GTK_FRAME(frame), label);
  gtk_widget_show(label);
  *table = gtk_table_new(rows, columns, FALSE);
  gtk_table_set_row_spacings(GTK_TABLE(*table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(*table), 6);
  gtk_container_set_border_width(GTK_CONTAINER(*table), 12);
  gtk_container_add(GTK_CONTAINER(frame), *table);
  gtk_widget_show(*table);
  return frame;
}

// Adds one button to the right-hand column of the table at the given row. A null stock_id gives a
// button without an image.
GtkWidget* side_button(GtkWidget* table, const gchar* label, const gchar* stock_id, guint row, GCallback callback,
                       gpointer editor) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  if (stock_id) {
    GtkWidget* image = gtk_image_new_from_stock(stock_id, GTK_ICON_SIZE_BUTTON);
    gtk_button_set_image(GTK_BUTTON(button), image);
    gtk_widget_show(image);
  }
  // Swapped, so the callback receives the editor as its first argument instead of the button.
  g_signal_connect_swapped(button, "clicked", callback, editor);
  gtk_table_attach(GTK_TABLE(table), button, 1, 2, row, row + 1, GTK_FILL, GtkAttachOptions(0), 0, 0);
  gtk_widget_show(button);
  return button;
}

}  // namespace

static void dravik_column_editor_init(DravikColumnEditor* self) {
  // GObject supplies raw zeroed memory, so the struct is constructed in place; finalize calls the
  // destructor by hand and leaves freeing the memory to GObject.
  self->priv = new (dravik_column_editor_get_instance_private(self)) DravikColumnEditorPrivate();
  DravikColumnEditorPrivate* priv = self->priv;
  priv->preferences = dravik_preferences_get_default();
  priv->column_model = dravik_column_model_get_default();

  GtkDialog* dialog = GTK_DIALOG(self);
  gtk_dialog_add_button(dialog, GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE);
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_CLOSE);
  gtk_dialog_set_has_separator(dialog, FALSE);
  gtk_window_set_resizable(GTK_WINDOW(self), FALSE);
  gtk_window_set_title(GTK_WINDOW(self), _("Configure Columns in the Detailed List View"));

  // Packed as a plain widget rather than added with gtk_dialog_add_button, so clicking it sends no
  // response and gtk_dialog_run goes on.
  GtkWidget* help = gtk_button_new_from_stock(GTK_STOCK_HELP);
  // The unary plus turns the lambda into a plain function pointer, which the G_CALLBACK cast
  // needs.
  g_signal_connect_swapped(help, "clicked", G_CALLBACK(+[](GtkWidget* editor) {
                             dravik_dialogs_show_help(editor, "the-file-manager-window",
                                                      "visible-columns-in-the-detailed-list-view");
                           }),
                           self);
  GtkWidget* action_area = gtk_dialog_get_action_area(dialog);
  gtk_box_pack_start(GTK_BOX(action_area), help, FALSE, FALSE, 0);
  gtk_button_box_set_child_secondary(GTK_BUTTON_BOX(action_area), help, TRUE);
  gtk_widget_show(help);

  GtkWidget* vbox = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(vbox), 6);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(dialog)), vbox, TRUE, TRUE, 0);
  gtk_widget_show(vbox);

  GtkWidget* table = nullptr;
  // Row 0 holds the text across both columns. Below it the list fills column 0 from row 1 to 7,
  // and column 1 takes the buttons in rows 1 to 4, the separator in 5 and "Use Default" in 6.
  GtkWidget* frame = titled_frame(_("Visible Columns"), &table, 8, 2);
  gtk_box_pack_start(GTK_BOX(vbox), frame, TRUE, TRUE, 0);
  gtk_widget_show(frame);

  GtkWidget* label =
      gtk_label_new(_("Choose the order of information to appear in the\ndetailed list view."));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), label, 0, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  gtk_widget_show(label);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_table_attach(GTK_TABLE(table), scrolled, 0, 1, 1, 8, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                   GtkAttachOptions(GTK_EXPAND | GTK_FILL), 0, 0);
  gtk_widget_show(scrolled);

  priv->tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(priv->column_model));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(priv->tree_view), FALSE);
  GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
  // GTK does not flip a toggle cell by itself: the handler changes the model, and the cell follows
  // through its "active" attribute.
  g_signal_connect_swapped(toggle, "toggled", G_CALLBACK(+[](DravikColumnEditor* editor, const gchar* path_string) {
                             GtkTreeIter iter;
                             GtkTreeModel* model = GTK_TREE_MODEL(editor->priv->column_model);
                             if (gtk_tree_model_get_iter_from_string(model, &iter, path_string))
                               flip_visibility(editor, &iter);
                           }),
                           self);
  // Binding "activatable" to the mutable column makes GTK ignore clicks on columns that must stay
  // visible or hidden.
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
      "", toggle, "active", DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE, "activatable", DRAVIK_COLUMN_MODEL_COLUMN_MUTABLE,
      nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(priv->tree_view), column);
  column = gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text",
                                                    DRAVIK_COLUMN_MODEL_COLUMN_NAME, nullptr);
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(priv->tree_view), column);
  gtk_container_add(GTK_CONTAINER(scrolled), priv->tree_view);
  gtk_widget_show(priv->tree_view);

  priv->up_button = side_button(table, _("Move _Up"), GTK_STOCK_GO_UP, 1, G_CALLBACK(+[](DravikColumnEditor* e) {
                                  move_selected(e, -1);
                                }),
                                self);
  priv->down_button = side_button(table, _("Move Dow_n"), GTK_STOCK_GO_DOWN, 2,
                                  G_CALLBACK(+[](DravikColumnEditor* e) { move_selected(e, +1); }), self);
  priv->show_button = side_button(table, _("_Show"), nullptr, 3, G_CALLBACK(flip_selected), self);
  priv->hide_button = side_button(table, _("Hi_de"), nullptr, 4, G_CALLBACK(flip_selected), self);
  GtkWidget* separator = gtk_hseparator_new();
  gtk_table_attach(GTK_TABLE(table), separator, 1, 2, 5, 6, GTK_FILL, GtkAttachOptions(0), 0, 0);
  gtk_widget_show(separator);
  side_button(table, _("Use De_fault"), nullptr, 6, G_CALLBACK(use_default), self);

  frame = titled_frame(_("Column Sizing"), &table, 2, 1);
  gtk_box_pack_start(GTK_BOX(vbox), frame, FALSE, FALSE, 0);
  gtk_widget_show(frame);
  label = gtk_label_new(
      _("By default columns will be automatically expanded if\nneeded to ensure the text is fully visible. If you "
        "dis-\nable this behavior below the file manager will always\nuse the user defined column widths."));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), label, 0, 1, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  gtk_widget_show(label);
  GtkWidget* check = gtk_check_button_new_with_mnemonic(_("Automatically _expand columns as needed"));
  // The check box states the opposite of the preference, hence the negated binding: with fixed
  // columns TRUE the box is unticked.
  ruk_mutual_binding_new_with_negation(priv->preferences, "last-details-view-fixed-columns", check, "active");
  gtk_table_attach(GTK_TABLE(table), check, 0, 1, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  dravik_gtk_label_set_a11y_relation(GTK_LABEL(label), check);
  gtk_widget_show(check);

  GtkTreeSelection* selection = selection_of(self);
  // Connected only now because update_buttons uses all four button pointers, which must be set
  // before the first signal.
  g_signal_connect_swapped(selection, "changed", G_CALLBACK(update_buttons), self);
  // G_CONNECT_AFTER places the handler behind those connected without the flag, so the buttons are
  // computed once these have dealt with the change.
  priv->row_changed_handler =
      g_signal_connect_data(priv->column_model, "row-changed", G_CALLBACK(update_buttons), self, nullptr,
                            GConnectFlags(G_CONNECT_AFTER | G_CONNECT_SWAPPED));
  priv->rows_reordered_handler =
      g_signal_connect_data(priv->column_model, "rows-reordered", G_CALLBACK(update_buttons), self, nullptr,
                            GConnectFlags(G_CONNECT_AFTER | G_CONNECT_SWAPPED));
  GtkTreePath* first = gtk_tree_path_new_first();
  gtk_tree_selection_select_path(selection, first);
  gtk_tree_path_free(first);
  // Needed for an empty model: nothing gets selected then, no "changed" is emitted, and the
  // buttons would keep their initial sensitive state.
  update_buttons(self);
  gtk_widget_grab_focus(priv->tree_view);
}

static void dravik_column_editor_finalize(GObject* object) {
  DravikColumnEditorPrivate* priv = DRAVIK_COLUMN_EDITOR(object)->priv;
  // Both handlers go before the model reference is dropped, since the ids mean something only on
  // that live object and a later signal would reach a finalized editor.
  g_signal_handler_disconnect(priv->column_model, priv->row_changed_handler);
  g_signal_handler_disconnect(priv->column_model, priv->rows_reordered_handler);
  g_object_unref(priv->column_model);
  g_object_unref(priv->preferences);
  priv->~DravikColumnEditorPrivate();
  // Chained up last, because priv lies in the instance's memory, which is released after finalize.
  G_OBJECT_CLASS(dravik_column_editor_parent_class)->finalize(object);
}

static void dravik_column_editor_class_init(DravikColumnEditorClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_column_editor_finalize;
}

// Blocks in a nested main loop until the dialog is answered or destroyed. A widget parent decides
// the screen and, if it sits in a window, the modality; a GdkScreen or NULL gives a dialog without
// a parent window.
void dravik_show_column_editor(gpointer parent) {
  kal_return_if_fail(parent == NULL || GDK_IS_SCREEN(parent) || GTK_IS_WIDGET(parent));
  GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_COLUMN_EDITOR, nullptr));
  GdkScreen* screen = nullptr;
  if (parent != nullptr && GTK_IS_WIDGET(parent)) {
    screen = gtk_widget_get_screen(GTK_WIDGET(parent));
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(parent));
    // gtk_widget_get_toplevel returns the topmost ancestor even when that is no window, as for a
    // widget not yet packed into one; then only the screen is taken from the parent.
    if (toplevel && gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel)) {
      gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
      gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(toplevel));
      gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    }
  } else if (parent != nullptr) {
    screen = GDK_SCREEN(parent);
  } else {
    screen = gdk_screen_get_default();
  }
  gtk_window_set_screen(GTK_WINDOW(dialog), screen);
  // The parent may take the dialog with it while it runs.
  kal::Ref<GtkWidget> keep = kal::ref(dialog);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // The response is ignored because every edit has already been made. If the parent destroyed the
  // dialog during the run, the extra reference keeps the pointer valid for this call.
  gtk_widget_destroy(dialog);
}

// Reports names in the fixed order below: a mutable, visible column at the top of a longer list
// gives "down,hide".
std::string _dravik_column_editor_sensitive_buttons(DravikColumnEditor* editor) {
  DravikColumnEditorPrivate* priv = editor->priv;
  std::string text;
  const std::pair<GtkWidget*, const char*> buttons[] = {
      {priv->up_button, "up"}, {priv->down_button, "down"}, {priv->show_button, "show"}, {priv->hide_button, "hide"}};
  for (const auto& [button, name] : buttons) {
    // Reads the button's own flag, the one update_buttons sets, regardless of whether a parent
    // widget is insensitive.
    if (!gtk_widget_get_sensitive(button)) continue;
    if (!text.empty()) text += ",";
    text += name;
  }
  return text.empty() ? "-" : text;
}

GtkTreeView* _dravik_column_editor_get_tree_view(DravikColumnEditor* editor) {
  return GTK_TREE_VIEW(editor->priv->tree_view);
}
