// The file-chooser preview panel and the look-ups of the shared thumbnail
// cache ($XDG_CACHE_HOME/thumbnails/normal and large; the old
// ~/.thumbnails is still read).
#include "widgets/ruk-thumbnail-preview.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/velk-utils.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-md5.h"
#include "widgets/ruk-pixbuf.h"
#include "widgets/ruk-utils.h"

namespace {

// The cache file of a URI at a size: <cache>/thumbnails/<normal|large>/<md5>.png,
// with OLD <home>/.thumbnails/... instead.
gchar* thumbnail_file_for_uri(const gchar* uri, gint size, bool old = false) {
  kal::GChars md5(ruk_str_get_md5_str(uri));
  kal::GChars base(g_strconcat(md5.get(), ".png", nullptr));
  const gchar* folder = size == RUK_THUMBNAIL_SIZE_NORMAL ? "normal" : "large";
  if (old) return g_build_filename(velk_get_homedir(), ".thumbnails", folder, base.get(), nullptr);
  const gchar* cache = g_getenv("XDG_CACHE_HOME");
  if (cache != nullptr && g_path_is_absolute(cache))
    return g_build_filename(cache, "thumbnails", folder, base.get(), nullptr);
  return g_build_filename(velk_get_homedir(), ".cache", "thumbnails", folder, base.get(), nullptr);
}

void set_errno_error(GError** error, int code) {
  g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(code), g_strerror(code));
}

// The cached thumbnail when it belongs to the URI (and, when mtime is not
// negative, to that modification time).
GdkPixbuf* load_valid_thumbnail(const gchar* thumbnail_file, const gchar* uri, gint64 mtime, GError** error) {
  auto pixbuf = kal::adopt(gdk_pixbuf_new_from_file(thumbnail_file, error));
  if (!pixbuf) return nullptr;
  const gchar* thumb_uri = gdk_pixbuf_get_option(pixbuf.get(), "tEXt::Thumb::URI");
  const gchar* thumb_mtime = gdk_pixbuf_get_option(pixbuf.get(), "tEXt::Thumb::MTime");
  if (thumb_uri != nullptr && thumb_mtime != nullptr && strcmp(thumb_uri, uri) == 0 &&
      (mtime < 0 || g_ascii_strtoull(thumb_mtime, nullptr, 10) == guint64(mtime)))
    return pixbuf.release();
  set_errno_error(error, ENOENT);
  return nullptr;
}

gboolean write_to_fd(const gchar* buf, gsize count, GError** error, gpointer data) {
  if (kal::write_all(GPOINTER_TO_INT(data), buf, count)) return TRUE;
  set_errno_error(error, errno);
  return FALSE;
}

// Writes the thumbnail through a temporary file and a rename, so readers
// of the cache never see a partial file.
gboolean store_thumbnail(GdkPixbuf* pixbuf, const gchar* uri, gint64 mtime, const gchar* thumbnail_file,
                         GError** error) {
  kal::GChars dir(g_path_get_dirname(thumbnail_file));
  if (!velk_mkdirhier(dir.get(), 0700, error)) return FALSE;

  kal::GChars temp(g_strconcat(thumbnail_file, ".XXXXXX", nullptr));
  kal::Fd fd(g_mkstemp(temp.get()));
  if (!fd) {
    set_errno_error(error, errno);
    return FALSE;
  }
  kal::GChars mtime_text(g_strdup_printf("%lu", gulong(mtime)));
  gboolean ok = gdk_pixbuf_save_to_callback(pixbuf, write_to_fd, GINT_TO_POINTER(fd.get()), "png", error,
                                            "tEXt::Thumb::URI", uri, "tEXt::Thumb::MTime", mtime_text.get(),
                                            "tEXt::Software", "Kalmora " KAL_VERSION, nullptr);
  if (!fd.close() && ok) {
    set_errno_error(error, errno);
    ok = FALSE;
  }
  if (ok && g_rename(temp.get(), thumbnail_file) != 0) {
    set_errno_error(error, errno);
    ok = FALSE;
  }
  if (!ok) g_unlink(temp.get());
  return ok;
}

