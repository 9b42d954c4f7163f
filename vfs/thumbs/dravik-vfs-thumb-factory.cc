#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory-private.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <glib/gstdio.h>
#include <png.h>
#include <setjmp.h>
#include <zlib.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/extra-resource.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "config/velk-utils.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/mime/dravik-vfs-mime-info.h"
#include "vfs/paths/dravik-vfs-path-private.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/thumbs/dravik-vfs-thumb-jpeg-private.h"
#include "vfs/thumbs/dravik-vfs-thumb-jpeg.h"
#include "vfs/thumbs/dravik-vfs-thumb-png.h"
#include "widgets/ruk-md5.h"
#include "widgets/ruk-pixbuf.h"

struct _DravikVfsThumbFactory {
  GObject __parent__;
  gint width;
  gint height;
  gboolean internal;
  // MIME type name -> thumbnailer command line; read-only once built, so
  // worker threads may look commands up at the same time.
  GHashTable* scripts;
};

struct _DravikVfsThumbFactoryClass {
  GObjectClass __parent__;
};

namespace {

enum { PROP_0, PROP_SIZE };

constexpr gsize kUriMax = 12289;
constexpr int kNiceValue = 5;
constexpr const char* kSoftware = "Dravik-VFS Thumbnail Factory";

struct BuiltinThumbnailer {
  const char* program;
  const char* arguments;
  const char* mime_types;
};

const char kFontTypes[] =
    "application/x-font-otf;application/x-font-pcf;application/x-font-ttf;application/"
    "x-font-type1";

const BuiltinThumbnailer kBuiltinThumbnailers[] = {
    {"evince-thumbnailer", "-s %s %u %o", "application/pdf;application/x-dvi"},
    {"totem-video-thumbnailer", "-s %s %u %o",
     "application/ogg;application/vnd.rn-realmedia;application/x-extension-m4a;application/"
     "x-extension-mp4;application/x-matroska;application/x-ogg;application/"
     "x-shockwave-flash;application/x-shorten;audio/x-pn-realaudio;image/vnd.rn-realpix;misc/"
     "ultravox;video/3gpp;video/dv;video/mp4;video/mpeg;video/msvideo;video/quicktime;video/"
     "vnd.rn-realvideo;video/x-anim;video/x-avi;video/x-flc;video/x-fli;video/x-mpeg;video/"
     "x-ms-asf;video/x-ms-wmv;video/x-msvideo;video/x-nsv"},
    {"gsf-office-thumbnailer", "-i %i -o %o -s %s",
     "application/vnd.ms-excel;application/vnd.ms-powerpoint;application/"
     "vnd.oasis.opendocument.presentation;application/"
     "vnd.oasis.opendocument.presentation-template;application/"
     "vnd.oasis.opendocument.spreadsheet;application/"
     "vnd.oasis.opendocument.spreadsheet-template;application/vnd.oasis.opendocument.text;"
     "application/vnd.oasis.opendocument.text-template"},
    {"gnome-thumbnail-font", "%u %o", kFontTypes},
    {"gnome-theme-thumbnailer", "%u %o",
     "application/x-gnome-theme;application/x-gnome-theme-installed"},
};
constexpr const char* kFontThumbnailer = "kalmora-vfs-font-thumbnailer-1 -i %i -o %o -s %s";
constexpr const char* kPixbufThumbnailer = "kalmora-vfs-pixbuf-thumbnailer-1 %s %i %o %h";
// Larger images are read by the image thumbnailer in a process of its own.
constexpr gint64 kInProcessPixelsMax = 100 * 1000 * 1000;

// The folders of the standard sizes in the cache that desktop programs
// share today, and in the one they used before, which is still read.
const char* const kStandardFolders[] = {"normal", "large", "x-large"};
const char* const kOldStandardFolders[] = {"normal", "large", "larger"};
// Folders other programs keep thumbnails of a file in; they go with it.
const char* const kRemovedFolders[] = {"normal", "large", "x-large", "xx-large"};
const char* const kOldRemovedFolders[] = {"normal", "large", "larger", "x-large"};
constexpr const char* kFailFolder = "fail/dravik-vfs";

bool has_jpeg_name(const gchar* uri) {
  gsize n = strlen(uri);
  return (n >= 4 && g_ascii_strcasecmp(uri + n - 4, ".jpg") == 0) ||
         (n >= 5 && g_ascii_strcasecmp(uri + n - 5, ".jpeg") == 0);
}

// The URI of INFO's path, or an empty string when it does not fit.
bool info_uri(const DravikVfsInfo* info, gchar (&buffer)[kUriMax]) {
  return dravik_vfs_path_to_uri(info->path, buffer, sizeof(buffer), nullptr) > 0;
}

std::string size_folder(gint width, gint height, const char* const (&standard)[3]) {
  gint size = dravik_vfs_thumb_size_for_dimensions(width, height);
  if (size >= 0) return standard[size];
  kal::GChars name(g_strdup_printf("%dx%d", width, height));
  return name.get();
}

// "$XDG_CACHE_HOME/thumbnails/" (a relative or empty variable counts as
// unset, so "~/.cache").
std::string thumbnails_dir() {
  const gchar* cache = g_getenv("XDG_CACHE_HOME");
  if (cache != nullptr && g_path_is_absolute(cache)) return std::string(cache) + "/thumbnails/";
  return std::string(velk_get_homedir()) + "/.cache/thumbnails/";
}

std::string old_thumbnails_dir() { return std::string(velk_get_homedir()) + "/.thumbnails/"; }

// The cache file name of a source: the MD5 digest of its URI. Every
// thumbnail is a PNG, so other desktop programs sharing the cache find it.
std::string thumb_name(const gchar* uri) {
  kal::GChars digest(ruk_str_get_md5_str(uri));
  return std::string(digest.get()) + ".png";
}

std::string cache_folder(gint width, gint height, gboolean failed) {
  return thumbnails_dir() + (failed ? kFailFolder : size_folder(width, height, kStandardFolders));
}

gchar* thumb_path_for_uri(gint width, gint height, gboolean failed, gboolean temporary,
                          const gchar* uri, GError** error) {
  std::string folder = cache_folder(width, height, failed);
  if (!velk_mkdirhier(folder.c_str(), 0700, error)) return nullptr;
  std::string path = folder + "/" + thumb_name(uri);
  if (!temporary) return g_strdup(path.c_str());

  gchar* tmpl = g_strconcat(path.c_str(), ".XXXXXX", nullptr);
  int fd = g_mkstemp_full(tmpl, O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    int err = errno;
    // The template as it was asked for: a failed attempt may have filled in
    // its last characters.
    fprintf(stderr, "[failed to open tmp_fd %s.XXXXXX]\n", path.c_str());
    g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(err), g_strerror(err));
    g_free(tmpl);
    return nullptr;
  }
  close(fd);
  return tmpl;
}

