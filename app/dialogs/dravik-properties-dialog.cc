/*
 * Builds and runs a window that shows one file's properties on notebook pages and lets the user
 * rename it, change a launcher's icon, and edit emblems and permissions through embedded choosers.
 * The file setter is the hub: it moves the watch and the signal handlers from the old file to the
 * new, fills the General page through refresh, asks extension providers for more pages, then
 * notifies the "file" property. The embedded choosers and the size label get their file through
 * bindings on that property, while the plain labels are filled by refresh, which runs again on
 * each "changed" signal of the file. Renames go through an idle callback, and a file that is
 * destroyed takes the window with it.
 */
#include "app/dialogs/dravik-properties-dialog.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>
#include <string.h>

#include <string>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-icon-factory.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-util.h"
#include "app/dialogs/dravik-chooser-button.h"
#include "app/dialogs/dravik-emblem-chooser.h"
#include "app/dialogs/dravik-permissions-chooser.h"
#include "app/dialogs/dravik-size-label.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"
#include "vfs/volumes/dravik-vfs-volume.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-icon-chooser-dialog.h"

// Holds C++ objects inside memory that GObject allocates, so the instance init constructs it in
// place and finalize calls its destructor by hand. A new member with a constructor or destructor
// needs no further care than that.
struct _DravikPropertiesDialogPrivate {
  kal::Ref<DravikxProviderFactory> provider_factory;
  GList* provider_pages = nullptr;
  kal::Ref<DravikPreferences> preferences;
  kal::Ref<DravikVfsVolumeManager> volume_manager;
  // The file on show, or null before one is set and after dispose. Callbacks that can run in those
  // states test it first.
  kal::Ref<DravikFile> file;

  GtkWidget* notebook = nullptr;
  GtkWidget* icon_button = nullptr;
  GtkWidget* icon_image = nullptr;
  GtkWidget* name_entry = nullptr;
  GtkWidget* kind_ebox = nullptr;
  GtkWidget* kind_label = nullptr;
  GtkWidget* openwith_chooser = nullptr;
  GtkWidget* link_label = nullptr;
  GtkWidget* origin_label = nullptr;
  GtkWidget* deleted_label = nullptr;
  GtkWidget* modified_label = nullptr;
  GtkWidget* accessed_label = nullptr;
  GtkWidget* freespace_label = nullptr;
  GtkWidget* volume_image = nullptr;
  GtkWidget* volume_label = nullptr;
  GtkWidget* permissions_chooser = nullptr;

  // What the name entry was last set to, and for which file: the entry is
  // set again only when the name changed since, so a refresh while the user
  // types keeps the text.
  std::string entry_name;
  // Borrowed without a reference: it is only compared by address and never followed, so it may
  // outlive the file it names.
  DravikFile* entry_file = nullptr;

  // The connections and the idle source are declared after the references above. C++ destroys
  // members in reverse order, so these go first, while the objects they are attached to are still
  // referenced.
  kal::Connection preferences_notify;
  kal::Connection file_changed;
  kal::Connection file_destroy;
  kal::Source rename_idle;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikPropertiesDialog, dravik_properties_dialog, DRAVIK_TYPE_ABSTRACT_DIALOG)

namespace {

// GObject reserves property id 0, so the first real property starts at 1.
enum { PROP_0, PROP_FILE };
enum { RELOAD, LAST_SIGNAL };
guint dialog_signals[LAST_SIGNAL];

// Captions are aligned right and values left, so each pair meets at the gap between the two
// columns.
GtkWidget* new_caption(const gchar* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_bold());
  gtk_misc_set_alignment(GTK_MISC(label), 1.0f, 0.5f);
  return label;
}

// The text is selectable so that it can be copied. Paths are passed PANGO_ELLIPSIZE_START by the
// callers, which cuts the front and keeps the file name at the end in sight; with no ellipsizing,
// a long text widens the window instead.
GtkWidget* new_value_label(PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE) {
  GtkWidget* label = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(label), ellipsize);
  return label;
}

// Fills column 0 without expanding, so spare width goes to the value column. The caption may be
// any widget: the name row passes a box with the icon and its label.
void attach_caption(GtkWidget* table, GtkWidget* caption, guint row) {
  gtk_table_attach(GTK_TABLE(table), caption, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 3);
  gtk_widget_show(caption);
}

