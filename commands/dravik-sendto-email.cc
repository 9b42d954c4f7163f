// "kalmora-sendto-email FILES...": attaches files to a new mail in the
// user's preferred mail program, optionally packed into one zip archive.
#include "commands/dravik-internal-commands.h"

#include <errno.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/reloc.h"
#include "config/velk-utils.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"

namespace {

// In bytes, and inclusive: run() sends a single file of 204800 bytes without asking, while one of
// 204801 bytes brings up the question. The limit plays no part when several files are selected.
constexpr guint64 kSizeThreshold = 204800;

// A selection made up entirely of these types is attached without asking, whatever its size.
const char* const kArchiveTypes[] = {
    "application/x-ar",       "application/x-arj",          "application/x-bzip",
    "application/x-bzip-compressed-tar", "application/x-compress", "application/x-compressed-tar",
    "application/x-deb",      "application/x-gtar",         "application/x-gzip",
    "application/x-lha",      "application/x-lhz",          "application/x-rar",
    "application/x-rar-compressed", "application/x-tar",    "application/x-zip",
    "application/x-zip-compressed", "application/zip",      "multipart/x-zip",
    "application/x-rpm",      "application/x-jar",          "application/x-java-archive",
    "application/x-lzop",     "application/x-zoo",          "application/x-cd-image",
};

// Compares the exact type name, so a type that is merely derived from or an alias of a listed one
// does not count.
bool is_archive(const DravikVfsInfo* info) {
  const gchar* name = dravik_vfs_mime_info_get_name(info->mime_info);
  for (const char* type : kArchiveTypes)
    if (strcmp(type, name) == 0) return true;
  return false;
}

// Blocks in its own main loop until the user closes the dialog. ERROR stays the caller's to free.
void sendto_email_error(const gchar* message, const GError* error) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s.",
                                             message);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s.",
                                           error != nullptr ? error->message : "");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// Takes the errno value as an argument because the calls made here and by callers can overwrite
// errno itself.
void errno_error(const gchar* message, int serrno) {
  GError* error = g_error_new_literal(G_FILE_ERROR, g_file_error_from_errno(serrno), g_strerror(serrno));
  sendto_email_error(message, error);
  g_error_free(error);
}

// kCancel leaves run() with nothing to attach, which ends the program with status 0.
enum class Choice { kCancel, kDirect, kCompress };

// Expects at least one file: a single one is named in the question, more are only counted.
Choice ask(const std::vector<DravikVfsInfo*>& infos) {
  guint n = guint(infos.size());
  GtkWidget* dialog;
  const gchar* compress_label;
  if (n == 1) {
    dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                    _("Send \"%s\" as compressed archive?"), infos[0]->display_name);
    compress_label = _("Send com_pressed");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        _("When sending a file via email, you can either choose to send the file directly, as is, or compress the "
          "file before attaching it to an email. It is highly recommended to compress large files before sending "
          "them."));
  } else {
    dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                    g_dngettext(GETTEXT_PACKAGE, "Send %d file as compressed archive?",
                                                "Send %d files as compressed archive?", n),
                                    int(n));
    compress_label = _("Send as _archive");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        _("When sending multiple files via email, you can either choose to send the files directly, attaching "
          "multiple files to an email, or send all files compressed into a single archive file and attach the "
          "archive. It is highly recommended to send multiple large files as archive."));
  }
  // GTK's predefined responses are all negative, so 0 (compress) and 1 (directly) cannot be
  // confused with Cancel or with the window being closed.
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, _("Send _directly"), 1,
                         compress_label, 0, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (response == 0) return Choice::kCompress;
  if (response == 1) return Choice::kDirect;
  // Reached by the Cancel button and also by Escape or closing the window, which give other
  // negative responses.
  return Choice::kCancel;
}

// Shared by compress() and its two main loop callbacks. It lives on the stack of compress(), so
// neither the timer nor the child watch may outlive that block.
struct ZipRun {
  GtkWidget* dialog;
  GtkWidget* progress;
  bool exited;  // the child watch has reaped zip
};

gboolean pulse(gpointer data) {
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<ZipRun*>(data)->progress));
  // TRUE keeps the timer going; it ends only when compress() removes it.
  return TRUE;
}