// Where a thumbnail or failure record of URI is read from: the shared
// cache, or the old one when only that has it. Looking makes no folder: the
// cache is shared, and browsing alone should leave it as it was.
gchar* read_path_for_uri(gint width, gint height, gboolean failed, const gchar* uri) {
  kal::GChars path(g_strdup((cache_folder(width, height, failed) + "/" + thumb_name(uri)).c_str()));
  if (g_file_test(path.get(), G_FILE_TEST_EXISTS)) return path.release();
  std::string old = old_thumbnails_dir() + (failed ? kFailFolder : size_folder(width, height, kOldStandardFolders)) +
                    "/" + thumb_name(uri);
  if (g_file_test(old.c_str(), G_FILE_TEST_EXISTS)) return g_strdup(old.c_str());
  return path.release();
}

// The failure record: one transparent pixel.
GdkPixbuf* failure_pixbuf() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1);
  gdk_pixbuf_fill(pixbuf, 0);
  return pixbuf;
}

// Written with the PNG library directly: through the image library's
// saver, row filtering (every filter tried on every row) and deflate take
// most of a thumbnail's making time, both for a photo's preview and for its
// screen-sized copy, while one cheap filter and run-length deflate do the
// same job several times faster for a file of about the same size.
struct PngWrite {
  GdkPixbuf* pixbuf;
  FILE* file;
  png_text* texts;
  int n_texts;
  const char* message;
};

void png_write_error(png_structp png, png_const_charp message) {
  auto* write = static_cast<PngWrite*>(png_get_error_ptr(png));
  write->message = message;
  longjmp(png_jmpbuf(png), 1);
}

