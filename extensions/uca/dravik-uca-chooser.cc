/*
 * Shows the default action model in a tree view and lets the user change it through a column of
 * buttons. Each button callback looks up the selected row, changes the model and then passes it to
 * save(), which reports a failed write in a message box. Adding and editing share one path through
 * a modal editor dialog, which reads and writes the row itself. The selection handler keeps the
 * buttons in step with the selected row, and moving a row calls it directly as well. The type must
 * be registered with the plugin before a chooser can be created.
 */
#include "extensions/uca/dravik-uca-chooser.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include "config/kal-holders.h"
#include "extensions/uca/dravik-uca-editor.h"
#include "extensions/uca/dravik-uca-model.h"
#include "widgets/ruk-gtk-extensions.h"

// Only tooltips is a reference that the chooser itself owns and drops in chooser_finalize. The
// widget pointers are borrowed: the container tree keeps those widgets alive and destroys them
// with the dialog.
struct _DravikUcaChooser {
  GtkDialog parent_instance;
  GtkTooltips* tooltips;
  GtkWidget* treeview;
  GtkWidget* add_button;
  GtkWidget* edit_button;
  GtkWidget* delete_button;
  GtkWidget* up_button;
  GtkWidget* down_button;
};

struct _DravikUcaChooserClass {
  GtkDialogClass parent_class;
};

namespace {

// Stays 0, which is no valid type, until dravik_uca_chooser_register_type runs.
GType uca_chooser_type = 0;
// Set in chooser_class_init, before any instance exists, and used by the overrides below to chain
// up.
GtkDialogClass* uca_chooser_parent_class = nullptr;

// The selected row; FALSE when none is.
bool selected(DravikUcaChooser* chooser, GtkTreeModel** model, GtkTreeIter* iter) {
  // This lookup works only for a selection that holds at most one row, which chooser_init ensures
  // with GTK_SELECTION_SINGLE. The iterator may be used only when the result is true.
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(chooser->treeview));
  return gtk_tree_selection_get_selected(selection, model, iter);
}

// Returns silently on success. On failure it blocks in a modal message until the user closes it,
// so callers finish their work on the model and the selection first.
void save(DravikUcaChooser* chooser, DravikUcaModel* model) {
  kal::Error error;
  if (dravik_uca_model_save(model, error.out())) return;
  // The change stays in the model and goes to disk with the next save.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(chooser),
                                             GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             _("Failed to save actions to disk."));
  // The message goes in as an argument and not as the format, so a percent sign in it, for example
  // from a file name, is shown as it is.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s.", error.message());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// Runs both as the handler of the "changed" signal and as a plain call with the chooser as data;
// the selection argument is unused because the row is looked up through the chooser.
void selection_changed(GtkTreeSelection*, gpointer data) {
  auto* chooser = DRAVIK_UCA_CHOOSER(data);
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  bool has_row = selected(chooser, &model, &iter);
  gint index = -1, rows = 0;
  // Without a row the iterator is not set, so no path may be asked for; index and rows then keep
  // values that has_row masks below.
  if (has_row) {
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    // The indices belong to the path, so the number is copied out before the path is freed. The
    // first index is the top-level position, the same level that the row count below is taken
    // from.
    index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    rows = gtk_tree_model_iter_n_children(model, nullptr);
  }
  gtk_widget_set_sensitive(chooser->edit_button, has_row);
  gtk_widget_set_sensitive(chooser->delete_button, has_row);
  // With three rows, index 0 gives up off and down on (0 < 2), index 1 gives both on, and index 2
  // gives up on and down off (2 < 2 fails). A single row turns both off.
  gtk_widget_set_sensitive(chooser->up_button, has_row && index > 0);
  gtk_widget_set_sensitive(chooser->down_button, has_row && index < rows - 1);
}

