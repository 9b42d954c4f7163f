/*
 * Builds the preferences window and ties its controls to the shared preferences object. Instance
 * init creates a notebook and hands it to one build function per page; these make groups and
 * controls and bind a preference to a property of the control, mostly "active". The bindings run
 * both ways, so a change takes effect without an apply step, and pairs of transformation functions
 * convert where the two sides differ in type. The constructor then places the window over its
 * parent, and the response handler closes it or shows the help.
 */
#include "app/dialogs/dravik-preferences-dialog.h"

#include <glib/gi18n-lib.h>
#include <time.h>

#include <cmath>
#include <cstring>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-util.h"
#include "app/dialogs/velk-titled-dialog.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-url-label.h"

struct _DravikPreferencesDialogClass {
  VelkTitledDialogClass __parent__;
};

// The parent instance must stay the first member, because GObject casts treat a pointer to the
// dialog as a pointer to its parent type.
struct _DravikPreferencesDialog {
  VelkTitledDialog __parent__;
  // A reference owned by the dialog: taken in init, released in finalize.
  DravikPreferences* preferences;
};

G_DEFINE_TYPE(DravikPreferencesDialog, dravik_preferences_dialog, VELK_TYPE_TITLED_DIALOG)

namespace {

// Used both as the slider's step and by snap_to_step for rounding, so the two cannot drift apart.
constexpr gdouble kDelayStep = 100.0;

// The answers build_volume_group needs to choose between the working controls and an explanation.
// With use false the other two are ignored and the running system is asked.
struct VolumeSupport {
  bool use = false;
  bool device_signal = false;
  bool volman = false;
};
// Lives for the whole process and is read while a dialog is being constructed, so changing it does
// not alter a dialog that already exists.
VolumeSupport volume_support_override;

// ---- Transformations of the bound values ---------------------------------

struct ViewName {
  const char* type_name;
  gint index;
};
// The indices must follow the order of the entries given to the "default-view" combo in
// build_display_page.
constexpr ViewName kViews[] = {
    {"DravikIconView", 0},
    {"DravikDetailsView", 1},
    {"DravikCompactView", 2},
};
// The fourth entry of that combo has no type name of its own. It stands for every stored name that
// kViews lacks.
constexpr gint kLastActiveView = 3;

gboolean view_name_to_index(const GValue* src, GValue* dst, gpointer) {
  const gchar* name = g_value_get_string(src);
  // Unknown and null names keep this value, as g_strcmp0 accepts null. "DravikDetailsView" gives
  // 1, while "void" matches no entry and gives 3.
  gint index = kLastActiveView;
  for (const ViewName& v : kViews)
    if (g_strcmp0(name, v.type_name) == 0) index = v.index;
  g_value_set_int(dst, index);
  return TRUE;
}

gboolean index_to_view_name(const GValue* src, GValue* dst, gpointer) {
  gint index = g_value_get_int(src);
  // The counterpart of kLastActiveView: index 3 matches no view and is stored as "void", which
  // view_name_to_index turns back into 3. An index of -1, a combo without a selection, ends here
  // too.
  const gchar* name = "void";
  for (const ViewName& v : kViews)
    if (index == v.index) name = v.type_name;
  // The names are literals that live as long as the program, so the value may point at them
  // without a copy.
  g_value_set_static_string(dst, name);
  return TRUE;
}

// The sizes the icon-size combos offer, in their order.
constexpr gint kIconSizes[] = {
    DRAVIK_ICON_SIZE_SMALLEST, DRAVIK_ICON_SIZE_SMALLER, DRAVIK_ICON_SIZE_SMALL,   DRAVIK_ICON_SIZE_NORMAL,
    DRAVIK_ICON_SIZE_LARGE,    DRAVIK_ICON_SIZE_LARGER,  DRAVIK_ICON_SIZE_LARGEST,
};

// Finds the combo entry for a stored size by searching kIconSizes, since the enum's numbers are
// not the entry positions. DRAVIK_ICON_SIZE_NORMAL, for example, gives 3, the fourth entry.
gboolean icon_size_to_index(const GValue* src, GValue* dst, gpointer) {
  gint size = g_value_get_enum(src);
  gint index = 0;
  bool found = false;
  for (gint n = 0; n < gint(G_N_ELEMENTS(kIconSizes)); ++n) {
    if (kIconSizes[n] == size) {
      index = n;
      found = true;
    }
  }
  // A larger size than any entry's shows none, so that an untouched combo
  // never writes a smaller size back.
  if (!found) index = size > kIconSizes[G_N_ELEMENTS(kIconSizes) - 1] ? -1 : 0;
  g_value_set_int(dst, index);
  return TRUE;
}

// USER_DATA: the preference's name; a combo without an active entry keeps
// the stored size.
gboolean index_to_icon_size(const GValue* src, GValue* dst, gpointer user_data) {
  gint index = g_value_get_int(src);
  // icon_size_to_index yields -1 for a size above the largest entry. Indexing the table with it
  // would read outside the array, so the present preference is copied into the result and writing
  // it back changes nothing.
  if (index < 0 || index >= gint(G_N_ELEMENTS(kIconSizes))) {
    auto preferences = kal::adopt(dravik_preferences_get_default());
    g_object_get_property(G_OBJECT(preferences.get()), static_cast<const gchar*>(user_data), dst);
    return TRUE;
  }
  g_value_set_enum(dst, kIconSizes[index]);
  return TRUE;
}

// Passes the number straight through, so it suits combos whose entry n stands for enum value n.
// Reordering the entries of such a combo would silently change what a choice stores.
gboolean enum_to_index(const GValue* src, GValue* dst, gpointer) {
  g_value_set_int(dst, g_value_get_enum(src));
  return TRUE;
}

gboolean index_to_enum(const GValue* src, GValue* dst, gpointer) {
  g_value_set_enum(dst, g_value_get_int(src));
  return TRUE;
}

// ---- Building blocks --------------------------------------------------------

// The toolkit does not notify "active" for every change the user makes.
void notify_active(GtkWidget* widget, gpointer) { g_object_notify(G_OBJECT(widget), "active"); }

// Returns the page's box, to which add_group appends its frames from top to bottom. The notebook
// owns the box once it is appended.
GtkWidget* add_page(GtkNotebook* notebook, const gchar* title) {
  GtkWidget* page = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(page), 12);
  gtk_notebook_append_page(notebook, page, gtk_label_new(title));
  return page;
}