void png_write_warning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: an error leaves it by longjmp.
bool png_write_rows(PngWrite* write) {
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, write, png_write_error,
                                               png_write_warning);
  if (writer == nullptr) return false;
  png_infop info = png_create_info_struct(writer);
  if (info == nullptr || setjmp(png_jmpbuf(writer)) != 0) {
    png_destroy_write_struct(&writer, &info);
    return false;
  }
  png_init_io(writer, write->file);
  const int width = gdk_pixbuf_get_width(write->pixbuf);
  const int height = gdk_pixbuf_get_height(write->pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(write->pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(write->pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(write->pixbuf);
  png_set_IHDR(writer, info, png_uint_32(width), png_uint_32(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_text(writer, info, write->texts, write->n_texts);
  png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(writer, 1);
  png_set_compression_strategy(writer, Z_RLE);
  png_write_info(writer, info);
  for (int y = 0; y < height; ++y) png_write_row(writer, pixels + gsize(y) * stride);
  png_write_end(writer, info);
  png_destroy_write_struct(&writer, &info);
  return true;
}

// Writes PIXBUF as a PNG with the text chunks KEYS/VALUES (the "tEXt::" keys
// of gdk-pixbuf's saver, and stored as it stores them). FALSE with *ERROR
// clear for a pixel layout other than 8-bit RGB(A): the caller saves the
// usual way.
gboolean save_png_fast(GdkPixbuf* pixbuf, const gchar* filename, const char* const* keys,
                       const char* const* values, int n, GError** error, bool* attempted) {
  *attempted = false;
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_n_channels(pixbuf) != (gdk_pixbuf_get_has_alpha(pixbuf) ? 4 : 3))
    return FALSE;
  *attempted = true;

  png_text texts[8] = {};
  kal::GChars converted[8];
  int n_texts = 0;
  for (int i = 0; i < n && n_texts < 8; ++i) {
    if (!g_str_has_prefix(keys[i], "tEXt::")) continue;
    png_text& text = texts[n_texts];
    text.key = const_cast<char*>(keys[i] + 6);
    // Latin-1 where the value allows, as tEXt wants; UTF-8 in iTXt else.
    gsize length = 0;
    converted[n_texts].reset(g_convert(values[i], -1, "ISO-8859-1", "UTF-8", nullptr, &length, nullptr));
    if (converted[n_texts]) {
      text.compression = PNG_TEXT_COMPRESSION_NONE;
      text.text = converted[n_texts].get();
      text.text_length = length;
    } else {
      text.compression = PNG_ITXT_COMPRESSION_NONE;
      text.text = const_cast<char*>(values[i]);
      text.itxt_length = strlen(values[i]);
    }
    ++n_texts;
  }

  FILE* file = g_fopen(filename, "wb");
  if (file == nullptr) {
    int err = errno;
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(err), "Failed to open \"%s\": %s",
                filename, g_strerror(err));
    return FALSE;
  }
  PngWrite write{pixbuf, file, texts, n_texts, nullptr};
  bool ok = png_write_rows(&write);
  int err = errno;
  if (fclose(file) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok)
    g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, "Failed to write \"%s\": %s",
                filename, write.message != nullptr ? write.message : g_strerror(err));
  return ok;
}

gboolean save_png(GdkPixbuf* pixbuf, const gchar* filename, const DravikVfsInfo* info,
                  const gchar* uri, GError** error) {
  kal::GChars size(g_strdup_printf("%llu", (unsigned long long)info->size));
  kal::GChars mtime(g_strdup_printf("%lu", (unsigned long)(glong)info->mtime));
  const gchar* mime =
      info->mime_info != nullptr ? dravik_vfs_mime_info_get_name(info->mime_info) : nullptr;
  const char* keys[7] = {"tEXt::Thumb::URI", "tEXt::Thumb::Size", "tEXt::Thumb::MTime",
                         "tEXt::Software", nullptr, nullptr, nullptr};
  const char* values[7] = {uri, size.get(), mtime.get(), kSoftware, nullptr, nullptr, nullptr};
  int n = 4;
  if (mime != nullptr) {
    keys[n] = "tEXt::Thumb::Mimetype";
    values[n++] = mime;
  }
  bool attempted = false;
  gboolean saved = save_png_fast(pixbuf, filename, keys, values, n, error, &attempted);
  if (attempted) return saved;
  // Without it, the screen-sized copies kept for the largest size class
  // would take most of a photo's thumbnailing time at zlib's default level;
  // the fastest level costs a little disk instead.
  if (gint64(gdk_pixbuf_get_width(pixbuf)) * gdk_pixbuf_get_height(pixbuf) > 512 * 512) {
    keys[n] = "compression";
    values[n++] = "1";
  }
  return gdk_pixbuf_savev(pixbuf, filename, "png", const_cast<char**>(keys),
                          const_cast<char**>(values), error);
}

gboolean rename_into_place(const gchar* from, const gchar* to, GError** error) {
  if (g_rename(from, to) == 0) return TRUE;
  int err = errno;
  g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(err), g_strerror(err));
  g_unlink(from);
  return FALSE;
}

// Loads a cache file at no more than WIDTH x HEIGHT, keeping the text
// options that identify its source.
GdkPixbuf* load_thumbnail(const gchar* path, gint width, gint height) {
  return ruk_gdk_pixbuf_new_from_file_at_max_size(path, width, height, TRUE, nullptr);
}

// "$NAME" and "${NAME}" become the variable's value (nothing when unset),
// a backslash takes the next character literally.
std::string expand_environment(const gchar* text) {
  std::string out;
  for (const gchar* s = text; *s != '\0';) {
    if (*s == '\\') {
      ++s;
      if (*s != '\0') out += *s++;
    } else if (*s == '$') {
      ++s;
      bool braced = *s == '{';
      if (braced) ++s;
      const gchar* start = s;
      while (g_ascii_isalnum(*s) || *s == '_') ++s;
      std::string name(start, s);
      if (braced && *s == '}') ++s;
      if (const gchar* value = g_getenv(name.c_str())) out += value;
    } else {
      out += *s++;
    }
  }
  return out;
}

// A thumbnailer's TryExec: an executable file, named absolutely or found in
// PATH.
bool try_exec_is_executable(const gchar* program) {
  if (g_path_is_absolute(program)) return g_file_test(program, G_FILE_TEST_IS_EXECUTABLE);
  kal::GChars found(g_find_program_in_path(program));
  return found != nullptr && g_file_test(found.get(), G_FILE_TEST_IS_EXECUTABLE);
}

void register_command(GHashTable* scripts, const gchar* mime_types, const gchar* command) {
  kal::GStrv types(g_strsplit(mime_types, ";", -1));
  for (gchar** t = types.get(); *t != nullptr; ++t)
    if (**t != '\0' && strchr(*t, '/') != nullptr)
      g_hash_table_replace(scripts, g_strdup(*t), g_strdup(command));
}

