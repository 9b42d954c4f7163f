/*
 * Builds the two-page form in which one custom action is entered, and moves its values between the
 * widgets and a model row. The widgets are the only state: load fills them from a row, the user
 * changes them, and save reads them back without writing anything to disk. The icon button shows
 * just a picture, so the icon's name travels as data attached to that button. Two helper dialogs
 * pick an icon or a program, and the picked program is turned into a shell command with a file
 * placeholder. The type must be registered before an editor is created.
 */
#include "extensions/uca/dravik-uca-editor.h"
#include "extensions/uca/dravik-uca-editor-private.h"

#include <glib/gi18n-lib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-chooser-dialog.h"
#include "widgets/ruk-pixbuf.h"

// The editor owns a reference only to tooltips; the other pointers are borrowed from the container
// tree. The six check buttons from directories to other_files each stand for one type flag, and a
// new kind has to be added to get_types, set_types and the table in build_conditions_page
// together.
struct _DravikUcaEditor {
  GtkDialog parent_instance;
  GtkTooltips* tooltips;
  GtkWidget* name_entry;
  GtkWidget* description_entry;
  GtkWidget* icon_button;
  GtkWidget* command_entry;
  GtkWidget* patterns_entry;
  GtkWidget* directories;
  GtkWidget* audio_files;
  GtkWidget* image_files;
  GtkWidget* text_files;
  GtkWidget* video_files;
  GtkWidget* other_files;
};

struct _DravikUcaEditorClass {
  GtkDialogClass parent_class;
};

namespace {

GType uca_editor_type = 0;
// Kept as a GObjectClass because finalize is the only method that chains up.
GObjectClass* uca_editor_parent_class = nullptr;

// The string stored under this key belongs to the icon button, which frees it when it is replaced
// or when the button goes away.
constexpr const char* kIconNameKey = "dravik-uca-icon-name";
// In pixels, used both as the size asked for when loading and as the upper limit when scaling
// down.
constexpr gint kIconSize = 48;

// A left-aligned label with a mnemonic for field, which it also labels for
// assistive technologies.
GtkWidget* field_label(const gchar* text, GtkWidget* field) {
  GtkWidget* label = gtk_label_new_with_mnemonic(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), field);
  AtkObject* target = gtk_widget_get_accessible(field);
  // This call returns a new reference, while the accessible objects themselves are borrowed. The
  // relation set takes its own reference to the relation, so both local references are dropped
  // below.
  AtkRelationSet* relations = atk_object_ref_relation_set(gtk_widget_get_accessible(label));
  AtkRelation* relation = atk_relation_new(&target, 1, ATK_RELATION_LABEL_FOR);
  atk_relation_set_add(relations, relation);
  g_object_unref(relation);
  g_object_unref(relations);
  return label;
}

GtkWidget* new_entry(DravikUcaEditor* editor, const gchar* tip) {
  GtkWidget* entry = gtk_entry_new();
  // Enter in any of these fields triggers the dialog's default response, which editor_init sets to
  // OK.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  ruk_tooltips_set_tip(editor->tooltips, entry, tip);
  return entry;
}

GtkWidget* info_image() {
  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_DIALOG_INFO, GTK_ICON_SIZE_DND);
  gtk_misc_set_alignment(GTK_MISC(image), 0.5f, 0.0f);
  return image;
}

GtkWidget* small_label(const gchar* text, bool bold) {
  GtkWidget* label = gtk_label_new(text);
  PangoAttrList* attributes = pango_attr_list_new();
  // The factor is relative to the normal font size, so 12 points become about 10. The list takes
  // over each inserted attribute, so only the list itself has to be released.
  pango_attr_list_insert(attributes, pango_attr_scale_new(0.8333333333333));
  if (bold) pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.0f);
  return label;
}