// A frame goes only around opaque thumbnails: a transparent outline would
// show the frame through it.
gboolean has_transparent_border(GdkPixbuf* pixbuf) {
  if (!gdk_pixbuf_get_has_alpha(pixbuf)) return FALSE;
  gint width = gdk_pixbuf_get_width(pixbuf);
  gint height = gdk_pixbuf_get_height(pixbuf);
  gint rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  gint n_channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  auto alpha = [&](gint x, gint y) { return pixels[y * rowstride + x * n_channels + 3]; };
  for (gint x = 0; x < width; ++x)
    if (alpha(x, 0) != 255 || alpha(x, height - 1) != 255) return TRUE;
  for (gint y = 0; y < height; ++y)
    if (alpha(0, y) != 255 || alpha(width - 1, y) != 255) return TRUE;
  return FALSE;
}

GdkPixbuf* frame_thumbnail(GdkPixbuf* thumbnail) {
  if ((gdk_pixbuf_get_width(thumbnail) < RUK_THUMBNAIL_SIZE_NORMAL &&
       gdk_pixbuf_get_height(thumbnail) < RUK_THUMBNAIL_SIZE_NORMAL) ||
      has_transparent_border(thumbnail))
    return GDK_PIXBUF(g_object_ref(thumbnail));
  kal::GChars frame_file(
      g_build_filename(ruk_get_data_dir(), "pixmaps", "kalmora", "ruk-thumbnail-frame.png", nullptr));
  auto frame = kal::adopt(gdk_pixbuf_new_from_file(frame_file.get(), nullptr));
  if (!frame) return GDK_PIXBUF(g_object_ref(thumbnail));
  GdkPixbuf* framed = ruk_gdk_pixbuf_frame(thumbnail, frame.get(), 3, 3, 6, 6);
  return framed != nullptr ? framed : GDK_PIXBUF(g_object_ref(thumbnail));
}

gchar* size_text(goffset size) {
  guint64 s = guint64(size);
  if (s > 1073741824ull) return g_strdup_printf("%0.1f GB", gdouble(s) / 1073741824.0);
  if (s > 1048576ull) return g_strdup_printf("%0.1f MB", gdouble(s) / 1048576.0);
  if (s > 1024ull) return g_strdup_printf("%0.1f kB", gdouble(s) / 1024.0);
  return g_strdup_printf("%lu B", gulong(s));
}

void show_missing_image(RukThumbnailPreview* preview) {
  gtk_image_set_from_stock(GTK_IMAGE(preview->image), GTK_STOCK_MISSING_IMAGE, GTK_ICON_SIZE_DIALOG);
}

void on_event_box_style_set(GtkWidget* event_box, GtkStyle*, gpointer data);

void set_event_box_background(GtkWidget* event_box, gpointer data) {
  // Changing the colour sets a new style, which would call us again.
  g_signal_handlers_block_by_func(event_box, reinterpret_cast<gpointer>(on_event_box_style_set), data);
  gtk_widget_modify_bg(event_box, GTK_STATE_NORMAL, &ruk_widget_get_style(event_box)->base[GTK_STATE_NORMAL]);
  g_signal_handlers_unblock_by_func(event_box, reinterpret_cast<gpointer>(on_event_box_style_set), data);
}

void on_event_box_style_set(GtkWidget* event_box, GtkStyle*, gpointer data) {
  if (ruk_widget_is_realized(event_box)) set_event_box_background(event_box, data);
}