void register_desktop_entries(GHashTable* scripts) {
  kal::GStrv files(extra_resource_match(VELK_RESOURCE_DATA, "thumbnailers/*.desktop", TRUE));
  if (!files) return;
  for (gchar** f = files.get(); *f != nullptr; ++f) {
    if (g_str_has_suffix(*f, "/dravik-vfs-font-thumbnailer-1.desktop")) continue;
    VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_DATA, *f, TRUE);
    if (rc == nullptr) continue;
    velk_rc_set_group(rc, "Desktop Entry");
    std::string command;
    const gchar* type = velk_rc_read_entry_untranslated(rc, "Type", nullptr);
    const gchar* try_exec = velk_rc_read_entry_untranslated(rc, "TryExec", nullptr);
    const gchar* mime_types = velk_rc_read_entry_untranslated(rc, "MimeType", nullptr);
    if (g_strcmp0(type, "X-Thumbnailer") == 0 && (try_exec == nullptr || try_exec_is_executable(try_exec))) {
      if (const gchar* c = velk_rc_read_entry_untranslated(rc, "X-Thumbnailer-Kalmora-Command-Exec", nullptr))
        command = c;
      else if (const gchar* e = velk_rc_read_entry_untranslated(rc, "X-Thumbnailer-Kalmora-Env-Exec", nullptr))
        command = expand_environment(e);
      else if (const gchar* x = velk_rc_read_entry_untranslated(rc, "X-Thumbnailer-Exec", nullptr))
        command = x;
      if (!command.empty() && mime_types != nullptr)
        register_command(scripts, mime_types, command.c_str());
    }
    velk_rc_close(rc);
  }
}

GHashTable* build_scripts() {
  GHashTable* scripts = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  for (const BuiltinThumbnailer& row : kBuiltinThumbnailers) {
    kal::GChars found(g_find_program_in_path(row.program));
    if (!found) continue;
    kal::GChars command(g_strconcat(found.get(), " ", row.arguments, nullptr));
    register_command(scripts, row.mime_types, command.get());
  }
  register_command(scripts, kFontTypes, kFontThumbnailer);

  GSList* formats = gdk_pixbuf_get_formats();
  for (GSList* l = formats; l != nullptr; l = l->next) {
    kal::GStrv types(gdk_pixbuf_format_get_mime_types(static_cast<GdkPixbufFormat*>(l->data)));
    for (gchar** t = types.get(); t != nullptr && *t != nullptr; ++t)
      g_hash_table_replace(scripts, g_strdup(*t), g_strdup(kPixbufThumbnailer));
  }
  g_slist_free(formats);

  register_desktop_entries(scripts);
  return scripts;
}

// Placeholders: %% %s %h %i %o %u; a "%" before anything else (or at the
// end) is dropped with that character. File names are shell-quoted: the
// line is run by the shell.
// The thumbnailer's command is split into words first and the codes are
// replaced inside each word, so a file name stays one word whatever it
// holds (quotes, blanks, "$(...)") and never reaches a shell.
bool expand_argv(const gchar* command, gint width, gint height, const gchar* input, const gchar* output,
                 std::vector<std::string>* words) {
  gint argc = 0;
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(command, &argc, &argv, nullptr)) return false;
  kal::GStrv hold(argv);
  for (gchar** word = argv; *word != nullptr; ++word) {
    std::string out;
    for (const gchar* s = *word; *s != '\0'; ++s) {
      if (*s != '%') {
        out += *s;
        continue;
      }
      ++s;
      if (*s == '\0') break;
      switch (*s) {
        case '%': out += '%'; break;
        case 's': out += std::to_string(width); break;
        case 'h': out += std::to_string(height); break;
        case 'i': out += input; break;
        case 'o': out += output; break;
        case 'u': {
          kal::GChars uri(g_filename_to_uri(input, nullptr, nullptr));
          if (uri) out += uri.get();
          break;
        }
        default: break;
      }
    }
    words->push_back(std::move(out));
  }
  return !words->empty();
}

bool in_thumbnail_folder(const DravikVfsPath* path) {
  for (const DravikVfsPath* p = path; p != nullptr; p = dravik_vfs_path_get_parent(p)) {
    const gchar* name = dravik_vfs_path_get_name(p);
    if (g_strcmp0(name, ".thumbnails") == 0 || g_strcmp0(name, ".thumblocal") == 0) return true;
    if (dravik_vfs_path_is_root(p)) break;
  }
  // Nor the shared cache, whose folder has no dot.
  kal::GChars name(dravik_vfs_path_dup_string(path));
  return name != nullptr && dravik_vfs_thumb_is_cache_file(name.get());
}

gboolean file_exists_nonempty(const gchar* path) {
  GStatBuf st;
  return g_stat(path, &st) == 0 && st.st_size > 0;
}

}  // namespace

G_DEFINE_TYPE(DravikVfsThumbFactory, dravik_vfs_thumb_factory, G_TYPE_OBJECT)

