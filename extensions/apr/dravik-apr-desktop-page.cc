#include "extensions/apr/dravik-apr-desktop-page.h"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "extensions/apr/dravik-apr-private.h"
#include "vfs/dravik-vfs-init.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

const gchar kGroup[] = "Desktop Entry";

gchar* local_path(DravikxFileInfo* file) {
  kal::GChars uri(dravikx_file_info_get_uri(file));
  return g_filename_from_uri(uri.get(), nullptr, nullptr);
}

// Puts VALUE (taken) into the entry when it differs from what was shown.
void update_entry(GtkWidget* entry, gchar** remembered, gchar* value) {
  if (g_strcmp0(*remembered, value) == 0) {
    g_free(value);
    return;
  }
  gtk_entry_set_text(GTK_ENTRY(entry), value != nullptr ? value : "");
  g_free(*remembered);
  *remembered = value;
}

void set_button(DravikAprDesktopPage* desktop_page, GtkWidget* button, GKeyFile* key_file, const gchar* key) {
  GError* error = nullptr;
  gboolean active = g_key_file_get_boolean(key_file, kGroup, key, &error);
  if (error != nullptr) {
    active = FALSE;
    g_error_free(error);
  }
  g_signal_handlers_block_by_func(button, reinterpret_cast<gpointer>(dravik_apr_desktop_page_toggled), desktop_page);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
  g_signal_handlers_unblock_by_func(button, reinterpret_cast<gpointer>(dravik_apr_desktop_page_toggled),
                                    desktop_page);
}

void set_visible(GtkWidget* widget, gboolean visible) {
  if (visible)
    gtk_widget_show(widget);
  else
    gtk_widget_hide(widget);
}

void file_changed(DravikAprAbstractPage* abstract_page, DravikxFileInfo* file) {
  auto* page = DRAVIK_APR_DESKTOP_PAGE(abstract_page);
  kal::GChars filename(local_path(file));
  GKeyFile* key_file = g_key_file_new();
  if (!filename || !g_key_file_load_from_file(key_file, filename.get(), G_KEY_FILE_NONE, nullptr)) {
    g_key_file_free(key_file);
    dravikx_property_page_set_label(DRAVIKX_PROPERTY_PAGE(page), _("Unknown"));
    for (GtkWidget* widget : {page->description_entry, page->command_entry, page->url_entry, page->comment_entry,
                              page->snotify_button, page->terminal_button})
      gtk_widget_hide(widget);
    return;
  }

  kal::GChars type(g_key_file_get_string(key_file, kGroup, "Type", nullptr));
  const gchar* kind = type ? type.get() : "Application";
  if (g_strcmp0(kind, "Application") == 0)
    dravikx_property_page_set_label(DRAVIKX_PROPERTY_PAGE(page), _("Launcher"));
  else if (g_strcmp0(kind, "Link") == 0)
    dravikx_property_page_set_label(DRAVIKX_PROPERTY_PAGE(page), _("Link"));
  else
    dravikx_property_page_set_label(DRAVIKX_PROPERTY_PAGE(page), kind);

  gtk_widget_show(page->description_entry);
  gtk_widget_show(page->comment_entry);
  update_entry(page->description_entry, &page->description_text,
               g_key_file_get_locale_string(key_file, kGroup, "GenericName", nullptr, nullptr));
  update_entry(page->comment_entry, &page->comment_text,
               g_key_file_get_locale_string(key_file, kGroup, "Comment", nullptr, nullptr));

  gboolean application = g_strcmp0(kind, "Application") == 0;
  gboolean link = g_strcmp0(kind, "Link") == 0;
  if (application) {
    update_entry(page->command_entry, &page->command_text, g_key_file_get_string(key_file, kGroup, "Exec", nullptr));
    set_button(page, page->snotify_button, key_file, "StartupNotify");
    set_button(page, page->terminal_button, key_file, "Terminal");
  } else if (link) {
    update_entry(page->url_entry, &page->url_text, g_key_file_get_string(key_file, kGroup, "URL", nullptr));
  }
  set_visible(page->command_entry, application);
  set_visible(page->snotify_button, application);
  set_visible(page->terminal_button, application);
  set_visible(page->url_entry, link);
  g_key_file_free(key_file);

  gboolean writable = g_access(filename.get(), W_OK) == 0;
  for (GtkWidget* entry : {page->description_entry, page->command_entry, page->url_entry, page->comment_entry})
    gtk_editable_set_editable(GTK_EDITABLE(entry), writable);
  gtk_widget_set_sensitive(page->snotify_button, writable);
  gtk_widget_set_sensitive(page->terminal_button, writable);
}