void attach_value(GtkWidget* table, GtkWidget* value, guint row) {
  gtk_table_attach(GTK_TABLE(table), value, 1, 2, row, row + 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL,
                   0, 3);
  gtk_widget_show(value);
}

// A row whose value's visibility decides the caption's.
void attach_row(GtkWidget* table, const gchar* caption_text, GtkWidget* value, guint row) {
  // The binding is made after both widgets are shown. From then on callers show or hide only the
  // value, and the caption follows.
  GtkWidget* caption = new_caption(caption_text);
  attach_caption(table, caption, row);
  attach_value(table, value, row);
  ruk_binding_new(value, "visible", caption, "visible");
}

// Spans both columns as an empty strip 12 pixels high, and returns the widget so that a caller can
// tie its visibility to a row.
GtkWidget* attach_spacer(GtkWidget* table, guint row) {
  GtkWidget* spacer = gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f);
  g_object_set(spacer, "height-request", 12, nullptr);
  gtk_table_attach(GTK_TABLE(table), spacer, 0, 2, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show(spacer);
  return spacer;
}

bool is_trashed(DravikFile* file) {
  return dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
}

// Shows TEXT (taken over) in LABEL, or hides the label when there is none.
void show_or_hide(GtkWidget* label, gchar* text) {
  kal::GChars owned(text);
  // A null text and an empty one are treated alike, so an accessor that has nothing to report
  // makes its whole row vanish through the caption binding.
  if (owned && *owned != '\0') {
    gtk_label_set_text(GTK_LABEL(label), owned.get());
    gtk_widget_show(label);
  } else {
    gtk_widget_hide(label);
  }
}

// Takes over a name in the file system's encoding and returns a new UTF-8 string fit for a label.
// Null passes through, so the result can go straight to show_or_hide.
gchar* display_file_name(gchar* name) {
  kal::GChars owned(name);
  return owned ? g_filename_display_name(owned.get()) : nullptr;
}

// Moves the single icon image between two homes: inside the button, where it can be clicked, or
// straight in the box, with the empty button hidden. It runs on each refresh, so it must cope with
// the image already being where it is wanted.
void place_icon_image(DravikPropertiesDialogPrivate* priv, bool in_button) {
  GtkWidget* image = priv->icon_image;
  GtkWidget* box = gtk_widget_get_parent(priv->icon_button);
  // Removing a widget from its container drops the container's reference, which may be the last
  // one. This extra reference keeps the image alive until it has a new parent.
  g_object_ref(image);
  if (GtkWidget* parent = gtk_widget_get_parent(image)) gtk_container_remove(GTK_CONTAINER(parent), image);
  if (in_button) {
    gtk_container_add(GTK_CONTAINER(priv->icon_button), image);
    gtk_widget_show(priv->icon_button);
  } else {
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, TRUE, 0);
    // Packing appends the image after the button and the caption; moving it to position 0 puts it
    // where the button would show.
    gtk_box_reorder_child(GTK_BOX(box), image, 0);
    gtk_widget_hide(priv->icon_button);
  }
  gtk_widget_show(image);
  g_object_unref(image);
}

void update_name_entry(DravikPropertiesDialogPrivate* priv, DravikFile* file) {
  GtkEntry* entry = GTK_ENTRY(priv->name_entry);
  // A read-only entry looks like any other and silently drops what is
  // typed into it: one that cannot rename is shown as not editable.
  const gboolean renameable = dravik_file_is_renameable(file);
  gtk_editable_set_editable(GTK_EDITABLE(entry), renameable);
  gtk_widget_set_sensitive(priv->name_entry, renameable);
  const gchar* name = file->info->display_name;
  if (priv->entry_file == file && priv->entry_name == name) return;
  priv->entry_file = file;
  priv->entry_name = name;
  // After a rename typed here, the entry already holds the new name. Leaving now keeps the cursor
  // where it is and avoids pulling the focus back from the widget the user has moved to.
  if (strcmp(gtk_entry_get_text(entry), name) == 0) return;
  gtk_entry_set_text(entry, name);
  gtk_widget_grab_focus(priv->name_entry);
  // The name without its extension, ready to be typed over; a name that
  // starts with its only dot has no extension. Taking the focus selected
  // everything, which would make a stray key press replace the whole name.
  const gchar* dot = g_utf8_strrchr(name, -1, '.');
  // The offset counts characters, as GtkEditable does, not bytes. For "archive.tar.gz" the last
  // dot is at 11, so "archive.tar" is selected. For ".bashrc" the offset is 0, as it is for a name
  // with no dot, and the cursor goes to the end with nothing selected.
  glong offset = dot != nullptr ? g_utf8_pointer_to_offset(name, dot) : 0;
  if (offset > 0)
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, static_cast<gint>(offset));
  else
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
}