static void dravik_vfs_thumb_factory_init(DravikVfsThumbFactory* factory) {
  factory->width = 0;
  factory->height = 0;
  factory->internal = FALSE;
  factory->scripts = nullptr;
}

static void dravik_vfs_thumb_factory_constructed(GObject* object) {
  auto* factory = DRAVIK_VFS_THUMB_FACTORY(object);
  factory->scripts = build_scripts();
  G_OBJECT_CLASS(dravik_vfs_thumb_factory_parent_class)->constructed(object);
}

static void dravik_vfs_thumb_factory_finalize(GObject* object) {
  auto* factory = DRAVIK_VFS_THUMB_FACTORY(object);
  if (factory->scripts != nullptr) g_hash_table_destroy(factory->scripts);
  G_OBJECT_CLASS(dravik_vfs_thumb_factory_parent_class)->finalize(object);
}

static void dravik_vfs_thumb_factory_get_property(GObject* object, guint prop_id, GValue* value,
                                                  GParamSpec* pspec) {
  auto* factory = DRAVIK_VFS_THUMB_FACTORY(object);
  switch (prop_id) {
    case PROP_SIZE:
      g_value_set_enum(value, dravik_vfs_thumb_size_for_dimensions(factory->width, factory->height));
      break;
    default: kal_warn_invalid_property_id(object, prop_id, pspec); break;
  }
}

static void dravik_vfs_thumb_factory_set_property(GObject* object, guint prop_id,
                                                  const GValue* value, GParamSpec* pspec) {
  auto* factory = DRAVIK_VFS_THUMB_FACTORY(object);
  switch (prop_id) {
    case PROP_SIZE: {
      gint side = 128 << CLAMP(g_value_get_enum(value), 0, 2);
      factory->width = MAX(factory->width, side);
      factory->height = MAX(factory->height, side);
      break;
    }
    default: kal_warn_invalid_property_id(object, prop_id, pspec); break;
  }
}

static void dravik_vfs_thumb_factory_class_init(DravikVfsThumbFactoryClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->constructed = dravik_vfs_thumb_factory_constructed;
  object_class->finalize = dravik_vfs_thumb_factory_finalize;
  object_class->get_property = dravik_vfs_thumb_factory_get_property;
  object_class->set_property = dravik_vfs_thumb_factory_set_property;
  g_object_class_install_property(
      object_class, PROP_SIZE,
      g_param_spec_enum("size", "Size", "The desired thumbnail size", DRAVIK_VFS_TYPE_THUMB_SIZE,
                        DRAVIK_VFS_THUMB_SIZE_NORMAL,
                        GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY |
                                    G_PARAM_STATIC_STRINGS)));
}

DravikVfsThumbFactory* dravik_vfs_thumb_factory_new(DravikVfsThumbSize size) {
  return dravik_vfs_thumb_factory_new_internal(size, FALSE);
}

DravikVfsThumbFactory* dravik_vfs_thumb_factory_new_internal(DravikVfsThumbSize size,
                                                             gboolean internal) {
  auto* factory = DRAVIK_VFS_THUMB_FACTORY(
      g_object_new(DRAVIK_VFS_TYPE_THUMB_FACTORY, "size", size, nullptr));
  factory->internal = internal;
  return factory;
}

DravikVfsThumbFactory* dravik_vfs_thumb_factory_new_at_size(gint width, gint height,
                                                            gboolean internal) {
  auto* factory = DRAVIK_VFS_THUMB_FACTORY(g_object_new(DRAVIK_VFS_TYPE_THUMB_FACTORY, nullptr));
  factory->width = width;
  factory->height = height;
  factory->internal = internal;
  return factory;
}

gint dravik_vfs_thumb_size_for_dimensions(gint width, gint height) {
  for (gint size = DRAVIK_VFS_THUMB_SIZE_NORMAL; size <= DRAVIK_VFS_THUMB_SIZE_LARGER; ++size) {
    gint side = (128 << size) * 3 / 2;
    if (side >= width && side >= height) return size;
  }
  return -1;
}

gchar* dravik_vfs_get_thumb_path(gint width, gint height, gboolean failed, gboolean temporary,
                                 const DravikVfsInfo* info, GError** error) {
  kal_return_val_if_fail(info != NULL, nullptr);
  gchar uri[kUriMax];
  if (!info_uri(info, uri)) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG, g_strerror(ENAMETOOLONG));
    return nullptr;
  }
  return thumb_path_for_uri(width, height, failed, temporary, uri, error);
}

gchar* dravik_vfs_thumb_factory_get_thumbnail_path(DravikVfsThumbFactory* factory,
                                                   const DravikVfsInfo* info) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_THUMB_FACTORY (factory), nullptr);
  kal_return_val_if_fail(info != NULL, nullptr);
  gchar uri[kUriMax];
  if (!info_uri(info, uri)) return nullptr;
  return read_path_for_uri(factory->width, factory->height, FALSE, uri);
}

