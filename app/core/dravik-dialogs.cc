/*
 * Builds modal message and prompt dialogs, plus an about box that stays open beside the caller's
 * work. The error, question and launcher dialogs share message_dialog_new, and both rename calls
 * share run_rename_prompt. Apart from the about box, each dialog is built, blocks in
 * gtk_dialog_run and is destroyed before its function returns. Job answers travel as the button's
 * response id: positive ids are job response values, and GTK's own negative ids mean cancel. The
 * two split functions cut a job's message into headline and detail before it is shown.
 */
#include "app/core/dravik-dialogs.h"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-util.h"
#include "config/kal-holders.h"
#include "config/reloc.h"
#include "config/velk-utils.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"
#include "widgets/ruk-icon-names.h"

namespace {

// A message dialog on top of PARENT's window, or on its screen when it has
// none. The texts are plain: no file name is ever read as markup.
GtkWidget* message_dialog_new(gpointer parent, GtkMessageType type, GtkButtonsType buttons, const gchar* primary,
                              const gchar* secondary) {
  GtkWindow* window = nullptr;
  GdkScreen* screen = dravik_util_parse_parent(parent, &window);
  // The fixed "%s" keeps a percent sign in a file name from being taken as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(window, GtkDialogFlags(GTK_DIALOG_DESTROY_WITH_PARENT | GTK_DIALOG_MODAL),
                                             type, buttons, "%s", primary);
  // A dialog with a window takes its screen from that window, so only a bare screen has to be set
  // by hand.
  if (window == nullptr && screen != nullptr) gtk_window_set_screen(GTK_WINDOW(dialog), screen);
  // Both NULL and empty mean no detail text, which covers the two ways the split functions report
  // that there is none.
  if (secondary != nullptr && *secondary != '\0')
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary);
  return dialog;
}

const gchar* skip_blanks(const gchar* text) {
  while (g_ascii_isspace(*text)) ++text;
  return text;
}

// Both rename operations: with FILE its icon beside the entry, with
// PRESELECT above 0 that many leading characters selected.
gchar* run_rename_prompt(GtkWindow* parent, DravikFile* file, const gchar* text, glong preselect) {
  kal::GChars title(g_strdup_printf(_("Rename \"%s\""), text));
  GtkWidget* dialog = gtk_dialog_new_with_buttons(title.get(), parent,
                                                  GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT |
                                                                 GTK_DIALOG_NO_SEPARATOR),
                                                  GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, _("_Rename"), GTK_RESPONSE_OK,
                                                  nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 300, -1);

  GtkWidget* table = gtk_table_new(2, 2, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 3);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), table, TRUE, TRUE, 0);
  gtk_widget_show(table);

  if (file != nullptr) {
    // A NULL icon is accepted by gtk_image_new_from_pixbuf and gives an empty image. The image
    // holds its own reference, so the holder may drop this one at the end of the block.
    auto icon = kal::adopt(_dravik_seam_load_file_icon(gtk_widget_get_screen(dialog), file, 48));
    GtkWidget* image = gtk_image_new_from_pixbuf(icon.get());
    gtk_misc_set_padding(GTK_MISC(image), 6, 6);
    gtk_table_attach(GTK_TABLE(table), image, 0, 1, 0, 2, GTK_FILL, GTK_FILL, 0, 0);
    gtk_widget_show(image);
  }

  GtkWidget* label = gtk_label_new(_("Enter the new name:"));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), label, 1, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  gtk_widget_show(label);

  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_table_attach(GTK_TABLE(table), entry, 1, 2, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  gtk_widget_show(entry);

  gtk_entry_set_text(GTK_ENTRY(entry), text);
  if (preselect > 0) {
    // Focus is taken before selecting because gaining it may select the whole entry. PRESELECT
    // counts characters, as gtk_editable_select_region does.
    gtk_widget_grab_focus(entry);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, gint(preselect));
  }

  gchar* result = nullptr;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    gtk_widget_hide(dialog);
    const gchar* new_text = gtk_entry_get_text(GTK_ENTRY(entry));
    // The entry owns new_text, so it is copied before the dialog is destroyed. An unchanged text
    // gives NULL just as Cancel does, and the rename of a file then stops without touching it.
    if (std::strcmp(new_text, text) != 0) result = g_strdup(new_text);
  }
  gtk_widget_destroy(dialog);
  return result;
}