// Rewrites the title, the icons and the rows of the General page from the current file. It is
// called once when a file is set and then for each "changed" signal, so it must give the right
// result from any earlier state: each optional row is explicitly shown or hidden, never left as it
// was.
void refresh(DravikPropertiesDialog* dialog) {
  DravikPropertiesDialogPrivate* priv = dialog->priv;
  DravikFile* file = priv->file.get();
  if (file == nullptr) return;
// The accessors re-read stale information, so the record is taken anew
  // from the file each time.
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(GTK_WIDGET(dialog)));
  auto icon_factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(icon_theme));
  DravikDateStyle date_style = DRAVIK_DATE_STYLE_SIMPLE;
  g_object_get(priv->preferences.get(), "misc-date-style", &date_style, nullptr);

  kal::GChars title(g_strdup_printf(_("%s - Properties"), file->info->display_name));
  gtk_window_set_title(GTK_WINDOW(dialog), title.get());

  auto icon = kal::adopt(
      dravik_icon_factory_load_file_icon(icon_factory.get(), file, DRAVIK_FILE_ICON_STATE_DEFAULT, 48));
  gtk_image_set_from_pixbuf(GTK_IMAGE(priv->icon_image), icon.get());
  gtk_window_set_icon(GTK_WINDOW(dialog), icon.get());

  // Only a launcher the user may write offers its icon as a button.
  bool writable = (file->info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) != 0;
  place_icon_image(priv, writable && dravik_file_is_desktop_file(file));
  update_name_entry(priv, file);

  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(file);
  const gchar* mime_name = dravik_vfs_mime_info_get_name(mime_info);
  const gchar* description = dravik_vfs_mime_info_get_comment(mime_info);
  kal::GChars kind;
  // The broken link case comes first because such a file can carry the symlink flag too. With that
  // flag and another type, the description is wrapped: "plain text document" becomes "link to
  // plain text document".
  if (strcmp(mime_name, "inode/symlink") == 0)
    kind.reset(g_strdup(_("broken link")));
  else if ((file->info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0)
    kind.reset(g_strdup_printf(_("link to %s"), description));
  else
    kind.reset(g_strdup(description));
  gtk_label_set_text(GTK_LABEL(priv->kind_label), kind.get());
  dravik_gtk_widget_set_tooltip(priv->kind_ebox, "%s", mime_name);

  // The chooser is for regular files that are not executable; hiding it also hides the "Open
  // With:" caption.
  if (file->info->type == DRAVIK_VFS_FILE_TYPE_REGULAR && !dravik_file_is_executable(file))
    gtk_widget_show(priv->openwith_chooser);
  else
    gtk_widget_hide(priv->openwith_chooser);

  // Stays null for anything but a symbolic link, which hides the link row below.
  gchar* target = nullptr;
  if ((file->info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0)
    target = display_file_name(dravik_vfs_info_get_metadata(file->info, DRAVIK_VFS_METADATA_LINK_TARGET, nullptr));
  show_or_hide(priv->link_label, target);
  show_or_hide(priv->origin_label, display_file_name(dravik_file_get_original_path(file)));
  show_or_hide(priv->deleted_label, dravik_file_get_deletion_date(file, date_style));
  show_or_hide(priv->modified_label, dravik_file_get_date_string(file, DRAVIK_FILE_DATE_MODIFIED, date_style));
  show_or_hide(priv->accessed_label, dravik_file_get_date_string(file, DRAVIK_FILE_DATE_ACCESSED, date_style));

  guint64 free_space = 0;
  gchar* free_text = nullptr;
  // The return value decides whether the row appears, not the amount, so a full volume with 0
  // bytes free still gets its text. Files that are not directories leave the text null and the row
  // hidden.
  if (dravik_file_is_directory(file) && dravik_vfs_info_get_free_space(file->info, &free_space))
    free_text = dravik_vfs_humanize_size(free_space, nullptr, 0);
  show_or_hide(priv->freespace_label, free_text);

  DravikVfsVolume* volume = nullptr;
  // A trashed file is not asked for its volume, so the row is hidden. Only the label is switched
  // here: the bindings made at construction pass its visibility to the image, the box and the
  // caption.
  if (!is_trashed(file)) volume = dravik_file_get_volume(file, priv->volume_manager.get());
  if (volume != nullptr) {
    const gchar* icon_name = dravik_vfs_volume_lookup_icon_name(volume, icon_theme);
    auto volume_icon = kal::adopt(dravik_icon_factory_load_icon(icon_factory.get(), icon_name, 16, FALSE));
    gtk_image_set_from_pixbuf(GTK_IMAGE(priv->volume_image), volume_icon.get());
    gtk_label_set_text(GTK_LABEL(priv->volume_label), dravik_vfs_volume_get_name(volume));
    gtk_widget_show(priv->volume_label);
  } else {
    gtk_widget_hide(priv->volume_label);
  }
}

// Carries out the rename that schedule_rename queued, reading the entry only now. By this time the
// file may be gone or the entry may have been made read-only by a refresh, and then nothing is
// renamed.
gboolean rename_idle(gpointer data) {
  auto* dialog = DRAVIK_PROPERTIES_DIALOG(data);
  DravikPropertiesDialogPrivate* priv = dialog->priv;
  // Each path returns FALSE, upon which GLib removes the source itself. The handle lets go of it
  // first, so that it does not act on a finished source and the next rename can be queued.
  priv->rename_idle.forget();
  DravikFile* file = priv->file.get();
  if (file == nullptr || !gtk_widget_is_sensitive(priv->name_entry) ||
      !gtk_editable_get_editable(GTK_EDITABLE(priv->name_entry)))
    return FALSE;
  // GLib runs plain idle callbacks without the GDK lock, so it is taken here for the GTK calls
  // below, including the error dialog. A return added below this line must release it.
  gdk_threads_enter();
  std::string old_name = file->info->display_name;
  std::string text = gtk_entry_get_text(GTK_ENTRY(priv->name_entry));
  // Leaving the entry queues a rename even when nothing was typed, so an unchanged name has to end
  // here without touching the file.
  if (g_utf8_collate(text.c_str(), old_name.c_str()) != 0) {
    // Signal handlers that run during the rename may replace or clear the dialog's file; this
    // reference keeps it alive until the call is done.
    kal::Ref<DravikFile> hold = priv->file;
    kal::Error error;
    if (!dravik_file_rename(file, text.c_str(), error.out())) {
      // The remembered name and the text are put back together, so a later refresh that still
      // finds the old name sees no change and leaves the entry alone.
      priv->entry_name = old_name;
      gtk_entry_set_text(GTK_ENTRY(priv->name_entry), old_name.c_str());
      dravik_dialogs_show_error(GTK_WIDGET(dialog), error.get(), _("Failed to rename \"%s\""), old_name.c_str());
    }
  }
  gdk_threads_leave();
  return FALSE;
}

// Pressing Enter and then leaving the entry can ask twice; while one idle is pending the second
// request is dropped. Deferring also means that a failed rename opens its error dialog after the
// focus handler has returned, not within it.
void schedule_rename(DravikPropertiesDialog* dialog) {
  if (!dialog->priv->rename_idle)
    dialog->priv->rename_idle = kal::Source(g_idle_add_full(G_PRIORITY_DEFAULT, rename_idle, dialog, nullptr));
}

void on_icon_button_clicked(DravikPropertiesDialog* dialog) {
  DravikPropertiesDialogPrivate* priv = dialog->priv;
  if (!priv->file) return;
  kal::Ref<DravikFile> file = priv->file;
  kal::GChars title(g_strdup_printf(_("Select an Icon for \"%s\""), file->info->display_name));
  GtkWidget* chooser = ruk_icon_chooser_dialog_new(title.get(), GTK_WINDOW(dialog), GTK_STOCK_CANCEL,
                                                   GTK_RESPONSE_CANCEL, GTK_STOCK_OK, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL, -1);
  gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  const gchar* custom_icon = dravik_vfs_info_get_custom_icon(file->info);
  if (custom_icon != nullptr && *custom_icon != '\0')
    ruk_icon_chooser_dialog_set_icon(RUK_ICON_CHOOSER_DIALOG(chooser), custom_icon);
  // gtk_dialog_run spins a nested main loop in which the dialog's file can be cleared, so it is
  // tested again and not assumed from the check at the top.
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT && priv->file) {
    kal::GChars icon(ruk_icon_chooser_dialog_get_icon(RUK_ICON_CHOOSER_DIALOG(chooser)));
    kal::Error error;
    if (!dravik_file_set_custom_icon(priv->file.get(), icon.get(), error.out())) {
      // Hidden at once so that the chooser does not stay on screen behind the error; it is
      // destroyed below whatever the answer was.
      gtk_widget_hide(chooser);
      dravik_dialogs_show_error(GTK_WIDGET(dialog), error.get(), _("Failed to change icon of \"%s\""),
                                priv->file->info->display_name);
    }
  }
  gtk_widget_destroy(chooser);
}