// Adds a borderless frame with a bold title and returns the table inside it, not the frame, so
// that callers can attach controls by row and column. The page owns the frame and the frame owns
// the table.
GtkWidget* add_group(GtkWidget* page, const gchar* title, guint rows, guint columns) {
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_NONE);
  gtk_container_set_border_width(GTK_CONTAINER(frame), 0);
  gtk_box_pack_start(GTK_BOX(page), frame, FALSE, TRUE, 0);

  GtkWidget* label = gtk_label_new(title);
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_bold());
  gtk_frame_set_label_widget(GTK_FRAME(frame), label);

  GtkWidget* table = gtk_table_new(rows, columns, FALSE);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);
  gtk_container_add(GTK_CONTAINER(frame), table);
  return table;
}

GtkWidget* new_combo(std::initializer_list<const gchar*> entries) {
  GtkWidget* combo = gtk_combo_box_new_text();
  for (const gchar* entry : entries) gtk_combo_box_append_text(GTK_COMBO_BOX(combo), entry);
  // The bindings follow property notifications, so "changed" is turned into a notification of
  // "active". Without it a choice made by the user might not reach the preference.
  g_signal_connect(combo, "changed", G_CALLBACK(notify_active), nullptr);
  return combo;
}

// A caption in column 0 that names the control beside it in column 1.
void attach_captioned(GtkWidget* table, guint row, const gchar* caption, GtkWidget* control) {
  GtkWidget* label = gtk_label_new_with_mnemonic(caption);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), label, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), control, 1, 2, row, row + 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL,
                   0, 0);
  // The underlined letter in a caption moves the focus to this control; a label cannot take the
  // focus itself. The relation set next gives assistive tools the same link.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), control);
  dravik_gtk_label_set_a11y_relation(GTK_LABEL(label), control);
}