// The about box's own image when the installed logo is missing: a folder
// drawn in the colours of the product.
GdkPixbuf* builtin_logo() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 96);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.78, 0.55, 0.16);
  cairo_rectangle(cr, 8, 18, 36, 14);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.93, 0.71, 0.26);
  // The body covers y 26 to 82 and so overlaps the tab, which ends at y 32; it must be drawn
  // second to hide the tab's lower edge.
  cairo_rectangle(cr, 8, 26, 80, 56);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.20, 0.36, 0.60);
  cairo_set_line_width(cr, 6);
  cairo_move_to(cr, 36, 38);
  cairo_line_to(cr, 36, 72);
  cairo_move_to(cr, 60, 38);
  cairo_line_to(cr, 38, 55);
  cairo_line_to(cr, 60, 72);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // Cairo may hold back drawing, so it has to be flushed before the pixels are read directly.
  cairo_surface_flush(surface);

  // Cairo keeps premultiplied native-endian words, GdkPixbuf plain RGBA.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 96, 96);
  const guchar* src = cairo_image_surface_get_data(surface);
  // Either library may pad its rows, so each row address uses that buffer's own stride instead of
  // 96 * 4.
  int src_stride = cairo_image_surface_get_stride(surface);
  guchar* dst = gdk_pixbuf_get_pixels(pixbuf);
  int dst_stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      guint32 word;
      std::memcpy(&word, src + y * src_stride + x * 4, 4);
      // The word holds alpha in bits 24 to 31, then red, green and blue; the shifts 16, 8 and 0
      // below pick them in the order GdkPixbuf stores them.
      guint alpha = word >> 24;
      guchar* out = dst + y * dst_stride + x * 4;
      for (int c = 0; c < 3; ++c) {
        guint value = (word >> (16 - 8 * c)) & 0xff;
        // Undoes the premultiplication: a stored 64 at alpha 128 becomes 64 * 255 / 128 = 127. A
        // fully transparent pixel is written as 0, which also avoids dividing by zero.
        out[c] = guchar(alpha != 0 ? value * 255 / alpha : 0);
      }
      out[3] = guchar(alpha);
    }
  }
  cairo_surface_destroy(surface);
  return pixbuf;
}

// One file's line of the replace question.
GtkWidget* file_info_label(DravikFile* file, DravikDateStyle date_style) {
  // The label copies the text, so the three strings may be freed on return. gtk_label_new reads no
  // markup.
  kal::GChars size(dravik_file_get_size_string(file));
  kal::GChars date(dravik_file_get_date_string(file, DRAVIK_FILE_DATE_MODIFIED, date_style));
  kal::GChars text(g_strdup_printf("%s %s\n%s %s", _("Size:"), size.get(), _("Modified:"), date.get()));
  GtkWidget* label = gtk_label_new(text.get());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  return label;
}

GtkWidget* file_icon_image(GdkScreen* screen, DravikFile* file) {
  auto icon = kal::adopt(_dravik_seam_load_file_icon(screen, file, 48));
  GtkWidget* image = gtk_image_new_from_pixbuf(icon.get());
  gtk_misc_set_padding(GTK_MISC(image), 6, 6);
  return image;
}

GtkWidget* wide_label(const gchar* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  return label;
}

}  // namespace