gboolean dravik_vfs_thumb_is_cache_file(const gchar* filename) {
  kal_return_val_if_fail(filename != NULL, FALSE);
  for (const std::string& root : {thumbnails_dir(), old_thumbnails_dir()})
    if (g_str_has_prefix(filename, root.c_str())) return TRUE;
  return FALSE;
}

gboolean _dravik_vfs_thumbnail_is_valid(GdkPixbuf* thumbnail, const gchar* uri,
                                        const gchar* thumb_path, time_t mtime) {
  const gchar* thumb_uri = gdk_pixbuf_get_option(thumbnail, "tEXt::Thumb::URI");
  if (thumb_uri != nullptr && strcmp(thumb_uri, uri) != 0) return FALSE;
  const gchar* thumb_mtime = gdk_pixbuf_get_option(thumbnail, "tEXt::Thumb::MTime");
  if (thumb_mtime != nullptr && g_ascii_strtoll(thumb_mtime, nullptr, 0) != gint64(mtime))
    return FALSE;

  // JPEG thumbnails carry their identity in Exif tags instead.
  if (thumb_path != nullptr && g_str_has_suffix(thumb_path, ".jpeg")) {
    auto path = kal::adopt(dravik_vfs_path_new(uri, nullptr));
    if (!path) return TRUE;
    auto info = kal::adopt(dravik_vfs_info_new_for_path(path.get(), nullptr));
    if (!info) return TRUE;
    kal::GChars size(g_strdup_printf("%llu", (unsigned long long)info->size));
    kal::GChars source_mtime(g_strdup_printf("%lu", (unsigned long)(glong)info->mtime));
    DravikVfsThumbMeta meta{thumb_path, uri, size.get(), source_mtime.get(), info.get()};
    return _dravik_vfs_thumb_jpeg_identity_matches(thumb_path, &meta);
  }
  return TRUE;
}

gchar* dravik_vfs_thumb_factory_lookup_thumbnail_any(DravikVfsThumbFactory* factory,
                                                     gboolean validate, const DravikVfsInfo* info,
                                                     GdkPixbuf** pixbuf_return) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_THUMB_FACTORY (factory), nullptr);
  kal_return_val_if_fail(info != NULL, nullptr);
  if (pixbuf_return != nullptr) *pixbuf_return = nullptr;
  gchar uri[kUriMax];
  if (!info_uri(info, uri)) return nullptr;
  kal::GChars path(read_path_for_uri(factory->width, factory->height, FALSE, uri));
  if (!path) return nullptr;
  if (!validate && pixbuf_return == nullptr) return path.release();

  auto pixbuf = kal::adopt(load_thumbnail(path.get(), factory->width, factory->height));
  if (!pixbuf) return nullptr;
  if (validate && !_dravik_vfs_thumbnail_is_valid(pixbuf.get(), uri, path.get(), info->mtime))
    return nullptr;
  if (pixbuf_return != nullptr) *pixbuf_return = pixbuf.release();
  return path.release();
}

gchar* dravik_vfs_thumb_factory_lookup_thumbnail(DravikVfsThumbFactory* factory,
                                                 const DravikVfsInfo* info) {
  return dravik_vfs_thumb_factory_lookup_thumbnail_any(factory, TRUE, info, nullptr);
}

gchar* dravik_vfs_thumb_factory_lookup_thumbnail_with_pixbuf(DravikVfsThumbFactory* factory,
                                                             const DravikVfsInfo* info,
                                                             GdkPixbuf** pixbuf_return) {
  return dravik_vfs_thumb_factory_lookup_thumbnail_any(factory, TRUE, info, pixbuf_return);
}

gboolean dravik_vfs_thumb_factory_has_failed_thumbnail(DravikVfsThumbFactory* factory,
                                                       const DravikVfsInfo* info) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_THUMB_FACTORY (factory), FALSE);
  kal_return_val_if_fail(info != NULL, FALSE);
  gchar uri[kUriMax];
  if (!info_uri(info, uri)) return FALSE;
  kal::GChars path(read_path_for_uri(factory->width, factory->height, TRUE, uri));
  if (!path) return FALSE;
  // Failure records are a single pixel; the bound only keeps a foreign file
  // from being drawn huge.
  auto pixbuf = kal::adopt(load_thumbnail(path.get(), 1024, 1024));
  return pixbuf && _dravik_vfs_thumbnail_is_valid(pixbuf.get(), uri, path.get(), info->mtime);
}

gboolean dravik_vfs_thumb_factory_can_thumbnail(DravikVfsThumbFactory* factory,
                                                const DravikVfsInfo* info) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_THUMB_FACTORY (factory), FALSE);
  kal_return_val_if_fail(info != NULL, FALSE);
  if (info->type != DRAVIK_VFS_FILE_TYPE_REGULAR) return FALSE;
  if (in_thumbnail_folder(info->path)) return FALSE;
  gchar uri[kUriMax];
  if (!info_uri(info, uri)) return FALSE;
  const gchar* mime =
      info->mime_info != nullptr ? dravik_vfs_mime_info_get_name(info->mime_info) : nullptr;
  if (!has_jpeg_name(uri) && (mime == nullptr || !g_hash_table_contains(factory->scripts, mime)))
    return FALSE;
  return !dravik_vfs_thumb_factory_has_failed_thumbnail(factory, info);
}