// Adds a check button that spans the given number of columns and is bound to a boolean preference
// under the same sense: checked means TRUE. The tooltip may be null; label and tooltip are
// expected to be translated already.
GtkWidget* attach_check(GtkWidget* table, guint row, guint columns, const gchar* label, const gchar* tooltip,
                        DravikPreferences* preferences, const gchar* preference) {
  GtkWidget* check = gtk_check_button_new_with_mnemonic(label);
  // The text goes through "%s" so that a percent sign in a translation is not read as a format
  // directive.
  if (tooltip != nullptr) dravik_gtk_widget_set_tooltip(check, "%s", tooltip);
  ruk_mutual_binding_new(preferences, preference, check, "active");
  gtk_table_attach(GTK_TABLE(table), check, 0, columns, row, row + 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                   GTK_FILL, 0, 0);
  return check;
}

// The date combo's entries: this moment in each date style.
GtkWidget* new_date_combo() {
  GtkWidget* combo = new_combo({});
  // Read once before the loop, so that the entries show the same moment and differ in style alone.
  gint64 now = gint64(time(nullptr));
  // This order is also the mapping: enum_to_index and index_to_enum use the style's number as the
  // entry's position. A new style has to be placed where its enum value puts it.
  for (DravikDateStyle style : {DRAVIK_DATE_STYLE_SIMPLE, DRAVIK_DATE_STYLE_SHORT, DRAVIK_DATE_STYLE_LONG,
                                DRAVIK_DATE_STYLE_ISO}) {
    kal::GChars text(dravik_util_humanize_file_time(now, style));
    // The combo's list store keeps its own copy of the text, so the string may be freed at the end
    // of each round.
    gtk_combo_box_append_text(GTK_COMBO_BOX(combo), text.get());
  }
  return combo;
}

// The seven labels must match kIconSizes in number and order, because the two transformations
// translate positions through that table.
GtkWidget* new_icon_size_combo(DravikPreferences* preferences, const gchar* preference) {
  GtkWidget* combo = new_combo({_("Very Small"), _("Smaller"), _("Small"), _("Normal"), _("Large"), _("Larger"),
                                _("Very Large")});
  // The preference's name travels as user data to index_to_icon_size, which needs it to look up
  // the stored size. The pointer itself is kept, so the name must outlive the binding; the callers
  // here pass string literals.
  ruk_mutual_binding_new_full(preferences, preference, combo, "active", icon_size_to_index, index_to_icon_size,
                              nullptr, const_cast<gchar*>(preference));
  return combo;
}

// The slider stops at multiples of its step, whichever way it is moved.
gboolean snap_to_step(GtkRange* range, GtkScrollType, gdouble value, gpointer) {
  GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
  // Rounds to the nearest step, halves upwards: 149 becomes 100 and 150 becomes 200. The proposed
  // value may lie beyond the range, so 2070 first becomes 2100 and is then clamped to 2000.
  gdouble snapped = std::round(value / kDelayStep) * kDelayStep;
  snapped = CLAMP(snapped, gtk_adjustment_get_lower(adjustment), gtk_adjustment_get_upper(adjustment));
  if (snapped != gtk_adjustment_get_value(adjustment)) gtk_adjustment_set_value(adjustment, snapped);
  // TRUE stops the range's default handler, which would otherwise store the unrounded value after
  // this one.
  return TRUE;
}

// ---- Pages ---------------------------------------------------------------------

void build_display_page(GtkNotebook* notebook, DravikPreferences* preferences) {
  GtkWidget* page = add_page(notebook, _("Display"));

  GtkWidget* table = add_group(page, _("Default View"), 3, 2);
  GtkWidget* combo =
      new_combo({_("Icon View"), _("Detailed List View"), _("Compact List View"), _("Last Active View")});
  // The preference holds a view's type name while the combo holds a position, hence the pair of
  // transformations.
  ruk_mutual_binding_new_full(preferences, "default-view", combo, "active", view_name_to_index, index_to_view_name,
                              nullptr, nullptr);
  attach_captioned(table, 0, _("View _new folders using:"), combo);
  attach_check(table, 1, 2, _("Sort _folders before files"),
               _("Select this option to list folders before files when you sort a folder."), preferences,
               "misc-folders-first");
  attach_check(table, 2, 2, _("_Show thumbnails"),
               _("Select this option to display previewable files within a folder as automatically generated "
                 "thumbnail icons."),
               preferences, "misc-show-thumbnails");

  table = add_group(page, _("Icon View"), 1, 2);
  attach_check(table, 0, 2, _("_Text beside icons"),
               _("Select this option to place the icon captions for items beside the icon rather than below the "
                 "icon."),
               preferences, "misc-text-beside-icons");

  table = add_group(page, _("Date"), 1, 2);
  combo = new_date_combo();
  ruk_mutual_binding_new_full(preferences, "misc-date-style", combo, "active", enum_to_index, index_to_enum,
                              nullptr, nullptr);
  attach_captioned(table, 0, _("_Format:"), combo);
}