// FORMAT must leave out the closing full stop, as one is added here: "Failed to open" is shown as
// "Failed to open.". ERROR may be NULL, and then no detail text appears.
void dravik_dialogs_show_error(gpointer parent, const GError* error, const gchar* format, ...) {
  va_list args;
  va_start(args, format);
  kal::GChars formatted(g_strdup_vprintf(format, args));
  va_end(args);

  kal::GChars primary(g_strdup_printf("%s.", formatted.get()));
  kal::GChars secondary(error != nullptr ? g_strdup_printf("%s.", error->message) : nullptr);
  GtkWidget* dialog = message_dialog_new(parent, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, primary.get(), secondary.get());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

gchar* _dravik_dialogs_help_file(const gchar* data_dir, const gchar* locale, const gchar* page) {
  std::string whole = locale;
  // Without an underscore find returns npos and substr keeps the whole string. "de_DE.UTF-8" tries
  // "de_DE.UTF-8", "de" and "C"; plain "de" tries "de" twice, then "C".
  std::string language = whole.substr(0, whole.find('_'));
  const std::string attempts[] = {whole, language, "C"};
  for (size_t i = 0; i < std::size(attempts); ++i) {
    kal::GChars file(g_strconcat(data_dir, "/doc/Kalmora/html/", attempts[i].c_str(), "/", page, ".html", nullptr));
    // release hands this string to the caller; the paths that failed are freed as the loop goes
    // on.
    if (g_access(file.get(), R_OK) == 0) return file.release();
  }
  return nullptr;
}

void dravik_dialogs_show_help(gpointer parent, const gchar* page, const gchar* anchor) {
  GdkScreen* screen = dravik_util_parse_parent(parent, nullptr);
  if (page == nullptr) page = "index";
  // A NULL second argument only asks for the current locale. The result must not be NULL further
  // on, because the lookup builds a std::string from it.
  const gchar* locale = std::setlocale(LC_ALL, nullptr);
  if (locale == nullptr) locale = "C";
  kal::GChars file(_dravik_dialogs_help_file(reloc_get_dir(RELOC_DATADIR), locale, page));
  if (!file) {
    // Installations often leave the manual out: say so rather than do nothing.
    kal::GChars folder(g_build_filename(reloc_get_dir(RELOC_DATADIR), "doc", "Kalmora", "html", nullptr));
    kal::Error missing;
    g_set_error(missing.out(), G_FILE_ERROR, G_FILE_ERROR_NOENT, _("The page \"%s\" was not found in %s"), page,
                folder.get());
    dravik_dialogs_show_error(parent, missing.get(), "%s", _("The Kalmora manual is not installed"));
    return;
  }
  // The anchor is added after the lookup, which tests for a real file and would not find
  // "page.html#anchor". g_strconcat reads the old string before reset frees it.
  if (anchor != nullptr) file.reset(g_strconcat(file.get(), "#", anchor, nullptr));
  dravik_vfs_mime_open_URI_as(file.get(), screen, "WebBrowser");
}

gchar* dravik_dialogs_show_rename(GtkWindow* parent, const gchar* text) {
  return run_rename_prompt(parent, nullptr, text, 0);
}

gboolean dravik_dialogs_show_rename_file(GtkWindow* parent, DravikFile* file) {
  // The prompt runs a nested main loop in which other holders may let go of the file, so a
  // reference is kept until the end.
  auto hold = kal::ref(file);
  // A copy, since the old name is still needed for the error message after the rename attempt.
  std::string old_name = file->info->display_name;
  glong preselect = 0;
  // Folders get no preselection: a dot there is treated as part of the name. For files,
  // "notes.txt" gives 5, and ".profile" gives 0, which sets no selection.
  if (!dravik_file_is_directory(file)) {
    const gchar* dot = std::strrchr(old_name.c_str(), '.');
    if (dot != nullptr) preselect = g_utf8_pointer_to_offset(old_name.c_str(), dot);
  }
  kal::GChars new_name(run_rename_prompt(parent, file, old_name.c_str(), preselect));
  if (!new_name) return FALSE;
  kal::Error error;
  if (dravik_file_rename(file, new_name.get(), error.out())) return TRUE;
  dravik_dialogs_show_error(parent, error.get(), _("Failed to rename \"%s\""), old_name.c_str());
  return FALSE;
}

void dravik_dialogs_show_about(GtkWindow* parent, const gchar* name, const gchar* format, ...) {
  static const gchar* authors[] = {"The Kalmora developers", nullptr};
  static const gchar* artists[] = {"The Kalmora artists", nullptr};
  static const gchar* documenters[] = {"The Kalmora documentation team", nullptr};

  va_list args;
  va_start(args, format);
  kal::GChars comments(g_strdup_vprintf(format, args));
  va_end(args);

  kal::GChars logo_file(g_strconcat(reloc_get_dir(RELOC_DATADIR), "/pixmaps/Kalmora/Kalmora-about-logo.png", nullptr));
  auto logo = kal::adopt(gdk_pixbuf_new_from_file(logo_file.get(), nullptr));
  if (!logo) logo = kal::adopt(builtin_logo());

  GtkWidget* dialog = gtk_about_dialog_new();
  GtkAboutDialog* about = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(about, name);
  gtk_about_dialog_set_version(about, KAL_VERSION);
  // The about dialog copies the texts and takes its own reference to the logo, so the holders may
  // release theirs while the box is still open.
  gtk_about_dialog_set_comments(about, comments.get());
  gtk_about_dialog_set_logo(about, logo.get());
  gtk_about_dialog_set_license(about, velk_get_license_text(1));
  gtk_about_dialog_set_translator_credits(about, _("translator-credits"));
  gtk_about_dialog_set_authors(about, authors);
  gtk_about_dialog_set_artists(about, artists);
  gtk_about_dialog_set_documenters(about, documenters);
  gtk_about_dialog_set_copyright(about, "Copyright \xc2\xa9 The Kalmora developers");
  gtk_about_dialog_set_website(about, "https://kalmora.example.org/");
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  // Nothing waits for this box, so its own response, closing included, has to destroy it.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// Both outputs are always newly allocated. "Copy failed: Try again?" becomes "Copy failed." and
// "Try again?"; a ": " anywhere wins over a blank line, and texts split at a blank line get no
// added stop.
void _dravik_dialogs_split_question(const gchar* message, gchar** primary, gchar** secondary) {
  if (const gchar* colon = std::strstr(message, ": ")) {
    kal::GChars head(g_strndup(message, colon - message));
    *primary = g_strconcat(head.get(), ".", nullptr);
    *secondary = g_strdup(skip_blanks(colon + 2));
  } else if (const gchar* blank = std::strstr(message, "\n\n")) {
    *primary = g_strndup(message, blank - message);
    *secondary = g_strdup(skip_blanks(blank + 2));
  } else {
    *primary = g_strdup(message);
    *secondary = g_strdup("");
  }
}

// "Cannot open: No such file" becomes "Cannot open." and "No such file.", and a detail that
// already ends in a stop gets no second one. Without a usable ": " the message stays whole and the
// second output is NULL.
void _dravik_dialogs_split_error(const gchar* message, gchar** primary, gchar** secondary) {
  const gchar* colon = std::strstr(message, ": ");
  // A message that starts with ": " has nothing to put before the stop.
  if (colon != nullptr && colon > message) {
    kal::GChars head(g_strndup(message, colon - message));
    *primary = g_strconcat(head.get(), ".", nullptr);
    const gchar* rest = skip_blanks(colon + 2);
    *secondary = g_str_has_suffix(rest, ".") ? g_strdup(rest) : g_strconcat(rest, ".", nullptr);
  } else {
    *primary = g_strdup(message);
    *secondary = nullptr;
  }
}

DravikVfsJobResponse dravik_dialogs_show_job_ask(GtkWindow* parent, const gchar* question,
                                                 DravikVfsJobResponse choices) {
  struct Button {
    DravikVfsJobResponse response;
    const gchar* label;
    gint id;
  };
  // The order here is both the order in which buttons are added and the order in which the default
  // is chosen. All but Cancel use their response bit as id, so the answer needs no second table.
  static const Button buttons[] = {
      {DRAVIK_VFS_JOB_RESPONSE_CANCEL, N_("_Cancel"), GTK_RESPONSE_CANCEL},
      {DRAVIK_VFS_JOB_RESPONSE_NO_ALL, N_("N_o to all"), DRAVIK_VFS_JOB_RESPONSE_NO_ALL},
      {DRAVIK_VFS_JOB_RESPONSE_RETRY, N_("_Retry"), DRAVIK_VFS_JOB_RESPONSE_RETRY},
      {DRAVIK_VFS_JOB_RESPONSE_NO, N_("_No"), DRAVIK_VFS_JOB_RESPONSE_NO},
      {DRAVIK_VFS_JOB_RESPONSE_YES_ALL, N_("Yes to _all"), DRAVIK_VFS_JOB_RESPONSE_YES_ALL},
      {DRAVIK_VFS_JOB_RESPONSE_YES, N_("_Yes"), DRAVIK_VFS_JOB_RESPONSE_YES},
      {DRAVIK_VFS_JOB_RESPONSE_REPLACE, N_("_Replace"), DRAVIK_VFS_JOB_RESPONSE_REPLACE},
  };

  gchar* primary = nullptr;
  gchar* secondary = nullptr;
  _dravik_dialogs_split_question(question, &primary, &secondary);
  kal::GChars primary_text(primary), secondary_text(secondary);

  GtkWidget* dialog = message_dialog_new(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, primary, secondary);
  // Each button added moves the default on, so the last one that is not Replace keeps it: Cancel,
  // No and Yes leave it on Yes, while Cancel and Replace leave it on Cancel.
  for (const Button& button : buttons) {
    if ((choices & button.response) == 0) continue;
    gtk_dialog_add_button(GTK_DIALOG(dialog), _(button.label), button.id);
    // Enter must never destroy a file: an explicit replace is never the
    // default, the button before it is.
    if (button.response != DRAVIK_VFS_JOB_RESPONSE_REPLACE)
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), button.id);
  }
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Cancel and closing the window give negative GTK ids, which are no response bits.
  return response > 0 ? DravikVfsJobResponse(response) : DRAVIK_VFS_JOB_RESPONSE_CANCEL;
}