// Runs inside gtk_dialog_run() once zip has ended. It leaves the raw wait status on the dialog and
// then answers the dialog with YES, a response that no button gives, so compress() can tell the
// end of zip from a cancel.
void zip_exited(GPid pid, gint status, gpointer data) {
  auto* run = static_cast<ZipRun*>(data);
  run->exited = true;
  g_object_set_data(G_OBJECT(run->dialog), "dse-child-status", GINT_TO_POINTER(status));
  g_spawn_close_pid(pid);
  gtk_dialog_response(GTK_DIALOG(run->dialog), GTK_RESPONSE_YES);
}

// One item gives its name up to the last dot: "report.txt" becomes "report.zip" and "data.tar.gz"
// becomes "data.tar.zip". Several items take the name of the folder holding the first one, so
// files from "docs" give "docs.zip"; if that folder is the root, the first item's full name is
// used, as in "a.txt.zip".
std::string archive_name(const std::vector<DravikVfsInfo*>& infos) {
  if (infos.size() == 1) {
    std::string name = infos[0]->display_name;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".zip";
  }
  DravikVfsPath* parent = dravik_vfs_path_get_parent(infos[0]->path);
  if (parent == nullptr || dravik_vfs_path_is_root(parent)) return std::string(infos[0]->display_name) + ".zip";
  kal::GChars name(dravik_vfs_path_dup_display_name(parent));
  return std::string(name.get()) + ".zip";
}