void clear_provider_pages(DravikPropertiesDialogPrivate* priv) {
  for (GList* l = priv->provider_pages; l != nullptr; l = l->next) {
    gtk_widget_destroy(GTK_WIDGET(l->data));
    g_object_unref(l->data);
  }
  g_list_free(priv->provider_pages);
  priv->provider_pages = nullptr;
}

// Runs only when a file is set, not on refresh, so a change of the file does not rebuild a
// provider's page while the user is working in it.
void add_provider_pages(DravikPropertiesDialog* dialog, DravikFile* file) {
  DravikPropertiesDialogPrivate* priv = dialog->priv;
  // Providers take a list of files, so the one file is wrapped in a single node on the stack. It
  // needs no freeing and is valid only during this call.
  GList files = {file, nullptr, nullptr};
  GList* pages = nullptr;
  GList* providers =
      dravikx_provider_factory_list_providers(priv->provider_factory.get(), DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER);
  for (GList* l = providers; l != nullptr; l = l->next) {
    pages = g_list_concat(
        pages, dravikx_property_page_provider_get_pages(DRAVIKX_PROPERTY_PAGE_PROVIDER(l->data), &files));
    g_object_unref(l->data);
  }
  g_list_free(providers);

  clear_provider_pages(priv);
  priv->provider_pages = pages;
  for (GList* l = pages; l != nullptr; l = l->next) {
    GtkWidget* page = GTK_WIDGET(l->data);
    GtkWidget* tab = dravikx_property_page_get_label_widget(DRAVIKX_PROPERTY_PAGE(page));
    gtk_notebook_append_page(GTK_NOTEBOOK(priv->notebook), page, tab);
    gtk_widget_show(page);
  }
}

}  // namespace