DravikVfsJobResponse dravik_dialogs_show_job_ask_replace(GtkWindow* parent, DravikVfsInfo* src_info,
                                                         DravikVfsInfo* dst_info) {
  auto src_file = kal::adopt(dravik_file_get_for_info(src_info));
  auto dst_file = kal::adopt(dravik_file_get_for_info(dst_info));
  DravikDateStyle date_style = DRAVIK_DATE_STYLE_SIMPLE;
  {
    auto preferences = kal::adopt(dravik_preferences_get_default());
    g_object_get(preferences.get(), "misc-date-style", &date_style, nullptr);
  }

  // Skip, Replace All and Replace carry NO, YES_ALL and YES as ids, which lets the response be
  // returned by a plain cast.
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      _("Confirm to replace files"), parent,
      GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT | GTK_DIALOG_NO_SEPARATOR), GTK_STOCK_CANCEL,
      GTK_RESPONSE_CANCEL, _("_Skip"), DRAVIK_VFS_JOB_RESPONSE_NO, _("Replace _All"), DRAVIK_VFS_JOB_RESPONSE_YES_ALL,
      _("_Replace"), DRAVIK_VFS_JOB_RESPONSE_YES, nullptr);
  // Used only where GTK's alternative button order is switched on; the list of ids ends with -1.
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), DRAVIK_VFS_JOB_RESPONSE_YES,
                                          DRAVIK_VFS_JOB_RESPONSE_YES_ALL, DRAVIK_VFS_JOB_RESPONSE_NO,
                                          GTK_RESPONSE_CANCEL, -1);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), DRAVIK_VFS_JOB_RESPONSE_YES);
  GdkScreen* screen = gtk_widget_get_screen(parent != nullptr ? GTK_WIDGET(parent) : dialog);
  if (parent == nullptr) gtk_window_set_screen(GTK_WINDOW(dialog), screen);

  // Column 0 holds the copy icon, and columns 1 and 2 the rest. Rows 2 and 4 show the existing
  // file and then the new one, matching the sentence split around them.
  GtkWidget* table = gtk_table_new(5, 3, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 10);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 5);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), table, TRUE, TRUE, 0);

  const auto fill = GtkAttachOptions(GTK_EXPAND | GTK_FILL);
  // GTK's own copy icon where the theme has none of its own, never a broken image.
  const gchar* copy_icon =
      ruk_icon_names_resolve(gtk_icon_theme_get_for_screen(gtk_widget_get_screen(dialog)), "stock_folder-copy");
  GtkWidget* image = copy_icon != nullptr ? gtk_image_new_from_icon_name(copy_icon, GTK_ICON_SIZE_BUTTON)
                                          : gtk_image_new_from_stock(GTK_STOCK_COPY, GTK_ICON_SIZE_BUTTON);
  gtk_misc_set_alignment(GTK_MISC(image), 0.5f, 0.0f);
  gtk_misc_set_padding(GTK_MISC(image), 6, 6);
  gtk_table_attach(GTK_TABLE(table), image, 0, 1, 0, 1, GTK_FILL, GTK_FILL, 0, 0);

  kal::GChars headline(g_strdup_printf(_("This folder already contains a file \"%s\"."), dst_info->display_name));
  GtkWidget* label = wide_label(headline.get());
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_big());
  gtk_table_attach(GTK_TABLE(table), label, 1, 3, 0, 1, fill, GTK_FILL, 0, 0);

  label = wide_label(C_("ReplaceDialogPart1", "Do you want to replace the existing file"));
  gtk_table_attach(GTK_TABLE(table), label, 1, 3, 1, 2, fill, GTK_FILL, 0, 0);

  gtk_table_attach(GTK_TABLE(table), file_icon_image(screen, dst_file.get()), 1, 2, 2, 3, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), file_info_label(dst_file.get(), date_style), 2, 3, 2, 3, fill, GTK_FILL, 0, 0);

  label = wide_label(C_("ReplaceDialogPart2", "with the following file?"));
  gtk_table_attach(GTK_TABLE(table), label, 1, 3, 3, 4, fill, GTK_FILL, 0, 0);

  gtk_table_attach(GTK_TABLE(table), file_icon_image(screen, src_file.get()), 1, 2, 4, 5, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), file_info_label(src_file.get(), date_style), 2, 3, 4, 5, fill, GTK_FILL, 0, 0);
  // None of the children was shown on its own, so this call must come after the last attach.
  gtk_widget_show_all(table);

  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response < 0 ? DRAVIK_VFS_JOB_RESPONSE_CANCEL : DravikVfsJobResponse(response);
}