GdkPixbuf* dravik_vfs_thumb_factory_generate_thumbnail_wmeta_at(DravikVfsThumbFactory* factory,
                                                                const DravikVfsInfo* info,
                                                                const gchar* output,
                                                                gpointer meta_record,
                                                                gsize record_length) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_THUMB_FACTORY (factory), nullptr);
  kal_return_val_if_fail(info != NULL, nullptr);
  if (meta_record != nullptr) memset(meta_record, 0, record_length);

  const gint width = factory->width, height = factory->height;
  kal::GChars filename(_dravik_vfs_path_translate_dup_string(info->path, DRAVIK_VFS_PATH_SCHEME_FILE,
                                                             nullptr));
  if (!filename) return nullptr;
  gchar uri[kUriMax];
  if (!info_uri(info, uri)) return nullptr;

  // Without an output of the caller's, everything is made in a unique file
  // next to the thumbnail and renamed into place when it is complete.
  kal::GChars temporary;
  if (output == nullptr) {
    temporary.reset(thumb_path_for_uri(width, height, FALSE, TRUE, uri, nullptr));
    if (!temporary) return nullptr;
  }
  const gchar* target = output != nullptr ? output : temporary.get();

  const gchar* mime =
      info->mime_info != nullptr ? dravik_vfs_mime_info_get_name(info->mime_info) : nullptr;
  const gchar* command =
      mime != nullptr ? static_cast<const gchar*>(g_hash_table_lookup(factory->scripts, mime))
                      : nullptr;
  // Our own image thumbnailer does for JPEG and PNG images nothing that
  // needs a process of its own: it decodes them with the JPEG and PNG
  // libraries in bounded memory. Starting the program again (some fifty
  // shared libraries) costs more than a photo's thumbnail at an eighth,
  // so that work is done right here, in the caller's (the thumbnail
  // worker's) thread; every other format still goes through the command,
  // away from the image library's loaders.
  const bool own_thumbnailer =
      !factory->internal && command != nullptr && strcmp(command, kPixbufThumbnailer) == 0;

  kal::Ref<GdkPixbuf> pixbuf;
  bool finished_by_road = false;
  if (has_jpeg_name(uri)) {
    kal::GChars size(g_strdup_printf("%llu", (unsigned long long)info->size));
    kal::GChars mtime(g_strdup_printf("%lu", (unsigned long)(glong)info->mtime));
    DravikVfsThumbMeta meta{target, uri, size.get(), mtime.get(), info};
    if (meta_record != nullptr)
      _dravik_vfs_thumb_jpeg_read_info(filename.get(), meta_record, record_length);
    pixbuf = kal::adopt(
        _dravik_vfs_thumb_jpeg_generate(filename.get(), width, height, !factory->internal, &meta));
    // Without a preview: the image thumbnailer's own road, the whole photo
    // decoded as an internal factory does.
    if (!pixbuf && own_thumbnailer && strcmp(mime, "image/jpeg") == 0) {
      meta.output = target;
      pixbuf = kal::adopt(_dravik_vfs_thumb_jpeg_generate_in_process(filename.get(), width, height, &meta));
    }
    finished_by_road = pixbuf && meta.output == nullptr;
  }
  if (!pixbuf && own_thumbnailer && strcmp(mime, "image/png") == 0)
    pixbuf = kal::adopt(_dravik_vfs_thumb_png_load_at_max_size(filename.get(), width, height,
                                                               kInProcessPixelsMax));

  if (!pixbuf && !factory->internal) {
    if (command != nullptr) {
      std::vector<std::string> words;
      std::vector<gchar*> argv;
      if (expand_argv(command, width, height, filename.get(), target, &words)) {
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
      }
      if (!argv.empty() && dravik_vfs_run_argv_niced(argv.data(), kNiceValue) && file_exists_nonempty(target))
        pixbuf = kal::adopt(ruk_gdk_pixbuf_new_from_file_at_max_size(target, 8192, 8192, TRUE, nullptr));
    }
  }

  if (pixbuf && (gdk_pixbuf_get_width(pixbuf.get()) >= width * 3 / 2 ||
                 gdk_pixbuf_get_height(pixbuf.get()) >= height * 3 / 2)) {
    pixbuf = kal::adopt(dravik_vfs_gdk_pixbuf_scale_ratio(pixbuf.get(), width, height));
    finished_by_road = false;
  }

  if (finished_by_road) {
    // The JPEG road stored the finished thumbnail, identity and all.
    if (temporary) {
      kal::GChars final_path(thumb_path_for_uri(width, height, FALSE, FALSE, uri, nullptr));
      if (!final_path || !rename_into_place(temporary.get(), final_path.get(), nullptr))
        g_unlink(temporary.get());
    }
    return pixbuf.release();
  }

  // Whatever a thumbnailer program wrote is stored anew through the one
  // storing step, so every cached thumbnail carries its source's URI and
  // modification time, and a failed attempt leaves a failure record.
  if (temporary) {
    if (dravik_vfs_thumb_factory_store_thumbnail_at(width, height, pixbuf.get(), info,
                                                    temporary.get(), nullptr)) {
      kal::GChars final_path(
          thumb_path_for_uri(width, height, !pixbuf, FALSE, uri, nullptr));
      if (!final_path || !rename_into_place(temporary.get(), final_path.get(), nullptr))
        g_unlink(temporary.get());
    } else {
      g_unlink(temporary.get());
    }
  } else {
    dravik_vfs_thumb_factory_store_thumbnail_at(width, height, pixbuf.get(), info, output, nullptr);
  }
  return pixbuf.release();
}