// The default "reload" handler. It does not redraw anything itself: the page is filled again when
// the file emits "changed". With no file it returns FALSE, which reports the signal as not
// handled.
static gboolean dravik_properties_dialog_real_reload(DravikPropertiesDialog* dialog) {
  if (!dialog->priv->file) return FALSE;
  dravik_file_reload(dialog->priv->file.get());
  return TRUE;
}

// Fits the swapped "notify" connection, where the dialog arrives as the first argument. Going
// through the signal lets other handlers of "reload" take part, just as with the key bindings.
static void emit_reload(DravikPropertiesDialog* dialog) {
  gboolean handled = FALSE;
  g_signal_emit(dialog, dialog_signals[RELOAD], 0, &handled);
}

static void dravik_properties_dialog_init(DravikPropertiesDialog* dialog) {
  // Must come before any other use of priv: the memory from GObject is merely zeroed, and the C++
  // members need their constructors run.
  dialog->priv = new (dravik_properties_dialog_get_instance_private(dialog)) DravikPropertiesDialogPrivate();
  DravikPropertiesDialogPrivate* priv = dialog->priv;

  priv->preferences = kal::adopt(dravik_preferences_get_default());
  priv->preferences_notify = kal::Connection(
      priv->preferences.get(),
      g_signal_connect_swapped(priv->preferences.get(), "notify::misc-date-style", G_CALLBACK(emit_reload), dialog));
  priv->provider_factory = kal::adopt(dravikx_provider_factory_get_default());
  priv->volume_manager = kal::adopt(dravik_vfs_volume_manager_get_default());

  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_HELP, GTK_RESPONSE_HELP);
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 420, 430);

  priv->notebook = gtk_notebook_new();
  gtk_container_set_border_width(GTK_CONTAINER(priv->notebook), 6);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), priv->notebook, TRUE, TRUE, 0);
  gtk_widget_show(priv->notebook);

  // The size is only a start, as GtkTable grows when a child is attached beyond it. The rows below
  // end up numbered 0 to 14.
  GtkWidget* table = gtk_table_new(2, 2, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_container_set_border_width(GTK_CONTAINER(table), 6);
  gtk_notebook_append_page(GTK_NOTEBOOK(priv->notebook), table, gtk_label_new(_("General")));
  gtk_widget_show(table);

  // The caption and the value of a row share one number, so the counter is raised only when the
  // value is attached, or by the row helper or spacer. Inserting a row in between renumbers the
  // rest by itself.
  guint row = 0;
  GtkWidget* name_box = gtk_hbox_new(FALSE, 6);
  attach_caption(table, name_box, row);
  priv->icon_button = gtk_button_new();
  g_signal_connect_swapped(priv->icon_button, "clicked", G_CALLBACK(on_icon_button_clicked), dialog);
  gtk_box_pack_start(GTK_BOX(name_box), priv->icon_button, FALSE, TRUE, 0);
  priv->icon_image = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(name_box), priv->icon_image, FALSE, TRUE, 0);
  gtk_widget_show(priv->icon_image);
  GtkWidget* name_caption = new_caption(_("Name:"));
  gtk_box_pack_end(GTK_BOX(name_box), name_caption, TRUE, TRUE, 0);
  gtk_widget_show(name_caption);
  priv->name_entry = gtk_entry_new();
  // Not editable until refresh has found a file that can be renamed, which also keeps rename_idle
  // from acting on an empty dialog.
  gtk_editable_set_editable(GTK_EDITABLE(priv->name_entry), FALSE);
  g_signal_connect_swapped(priv->name_entry, "activate", G_CALLBACK(schedule_rename), dialog);
  g_signal_connect_swapped(priv->name_entry, "focus-out-event",
                           G_CALLBACK(+[](DravikPropertiesDialog* self, GdkEventFocus*) -> gboolean {
                             schedule_rename(self);
                             // FALSE lets the entry's own focus handling run as well.
                             return FALSE;
                           }),
                           dialog);
  attach_value(table, priv->name_entry, row++);

  GtkWidget* kind_spacer = attach_spacer(table, row++);
  priv->kind_ebox = gtk_event_box_new();
  // The box takes pointer events above the selectable label, so the tooltip with the MIME type,
  // which is set on the box, appears over the text.
  gtk_event_box_set_above_child(GTK_EVENT_BOX(priv->kind_ebox), TRUE);
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(priv->kind_ebox), FALSE);
  priv->kind_label = new_value_label(PANGO_ELLIPSIZE_END);
  gtk_container_add(GTK_CONTAINER(priv->kind_ebox), priv->kind_label);
  gtk_widget_show(priv->kind_label);
  GtkWidget* kind_caption = new_caption(_("Kind:"));
  attach_caption(table, kind_caption, row);
  attach_value(table, priv->kind_ebox, row++);
  ruk_binding_new(priv->kind_ebox, "visible", kind_caption, "visible");
  ruk_binding_new(kind_caption, "visible", kind_spacer, "visible");

  priv->openwith_chooser = dravik_chooser_button_new();
  // Made while the dialog still has no file; the chooser gets one when the setter notifies the
  // property.
  ruk_binding_new(dialog, "file", priv->openwith_chooser, "file");
  attach_row(table, _("Open With:"), priv->openwith_chooser, row++);

  priv->link_label = new_value_label(PANGO_ELLIPSIZE_START);
  attach_row(table, _("Link Target:"), priv->link_label, row++);
  priv->origin_label = new_value_label(PANGO_ELLIPSIZE_START);
  attach_row(table, _("Original Path:"), priv->origin_label, row++);
  attach_spacer(table, row++);
  priv->deleted_label = new_value_label();
  attach_row(table, _("Deleted:"), priv->deleted_label, row++);
  priv->modified_label = new_value_label();
  attach_row(table, _("Modified:"), priv->modified_label, row++);
  priv->accessed_label = new_value_label();
  attach_row(table, _("Accessed:"), priv->accessed_label, row++);
  attach_spacer(table, row++);

  GtkWidget* size_label = dravik_size_label_new();
  ruk_binding_new(dialog, "file", size_label, "file");
  attach_caption(table, new_caption(_("Size:")), row);
  attach_value(table, size_label, row++);

  GtkWidget* volume_box = gtk_hbox_new(FALSE, 6);
  priv->volume_image = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(volume_box), priv->volume_image, FALSE, TRUE, 0);
  gtk_widget_show(priv->volume_image);
  priv->volume_label = new_value_label();
  gtk_box_pack_start(GTK_BOX(volume_box), priv->volume_label, TRUE, TRUE, 0);
  gtk_widget_show(priv->volume_label);
  // Visibility runs in a chain: label to image, image to box, and box to caption through
  // attach_row. Hiding the label alone removes the whole volume row.
  ruk_binding_new(priv->volume_label, "visible", priv->volume_image, "visible");
  ruk_binding_new(priv->volume_image, "visible", volume_box, "visible");
  attach_row(table, _("Volume:"), volume_box, row++);

  priv->freespace_label = new_value_label();
  attach_row(table, _("Free Space:"), priv->freespace_label, row++);
  attach_spacer(table, row++);

  GtkWidget* emblems = dravik_emblem_chooser_new();
  ruk_binding_new(dialog, "file", emblems, "file");
  gtk_notebook_append_page(GTK_NOTEBOOK(priv->notebook), emblems, gtk_label_new(_("Emblems")));
  gtk_widget_show(emblems);

  priv->permissions_chooser = dravik_permissions_chooser_new();
  ruk_binding_new(dialog, "file", priv->permissions_chooser, "file");
  gtk_notebook_append_page(GTK_NOTEBOOK(priv->notebook), priv->permissions_chooser,
                           gtk_label_new(_("Permissions")));
  gtk_widget_show(priv->permissions_chooser);

  gtk_widget_grab_focus(priv->name_entry);
}