void build_side_pane_page(GtkNotebook* notebook, DravikPreferences* preferences) {
  GtkWidget* page = add_page(notebook, _("Side Pane"));

  GtkWidget* table = add_group(page, _("Shortcuts Pane"), 2, 2);
  attach_captioned(table, 0, _("_Icon Size:"), new_icon_size_combo(preferences, "shortcuts-icon-size"));
  attach_check(table, 1, 2, _("Show Icon _Emblems"),
               _("Select this option to display icon emblems in the shortcuts pane for all folders for which "
                 "emblems have been defined in the folders properties dialog."),
               preferences, "shortcuts-icon-emblems");

  table = add_group(page, _("Tree Pane"), 2, 2);
  attach_captioned(table, 0, _("Icon _Size:"), new_icon_size_combo(preferences, "tree-icon-size"));
  attach_check(table, 1, 2, _("Show Icon E_mblems"),
               _("Select this option to display icon emblems in the tree pane for all folders for which emblems "
                 "have been defined in the folders properties dialog."),
               preferences, "tree-icon-emblems");
}

void attach_navigation(GtkWidget* table, guint row, GtkWidget* widget) {
  gtk_table_attach(GTK_TABLE(table), widget, 0, 1, row, row + 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL,
                   0, 0);
}

GtkWidget* new_small_label(const gchar* text, gfloat xalign) {
  GtkWidget* label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), xalign, 0.5f);
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_small_italic());
  return label;
}