// A file passes the filter when it matches any one of the types or patterns, so a script with an
// unknown MIME type still shows up by its extension. The chooser takes over the new filter, so
// nothing is released here.
void add_filter(GtkFileChooser* chooser, const gchar* name, std::initializer_list<const char*> types,
                std::initializer_list<const char*> patterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  for (const char* type : types) gtk_file_filter_add_mime_type(filter, type);
  for (const char* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
  gtk_file_chooser_add_filter(chooser, filter);
}

// Combines the flags of the ticked buttons with a bitwise or: directories and text files ticked
// give DRAVIK_UCA_TYPE_DIRECTORIES | DRAVIK_UCA_TYPE_TEXT_FILES, and no tick at all gives 0.
guint get_types(DravikUcaEditor* editor) {
  const struct {
    GtkWidget* button;
    guint type;
  } buttons[] = {
      {editor->directories, DRAVIK_UCA_TYPE_DIRECTORIES}, {editor->audio_files, DRAVIK_UCA_TYPE_AUDIO_FILES},
      {editor->image_files, DRAVIK_UCA_TYPE_IMAGE_FILES}, {editor->other_files, DRAVIK_UCA_TYPE_OTHER_FILES},
      {editor->text_files, DRAVIK_UCA_TYPE_TEXT_FILES},   {editor->video_files, DRAVIK_UCA_TYPE_VIDEO_FILES},
  };
  guint types = 0;
  for (const auto& b : buttons)
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b.button))) types |= b.type;
  return types;
}

// Sets all six buttons and not just the ones named in types, so ticks from before are cleared,
// among them the text files tick a new editor starts with.
void set_types(DravikUcaEditor* editor, guint types) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(editor->directories), (types & DRAVIK_UCA_TYPE_DIRECTORIES) != 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(editor->audio_files), (types & DRAVIK_UCA_TYPE_AUDIO_FILES) != 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(editor->image_files), (types & DRAVIK_UCA_TYPE_IMAGE_FILES) != 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(editor->other_files), (types & DRAVIK_UCA_TYPE_OTHER_FILES) != 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(editor->text_files), (types & DRAVIK_UCA_TYPE_TEXT_FILES) != 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(editor->video_files), (types & DRAVIK_UCA_TYPE_VIDEO_FILES) != 0);
}

void icon_clicked(GtkWidget*, gpointer data) {
  auto* editor = DRAVIK_UCA_EDITOR(data);
  const gchar* name = gtk_entry_get_text(GTK_ENTRY(editor->name_entry));
  // The entry owns the name, but the formatted title is a copy, so it does not depend on the entry
  // afterwards. An empty name would leave empty quotes in the title, hence the substitute word.
  kal::GChars title(g_strdup_printf(_("Select an Icon for \"%s\""), *name != '\0' ? name : _("Unknown")));
  GtkWidget* chooser = ruk_icon_chooser_dialog_new(title.get(), GTK_WINDOW(editor), GTK_STOCK_CANCEL,
                                                   GTK_RESPONSE_CANCEL, GTK_STOCK_OK, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL, -1);
  gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  const gchar* icon = _dravik_uca_editor_get_icon_name(editor);
  if (icon != nullptr && *icon != '\0') ruk_icon_chooser_dialog_set_icon(RUK_ICON_CHOOSER_DIALOG(chooser), icon);
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    // The returned string is released at the end of this block; dravik_uca_editor_set_icon_name
    // makes its own copy of it.
    kal::GChars chosen(ruk_icon_chooser_dialog_get_icon(RUK_ICON_CHOOSER_DIALOG(chooser)));
    dravik_uca_editor_set_icon_name(editor, chosen.get());
  }
  gtk_widget_destroy(chooser);
}