void ruk_thumbnail_preview_init(GTypeInstance* instance, gpointer) {
  ruk_i18n_init();
  auto* preview = reinterpret_cast<RukThumbnailPreview*>(instance);
  gtk_frame_set_shadow_type(GTK_FRAME(preview), GTK_SHADOW_IN);
  gtk_widget_set_sensitive(GTK_WIDGET(preview), FALSE);

  GtkWidget* event_box = gtk_event_box_new();
  set_event_box_background(event_box, preview);
  g_signal_connect(event_box, "style-set", G_CALLBACK(on_event_box_style_set), preview);
  gtk_container_add(GTK_CONTAINER(preview), event_box);
  gtk_widget_show(event_box);

  GtkWidget* vbox = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(event_box), vbox);
  gtk_widget_show(vbox);

  // Looks like a column header and does nothing.
  GtkWidget* button = gtk_button_new();
  for (const char* signal : {"button-press-event", "button-release-event", "enter-notify-event", "leave-notify-event"})
    g_signal_connect(button, signal, G_CALLBACK(gtk_true), nullptr);
  gtk_box_pack_start(GTK_BOX(vbox), button, FALSE, FALSE, 0);
  gtk_widget_show(button);

  GtkWidget* label = gtk_label_new(_("Preview"));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_container_add(GTK_CONTAINER(button), label);
  gtk_widget_show(label);

  GtkWidget* box = gtk_vbox_new(FALSE, 2);
  gtk_container_set_border_width(GTK_CONTAINER(box), 2);
  gtk_box_pack_start(GTK_BOX(vbox), box, TRUE, TRUE, 0);
  gtk_widget_show(box);

  preview->image = gtk_image_new_from_stock(GTK_STOCK_MISSING_IMAGE, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_size_request(preview->image, 152, 152);
  gtk_image_set_pixel_size(GTK_IMAGE(preview->image), 64);
  gtk_box_pack_start(GTK_BOX(box), preview->image, FALSE, FALSE, 0);
  gtk_widget_show(preview->image);

  preview->name_label = gtk_label_new(_("No file selected"));
  gtk_label_set_justify(GTK_LABEL(preview->name_label), GTK_JUSTIFY_CENTER);
  gtk_label_set_ellipsize(GTK_LABEL(preview->name_label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_box_pack_start(GTK_BOX(box), preview->name_label, FALSE, FALSE, 0);
  gtk_widget_show(preview->name_label);

  preview->size_label = gtk_label_new("");
  gtk_box_pack_start(GTK_BOX(box), preview->size_label, FALSE, FALSE, 0);
  gtk_widget_show(preview->size_label);
}

void update_preview(GtkFileChooser* chooser, gpointer preview) {
  kal::GChars uri(gtk_file_chooser_get_preview_uri(chooser));
  if (!uri) uri.reset(gtk_file_chooser_get_uri(chooser));
  ruk_thumbnail_preview_set_uri(RUK_THUMBNAIL_PREVIEW(preview), uri.get());
}

}  // namespace

// Hand-written: the type has no class initialiser of its own.
GType ruk_thumbnail_preview_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = ruk_type_register_static_simple(GTK_TYPE_FRAME, "RukThumbnailPreview", sizeof(RukThumbnailPreviewClass),
                                              nullptr, sizeof(RukThumbnailPreview), ruk_thumbnail_preview_init);
    g_once_init_leave(&type, t);
  }
  return type;
}

GtkWidget* ruk_thumbnail_preview_new(void) { return GTK_WIDGET(g_object_new(RUK_TYPE_THUMBNAIL_PREVIEW, nullptr)); }

void ruk_thumbnail_preview_set_uri(RukThumbnailPreview* preview, const gchar* uri) {
  kal_return_if_fail(RUK_IS_THUMBNAIL_PREVIEW (preview));

  if (uri == nullptr) {
    gtk_widget_set_sensitive(GTK_WIDGET(preview), FALSE);
    show_missing_image(preview);
    gtk_label_set_text(GTK_LABEL(preview->name_label), _("No file selected"));
    gtk_label_set_text(GTK_LABEL(preview->size_label), "");
    return;
  }
  gtk_widget_set_sensitive(GTK_WIDGET(preview), TRUE);

  kal::GChars path(g_filename_from_uri(uri, nullptr, nullptr));
  kal::GChars name;
  kal::GChars size;
  const gchar* icon_name = nullptr;
  if (!path) {
    const gchar* slash = strrchr(uri, '/');
    name.reset(g_filename_display_name(slash != nullptr && slash[1] != '\0' ? slash + 1 : uri));
  } else {
    name.reset(g_filename_display_basename(path.get()));
    struct stat st;
    if (stat(path.get(), &st) == 0) {
      if (S_ISBLK(st.st_mode)) {
        icon_name = "gnome-fs-blockdev";
        size.reset(g_strdup(_("Block Device")));
      } else if (S_ISCHR(st.st_mode)) {
        icon_name = "gnome-fs-chardev";
        size.reset(g_strdup(_("Character Device")));
      } else if (S_ISDIR(st.st_mode)) {
        icon_name = "gnome-fs-directory";
        size.reset(g_strdup(_("Folder")));
      } else if (S_ISFIFO(st.st_mode)) {
        icon_name = "gnome-fs-fifo";
        size.reset(g_strdup(_("FIFO")));
      } else if (S_ISSOCK(st.st_mode)) {
        icon_name = "gnome-fs-socket";
        size.reset(g_strdup(_("Socket")));
      } else if (S_ISREG(st.st_mode)) {
        size.reset(size_text(st.st_size));
      }
    }
  }

  if (icon_name != nullptr) {
    gtk_image_set_from_icon_name(GTK_IMAGE(preview->image), icon_name, GTK_ICON_SIZE_DIALOG);
  } else {
    // The URI's own entry first, whatever its age: a preview is a glance.
    auto thumbnail = kal::adopt(ruk_thumbnail_lookup_uri(uri, RUK_THUMBNAIL_SIZE_NORMAL, nullptr));
    if (!thumbnail && path)
      thumbnail = kal::adopt(ruk_thumbnail_lookup_or_make_file(path.get(), RUK_THUMBNAIL_SIZE_NORMAL, nullptr));
    if (thumbnail) {
      auto shown = kal::adopt(frame_thumbnail(thumbnail.get()));
      gtk_image_set_from_pixbuf(GTK_IMAGE(preview->image), shown.get());
    } else {
      show_missing_image(preview);
    }
  }

  gtk_label_set_text(GTK_LABEL(preview->name_label), name.get());
  gtk_label_set_text(GTK_LABEL(preview->size_label), size ? size.get() : "");
}