// For an edit, iter is the selected row, loaded before the dialog runs and written after OK. For
// an add, the selection does not matter: iter is filled by the append and then names the new row.
// Any response but OK leaves the model as it was, so a cancelled add creates no empty row.
void open_editor(DravikUcaChooser* chooser, bool edit) {
  GtkWidget* editor = GTK_WIDGET(g_object_new(DRAVIK_TYPE_UCA_EDITOR, "title",
                                              edit ? _("Edit Action") : _("Create Action"), nullptr));
  gtk_window_set_transient_for(GTK_WINDOW(editor), GTK_WINDOW(chooser));
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  bool has_row = selected(chooser, &model, &iter);
  if (edit && has_row) dravik_uca_editor_load(DRAVIK_UCA_EDITOR(editor), DRAVIK_UCA_MODEL(model), &iter);
  if (gtk_dialog_run(GTK_DIALOG(editor)) == GTK_RESPONSE_OK) {
    // An add needs the model whether or not a row is selected, so it is taken from the view.
    model = gtk_tree_view_get_model(GTK_TREE_VIEW(chooser->treeview));
    // An edit without a selection has no row to write: nothing changes.
    if (!edit) dravik_uca_model_append(DRAVIK_UCA_MODEL(model), &iter);
    if (!edit || has_row) {
      dravik_uca_editor_save(DRAVIK_UCA_EDITOR(editor), DRAVIK_UCA_MODEL(model), &iter);
      // save() may open an error message and wait for it; hiding the editor first keeps the
      // finished form from staying on screen meanwhile.
      gtk_widget_hide(editor);
      save(chooser, DRAVIK_UCA_MODEL(model));
    }
  }
  // gtk_dialog_run only hands back the response, so the editor has to be destroyed here for OK and
  // Cancel alike.
  gtk_widget_destroy(editor);
}

void add_clicked(GtkWidget*, gpointer data) {
  open_editor(DRAVIK_UCA_CHOOSER(data), false);
}

void edit_clicked(GtkWidget*, gpointer data) {
  open_editor(DRAVIK_UCA_CHOOSER(data), true);
}

// The activated path is ignored; the editor opens on the selected row, just as with the edit
// button.
void row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data) {
  open_editor(DRAVIK_UCA_CHOOSER(data), true);
}

void delete_clicked(GtkWidget*, gpointer data) {
  auto* chooser = DRAVIK_UCA_CHOOSER(data);
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!selected(chooser, &model, &iter)) return;
  gchar* name = nullptr;
  // For a string column this returns a newly allocated copy. The message dialog formats it into
  // its own text at once, which is why it can be freed directly after the dialog is built.
  gtk_tree_model_get(model, &iter, DRAVIK_UCA_MODEL_COLUMN_NAME, &name, -1);
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(chooser),
                                             GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             _("Are you sure that you want to delete\naction \"%s\"?"), name);
  g_free(name);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           _("If you delete a custom action, it is permanently lost."));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_DELETE,
                         GTK_RESPONSE_YES, nullptr);
  // Enter confirms the deletion; any response other than this one, such as closing the window,
  // keeps the action.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // The question ran a main loop: the row may have gone meanwhile.
  if (response != GTK_RESPONSE_YES || !selected(chooser, &model, &iter)) return;
  dravik_uca_model_remove(DRAVIK_UCA_MODEL(model), &iter);
  save(chooser, DRAVIK_UCA_MODEL(model));
}

// Swaps two rows and lets the selection follow the moved action, so that repeated clicks keep
// moving the same one. Moving the action at row 1 of three down puts it at row 2, selects row 2
// and turns the down button off.
void exchange(DravikUcaChooser* chooser, GtkTreeModel* model, GtkTreeSelection* selection, GtkTreeIter* a,
              GtkTreeIter* b) {
  dravik_uca_model_exchange(DRAVIK_UCA_MODEL(model), a, b);
  // The rows' contents swapped places: the moved action is now at b.
  gtk_tree_selection_select_iter(selection, b);
  // Selecting a row can already bring this handler in through "changed"; the direct call sets the
  // buttons for the new position without depending on that.
  selection_changed(selection, chooser);
  save(chooser, DRAVIK_UCA_MODEL(model));
}

void up_clicked(GtkWidget*, gpointer data) {
  auto* chooser = DRAVIK_UCA_CHOOSER(data);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(chooser->treeview));
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  GtkTreeIter previous;
  // gtk_tree_path_prev changes the path in place and fails on the first row, so previous is filled
  // and used only when there is a row above. Path 2 becomes 1, while path 0 ends here with nothing
  // changed.
  if (gtk_tree_path_prev(path) && gtk_tree_model_get_iter(model, &previous, path))
    exchange(chooser, model, selection, &iter, &previous);
  gtk_tree_path_free(path);
}