// Opens the file chooser on the program the command names at present, if that can be found, and
// replaces the command only when the user accepts a file.
void command_clicked(GtkWidget*, gpointer data) {
  auto* editor = DRAVIK_UCA_EDITOR(data);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(_("Select an Application"), GTK_WINDOW(editor),
                                                  GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
                                                  GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // Only local files have a path that can be placed in a command line.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filter(chooser, _("All Files"), {}, {"*"});
  add_filter(chooser, _("Executable Files"),
             {"application/x-csh", "application/x-executable", "application/x-perl", "application/x-python",
              "application/x-ruby", "application/x-shellscript"},
             {"*.pl", "*.py", "*.rb", "*.sh"});
  add_filter(chooser, _("Perl Scripts"), {"application/x-perl"}, {"*.pl"});
  add_filter(chooser, _("Python Scripts"), {"application/x-python"}, {"*.py"});
  add_filter(chooser, _("Ruby Scripts"), {"application/x-ruby"}, {"*.rb"});
  add_filter(chooser, _("Shell Scripts"), {"application/x-csh", "application/x-shellscript"}, {"*.sh"});
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  // Index 1 is the second filter added, "Executable Files". Inserting or moving filters above
  // changes which one is preselected. Only the list is freed, as the filters in it belong to the
  // chooser.
  gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, 1)));
  g_slist_free(filters);
  // A starting folder for when no current program is found; selecting a file further down moves
  // the chooser to that file's folder.
  gtk_file_chooser_set_current_folder(chooser, "/usr/bin");

  // The program the command names now, found in PATH when it is bare.
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(editor->command_entry));
  const gchar* blank = strchr(text, ' ');
  // Takes the text up to the first space, so "gimp -n %f" gives "gimp", and a command without a
  // space is taken whole.
  kal::GChars program(blank != nullptr ? g_strndup(text, gsize(blank - text)) : g_strdup(text));
  // A bare "gimp" is looked up and may become "/usr/bin/gimp". When nothing is found the holder
  // becomes null, which the next test catches.
  if (*program.get() != '\0' && !g_path_is_absolute(program.get()))
    program.reset(g_find_program_in_path(program.get()));
  // The path is tested again because empty text skips the search and arrives here as an empty
  // string, which is not null but not absolute either.
  if (program && g_path_is_absolute(program.get())) gtk_file_chooser_select_filename(chooser, program.get());

  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    kal::GChars filename(gtk_file_chooser_get_filename(chooser));
    if (filename) {
      kal::GChars command(_dravik_uca_editor_command_for_program(filename.get()));
      // Replaces the whole entry, including any parameters typed before, with the quoted program
      // followed by its placeholder.
      gtk_entry_set_text(GTK_ENTRY(editor->command_entry), command.get());
    }
  }
  gtk_widget_destroy(dialog);
}

// --- layout ---