void ruk_gtk_file_chooser_add_thumbnail_preview(GtkFileChooser* chooser) {
  kal_return_if_fail(GTK_IS_FILE_CHOOSER (chooser));
  GtkWidget* preview = ruk_thumbnail_preview_new();
  gtk_file_chooser_set_preview_widget(chooser, preview);
  gtk_file_chooser_set_preview_widget_active(chooser, TRUE);
  gtk_file_chooser_set_use_preview_label(chooser, FALSE);
  gtk_widget_show(preview);
  g_signal_connect(chooser, "update-preview", G_CALLBACK(update_preview), preview);
  update_preview(chooser, preview);
}

GdkPixbuf* ruk_thumbnail_lookup_uri(const gchar* uri, gint size, GError** error) {
  kal_return_val_if_fail(uri != NULL, nullptr);
  kal::GChars file(thumbnail_file_for_uri(uri, size));
  if (!g_file_test(file.get(), G_FILE_TEST_EXISTS)) {
    kal::GChars old(thumbnail_file_for_uri(uri, size, true));
    if (g_file_test(old.get(), G_FILE_TEST_EXISTS)) return load_valid_thumbnail(old.get(), uri, -1, error);
  }
  return load_valid_thumbnail(file.get(), uri, -1, error);
}

GdkPixbuf* ruk_thumbnail_lookup_or_make_file(const gchar* path, gint size, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  struct stat st;
  if (stat(path, &st) != 0) {
    set_errno_error(error, errno);
    return nullptr;
  }
  kal::GChars uri(g_filename_to_uri(path, nullptr, error));
  if (!uri) return nullptr;

  kal::GChars file(thumbnail_file_for_uri(uri.get(), size));
  GdkPixbuf* pixbuf = load_valid_thumbnail(file.get(), uri.get(), gint64(st.st_mtime), nullptr);
  if (pixbuf == nullptr) {
    kal::GChars old(thumbnail_file_for_uri(uri.get(), size, true));
    pixbuf = load_valid_thumbnail(old.get(), uri.get(), gint64(st.st_mtime), nullptr);
  }
  if (pixbuf == nullptr) {
    gint max = size == RUK_THUMBNAIL_SIZE_NORMAL ? RUK_THUMBNAIL_SIZE_NORMAL : RUK_THUMBNAIL_SIZE_LARGE;
    pixbuf = ruk_gdk_pixbuf_new_from_file_at_max_size(path, max, max, TRUE, error);
    kal::Error store_error;
    if (pixbuf != nullptr && !store_thumbnail(pixbuf, uri.get(), gint64(st.st_mtime), file.get(), store_error.out()))
      g_warning("Failed to save generated thumbnail for \"%s\" to \"%s\": %s", path, file.get(), store_error.message());
  }
  return pixbuf;
}