static void dravik_properties_dialog_dispose(GObject* object) {
  // Going through the setter stops the watch and drops the file as soon as the window is
  // destroyed, even if others still hold a reference to the dialog. Dispose may run more than
  // once; the second time the file is already null and the setter returns at once.
  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(object), nullptr);
  G_OBJECT_CLASS(dravik_properties_dialog_parent_class)->dispose(object);
}

static void dravik_properties_dialog_finalize(GObject* object) {
  DravikPropertiesDialogPrivate* priv = DRAVIK_PROPERTIES_DIALOG(object)->priv;
  for (GList* l = priv->provider_pages; l != nullptr; l = l->next) g_object_unref(l->data);
  g_list_free(priv->provider_pages);
  // Matches the placement new in the instance init. GObject frees the raw memory during the
  // parent's finalize, so this has to come before it and priv must not be used after it.
  priv->~DravikPropertiesDialogPrivate();
  G_OBJECT_CLASS(dravik_properties_dialog_parent_class)->finalize(object);
}

static void dravik_properties_dialog_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE:
      g_value_set_object(value, dravik_properties_dialog_get_file(DRAVIK_PROPERTIES_DIALOG(object)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_properties_dialog_set_property(GObject* object, guint id, const GValue* value,
                                                  GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE:
      dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(object),
                                        static_cast<DravikFile*>(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Close destroys the window, while Help leaves it open. Other answers, such as the one GTK sends
// when the window manager closes the window, go to the parent class if it has a handler.
static void dravik_properties_dialog_response(GtkDialog* dialog, gint response) {
  if (response == GTK_RESPONSE_CLOSE) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
  } else if (response == GTK_RESPONSE_HELP) {
    dravik_dialogs_show_help(dialog, "working-with-files-and-folders", "file-properties");
  } else if (GTK_DIALOG_CLASS(dravik_properties_dialog_parent_class)->response != nullptr) {
    GTK_DIALOG_CLASS(dravik_properties_dialog_parent_class)->response(dialog, response);
  }
}

static void dravik_properties_dialog_class_init(DravikPropertiesDialogClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_properties_dialog_dispose;
  gobject_class->finalize = dravik_properties_dialog_finalize;
  gobject_class->get_property = dravik_properties_dialog_get_property;
  gobject_class->set_property = dravik_properties_dialog_set_property;
  GTK_DIALOG_CLASS(klass)->response = dravik_properties_dialog_response;
  klass->reload = dravik_properties_dialog_real_reload;

  g_object_class_install_property(gobject_class, PROP_FILE,
                                  g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

  // The accumulator stops the emission at the first handler that returns TRUE, and with
  // G_SIGNAL_RUN_LAST the class handler comes after those connected normally, so one of them can
  // replace the default. G_SIGNAL_ACTION marks the signal as one that key bindings may emit.
  dialog_signals[RELOAD] = g_signal_new(
      "reload", G_TYPE_FROM_CLASS(klass), GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
      G_STRUCT_OFFSET(DravikPropertiesDialogClass, reload), g_signal_accumulator_true_handled, nullptr, nullptr,
      G_TYPE_BOOLEAN, 0);

  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  gtk_binding_entry_add_signal(binding_set, GDK_F5, GdkModifierType(0), "reload", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_r, GDK_CONTROL_MASK, "reload", 0);
}

GtkWidget* dravik_properties_dialog_new(void) {
  return GTK_WIDGET(g_object_new(DRAVIK_TYPE_PROPERTIES_DIALOG, nullptr));
}

// Returns a borrowed pointer, or null with no file set; a caller that keeps it must take its own
// reference.
DravikFile* dravik_properties_dialog_get_file(DravikPropertiesDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_PROPERTIES_DIALOG(dialog), NULL);
  return dialog->priv->file.get();
}

void dravik_properties_dialog_set_file(DravikPropertiesDialog* dialog, DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_PROPERTIES_DIALOG(dialog));
  kal_return_if_fail(file == NULL || DRAVIK_IS_FILE(file));
  DravikPropertiesDialogPrivate* priv = dialog->priv;
  // Setting the same file again must not add a second watch or pair of handlers, and it sends no
  // notification.
  if (priv->file.get() == file) return;

  if (priv->file) {
    // The watch and the handlers are removed while the reference is still held, since dropping it
    // first could free the file under them. Each watch is paired with one unwatch.
    dravik_file_unwatch(priv->file.get());
    priv->file_changed.disconnect();
    priv->file_destroy.disconnect();
    priv->file.reset();
  }
  // Forgets which file the entry was set for, so the next refresh takes the new file's name even
  // if it equals the old one or the new file sits at the same address.
  priv->entry_file = nullptr;

  if (file != nullptr) {
    priv->file = kal::ref(file);
    dravik_file_watch(file);
    priv->file_changed =
        kal::Connection(file, g_signal_connect_swapped(file, "changed", G_CALLBACK(refresh), dialog));
    priv->file_destroy =
        kal::Connection(file, g_signal_connect_swapped(file, "destroy", G_CALLBACK(gtk_widget_destroy), dialog));
    refresh(dialog);
    add_provider_pages(dialog, file);
    // Hiding the chooser also hides its notebook tab. The other branch is needed because the same
    // dialog can move from a trashed file to an ordinary one.
    if (is_trashed(file))
      gtk_widget_hide(priv->permissions_chooser);
    else
      gtk_widget_show(priv->permissions_chooser);
  }
  // Comes last, once priv->file holds its final value: the bound choosers and the size label take
  // their file from this notification, and a null file clears theirs too.
  g_object_notify(G_OBJECT(dialog), "file");
}