void build_basic_page(DravikUcaEditor* editor, GtkWidget* notebook) {
  // Row by row the table holds name, description, command, icon, a spacer and the parameter
  // legend. The attach calls name left, right, top and bottom edges, so 1, 2, 0, 1 is the second
  // column of the first row.
  GtkWidget* table = gtk_table_new(6, 2, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), table, gtk_label_new(_("Basic")));
  // Labels only fill their cell while fields also expand, so spare width goes to the second
  // column.
  const auto fill = GtkAttachOptions(GTK_FILL);
  const auto expand = GtkAttachOptions(GTK_EXPAND | GTK_FILL);

  editor->name_entry = new_entry(editor, _("The name of the action that will be displayed in the context menu."));
  gtk_table_attach(GTK_TABLE(table), field_label(_("_Name:"), editor->name_entry), 0, 1, 0, 1, fill, fill, 0, 0);
  gtk_table_attach(GTK_TABLE(table), editor->name_entry, 1, 2, 0, 1, expand, fill, 0, 0);
  // Focus is recorded in the enclosing window, so this works only once the entry sits in the table
  // and the notebook sits in the dialog; editor_init packs the notebook before it calls this
  // function.
  gtk_widget_grab_focus(editor->name_entry);

  editor->description_entry =
      new_entry(editor, _("The description of the action that will be displayed as tooltip in the statusbar when "
                          "selecting the item from the context menu."));
  gtk_table_attach(GTK_TABLE(table), field_label(_("_Description:"), editor->description_entry), 0, 1, 1, 2, fill,
                   fill, 0, 0);
  gtk_table_attach(GTK_TABLE(table), editor->description_entry, 1, 2, 1, 2, expand, fill, 0, 0);

  GtkWidget* command_box = gtk_hbox_new(FALSE, 2);
  editor->command_entry = new_entry(
      editor, _("The command (including the necessary parameters) to perform the action. See the command parameter "
                "legend below for a list of supported parameter variables, which will be substituted when launching "
                "the command. When upper-case letters (e.g. %F, %D, %N) are used, the action will be applicable "
                "even if more than one item is selected. Else the action will only be applicable if exactly one "
                "item is selected."));
  gtk_box_pack_start(GTK_BOX(command_box), editor->command_entry, TRUE, TRUE, 0);
  GtkWidget* browse = gtk_button_new();
  gtk_container_add(GTK_CONTAINER(browse), gtk_image_new_from_stock(GTK_STOCK_OPEN, GTK_ICON_SIZE_BUTTON));
  ruk_tooltips_set_tip(editor->tooltips, browse,
                       _("Browse the file system to select an application to use for this action."));
  g_signal_connect(browse, "clicked", G_CALLBACK(command_clicked), editor);
  gtk_box_pack_start(GTK_BOX(command_box), browse, FALSE, FALSE, 0);
  // The mnemonic has to lead to the entry and not to the box around it, since the box cannot take
  // the focus.
  gtk_table_attach(GTK_TABLE(table), field_label(_("_Command:"), editor->command_entry), 0, 1, 2, 3, fill, fill, 0,
                   0);
  gtk_table_attach(GTK_TABLE(table), command_box, 1, 2, 2, 3, expand, fill, 0, 0);

  // Zero scale keeps the button at its natural size at the left edge, where it would otherwise
  // stretch over the whole column.
  GtkWidget* align = gtk_alignment_new(0.0f, 0.5f, 0.0f, 0.0f);
  // The label and the absence of a stored name match the state that
  // dravik_uca_editor_set_icon_name leaves when there is no icon.
  editor->icon_button = gtk_button_new_with_label(_("No icon"));
  ruk_tooltips_set_tip(editor->tooltips, editor->icon_button,
                       _("Click this button to select an icon file that will be displayed in the context menu in "
                         "addition to the action name chosen above."));
  g_signal_connect(editor->icon_button, "clicked", G_CALLBACK(icon_clicked), editor);
  gtk_container_add(GTK_CONTAINER(align), editor->icon_button);
  gtk_table_attach(GTK_TABLE(table), field_label(_("_Icon:"), editor->icon_button), 0, 1, 3, 4, fill, fill, 0, 0);
  gtk_table_attach(GTK_TABLE(table), align, 1, 2, 3, 4, expand, fill, 0, 0);

  GtkWidget* spacer = gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f);
  gtk_widget_set_size_request(spacer, -1, 12);
  gtk_table_attach(GTK_TABLE(table), spacer, 0, 2, 4, 5, fill, fill, 0, 0);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(hbox), info_image(), FALSE, TRUE, 0);
  GtkWidget* vbox = gtk_vbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(hbox), vbox, TRUE, TRUE, 0);
  GtkWidget* intro = gtk_label_new(_("The following command parameters will be\nsubstituted when launching the action:"));
  gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
  gtk_misc_set_alignment(GTK_MISC(intro), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(vbox), intro, FALSE, TRUE, 0);

  // N_ only marks the texts for translation; the lookup happens through _() in the loop below. The
  // placeholders are literal syntax and are not translated.
  const struct {
    const char* placeholder;
    const char* text;
  } legend[] = {
      {"%f", N_("the path to the first selected file")},
      {"%F", N_("the paths to all selected files")},
      {"%d", N_("directory containing the file that is passed in %f")},
      {"%D", N_("directories containing the files that are passed in %F")},
      {"%n", N_("the first selected filename (without path)")},
      {"%N", N_("the selected filenames (without paths)")},
  };
  // The row count follows the array, so a further placeholder needs just one more entry there.
  GtkWidget* legend_table = gtk_table_new(G_N_ELEMENTS(legend), 2, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(legend_table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(legend_table), 3);
  gtk_container_set_border_width(GTK_CONTAINER(legend_table), 6);
  for (guint row = 0; row < G_N_ELEMENTS(legend); ++row) {
    gtk_table_attach(GTK_TABLE(legend_table), small_label(legend[row].placeholder, true), 0, 1, row, row + 1, fill,
                     fill, 0, 0);
    gtk_table_attach(GTK_TABLE(legend_table), small_label(_(legend[row].text), false), 1, 2, row, row + 1, expand,
                     fill, 0, 0);
  }
  gtk_box_pack_start(GTK_BOX(vbox), legend_table, FALSE, TRUE, 0);
  gtk_table_attach(GTK_TABLE(table), hbox, 0, 2, 5, 6, expand, fill, 0, 0);
}