DravikDialogsLaunchAnswer dravik_dialogs_confirm_launcher(gpointer parent, const gchar* file_name,
                                                          const gchar* command) {
  // The launcher's own Name and Icon are whatever its author chose (a
  // folder called "Holiday Photos"): the question shows the file name and
  // what would run.
  kal::GChars primary(g_strdup_printf(_("Launch \"%s\"?"), file_name));
  kal::GChars secondary(g_strdup_printf(_("This launcher is not in an applications folder and has not been marked as "
                                          "trusted. Launching it runs:\n\n%s\n\nLaunch it only if you trust where it "
                                          "came from."),
                                        command));
  GtkWidget* dialog = message_dialog_new(parent, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, primary.get(), secondary.get());
  // These ids are the positive enum values 2 and 1, so they cannot collide with GTK's negative
  // ones.
  gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Mark as trusted"), DRAVIK_DIALOGS_LAUNCH_TRUST);
  gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Launch anyway"), DRAVIK_DIALOGS_LAUNCH_ANYWAY);
  gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Only the two explicit answers are passed on; Cancel, Escape and closing the window all end as
  // DRAVIK_DIALOGS_LAUNCH_CANCEL.
  if (response == DRAVIK_DIALOGS_LAUNCH_TRUST || response == DRAVIK_DIALOGS_LAUNCH_ANYWAY)
    return DravikDialogsLaunchAnswer(response);
  return DRAVIK_DIALOGS_LAUNCH_CANCEL;
}

// ERROR must not be NULL here, unlike in dravik_dialogs_show_error, because its message is read at
// once.
void dravik_dialogs_show_job_error(GtkWindow* parent, const GError* error) {
  gchar* primary = nullptr;
  gchar* secondary = nullptr;
  _dravik_dialogs_split_error(error->message, &primary, &secondary);
  kal::GChars primary_text(primary), secondary_text(secondary);

  GtkWidget* dialog = message_dialog_new(parent, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, primary, secondary);
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CLOSE, GTK_RESPONSE_CANCEL);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}