void build_behavior_page(GtkNotebook* notebook, DravikPreferences* preferences) {
  GtkWidget* page = add_page(notebook, _("Behavior"));
  GtkWidget* table = add_group(page, _("Navigation"), 8, 1);

  GtkWidget* single = gtk_radio_button_new_with_mnemonic(nullptr, _("_Single click to activate items"));
  g_signal_connect(single, "toggled", G_CALLBACK(notify_active), nullptr);
  // Bound with the same sense as the preference, while the double-click button below is bound with
  // the opposite one. Both buttons thus describe one boolean.
  ruk_mutual_binding_new(preferences, "misc-single-click", single, "active");
  attach_navigation(table, 0, single);

  GtkWidget* alignment = gtk_alignment_new(0.0f, 0.0f, 1.0f, 1.0f);
  gtk_alignment_set_padding(GTK_ALIGNMENT(alignment), 0, 6, 18, 0);
  // Runs one way: the caption, slider and marks inside the alignment can be used while single
  // click is chosen and are greyed out otherwise. The left padding of 18 indents them beneath the
  // radio button they depend on.
  ruk_binding_new(single, "active", alignment, "sensitive");
  attach_navigation(table, 1, alignment);

  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(alignment), box);
  GtkWidget* caption = gtk_label_new_with_mnemonic(
      _("Specify the d_elay before an item gets selected\nwhen the mouse pointer is paused over it:"));
  gtk_misc_set_alignment(GTK_MISC(caption), 0.0f, 0.0f);
  gtk_box_pack_start(GTK_BOX(box), caption, FALSE, FALSE, 0);
  GtkWidget* spacer = gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f);
  gtk_widget_set_size_request(spacer, -1, 6);
  gtk_box_pack_start(GTK_BOX(box), spacer, FALSE, FALSE, 0);

  GtkWidget* scale = gtk_hscale_new_with_range(0.0, 2000.0, kDelayStep);
  gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
  dravik_gtk_widget_set_tooltip(
      scale, "%s",
      _("When single-click activation is enabled, pausing the mouse pointer over an item will automatically select "
        "that item after the chosen delay. You can disable this behavior by moving the slider to the left-most "
        "position. This behavior may be useful when single clicks activate items, and you want only to select the "
        "item without activating it."));
  // Handles the user's scrolling before the value reaches the adjustment, so the preference bound
  // below receives whole steps from the slider.
  g_signal_connect(scale, "change-value", G_CALLBACK(snap_to_step), nullptr);
  // The binding goes to the adjustment because the scale has no "value" property of its own.
  ruk_mutual_binding_new(preferences, "misc-single-click-timeout", gtk_range_get_adjustment(GTK_RANGE(scale)),
                         "value");
  gtk_label_set_mnemonic_widget(GTK_LABEL(caption), scale);
  dravik_gtk_label_set_a11y_relation(GTK_LABEL(caption), scale);
  gtk_box_pack_start(GTK_BOX(box), scale, FALSE, FALSE, 0);

  // Three equally wide cells whose labels are aligned left, centre and right, so that they sit
  // under the start, middle and end of the slider, at 0, 1000 and 2000. This replaces the drawn
  // value, which is switched off above.
  GtkWidget* marks = gtk_hbox_new(TRUE, 9);
  gtk_box_pack_start(GTK_BOX(box), marks, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(marks), new_small_label(_("Disabled"), 0.0f), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(marks), new_small_label(_("Medium"), 0.5f), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(marks), new_small_label(_("Long"), 1.0f), TRUE, TRUE, 0);

  // Joining the group of the first button makes the two exclude each other. When
  // "misc-single-click" is FALSE, the negated binding makes this the active one.
  GtkWidget* double_click = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(single),
                                                                           _("_Double click to activate items"));
  g_signal_connect(double_click, "toggled", G_CALLBACK(notify_active), nullptr);
  ruk_mutual_binding_new_with_negation(preferences, "misc-single-click", double_click, "active");
  attach_navigation(table, 2, double_click);

  struct Check {
    const gchar* label;
    const gchar* preference;
  };
  const Check checks[] = {
      {_("Always open in _new window"), "always-new-window"},
      {_("Open each window in a new _process"), "in-new-process"},
      {_("Backspace behaves as in _ROX for URL bar"), "rox-backspace"},
      {_("Only releasing right mouse button pops _up context menu"), "mouseup-menu"},
      {_("CTRL+MOUSE WHEEL UP _zooms in rather than CTRL+MOUSE WHEEL DOWN"), "sane-wheel-zoom"},
  };
  // Rows 0 to 2 hold the two radio buttons and the delay controls. The five checks fill rows 3 to
  // 7, the rest of the eight rows the table was created with; a further check calls for a larger
  // table.
  guint row = 3;
  for (const Check& c : checks) {
    GtkWidget* check = gtk_check_button_new_with_mnemonic(c.label);
    ruk_mutual_binding_new(preferences, c.preference, check, "active");
    attach_navigation(table, row++, check);
    // Every listener of the preference reads it again; a notification
    // alone writes nothing.
    g_object_notify(G_OBJECT(preferences), c.preference);
  }
}

void on_volman_link(RukUrlLabel* label, const gchar*, gpointer) {
  // Whatever the link: it is ours, and no address to open elsewhere.
  g_signal_stop_emission_by_name(label, "url-activated");
  // The arrays are writable because the argument vector takes non-const strings, and it must end
  // with a null pointer. The program is given by bare name, so G_SPAWN_SEARCH_PATH is needed to
  // find it in PATH.
  gchar program[] = "kalmora-volman";
  gchar option[] = "--configure";
  gchar* argv[] = {program, option, nullptr};
  kal::Error error;
  if (!dravik_vfs_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, error.out()))
    dravik_dialogs_show_error(label, error.get(), "%s", _("Failed to display the volume management settings"));
}