void down_clicked(GtkWidget*, gpointer data) {
  auto* chooser = DRAVIK_UCA_CHOOSER(data);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(chooser->treeview));
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
  // gtk_tree_model_iter_next moves the iterator it is given and invalidates it at the end of the
  // list. Stepping a copy keeps iter on the selected row for the exchange.
  GtkTreeIter next = iter;
  if (gtk_tree_model_iter_next(model, &next)) exchange(chooser, model, selection, &iter, &next);
}

// Needs chooser->tooltips to exist already. The chooser is passed as callback data, which is how
// the handlers get back from a button to the dialog.
GtkWidget* tool_button(DravikUcaChooser* chooser, const gchar* stock_id, const gchar* tip, GCallback clicked) {
  GtkWidget* button = gtk_button_new();
  gtk_container_add(GTK_CONTAINER(button), gtk_image_new_from_stock(stock_id, GTK_ICON_SIZE_BUTTON));
  ruk_tooltips_set_tip(chooser->tooltips, button, tip);
  g_signal_connect(button, "clicked", clicked, chooser);
  return button;
}

// The order matters: the tooltips come before the buttons that use them, the tree view before its
// columns and selection, and all buttons before the first selection_changed call, which touches
// four of them.
void chooser_init(GTypeInstance* instance, gpointer) {
  auto* chooser = reinterpret_cast<DravikUcaChooser*>(instance);
  GtkDialog* dialog = GTK_DIALOG(chooser);
  // A new tooltips object has a floating reference; sinking it makes it the chooser's own, to be
  // released in chooser_finalize.
  chooser->tooltips = ruk_tooltips_ref_sink(ruk_tooltips_new());

  // Help does not close the dialog: chooser_response passes it to the parent class, so showing
  // help is up to a handler connected to the "response" signal.
  gtk_dialog_add_buttons(dialog, GTK_STOCK_HELP, GTK_RESPONSE_HELP, GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE, nullptr);
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_CLOSE);
  gtk_dialog_set_has_separator(dialog, FALSE);
  gtk_window_set_default_size(GTK_WINDOW(chooser), 500, 350);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(chooser), TRUE);
  gtk_window_set_title(GTK_WINDOW(chooser), _("Custom Actions"));
  GtkWidget* content = gtk_dialog_get_content_area(dialog);

  GtkWidget* header = gtk_hbox_new(FALSE, 3);
  gtk_container_set_border_width(GTK_CONTAINER(header), 6);
  gtk_box_pack_start(GTK_BOX(content), header, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(header), gtk_image_new_from_stock(GTK_STOCK_DIALOG_INFO, GTK_ICON_SIZE_DND), FALSE,
                     TRUE, 0);
  GtkWidget* intro = gtk_label_new(
      _("You can configure custom actions that will appear in the\nfile manager's context menus for certain kinds of "
        "files."));
  gtk_misc_set_alignment(GTK_MISC(intro), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(header), intro, TRUE, TRUE, 0);

  GtkWidget* body = gtk_hbox_new(FALSE, 3);
  gtk_container_set_border_width(GTK_CONTAINER(body), 6);
  gtk_box_pack_start(GTK_BOX(content), body, TRUE, TRUE, 0);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_box_pack_start(GTK_BOX(body), scroller, TRUE, TRUE, 0);

  DravikUcaModel* model = dravik_uca_model_get_default();
  chooser->treeview = gtk_tree_view_new_with_model(GTK_TREE_MODEL(model));
  g_object_unref(model);  // the view holds it
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(chooser->treeview), FALSE);
  gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(chooser->treeview), TRUE);
  g_signal_connect(chooser->treeview, "row-activated", G_CALLBACK(row_activated), chooser);
  gtk_container_add(GTK_CONTAINER(scroller), chooser->treeview);

  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_column_set_resizable(column, FALSE);
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  g_object_set(icon, "stock-size", GTK_ICON_SIZE_DND, "xpad", 2, "ypad", 2, nullptr);
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_set_attributes(column, icon, "stock-id", DRAVIK_UCA_MODEL_COLUMN_STOCK_ID, nullptr);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  // The text is parsed as Pango markup, so the model column has to deliver it with characters such
  // as & and < escaped.
  gtk_tree_view_column_set_attributes(column, text, "markup", DRAVIK_UCA_MODEL_COLUMN_STOCK_LABEL, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(chooser->treeview), column);

  GtkWidget* buttons = gtk_vbox_new(FALSE, 3);
  gtk_box_pack_start(GTK_BOX(body), buttons, FALSE, FALSE, 0);
  chooser->add_button = tool_button(chooser, GTK_STOCK_ADD, _("Add a new custom action."), G_CALLBACK(add_clicked));
  chooser->edit_button =
      tool_button(chooser, GTK_STOCK_EDIT, _("Edit the currently selected action."), G_CALLBACK(edit_clicked));
  chooser->delete_button = tool_button(chooser, GTK_STOCK_DELETE, _("Delete the currently selected action."),
                                       G_CALLBACK(delete_clicked));
  chooser->up_button = tool_button(chooser, GTK_STOCK_GO_UP, _("Move the currently selected action up by one row."),
                                   G_CALLBACK(up_clicked));
  chooser->down_button = tool_button(chooser, GTK_STOCK_GO_DOWN,
                                     _("Move the currently selected action down by one row."),
                                     G_CALLBACK(down_clicked));
  for (GtkWidget* button : {chooser->add_button, chooser->edit_button, chooser->delete_button, chooser->up_button,
                            chooser->down_button})
    gtk_box_pack_start(GTK_BOX(buttons), button, FALSE, FALSE, 0);

  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(chooser->treeview));
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
  g_signal_connect(selection, "changed", G_CALLBACK(selection_changed), chooser);
  // No "changed" signal has fired for the initial state yet, so the buttons are set by hand. With
  // no row selected, only the add button stays usable.
  selection_changed(selection, chooser);
  // Only the contents are shown here; showing the dialog window itself is left to whoever creates
  // it.
  gtk_widget_show_all(header);
  gtk_widget_show_all(body);
}