// Fills the second page, with the file pattern on top and the grid of file kinds below. The two
// functions for the type flags rely on the check buttons that are created here.
void build_conditions_page(DravikUcaEditor* editor, GtkWidget* notebook) {
  GtkWidget* table = gtk_table_new(6, 2, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), table, gtk_label_new(_("Appearance Conditions")));
  const auto fill = GtkAttachOptions(GTK_FILL);
  const auto expand = GtkAttachOptions(GTK_EXPAND | GTK_FILL);

  editor->patterns_entry =
      new_entry(editor, _("Enter a list of patterns that will be used to determine whether this action should be "
                          "displayed for a selected file. If you specify more than one pattern here, the list items "
                          "must be separated with semicolons (e.g. *.txt;*.doc)."));
  // A new action starts out matching every file name; loading an existing action overwrites this.
  gtk_entry_set_text(GTK_ENTRY(editor->patterns_entry), "*");
  gtk_table_attach(GTK_TABLE(table), field_label(_("_File Pattern:"), editor->patterns_entry), 0, 1, 0, 1, fill,
                   fill, 0, 0);
  gtk_table_attach(GTK_TABLE(table), editor->patterns_entry, 1, 2, 0, 1, expand, fill, 0, 0);

  GtkWidget* spacer = gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f);
  // The spacer has no height of its own, but its row still gets the table's spacing on both sides,
  // so the gap becomes 6 + 6 = 12 pixels.
  gtk_widget_set_size_request(spacer, -1, 0);
  gtk_table_attach(GTK_TABLE(table), spacer, 0, 2, 1, 2, fill, fill, 0, 0);

  GtkWidget* caption = gtk_label_new(_("Appears if selection contains:"));
  gtk_misc_set_alignment(GTK_MISC(caption), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), caption, 0, 2, 2, 3, fill, fill, 0, 0);

  GtkWidget* indent = gtk_alignment_new(0.0f, 0.0f, 1.0f, 1.0f);
  gtk_alignment_set_padding(GTK_ALIGNMENT(indent), 0, 0, 18, 0);
  GtkWidget* kinds = gtk_table_new(3, 2, TRUE);
  gtk_table_set_col_spacings(GTK_TABLE(kinds), 12);
  gtk_container_add(GTK_CONTAINER(indent), kinds);
  // Each entry holds the address of an editor field, because the buttons do not exist yet and the
  // loop stores them there. The last two numbers are the grid cell: image files with 0, 2 go to
  // the first column, third row.
  const struct {
    GtkWidget** button;
    const char* label;
    guint column, row;
  } buttons[] = {
      {&editor->directories, N_("_Directories"), 0, 0}, {&editor->audio_files, N_("_Audio Files"), 0, 1},
      {&editor->image_files, N_("_Image Files"), 0, 2}, {&editor->text_files, N_("_Text Files"), 1, 0},
      {&editor->video_files, N_("_Video Files"), 1, 1}, {&editor->other_files, N_("_Other Files"), 1, 2},
  };
  for (const auto& b : buttons) {
    *b.button = gtk_check_button_new_with_mnemonic(_(b.label));
    gtk_table_attach(GTK_TABLE(kinds), *b.button, b.column, b.column + 1, b.row, b.row + 1, expand, fill, 0, 0);
  }
  // A new action applies to text files alone until the user ticks more; this has to follow the
  // loop that creates the button.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(editor->text_files), TRUE);
  gtk_table_attach(GTK_TABLE(table), indent, 0, 2, 3, 4, expand, fill, 0, 0);

  GtkWidget* spacer2 = gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f);
  gtk_widget_set_size_request(spacer2, -1, 12);
  gtk_table_attach(GTK_TABLE(table), spacer2, 0, 2, 4, 5, fill, fill, 0, 0);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(hbox), info_image(), FALSE, TRUE, 0);
  GtkWidget* help = gtk_label_new(
      _("This page lists the conditions under which the\naction will appear in the file manager's context\nmenus. "
        "The file patterns are specified as a list\nof simple file patterns separated by semicolons\n(e.g. "
        "*.txt;*.doc). For an action to appear in the\ncontext menu of a file or folder, at least one of\nthese "
        "patterns must match the name of the file\nor folder. Additionally, you can specify that the\naction "
        "should only appear for certain kinds of\nfiles."));
  gtk_misc_set_alignment(GTK_MISC(help), 0.0f, 0.0f);
  gtk_box_pack_start(GTK_BOX(hbox), help, TRUE, TRUE, 0);
  gtk_table_attach(GTK_TABLE(table), hbox, 0, 2, 5, 6, expand, fill, 0, 0);
}