// Offers the volume management switch when both conditions hold: the volume manager has a
// "device-added" signal and the volman command is available. Otherwise it shows why not and turns
// the preference off.
void build_volume_group(GtkWidget* page, DravikPreferences* preferences) {
  bool device_signal, volman;
  if (volume_support_override.use) {
    device_signal = volume_support_override.device_signal;
    volman = volume_support_override.volman;
  } else {
    auto manager = kal::adopt(dravik_vfs_volume_manager_get_default());
    // A missing manager counts as no signal. g_signal_lookup returns 0 when the manager's type
    // knows no signal of that name, so the support is detected from the type at run time.
    device_signal = manager && g_signal_lookup("device-added", G_OBJECT_TYPE(manager.get())) != 0;
    volman = dravik_vfs_is_internal_command("kalmora-volman");
  }

  GtkWidget* table = add_group(page, _("Volume Management"), 2, 2);
  if (device_signal && volman) {
    GtkWidget* check = gtk_check_button_new_with_mnemonic(_("Enable _Volume Management"));
    ruk_mutual_binding_new(preferences, "misc-volume-management", check, "active");
    gtk_table_attach(GTK_TABLE(table), check, 0, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);

    GtkWidget* label = ruk_url_label_new();
    ruk_url_label_set_markup(RUK_URL_LABEL(label),
                             _("<a href=\"volman-config:\">Configure</a> the management of removable drives\n"
                               "and media (i.e. how cameras should be handled)."));
    gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
    // The configuration link can be used only while volume management is switched on, and follows
    // the check button at once.
    ruk_binding_new(check, "active", label, "sensitive");
    g_signal_connect(label, "url-activated", G_CALLBACK(on_volman_link), nullptr);
    gtk_table_attach(GTK_TABLE(table), label, 0, 2, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
    return;
  }

  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_DIALOG_INFO, GTK_ICON_SIZE_DND);
  gtk_misc_set_alignment(GTK_MISC(image), 0.5f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), image, 0, 1, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
  // The missing signal is reported first, even when the command is missing too, since installing
  // the package would not help on such a system.
  GtkWidget* label = gtk_label_new(
      !device_signal ? _("Volume management is not available: the\nvolume manager of this system does not report\ndrives and media as they come and go.")
                     : _("Install the \"kalmora-volman\" package to use\nthe volume management support in Kalmora."));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), label, 1, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  // Merely building the page writes this. The preference cannot stay on where the support is
  // absent and no control is shown to turn it off.
  g_object_set(preferences, "misc-volume-management", FALSE, nullptr);
}

void build_advanced_page(GtkNotebook* notebook, DravikPreferences* preferences) {
  GtkWidget* page = add_page(notebook, _("Advanced"));

  GtkWidget* table = add_group(page, _("Folder Permissions"), 2, 1);
  GtkWidget* label = gtk_label_new(
      _("When changing the permissions of a folder, you\ncan also apply the changes to the contents of the\n"
        "folder. Select the default behavior below:"));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.0f);
  gtk_table_attach(GTK_TABLE(table), label, 0, 1, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  GtkWidget* combo = new_combo({_("Ask every time"), _("Apply to Folder and Contents"), _("Apply to Folder Only")});
  // The numbers pass through unchanged, so the three entries must keep the order of the enum's
  // values.
  ruk_mutual_binding_new_full(preferences, "misc-recursive-permissions", combo, "active", enum_to_index,
                              index_to_enum, nullptr, nullptr);
  dravik_gtk_label_set_a11y_relation(GTK_LABEL(label), combo);
  gtk_table_attach(GTK_TABLE(table), combo, 0, 1, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);

  build_volume_group(page, preferences);
}

// ---- Class ---------------------------------------------------------------------

void dravik_preferences_dialog_finalize(GObject* object) {
  // Balances the reference taken in init. The parent's finalize comes last because it frees the
  // instance.
  g_object_unref(DRAVIK_PREFERENCES_DIALOG(object)->preferences);
  G_OBJECT_CLASS(dravik_preferences_dialog_parent_class)->finalize(object);
}