// Packs the files; the archive's file URI, with its private folder in
// FOLDER_RETURN, or "" (the user saw why, or cancelled). Whatever goes
// wrong, no folder is left behind.
std::string compress(const std::vector<DravikVfsInfo*>& infos, std::string* folder_return) {
  guint n = guint(infos.size());
  // Private to the user and fresh: no selected file can share its name,
  // and no earlier archive is ever updated.
  std::string folder = std::string(g_get_tmp_dir()) + "/kalmora-sendto-email.XXXXXX";
  // g_mkdtemp() replaces the XXXXXX in place, so it needs a writable, null-terminated copy; the
  // real name is read back from it below.
  std::vector<char> buffer(folder.begin(), folder.end());
  buffer.push_back('\0');
  if (g_mkdtemp(buffer.data()) == nullptr) {
    errno_error(_("Failed to create temporary directory"), errno);
    return "";
  }
  folder = buffer.data();
  // The links live in a folder of their own beside the archive, so that a
  // file called like the archive cannot take its place.
  std::string links = folder + "/files";
  // From here on the private folder exists, so each failing exit has to remove it.
  if (g_mkdir(links.c_str(), 0700) != 0) {
    errno_error(_("Failed to create temporary directory"), errno);
    kal::remove_tree(folder);
    return "";
  }
  std::string archive = folder + "/" + archive_name(infos);

  std::vector<std::string> names;
  for (DravikVfsInfo* info : infos) {
    kal::GChars target(dravik_vfs_path_dup_local_name(info->path, nullptr));
    std::string name = dravik_vfs_path_get_name(info->path);
    std::string link = links + "/" + name;
    // Two selected files with the same name from different folders meet here: the second symlink()
    // fails with EEXIST, and the whole run stops with a message instead of packing only one of
    // them.
    if (!target || symlink(target.get(), link.c_str()) != 0) {
      // Saved before the message is built, since formatting may change errno. An item without a
      // local name never reached symlink(), so it is reported as ENOENT.
      int saved = target ? errno : ENOENT;
      kal::GChars message(g_strdup_printf(_("Failed to create symbolic link for \"%s\""), info->display_name));
      errno_error(message.get(), saved);
      kal::remove_tree(folder);
      return "";
    }
    names.push_back(name);
  }

  // Without "-y" zip follows the links and stores the files' contents. The "--" ends the options,
  // so that a file called "-x" is taken as a name.
  std::vector<gchar*> argv = {const_cast<gchar*>("zip"), const_cast<gchar*>("-q"), const_cast<gchar*>("-r"),
                              const_cast<gchar*>(archive.c_str()), const_cast<gchar*>("--")};
  // The pointers lead into the strings of names, so this loop has to wait until names is complete:
  // a later push_back could move the strings. The same holds for archive until zip is started.
  for (std::string& name : names) argv.push_back(const_cast<gchar*>(name.c_str()));
  argv.push_back(nullptr);

  GError* error = nullptr;
  GPid pid = 0;
  std::string result;
  // zip starts inside the links folder, so the bare names resolve and the entries carry no
  // temporary path. G_SPAWN_DO_NOT_REAP_CHILD is required for the child watch below; without it
  // the exit status would be lost.
  if (g_spawn_async(links.c_str(), argv.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                    nullptr, nullptr, &pid, &error)) {
    // Zeroed, so exited is false until zip_exited() runs.
    ZipRun run = {};
    run.dialog = gtk_dialog_new_with_buttons(_("Compressing files..."), nullptr, GTK_DIALOG_NO_SEPARATOR,
                                             GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(run.dialog), GTK_RESPONSE_CANCEL);
    gtk_window_set_default_size(GTK_WINDOW(run.dialog), 300, -1);
    GtkWidget* hbox = gtk_hbox_new(FALSE, 12);
    gtk_container_set_border_width(GTK_CONTAINER(hbox), 8);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(run.dialog))), hbox, TRUE, TRUE, 0);
    GtkWidget* image = gtk_image_new_from_icon_name("gnome-package", GTK_ICON_SIZE_DIALOG);
    gtk_misc_set_alignment(GTK_MISC(image), 0.5f, 0.0f);
    gtk_box_pack_start(GTK_BOX(hbox), image, FALSE, FALSE, 0);
    GtkWidget* vbox = gtk_vbox_new(FALSE, 12);
    gtk_box_pack_start(GTK_BOX(hbox), vbox, TRUE, TRUE, 0);
    GtkWidget* label = gtk_label_new(_("Compressing files..."));
    gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
    gtk_box_pack_start(GTK_BOX(vbox), label, FALSE, FALSE, 0);
    run.progress = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(vbox), run.progress, FALSE, FALSE, 0);
    gtk_widget_show_all(hbox);

    // Eight pulses a second. Neither callback can run before gtk_dialog_run() enters the main
    // loop, by which time the dialog is complete.
    guint timer = g_timeout_add(125, pulse, &run);
    guint watch = g_child_watch_add(pid, zip_exited, &run);
    gint response = gtk_dialog_run(GTK_DIALOG(run.dialog));
    // The timer uses both run and the progress bar, so it goes before either of them is destroyed.
    g_source_remove(timer);
    if (response == GTK_RESPONSE_YES) {
      gint status = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(run.dialog), "dse-child-status"));
      // A zip killed by a signal fails WIFEXITED and counts as a failure, just like a nonzero exit
      // status.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        kal::GChars uri(g_filename_to_uri(archive.c_str(), nullptr, nullptr));
        result = uri ? uri.get() : "";
      } else {
        g_set_error(&error, G_FILE_ERROR, G_FILE_ERROR_FAILED, _("ZIP command terminated with error %d"), status);
      }
    } else if (!run.exited) {
      // Stopped before it ended; once reaped, the process id may already
      // belong to somebody else, so only a running zip is signalled.
      g_source_remove(watch);
      // With the watch removed nobody else reaps the child, so it is done here. Waiting also keeps
      // zip from writing into the folder while it is being removed below.
      kill(pid, SIGQUIT);
      waitpid(pid, nullptr, 0);
      g_spawn_close_pid(pid);
    }
    // The exit status is stored on the dialog and so has to be read before this.
    gtk_widget_destroy(run.dialog);
  }

  if (!result.empty()) {
    // The archive stays for the mail program; the links are done.
    kal::remove_tree(links);
    *folder_return = folder;
    return result;
  }
  // An empty result without an error is a cancel, which needs no message. A failed start of zip
  // also arrives here, with the error set by g_spawn_async().
  if (error != nullptr) {
    kal::GChars message(
        g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "Failed to compress %d file", "Failed to compress %d files", n),
                        int(n)));
    sendto_email_error(message.get(), error);
    g_error_free(error);
  }
  kal::remove_tree(folder);
  return "";
}