GtkWidget* new_entry(DravikAprDesktopPage* page, const gchar* tooltip) {
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_tooltip_text(entry, tooltip);
  gtk_widget_set_no_show_all(entry, TRUE);
  g_signal_connect(entry, "activate", G_CALLBACK(dravik_apr_desktop_page_activated), page);
  g_signal_connect(entry, "focus-out-event", G_CALLBACK(dravik_apr_desktop_page_focus_out_event), page);
  return entry;
}

GtkWidget* new_check(DravikAprDesktopPage* page, const gchar* text, const gchar* tooltip) {
  GtkWidget* button = gtk_check_button_new_with_mnemonic(text);
  gtk_widget_set_tooltip_text(button, tooltip);
  gtk_widget_set_no_show_all(button, TRUE);
  g_signal_connect(button, "toggled", G_CALLBACK(dravik_apr_desktop_page_toggled), page);
  return button;
}

void attach(GtkTable* table, guint row, const gchar* caption_text, GtkWidget* control) {
  gtk_table_attach(table, control, 1, 2, row, row + 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 3);
  if (caption_text == nullptr) return;
  GtkWidget* caption = dravik_apr::caption(caption_text, control);
  gtk_widget_set_no_show_all(caption, TRUE);
  gtk_table_attach(table, caption, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 3);
  ruk_binding_new(control, "visible", caption, "visible");
}

}  // namespace

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikAprDesktopPage, dravik_apr_desktop_page, DRAVIK_APR_TYPE_ABSTRACT_PAGE, GTypeFlags(0))

static void dravik_apr_desktop_page_finalize(GObject* object) {
  auto* page = DRAVIK_APR_DESKTOP_PAGE(object);
  g_free(page->description_text);
  g_free(page->command_text);
  g_free(page->url_text);
  g_free(page->comment_text);
  G_OBJECT_CLASS(dravik_apr_desktop_page_parent_class)->finalize(object);
}

static void dravik_apr_desktop_page_class_init(DravikAprDesktopPageClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_apr_desktop_page_finalize;
  DRAVIK_APR_ABSTRACT_PAGE_CLASS(klass)->file_changed = file_changed;
}

static void dravik_apr_desktop_page_init(DravikAprDesktopPage* page) {
  gtk_container_set_border_width(GTK_CONTAINER(page), 12);

  GtkWidget* table = gtk_table_new(7, 2, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(table), 0);
  gtk_table_set_row_spacing(GTK_TABLE(table), 4, 24);
  gtk_container_add(GTK_CONTAINER(page), table);
  gtk_widget_show(table);
  GtkTable* t = GTK_TABLE(table);

  page->description_entry = new_entry(
      page, _("The generic name of the entry, for example \"Web Browser\" in case of Firefox."));
  attach(t, 0, _("Description:"), page->description_entry);
  page->command_entry = new_entry(page, _("The program to execute, possibly with arguments."));
  attach(t, 1, _("Command:"), page->command_entry);
  page->url_entry = new_entry(page, _("The URL to access."));
  attach(t, 2, _("URL:"), page->url_entry);
  page->comment_entry = new_entry(page, _("Tooltip for the entry, for example \"View sites on the Internet\" in "
                                          "case of Firefox. Should not be redundant with the name or the "
                                          "description."));
  attach(t, 3, _("Comment:"), page->comment_entry);

  page->snotify_button = new_check(page, _("Use _startup notification"),
                                   _("Select this option to enable startup notification when the command is run "
                                     "from the file manager or the menu. Not every application supports startup "
                                     "notification."));
  attach(t, 5, _("Options:"), page->snotify_button);
  page->terminal_button =
      new_check(page, _("Run in _terminal"), _("Select this option to run the command in a terminal window."));
  attach(t, 6, nullptr, page->terminal_button);
}