// Help leaves the dialog open. Any other response destroys it, which covers the Close button as
// well as closing the window, for which GTK sends a delete-event response.
void dravik_preferences_dialog_response(GtkDialog* dialog, gint response) {
  if (response == GTK_RESPONSE_HELP)
    dravik_dialogs_show_help(dialog, "preferences", nullptr);
  else
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

// This and the init function stay outside the unnamed namespace, because G_DEFINE_TYPE has
// declared them as static functions at file level. Inside it they would be different functions,
// and the declared ones would have no body.
static void dravik_preferences_dialog_class_init(DravikPreferencesDialogClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_preferences_dialog_finalize;
  GTK_DIALOG_CLASS(klass)->response = dravik_preferences_dialog_response;
}

static void dravik_preferences_dialog_init(DravikPreferencesDialog* dialog) {
  // Must come before the pages are built, as their bindings need the object.
  dialog->preferences = dravik_preferences_get_default();
  DravikPreferences* preferences = dialog->preferences;

  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_window_set_icon_name(GTK_WINDOW(dialog), "velk-filemanager");
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_title(GTK_WINDOW(dialog), _("File Manager Preferences"));
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE);
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_HELP, GTK_RESPONSE_HELP);

  GtkWidget* notebook = gtk_notebook_new();
  gtk_container_set_border_width(GTK_CONTAINER(notebook), 6);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), notebook, TRUE, TRUE, 0);

  build_display_page(GTK_NOTEBOOK(notebook), preferences);
  build_side_pane_page(GTK_NOTEBOOK(notebook), preferences);
  build_behavior_page(GTK_NOTEBOOK(notebook), preferences);
  build_advanced_page(GTK_NOTEBOOK(notebook), preferences);
  // Shows the notebook and its contents but not the dialog, which the caller has to show.
  gtk_widget_show_all(notebook);
}

// Centres a window over its parent and moves it back if it would cross the monitor's edge; this
// assumes that it fits on the monitor. It works on plain rectangles and needs no widget.
void _dravik_preferences_dialog_place(const GdkRectangle* parent, gint width, gint height,
                                      const GdkRectangle* monitor, gint* x, gint* y) {
  *x = parent->x + (parent->width - width) / 2;
  // With a parent at x 1000 and 800 wide, a dialog of 400 is centred at 1200. On a monitor from 0
  // to 1280 the limit is 880, so x becomes 880. The monitor's own origin is included, as a second
  // monitor need not start at 0.
  if (*x > monitor->x + monitor->width - width)
    *x = monitor->x + monitor->width - width;
  else if (*x < monitor->x)
    *x = monitor->x;
  *y = parent->y + (parent->height - height) / 2;
  // The same vertically: a parent at y 20 and 200 high puts a dialog of 600 at -180, which is
  // raised to the monitor's top at 0.
  if (*y > monitor->y + monitor->height - height)
    *y = monitor->y + monitor->height - height;
  else if (*y < monitor->y)
    *y = monitor->y;
}

// Replaces the probing of the system in build_volume_group. It must be called before the dialog is
// created, and stays in force until a call with use FALSE.
void _dravik_preferences_dialog_set_volume_support(gboolean use, gboolean device_signal, gboolean volman) {
  volume_support_override = {use != FALSE, device_signal != FALSE, volman != FALSE};
}

GtkWidget* dravik_preferences_dialog_new(GtkWindow* parent) {
  GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_PREFERENCES_DIALOG, nullptr));
  // Without a parent there is nothing to centre on, and the window's placement is left to the
  // window manager.
  if (parent == nullptr) return dialog;

  GdkScreen* screen = gtk_window_get_screen(parent);
  // Set before realizing, because the window's resources belong to a screen. The parent serves for
  // the screen and the position; the dialog is not made transient for it.
  gtk_window_set_screen(GTK_WINDOW(dialog), screen);
  gtk_widget_realize(dialog);

  GdkRectangle area;
  gtk_window_get_position(parent, &area.x, &area.y);
  gtk_window_get_size(parent, &area.width, &area.height);
  GdkRectangle monitor;
  // The monitor is the one that holds the parent's top left corner, even if most of the parent
  // lies on another.
  gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_point(screen, area.x, area.y), &monitor);
  gint width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
  gint x = 0, y = 0;
  _dravik_preferences_dialog_place(&area, width, height, &monitor, &x, &y);
  // Called before the dialog is shown, so this becomes its initial position and the window does
  // not jump.
  gtk_window_move(GTK_WINDOW(dialog), x, y);
  return dialog;
}