void chooser_finalize(GObject* object) {
  ruk_tooltips_unref(DRAVIK_UCA_CHOOSER(object)->tooltips);
  G_OBJECT_CLASS(uca_chooser_parent_class)->finalize(object);
}

// Turns Escape into the close response and returns TRUE, which ends the handling of the key. Other
// keys must reach the parent class, or keyboard navigation, mnemonics and the default button would
// stop working.
gboolean chooser_key_press_event(GtkWidget* widget, GdkEventKey* event) {
  if (event->keyval == GDK_Escape) {
    gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CLOSE);
    return TRUE;
  }
  return GTK_WIDGET_CLASS(uca_chooser_parent_class)->key_press_event(widget, event);
}

// This is the class handler of a signal that runs it last, so handlers connected normally see the
// response before the dialog is destroyed. GtkDialog may leave its own slot empty, hence the null
// test before chaining up.
void chooser_response(GtkDialog* dialog, gint response) {
  // The window manager's close button closes it too: a dialog keeps that
  // response to itself, and the chooser would stay open for good.
  if (response == GTK_RESPONSE_CLOSE || response == GTK_RESPONSE_DELETE_EVENT)
    gtk_widget_destroy(GTK_WIDGET(dialog));
  else if (uca_chooser_parent_class->response != nullptr)
    uca_chooser_parent_class->response(dialog, response);
}

void chooser_class_init(gpointer klass, gpointer) {
  uca_chooser_parent_class = GTK_DIALOG_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = chooser_finalize;
  GTK_WIDGET_CLASS(klass)->key_press_event = chooser_key_press_event;
  GTK_DIALOG_CLASS(klass)->response = chooser_response;
}

}  // namespace

GType dravik_uca_chooser_get_type(void) {
  return uca_chooser_type;
}

// The zeroed info leaves the optional hooks unset. Both sizes must come from the structs above,
// since GObject allocates instances and classes by them.
void dravik_uca_chooser_register_type(DravikxProviderPlugin* plugin) {
  GTypeInfo info = {};
  info.class_size = sizeof(DravikUcaChooserClass);
  info.class_init = chooser_class_init;
  info.instance_size = sizeof(DravikUcaChooser);
  info.instance_init = chooser_init;
  uca_chooser_type =
      dravikx_provider_plugin_register_type(plugin, GTK_TYPE_DIALOG, "DravikUcaChooser", &info, GTypeFlags(0));
}