// Loads all arguments first, then picks direct or compressed sending, builds the list of URIs and
// hands it to the mail program. Returns the exit status.
int run(const gchar* program, int argc, char** argv) {
  std::vector<DravikVfsInfo*> infos;
  // infos owns one reference per entry; each way out of run() calls this exactly once.
  auto release = [&infos]() {
    for (DravikVfsInfo* info : infos) dravik_vfs_info_unref(info);
  };
  for (int i = 1; i < argc; ++i) {
    GError* error = nullptr;
    DravikVfsPath* path = dravik_vfs_path_new(argv[i], &error);
    DravikVfsInfo* info = nullptr;
    // A path without a parent, the root of a file system, is refused. archive_name() also looks up
    // the parent of the first item.
    if (path != nullptr && dravik_vfs_path_get_parent(path) == nullptr)
      g_set_error_literal(&error, G_FILE_ERROR, g_file_error_from_errno(EFBIG), g_strerror(EFBIG));
    else if (path != nullptr)
      info = dravik_vfs_info_new_for_path(path, &error);
    if (path != nullptr) dravik_vfs_path_unref(path);
    // Covers a bad path, a refused root and a failed lookup alike, and relies on error being set
    // in each case. One bad argument stops everything before any dialog is shown.
    if (info == nullptr) {
      fprintf(stderr, "%s: Invalid argument \"%s\": %s\n", program, argv[i], error->message);
      g_error_free(error);
      release();
      return 1;
    }
    infos.push_back(info);
  }

  Choice choice = Choice::kDirect;
  bool has_folder = false;
  // A single folder among the items is enough to compress the whole selection, without a question.
  for (DravikVfsInfo* info : infos) has_folder = has_folder || info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY;
  if (has_folder) {
    choice = Choice::kCompress;
  } else {
    guint64 total = 0;
    size_t archives = 0;
    for (DravikVfsInfo* info : infos) {
      total += info->size;
      if (is_archive(info)) ++archives;
    }
    // Sent directly are one file within the limit or a selection of archives only. Two text files
    // of 1000 bytes each bring up the question, as there is more than one; two zip files of any
    // size do not.
    if (!((infos.size() == 1 && total <= kSizeThreshold) || archives == infos.size())) choice = ask(infos);
  }

  std::vector<std::string> attachments;
  std::string archive_folder;
  if (choice == Choice::kCompress) {
    std::string uri = compress(infos, &archive_folder);
    // An empty URI means that compress() was cancelled or has already told the user what failed.
    if (!uri.empty()) attachments.push_back(uri);
  } else if (choice == Choice::kDirect) {
    for (DravikVfsInfo* info : infos) {
      // A trashed file is attached from where it really is.
      kal::GChars local(dravik_vfs_path_dup_local_name(info->path, nullptr));
      // Without a local name the item's own URI is used.
      kal::GChars uri(local ? g_filename_to_uri(local.get(), nullptr, nullptr) : dravik_vfs_path_dup_uri(info->path));
      attachments.push_back(uri.get());
    }
  }
  // The attachments are copies, so the infos are no longer needed.
  release();

  // Cancelled, or the archive could not be made: no mail is composed, and the status is still 0.
  if (attachments.empty()) return 0;
  // Borrows the strings of attachments, which must stay unchanged until the mail call returns; the
  // list ends with a null pointer.
  std::vector<const gchar*> list;
  for (const std::string& a : attachments) list.push_back(a.c_str());
  list.push_back(nullptr);
  GError* error = nullptr;
  if (!dravik_vfs_compose_mail(nullptr, list.data(), &error)) {
    sendto_email_error(_("Failed to compose new email"), error);
    g_clear_error(&error);
    // Nobody will read the archive.
    if (!archive_folder.empty()) kal::remove_tree(archive_folder);
    return 1;
  }
  return 0;
}

}  // namespace

// Sets up relocation, translations, GTK and the file-system layer in that order, then leaves the
// work to run().
int dravik_sendto_email_main(int argc, char** argv) {
  const gchar* program = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : "kalmora-sendto-email";
  // Tested before GTK starts, so the usage text also appears without a display.
  if (argc < 2) {
    fprintf(stderr, "Usage: %s [FILES...]\n", program);
    return 1;
  }
  // Has to come before reloc_get_dir() is asked for the locale folder.
  reloc_init(program, RELOC_LIBEXECDIR);
  velk_textdomain(GETTEXT_PACKAGE, reloc_get_dir(RELOC_LOCALEDIR), "UTF-8");
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "%s: %s\n", program, _("Cannot open display"));
    return 1;
  }
  dravik_vfs_init();
  gtk_window_set_default_icon_name("internet-mail");

  int status;
  // gtk_init_check() takes GTK's own options out of argv, so argc may have dropped: with "--sync"
  // as the sole argument it goes from 2 to 1 and no file is left.
  if (argc < 2) {
    fprintf(stderr, "Usage: %s [FILES...]\n", program);
    status = 1;
  } else {
    status = run(program, argc, argv);
  }
  // Reached by both branches, so that each dravik_vfs_init() is paired with a shutdown.
  dravik_vfs_shutdown();
  return status;
}