// The tooltips object must exist before the pages are built, since new_entry and both page
// builders attach tips to it.
void editor_init(GTypeInstance* instance, gpointer) {
  auto* editor = reinterpret_cast<DravikUcaEditor*>(instance);
  GtkDialog* dialog = GTK_DIALOG(editor);
  editor->tooltips = ruk_tooltips_ref_sink(ruk_tooltips_new());

  gtk_dialog_add_buttons(dialog, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
  // On desktops set to the alternative button order, OK is placed before Cancel; elsewhere this
  // has no effect.
  gtk_dialog_set_alternative_button_order(dialog, GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL, -1);
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
  gtk_dialog_set_has_separator(dialog, FALSE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(editor), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(editor), FALSE);

  GtkWidget* notebook = gtk_notebook_new();
  gtk_container_set_border_width(GTK_CONTAINER(notebook), 6);
  // Packing the notebook before its pages are built gives the name entry a window in which it can
  // take the focus.
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(dialog)), notebook, TRUE, TRUE, 0);
  build_basic_page(editor, notebook);
  build_conditions_page(editor, notebook);
  gtk_widget_show_all(notebook);
}

// The widgets are not touched here, as their containers release them. The stored icon name goes
// with the icon button.
void editor_finalize(GObject* object) {
  ruk_tooltips_unref(DRAVIK_UCA_EDITOR(object)->tooltips);
  uca_editor_parent_class->finalize(object);
}

void editor_class_init(gpointer klass, gpointer) {
  uca_editor_parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = editor_finalize;
}

}  // namespace

// Returns 0 until the type has been registered, and an editor cannot be created before then.
GType dravik_uca_editor_get_type(void) {
  return uca_editor_type;
}

void dravik_uca_editor_register_type(DravikxProviderPlugin* plugin) {
  GTypeInfo info = {};
  info.class_size = sizeof(DravikUcaEditorClass);
  info.class_init = editor_class_init;
  info.instance_size = sizeof(DravikUcaEditor);
  info.instance_init = editor_init;
  uca_editor_type =
      dravikx_provider_plugin_register_type(plugin, GTK_TYPE_DIALOG, "DravikUcaEditor", &info, GTypeFlags(0));
}