GdkPixbuf* dravik_vfs_thumb_factory_generate_thumbnail_at(DravikVfsThumbFactory* factory,
                                                          const DravikVfsInfo* info,
                                                          const gchar* output) {
  return dravik_vfs_thumb_factory_generate_thumbnail_wmeta_at(factory, info, output, nullptr, 0);
}

GdkPixbuf* dravik_vfs_thumb_factory_generate_thumbnail(DravikVfsThumbFactory* factory,
                                                       const DravikVfsInfo* info) {
  return dravik_vfs_thumb_factory_generate_thumbnail_wmeta_at(factory, info, nullptr, nullptr, 0);
}

gboolean dravik_vfs_thumb_factory_store_thumbnail_at(gint width, gint height, GdkPixbuf* pixbuf,
                                                     const DravikVfsInfo* info,
                                                     const gchar* output, GError** error) {
  kal_return_val_if_fail(pixbuf == NULL || GDK_IS_PIXBUF (pixbuf), FALSE);
  kal_return_val_if_fail(info != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);

  gchar uri[kUriMax];
  if (!info_uri(info, uri)) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG, g_strerror(ENAMETOOLONG));
    return FALSE;
  }
  kal::GChars temporary;
  if (output == nullptr) {
    temporary.reset(thumb_path_for_uri(width, height, pixbuf == nullptr, TRUE, uri, error));
    if (!temporary) return FALSE;
  }
  const gchar* target = output != nullptr ? output : temporary.get();

  auto image = pixbuf != nullptr ? kal::ref(pixbuf) : kal::adopt(failure_pixbuf());
  if (!save_png(image.get(), target, info, uri, error)) {
    // Nothing half-written stays behind, in the cache or at the caller's
    // output.
    g_unlink(target);
    return FALSE;
  }
  if (!temporary) return TRUE;
  kal::GChars final_path(thumb_path_for_uri(width, height, pixbuf == nullptr, FALSE, uri, error));
  if (!final_path) {
    g_unlink(temporary.get());
    return FALSE;
  }
  return rename_into_place(temporary.get(), final_path.get(), error);
}

gboolean dravik_vfs_thumb_factory_store_thumbnail(DravikVfsThumbFactory* factory,
                                                  GdkPixbuf* pixbuf, const DravikVfsInfo* info,
                                                  GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_THUMB_FACTORY (factory), FALSE);
  return dravik_vfs_thumb_factory_store_thumbnail_at(factory->width, factory->height, pixbuf, info,
                                                     nullptr, error);
}

GdkPixbuf* dravik_vfs_gdk_pixbuf_scale_ratio(GdkPixbuf* pixbuf, gint width, gint height) {
  kal_return_val_if_fail(GDK_IS_PIXBUF (pixbuf), nullptr);
  kal_return_val_if_fail(width > 0, nullptr);
  kal_return_val_if_fail(height > 0, nullptr);
  gint w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  double wr = double(w) / width, hr = double(h) / height;
  gint new_width, new_height;
  if (hr > wr) {
    new_width = MAX(1, gint(rint(w / hr)));
    new_height = height;
  } else {
    new_width = width;
    new_height = MAX(1, gint(rint(h / wr)));
  }
  return gdk_pixbuf_scale_simple(pixbuf, new_width, new_height, GDK_INTERP_BILINEAR);
}

gboolean _dravik_vfs_thumbnails_present(void) {
  // The folders the removal walks, in both caches: a thumbnail only the
  // old cache holds must go with its file too.
  auto any_in = [](const std::string& root, const auto& folders) {
    for (const char* folder : folders) {
      GDir* dir = g_dir_open((root + folder).c_str(), 0, nullptr);
      if (dir == nullptr) continue;
      gboolean any = g_dir_read_name(dir) != nullptr;
      g_dir_close(dir);
      if (any) return true;
    }
    return false;
  };
  return any_in(thumbnails_dir(), kRemovedFolders) || any_in(old_thumbnails_dir(), kOldRemovedFolders);
}

void _dravik_vfs_thumbnail_remove_for_path(const DravikVfsPath* path) {
  if (path == nullptr) return;
  gchar uri[kUriMax];
  if (dravik_vfs_path_to_uri(path, uri, sizeof(uri), nullptr) <= 0) return;
  std::string name = thumb_name(uri);
  for (const char* folder : kRemovedFolders) g_unlink((thumbnails_dir() + folder + "/" + name).c_str());
  for (const char* folder : kOldRemovedFolders) g_unlink((old_thumbnails_dir() + folder + "/" + name).c_str());
}