void dravik_apr_desktop_page_activated(GtkWidget* entry, DravikAprDesktopPage* desktop_page) {
  kal_return_if_fail(GTK_IS_ENTRY (entry));
  kal_return_if_fail(DRAVIK_APR_IS_DESKTOP_PAGE (desktop_page));
  if (gtk_editable_get_editable(GTK_EDITABLE(entry))) dravik_apr_desktop_page_save_widget(desktop_page, entry);
}

gboolean dravik_apr_desktop_page_focus_out_event(GtkWidget* entry, GdkEventFocus*,
                                                 DravikAprDesktopPage* desktop_page) {
  kal_return_val_if_fail(GTK_IS_ENTRY (entry), FALSE);
  kal_return_val_if_fail(DRAVIK_APR_IS_DESKTOP_PAGE (desktop_page), FALSE);
  if (gtk_editable_get_editable(GTK_EDITABLE(entry))) dravik_apr_desktop_page_save_widget(desktop_page, entry);
  return FALSE;
}

void dravik_apr_desktop_page_toggled(GtkWidget* button, DravikAprDesktopPage* desktop_page) {
  kal_return_if_fail(GTK_IS_TOGGLE_BUTTON (button));
  kal_return_if_fail(DRAVIK_APR_IS_DESKTOP_PAGE (desktop_page));
  dravik_apr_desktop_page_save_widget(desktop_page, button);
}

void dravik_apr_desktop_page_save_widget(DravikAprDesktopPage* desktop_page, GtkWidget* widget) {
  kal_return_if_fail(DRAVIK_APR_IS_DESKTOP_PAGE (desktop_page));
  kal_return_if_fail(GTK_IS_WIDGET (widget));
  DravikxFileInfo* file = dravik_apr_abstract_page_get_file(DRAVIK_APR_ABSTRACT_PAGE(desktop_page));
  if (file == nullptr) return;
  kal::GChars filename(local_path(file));
  if (!filename) return;

  const gchar* key = nullptr;
  gboolean localized = FALSE;
  kal::GChars value;
  auto take_text = [&](gchar** remembered) {
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(widget));
    g_free(*remembered);
    *remembered = g_strdup(text);
    value.reset(g_strdup(text));
  };
  if (widget == desktop_page->description_entry) {
    take_text(&desktop_page->description_text);
    key = "GenericName";
    localized = TRUE;
  } else if (widget == desktop_page->comment_entry) {
    take_text(&desktop_page->comment_text);
    key = "Comment";
    localized = TRUE;
  } else if (widget == desktop_page->command_entry) {
    take_text(&desktop_page->command_text);
    key = "Exec";
  } else if (widget == desktop_page->url_entry) {
    take_text(&desktop_page->url_text);
    key = "URL";
  } else if (widget == desktop_page->snotify_button || widget == desktop_page->terminal_button) {
    key = widget == desktop_page->snotify_button ? "StartupNotify" : "Terminal";
    value.reset(g_strdup(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "true" : "false"));
  } else {
    return;
  }

  // The layer's writer changes the one key and replaces the file whole, so
  // a failed write leaves the old entry as it was.
  kal::Error error;
  if (dravik_vfs_desktop_file_set_string(filename.get(), key, value.get(), localized, error.out())) return;

  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(desktop_page));
  GtkWindow* parent = (toplevel != nullptr && ruk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel))
                          ? GTK_WINDOW(toplevel)
                          : nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, _("Failed to save \"%s\"."),
                                             kal::GChars(g_filename_display_name(filename.get())).get());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s.", error.message());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}