// Fills the form from one row, which must be valid in the model. Every field is overwritten, so
// nothing of the defaults or of an action loaded earlier remains.
void dravik_uca_editor_load(DravikUcaEditor* editor, DravikUcaModel* model, GtkTreeIter* iter) {
  kal_return_if_fail(DRAVIK_IS_UCA_EDITOR (editor));
  kal_return_if_fail(DRAVIK_IS_UCA_MODEL (model));
  kal_return_if_fail(iter != NULL);
  // The strings start as null and are received as allocated copies, one per string column; a
  // column without a value stays null.
  gchar *description = nullptr, *patterns = nullptr, *command = nullptr, *icon = nullptr, *name = nullptr;
  guint types = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(model), iter, DRAVIK_UCA_MODEL_COLUMN_DESCRIPTION, &description,
                     DRAVIK_UCA_MODEL_COLUMN_PATTERNS, &patterns, DRAVIK_UCA_MODEL_COLUMN_COMMAND, &command,
                     DRAVIK_UCA_MODEL_COLUMN_TYPES, &types, DRAVIK_UCA_MODEL_COLUMN_ICON, &icon,
                     DRAVIK_UCA_MODEL_COLUMN_NAME, &name, -1);
  // The flags and the icon have their own setters, because one value spreads over six buttons and
  // the other needs a picture loaded.
  set_types(editor, types);
  dravik_uca_editor_set_icon_name(editor, icon);
  // gtk_entry_set_text does not accept NULL, so a missing value becomes empty text.
  auto set = [](GtkWidget* entry, const gchar* text) { gtk_entry_set_text(GTK_ENTRY(entry), text != nullptr ? text : ""); };
  set(editor->description_entry, description);
  set(editor->patterns_entry, patterns);
  set(editor->command_entry, command);
  set(editor->name_entry, name);
  // The entries and the icon button hold their own copies by now, and g_free accepts the null of a
  // missing value.
  g_free(description);
  g_free(patterns);
  g_free(command);
  g_free(icon);
  g_free(name);
}

// Writes all fields into a row that must already exist, which is why the chooser appends one
// before saving a new action. The texts are passed on as typed, empty ones included, and the icon
// name is NULL when the button shows no icon.
void dravik_uca_editor_save(DravikUcaEditor* editor, DravikUcaModel* model, GtkTreeIter* iter) {
  kal_return_if_fail(DRAVIK_IS_UCA_EDITOR (editor));
  kal_return_if_fail(DRAVIK_IS_UCA_MODEL (model));
  kal_return_if_fail(iter != NULL);
  // The texts are copied by the model before the entries can change.
  dravik_uca_model_update(model, iter, gtk_entry_get_text(GTK_ENTRY(editor->name_entry)),
                          gtk_entry_get_text(GTK_ENTRY(editor->description_entry)),
                          _dravik_uca_editor_get_icon_name(editor),
                          gtk_entry_get_text(GTK_ENTRY(editor->command_entry)),
                          gtk_entry_get_text(GTK_ENTRY(editor->patterns_entry)), DravikUcaTypes(get_types(editor)));
}

