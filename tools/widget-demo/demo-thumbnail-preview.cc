// Page "thumbnail-preview": the file-chooser preview, alone or in a chooser.
#include <string>

#include "tools/widget-demo/demo.h"
#include "widgets/ruk-thumbnail-preview.h"

namespace {

// Shows the thumbnail preview either attached to a file chooser or on its own. With --chooser the
// function returns early and the options for separate previews, such as --files and --uri, are not
// read. Otherwise previews are packed left to right: the --files paths first, then --file, then
// --uri. Paths are turned into URIs, so both kinds of input end in the same add step.
GtkWidget* build(const kal::demo::Options& options) {
  if (options.get_bool("chooser")) {
    GtkWidget* chooser = gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_OPEN);
    if (options.has("folder")) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), options.get("folder").c_str());
    ruk_gtk_file_chooser_add_thumbnail_preview(GTK_FILE_CHOOSER(chooser));
    // Selected after the preview is attached, so the preview is already in place when the
    // selection changes.
    if (options.has("file")) gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), options.get("file").c_str());
    return chooser;
  }

  // One preview per given file or URI side by side (--file=A --uri=B, or
  // several paths separated by ":" in --files).
  GtkWidget* box = gtk_hbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  auto add = [&](const char* uri) {
    GtkWidget* preview = ruk_thumbnail_preview_new();
    ruk_thumbnail_preview_set_uri(RUK_THUMBNAIL_PREVIEW(preview), uri);
    gtk_box_pack_start(GTK_BOX(box), preview, FALSE, FALSE, 0);
  };
  auto add_file = [&](const std::string& path) {
    // The conversion needs an absolute path. For a relative one it returns NULL, and add then sets
    // a NULL URI, just as --empty does.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    add(uri);
    g_free(uri);
  };
  if (options.has("files")) {
    gchar** paths = g_strsplit(options.get("files").c_str(), ":", -1);
    // Empty pieces are skipped: "/a::/b" gives two previews, not three.
    for (gchar** p = paths; *p != nullptr; ++p)
      if (**p != '\0') add_file(*p);
    g_strfreev(paths);
  }
  if (options.has("file")) add_file(options.get("file"));
  if (options.has("uri")) add(options.get("uri").c_str());
  // Defaults to true when no input was given, so the page is not blank. An explicit --empty adds
  // the NULL preview next to the others.
  if (options.get_bool("empty", !options.has("files") && !options.has("file") && !options.has("uri"))) add(nullptr);
  return box;
}

}  // namespace

KAL_DEMO_PAGE("thumbnail-preview",
              "[--file=PATH] [--files=PATH:PATH...] [--uri=URI] [--empty] [--chooser [--folder=DIR]]", build);