// Swaps the button's child and stores the name only together with a picture that loaded. Null, an
// empty name and a name that cannot be loaded all end in the "No icon" label with no name stored,
// so the getter always agrees with what the button shows.
void dravik_uca_editor_set_icon_name(DravikUcaEditor* editor, const gchar* icon_name) {
  kal_return_if_fail(DRAVIK_IS_UCA_EDITOR (editor));
  GtkWidget* button = editor->icon_button;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
  // A button holds a single child, so the old picture or label has to leave before a new one can
  // be added.
  if (child != nullptr) gtk_container_remove(GTK_CONTAINER(button), child);

  GdkPixbuf* icon = nullptr;
  if (icon_name != nullptr && *icon_name != '\0') {
    // An absolute path such as "/usr/share/pixmaps/tool.png" is read as a file, and anything else,
    // such as "gtk-open", is looked up in the icon theme. Errors are not collected in either case;
    // a failure just leaves icon null.
    if (g_path_is_absolute(icon_name)) {
      icon = ruk_gdk_pixbuf_new_from_file_at_max_size(icon_name, kIconSize, kIconSize, TRUE, nullptr);
    } else {
      // The theme belongs to a screen, so the editor's own screen is preferred, and the default
      // theme serves while the widget has none.
      GtkIconTheme* theme = gtk_widget_has_screen(GTK_WIDGET(editor))
                                ? gtk_icon_theme_get_for_screen(gtk_widget_get_screen(GTK_WIDGET(editor)))
                                : gtk_icon_theme_get_default();
      icon = gtk_icon_theme_load_icon(theme, icon_name, kIconSize, GtkIconLookupFlags(0), nullptr);
    }
  }
  if (icon != nullptr) {
    // A theme may return a picture larger than the size asked for, and without this step it would
    // enlarge the button.
    GdkPixbuf* scaled = ruk_gdk_pixbuf_scale_down(icon, TRUE, kIconSize, kIconSize);
    g_object_unref(icon);
    GtkWidget* image = gtk_image_new_from_pixbuf(scaled);
    g_object_unref(scaled);
    gtk_container_add(GTK_CONTAINER(button), image);
    // The show_all call in editor_init reached only the children of that time, so a child added
    // later has to be shown itself.
    gtk_widget_show(image);
    // The name is copied before the old string is freed, so passing the pointer obtained from the
    // getter works too. g_free is registered to release the copy.
    g_object_set_data_full(G_OBJECT(button), kIconNameKey, g_strdup(icon_name), g_free);
  } else {
    // Storing null removes the entry and frees the earlier name, so a later save does not write an
    // icon that is no longer shown.
    g_object_set_data(G_OBJECT(button), kIconNameKey, nullptr);
    GtkWidget* label = gtk_label_new(_("No icon"));
    gtk_container_add(GTK_CONTAINER(button), label);
    gtk_widget_show(label);
  }
}

// The string stays owned by the button and is valid only until the icon is set again or the button
// is destroyed; callers must neither free nor keep it.
const gchar* _dravik_uca_editor_get_icon_name(DravikUcaEditor* editor) {
  kal_return_val_if_fail(DRAVIK_IS_UCA_EDITOR (editor), NULL);
  return static_cast<const gchar*>(g_object_get_data(G_OBJECT(editor->icon_button), kIconNameKey));
}

// "/usr/bin/gimp" gives /usr/bin/gimp %f, while "/opt/my app/run" gives '/opt/my app/run' %f
// because of the space. The result is newly allocated and the caller frees it.
gchar* _dravik_uca_editor_command_for_program(const gchar* filename) {
  kal_return_val_if_fail(filename != NULL, NULL);
  // Whether a shell reads the name as one word is not enough: ";", "|" or
  // "$(" parse as one word yet mean something to it, and a backslash is
  // eaten. Only names made of characters that never mean anything stay
  // bare. The placeholder expansion reads "%" too, so it is doubled.
  bool plain = *filename != '\0';
  // Stops at the first character outside the set. The loop condition keeps the terminating zero
  // away from strchr, which would report it as found. Bytes beyond ASCII are not alphanumeric
  // here, so names with accented letters get quoted.
  for (const gchar* p = filename; *p != '\0' && plain; ++p)
    plain = g_ascii_isalnum(*p) || strchr("_/.+,:@=-", *p) != nullptr;
  std::string doubled;
  // "/opt/50%/run" becomes "/opt/50%%/run". A percent sign is not in the plain set either, so such
  // a name is always quoted as well.
  for (const gchar* p = filename; *p != '\0'; ++p) {
    doubled += *p;
    if (*p == '%') doubled += '%';
  }
  // g_shell_quote wraps the name in single quotes and writes an apostrophe inside it as '\'', so
  // "it's" becomes 'it'\''s'.
  kal::GChars quoted(plain ? g_strdup(doubled.c_str()) : g_shell_quote(doubled.c_str()));
  // The placeholder stays outside the quotes and is not doubled, so it is still expanded to the
  // selected file.
  return g_strconcat(quoted.get(), " %f", nullptr);
}
