/*
 * Turns icon names, image files and DravikFile objects into pixbufs that fit a requested size, and
 * caches what it loads. Named icons pass through load_named; a file's thumbnail is searched in
 * three size classes, and a missing one is queued on a generator, whose result a later request
 * picks up from the file's object data. The cache holds one reference per pixbuf, and a ring of
 * recent pixbufs holds another, so that the delayed sweep drops just what nobody else uses. A
 * theme change empties both. Each factory is found again through its icon theme's object data.
 */
#include "app/core/dravik-icon-factory.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <math.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "app/core/dravik-thumbnail-generator.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/reloc.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "widgets/ruk-icon-names.h"
#include "widgets/ruk-pixbuf.h"

namespace {

enum { PROP_0, PROP_ICON_THEME, PROP_SHOW_THUMBNAILS };

constexpr int kRingSize = 32;
// In milliseconds: the sweep comes 30 seconds after the use that scheduled it.
constexpr guint kSweepDelay = 30000;
constexpr char kThemeFactoryKey[] = "dravik-icon-factory";
constexpr char kLoadingIcon[] = "gnome-fs-loading-icon";
// Icon files are small; anything larger is no icon (a desktop entry in a
// browsed folder may name any file at all).
constexpr goffset kIconFileMax = 16 * 1024 * 1024;

// The three thumbnail size classes: the bound of a request and the size its
// thumbnails are cached under (which only keeps them apart from icons).
struct SizeClass {
  gint width;
  gint height;
  gint key_width;
  gint key_height;
};
// Classes 1 and 2 share the key size 512 x 512, so in the cache only the file name tells their
// thumbnails apart.
constexpr SizeClass kClasses[3] = {{160, 120, 128, 128}, {512, 512, 512, 512}, {1920, 1080, 512, 512}};
// The search order from each class: itself, the larger ones, the smaller.
constexpr int kSearchOrder[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}};

// The smallest class that holds both sides: 160 x 120 gives 0, 161 x 100 gives 1 because of its
// width, and 600 x 400 gives 2. A request beyond the largest class, such as 4000 x 3000, also gets
// 2.
int class_of(gint width, gint height) {
  for (int k = 0; k < 3; ++k)
    if (kClasses[k].width >= width && kClasses[k].height >= height) return k;
  return 2;
}

struct Quarks {
  GQuark thumb_path[3];    // on a file: the file name of its thumbnail in class k
  GQuark thumb_pixbuf[3];  // on a file: a thumbnail delivered by generator k
  GQuark source_path;      // on a thumbnail: the path of the file it was handed out for
  GQuark source_time;      // and that file's modification time then
};

const Quarks& quarks() {
  static const Quarks q = [] {
    Quarks made{};
    for (int k = 0; k < 3; ++k) {
      // g_quark_from_string copies the text, so these temporary names may be freed at the end of
      // each round; the two literals below are used in place.
      kal::GChars path(g_strdup_printf("dravik-file-thumb-path-%d", k));
      kal::GChars pixbuf(g_strdup_printf("dravik-file-thumb-pixbuf-%d", k));
      made.thumb_path[k] = g_quark_from_string(path.get());
      made.thumb_pixbuf[k] = g_quark_from_string(pixbuf.get());
    }
    made.source_path = g_quark_from_static_string("dravik-icon-thumb-path");
    made.source_time = g_quark_from_static_string("dravik-icon-thumb-time");
    return made;
  }();
  return q;
}

// A cache key: the name lives in the same allocation.
struct IconKey {
  gint32 width;
  gint32 height;
  char name[1];
};

IconKey* icon_key_new(const gchar* name, gint width, gint height) {
  const gsize length = strlen(name);
  // One block for numbers and text, so a single g_free releases a key. For "abc" that is 8 bytes
  // for the two sizes, 3 for the letters and 1 for the terminator, 12 in all.
  auto* key = static_cast<IconKey*>(g_malloc(offsetof(IconKey, name) + length + 1));
  key->width = width;
  key->height = height;
  memcpy(key->name, name, length + 1);
  return key;
}

guint icon_key_hash(gconstpointer data) {
  const auto* key = static_cast<const IconKey*>(data);
  // Mixes in the width, the bytes of the name and the four bytes of the height, lowest first.
  // These are the same three fields that icon_key_equal compares, so equal keys get equal hashes;
  // a field added to one function must be added to the other. The signed casts make the result
  // independent of whether plain char is signed.
  guint32 hash = guint32(key->width) << 5;
  for (const char* p = key->name; *p != '\0'; ++p) hash = hash * 31 + guint32(gint32(static_cast<signed char>(*p)));
  for (int i = 0; i < 4; ++i)
    hash = hash * 31 + guint32(gint32(static_cast<signed char>(guint32(key->height) >> (8 * i) & 0xFF)));
  return hash;
}

gboolean icon_key_equal(gconstpointer a, gconstpointer b) {
  const auto* x = static_cast<const IconKey*>(a);
  const auto* y = static_cast<const IconKey*>(b);
  return x->width == y->width && x->height == y->height && strcmp(x->name, y->name) == 0;
}

// Everything that is not plain C.
struct Private {
  // A strong reference: the factory keeps its theme alive, while the theme's pointer back to the
  // factory holds nothing.
  kal::Ref<GtkIconTheme> icon_theme;
  bool show_thumbnails = false;
  kal::Ref<DravikVfsThumbFactory> thumb_factories[3];
  kal::Ref<DravikThumbnailGenerator> generators[3];
  // IconKey (freed) -> GdkPixbuf (one reference).
  GHashTable* cache = nullptr;
  // Each slot that is not null owns one reference, on top of the one the cache holds.
  GdkPixbuf* ring[kRingSize] = {};
  // The slot that is overwritten next.
  int ring_index = 0;
  // Zero while no sweep is pending.
  guint sweep_id = 0;
  gulong theme_hook_id = 0;
};

// Built-in pictures, made once and never freed.

void put(guchar* pixels, int stride, int x, int y, guchar r, guchar g, guchar b, guchar a) {
  // Four bytes per pixel, so the picture must have an alpha channel, and x and y must lie inside
  // it. Rows are found through the stride because they may be padded.
  guchar* p = pixels + y * stride + x * 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// 64 x 64: a transparent inside (3 pixels in from the left and top, 6 from
// the right and bottom) ringed by a grey line (187, 187, 187), a black
// outline and a soft shadow along the right and bottom edges.
GdkPixbuf* frame_image() {
  static GdkPixbuf* frame = [] {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 64);
    gdk_pixbuf_fill(pb, 0);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    // The shadow, strongest next to the outline.
    const guchar shade[3] = {96, 48, 16};
    for (int d = 0; d < 3; ++d)
      for (int i = 3 + d; i <= 63; ++i) {
        // Each round moves one pixel outwards and starts one pixel later. Where the two arms meet,
        // the later and fainter round wins: pixel (61, 62) is first written with alpha 96 and then
        // with 48.
        put(px, stride, 61 + d, i, 0, 0, 0, shade[d]);
        put(px, stride, i, 61 + d, 0, 0, 0, shade[d]);
      }
    for (int i = 0; i <= 60; ++i) {
      for (int edge : {0, 60}) {
        put(px, stride, edge, i, 0, 0, 0, 255);
        put(px, stride, i, edge, 0, 0, 0, 255);
      }
    }
    for (int i = 1; i <= 59; ++i) {
      for (int edge : {1, 59}) {
        put(px, stride, edge, i, 187, 187, 187, 255);
        put(px, stride, i, edge, 187, 187, 187, 255);
      }
    }
    return pb;
  }();
  return frame;
}

// 48 x 48: a sheet of paper with a folded corner.
GdkPixbuf* builtin_fallback() {
  static GdkPixbuf* picture = [] {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 48);
    gdk_pixbuf_fill(pb, 0);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    constexpr int left = 8, right = 39, top = 3, bottom = 44, fold = 10;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        // How far x lies to the right of the diagonal cut, which runs from (29, 3) to (39, 13). In
        // the top row x = 29 gives 0 and is drawn as edge, while x = 30 gives 1 and stays
        // transparent.
        const int into_corner = (x - (right - fold)) - (y - top);
        if (into_corner > 0) continue;  // cut off by the fold
        const bool edge = x == left || y == bottom || x == right || y == top || into_corner == 0;
        if (edge)
          put(px, stride, x, y, 100, 100, 100, 255);
        else
          put(px, stride, x, y, 250, 250, 250, 255);
      }
    // The folded-over corner.
    for (int y = top; y <= top + fold; ++y)
      for (int x = right - fold; x <= right - fold + (y - top); ++x) {
        // The flap is the triangle below the cut, painted over the sheet: one pixel wide in row 3
        // and eleven in row 13, with its left side, bottom and diagonal in the edge colour.
        const bool edge = x == right - fold || y == top + fold || x == right - fold + (y - top);
        put(px, stride, x, y, edge ? 100 : 215, edge ? 100 : 215, edge ? 100 : 215, 255);
      }
    return pb;
  }();
  return picture;
}

const gchar* fallback_file() {
  static const gchar* file =
      g_build_filename(reloc_get_dir(RELOC_DATADIR), "pixmaps", "Kalmora", "Kalmora-fallback-icon.png", nullptr);
  return file;
}

struct ScaleBounds {
  gint width;
  gint height;
};

// Up or down to fit the bounds, the aspect ratio kept.
void at_scale(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  const auto* bounds = static_cast<const ScaleBounds*>(data);
  // Without this, an image reporting a zero side would lead to a division by zero below.
  if (width <= 0 || height <= 0) return;
  // The smaller ratio makes both sides fit: 100 x 50 into 48 x 48 gives 0.48 and so 48 x 24. A
  // very flat image such as 1000 x 2 would round to a height of 0, which the lower limit of 1
  // prevents.
  const double ratio = std::min(double(bounds->width) / width, double(bounds->height) / height);
  gdk_pixbuf_loader_set_size(loader, std::max(1, gint(rint(width * ratio))), std::max(1, gint(rint(height * ratio))));
}

// An image file at scale into WIDTH x HEIGHT. Only a regular file of
// bounded size is read: a named pipe would block the window, a device or a
// huge file would fill its memory.
GdkPixbuf* load_icon_file(const gchar* filename, gint width, gint height) {
  // Non-blocking, because opening a named pipe without a writer would otherwise wait before its
  // type could be checked.
  int fd = g_open(filename, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  struct stat st;
  // Asked of the open descriptor rather than the name, so the file that is checked is the very one
  // that is read, even if the name is replaced in between.
  if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kIconFileMax) {
    close(fd);
    return nullptr;
  }
  ScaleBounds bounds{width, height};
  auto loader = kal::adopt(gdk_pixbuf_loader_new());
  // The handler gets a pointer to a local variable; that holds because the loader is written and
  // closed before this function returns.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(at_scale), &bounds);
  guchar chunk[64 * 1024];
  bool ok = true;
  for (goffset total = 0;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // The size is counted again while reading, since the file may grow after the check above. Only
    // a clean end of file (n is 0) leaves ok true; a read error or too many bytes makes the whole
    // load fail.
    if (n <= 0 || (total += n) > kIconFileMax) {
      ok = n == 0;
      break;
    }
    if (!gdk_pixbuf_loader_write(loader.get(), chunk, gsize(n), nullptr)) {
      ok = false;
      break;
    }
  }
  close(fd);
  // Closed even after a failure, because a GdkPixbufLoader must not be finalized while open.
  // Closing also reports an image that was cut short.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (!ok || !closed) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // The loader owns its pixbuf, so the caller needs a reference that outlives the loader.
  return pixbuf != nullptr ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

GdkPixbuf* fallback_icon(gint width, gint height) {
  // Three attempts: the installed picture, the built-in sheet scaled to fit, then a plain black
  // area. If even that cannot be allocated, g_error ends the program, so callers never see null.
  GdkPixbuf* pixbuf = load_icon_file(fallback_file(), width, height);
  if (pixbuf == nullptr) pixbuf = dravik_gdk_pixbuf_scale_ratio(builtin_fallback(), width, height);
  if (pixbuf == nullptr) {
    pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (pixbuf != nullptr) gdk_pixbuf_fill(pixbuf, 0);
  }
  if (pixbuf == nullptr) g_error(_("Failed to allocate pixbuf memory for %d x %d image\n"), width, height);
  return pixbuf;
}

// Thumbnails of 128 pixels or more get a frame, unless they have a shape
// of their own (a border pixel that is not wholly opaque). Takes PIXBUF's
// reference.
GdkPixbuf* frame_thumbnail(GdkPixbuf* pixbuf) {
  if (pixbuf == nullptr) return nullptr;
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  // Left unframed only when both sides are below 128: 100 x 80 is returned as it is, while 128 x
  // 20 goes on to the border test.
  if (w < 128 && h < 128) return pixbuf;
  if (gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) == 4) {
    const guchar* px = gdk_pixbuf_read_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    auto alpha = [&](int x, int y) { return px[y * stride + x * 4 + 3]; };
    // Top and bottom rows first, then the two sides without the corners already seen. One pixel
    // with an alpha below 255 is enough to return the thumbnail unframed.
    for (int x = 0; x < w; ++x)
      if (alpha(x, 0) != 255 || alpha(x, h - 1) != 255) return pixbuf;
    for (int y = 1; y < h - 1; ++y)
      if (alpha(0, y) != 255 || alpha(w - 1, y) != 255) return pixbuf;
  }
  GdkPixbuf* framed = ruk_gdk_pixbuf_frame(pixbuf, frame_image(), 3, 3, 6, 6);
  // A failed framing costs only the frame; the thumbnail itself is still returned with its
  // reference.
  if (framed == nullptr) return pixbuf;
  g_object_unref(pixbuf);
  return framed;
}

}  // namespace

// GObject allocates the instance as zeroed memory and runs no C++ constructors, so the members
// that need them live in Private, which is created in init and deleted in finalize.
struct _DravikIconFactory {
  GObject parent;
  Private* priv;
};

G_DEFINE_TYPE(DravikIconFactory, dravik_icon_factory, G_TYPE_OBJECT)

namespace {

// Not a reference: a weak pointer sets it back to null when the last holder lets the default
// factory go.
DravikIconFactory* default_factory = nullptr;

gboolean sweep(gpointer data) {
  // GLib runs timeout callbacks without the GDK lock, so it is taken around the work on the cache.
  gdk_threads_enter();
  _dravik_icon_factory_sweep(DRAVIK_ICON_FACTORY(data));
  gdk_threads_leave();
  // Ends the timeout, whose destroy notification then clears sweep_id, so that a later use can
  // schedule the next sweep.
  return FALSE;
}

void sweep_removed(gpointer data) { DRAVIK_ICON_FACTORY(data)->priv->sweep_id = 0; }

// The ring keeps the most recently used alive across sweeps.
void mark_recently_used(DravikIconFactory* self, GdkPixbuf* pixbuf) {
  Private* p = self->priv;
  // A pixbuf already in the ring keeps its slot, so slots are reused in order of entry and not of
  // last use. Without this test one popular icon could fill several slots.
  for (GdkPixbuf* held : p->ring)
    if (held == pixbuf) return;
  if (p->ring[p->ring_index] != nullptr) g_object_unref(p->ring[p->ring_index]);
  p->ring[p->ring_index] = GDK_PIXBUF(g_object_ref(pixbuf));
  // Wraps around: after slot 31 comes slot 0, whose holder has then been in the ring the longest.
  p->ring_index = (p->ring_index + 1) % kRingSize;
  if (p->sweep_id == 0) p->sweep_id = g_timeout_add_full(G_PRIORITY_LOW, kSweepDelay, sweep, self, sweep_removed);
}

void clear_ring(Private* p) {
  // ring_index may stay where it is, since with all slots empty any position is a valid start.
  for (GdkPixbuf*& held : p->ring) {
    if (held != nullptr) g_object_unref(held);
    held = nullptr;
  }
}

GdkPixbuf* cache_lookup(DravikIconFactory* self, const gchar* name, gint width, gint height) {
  IconKey* key = icon_key_new(name, width, height);
  auto* pixbuf = static_cast<GdkPixbuf*>(g_hash_table_lookup(self->priv->cache, key));
  g_free(key);
  if (pixbuf == nullptr) return nullptr;
  mark_recently_used(self, pixbuf);
  // The caller receives a reference of its own, so a sweep or a theme change cannot free the
  // pixbuf under it.
  return GDK_PIXBUF(g_object_ref(pixbuf));
}

void cache_insert(DravikIconFactory* self, const gchar* name, gint width, gint height, GdkPixbuf* pixbuf) {
  // The cache adds its own reference and leaves the caller's alone. For a key that exists already,
  // g_hash_table_replace frees the old key and drops the old pixbuf.
  g_hash_table_replace(self->priv->cache, icon_key_new(name, width, height), g_object_ref(pixbuf));
  mark_recently_used(self, pixbuf);
}

bool cache_remove(DravikIconFactory* self, const gchar* name, gint width, gint height) {
  IconKey* key = icon_key_new(name, width, height);
  // The result tells whether there was an entry; file_thumbnail relies on it to decide whether to
  // order the thumbnail again.
  const bool removed = g_hash_table_remove(self->priv->cache, key);
  g_free(key);
  return removed;
}

// A thumbnail found in class K under the file name THUMB: framed, cached
// and marked. Takes PIXBUF's reference and returns the one to hand out.
GdkPixbuf* cache_thumbnail(DravikIconFactory* self, int k, GdkPixbuf* pixbuf, const gchar* thumb) {
  pixbuf = frame_thumbnail(pixbuf);
  cache_insert(self, thumb, kClasses[k].key_width, kClasses[k].key_height, pixbuf);
  return pixbuf;
}

// A scalable theme icon, drawn once per size class through the thumbnail
// cache and read back from there afterwards.
GdkPixbuf* render_scalable(DravikIconFactory* self, const gchar* filename, gint width, gint height) {
  auto path = kal::adopt(dravik_vfs_path_new(filename, nullptr));
  if (!path) return nullptr;
  auto info = kal::adopt(dravik_vfs_info_new_for_path_fast(path.get(), nullptr));
  if (!info) return nullptr;
  // The class is chosen for the requested size, so sizes within one class share a stored
  // rendering, which is scaled down for each request further below.
  DravikVfsThumbFactory* factory = self->priv->thumb_factories[class_of(width, height)].get();
  GdkPixbuf* thumbnail = nullptr;
  kal::GChars found(dravik_vfs_thumb_factory_lookup_thumbnail_with_pixbuf(factory, info.get(), &thumbnail));
  if (thumbnail == nullptr) {
    thumbnail = dravik_vfs_thumb_factory_generate_thumbnail(factory, info.get());
    kal::Error error;
    if (thumbnail != nullptr && !dravik_vfs_thumb_factory_store_thumbnail(factory, thumbnail, info.get(), error.out())) {
      g_warning("Failed to store thumbnail for \"%s\" (%s), disabling thumbnailing", filename, error.message());
      // A store that fails once is likely to fail for each icon, so thumbnails are switched off
      // through the property, which notifies its listeners. The picture just drawn is still used
      // for this call.
      g_object_set(self, "show-thumbnails", FALSE, nullptr);
    }
  }
  if (thumbnail == nullptr) return nullptr;
  GdkPixbuf* scaled = ruk_gdk_pixbuf_scale_down(thumbnail, TRUE, width, height);
  g_object_unref(thumbnail);
  return scaled;
}

GdkPixbuf* load_themed(DravikIconFactory* self, const gchar* name, gint width, gint height) {
  // The smaller side is asked for, so that a square icon fits both bounds: 48 for a request of 64
  // x 48.
  GtkIconInfo* info = ruk_icon_names_lookup(self->priv->icon_theme.get(), name, MIN(width, height),
                                            GtkIconLookupFlags(0));
  if (info == nullptr) return nullptr;
  const gchar* filename = gtk_icon_info_get_filename(info);
  GdkPixbuf* pixbuf = nullptr;
  if (filename != nullptr && g_str_has_suffix(filename, ".svg"))
    pixbuf = render_scalable(self, filename, width, height);
  // GTK loads the other formats, and also an SVG whose rendering above gave nothing. The file name
  // belongs to info, which is therefore freed last.
  if (pixbuf == nullptr) pixbuf = gtk_icon_info_load_icon(info, nullptr);
  gtk_icon_info_free(info);
  return pixbuf;
}

GdkPixbuf* load_named(DravikIconFactory* self, const gchar* name, gint width, gint height, gboolean wants_default) {
  if (name == nullptr || *name == '\0') return wants_default ? fallback_icon(width, height) : nullptr;
  if (GdkPixbuf* hit = cache_lookup(self, name, width, height)) return hit;
  GdkPixbuf* pixbuf;
  if (g_path_is_absolute(name)) {
    pixbuf = load_icon_file(name, width, height);
    // A thumbnail asked for by its file name gets the same frame as one found through its file. A
    // failed load arrives here as null, which frame_thumbnail passes through.
    if (dravik_vfs_thumb_is_cache_file(name)) pixbuf = frame_thumbnail(pixbuf);
  } else {
    pixbuf = load_themed(self, name, width, height);
  }
  // The fallback icon is never cached.
  if (pixbuf == nullptr) return wants_default ? fallback_icon(width, height) : nullptr;
  // Stored under the requested size and not the actual one, so the next identical request hits
  // even when the picture came out smaller.
  cache_insert(self, name, width, height, pixbuf);
  return pixbuf;
}

void queue_thumbnail(DravikIconFactory* self, int k, DravikFile* source, DravikFile* target, gint limit) {
  // The source is the file to read, the target the one that receives the result under the quark of
  // class k; find_thumbnail looks there on a later request. They differ when a thumbnail is made
  // from a larger one.
  dravik_thumbnail_generator_queue_thumbnail(self->priv->generators[k].get(), source, target,
                                             quarks().thumb_pixbuf[k], limit);
}

// Where the search for a file's thumbnail ended.
struct Found {
  GdkPixbuf* pixbuf = nullptr;  // one reference
  // The class where the search ended; the requested class when nothing was found.
  int k;
  std::string thumb;  // the thumbnail's file name, or empty
};

// Orders FILE's thumbnail of class C; the new thumbnail state.
DravikFileThumbState request_thumbnail(DravikIconFactory* self, DravikFile* file, gint width, gint height, int c,
                                       const Found& found, gint limit) {
  Private* p = self->priv;
  // In this state file_thumbnail makes no further request for the file, so its type is not tested
  // at each redraw.
  if (!dravik_vfs_thumb_factory_can_thumbnail(p->thumb_factories[c].get(), file->info))
    return DRAVIK_FILE_THUMB_STATE_NONE;
  const gchar* mime = file->info->mime_info != nullptr ? dravik_vfs_mime_info_get_name(file->info->mime_info) : "";
  const bool jpeg = strcmp(mime, "image/jpeg") == 0;
  if (found.k > c) {
    // A smaller thumbnail is made from the larger one, except for small
    // photos, whose embedded preview is faster.
    if ((jpeg && width <= 180 && height <= 180) || found.thumb.empty()) {
      // An empty name means that the larger picture was delivered without a known file, so there
      // is nothing on disk to shrink.
      queue_thumbnail(self, c, file, file, limit);
    } else if (auto source = kal::adopt(dravik_file_get_for_uri(found.thumb.c_str(), nullptr))) {
      queue_thumbnail(self, c, source.get(), file, limit);
    } else {
      // The larger thumbnail could not be opened as a file, so the original serves as the source.
      queue_thumbnail(self, c, file, file, limit);
    }
  } else {
    // A photo without any thumbnail first gets a quick small one.
    const int k = found.pixbuf == nullptr && jpeg ? 0 : c;
    // For class 1 and a JPEG with no thumbnail, class 0 is queued first. Once that is delivered
    // and the state is still loading, the next request finds k = 0 with a pixbuf, and this line
    // then queues class 1.
    queue_thumbnail(self, k, file, file, limit);
  }
  return DRAVIK_FILE_THUMB_STATE_LOADING;
}

// The search of the size classes for a thumbnail of FILE, for a request
// of class C.
Found find_thumbnail(DravikIconFactory* self, DravikFile* file, int c) {
  Private* p = self->priv;
  const Quarks& q = quarks();
  GObject* object = G_OBJECT(file);
  for (int k : kSearchOrder[c]) {
    // For class 0 this leaves out class 2, whose large pictures are not loaded for a small
    // request; only their file name is used. For classes 1 and 2 it is true throughout.
    const bool near = k <= c + 1;
    auto* delivered = near ? static_cast<GdkPixbuf*>(g_object_get_qdata(object, q.thumb_pixbuf[k])) : nullptr;
    auto* thumb = static_cast<const gchar*>(g_object_get_qdata(object, q.thumb_path[k]));
    if (thumb == nullptr && dravik_file_get_thumb_state(file) == DRAVIK_FILE_THUMB_STATE_UNKNOWN) {
      gchar* computed = dravik_vfs_thumb_factory_get_thumbnail_path(p->thumb_factories[k].get(), file->info);
      // The file's object data takes over the string; thumb merely points into it.
      if (computed != nullptr) g_object_set_qdata_full(object, q.thumb_path[k], computed, g_free);
      thumb = computed;
    }
    if (delivered != nullptr) {
      // Stealing moves the delivered reference here without dropping it, and keeps the same
      // delivery from being picked up twice.
      g_object_steal_qdata(object, q.thumb_pixbuf[k]);
      Found found{delivered, k, thumb != nullptr ? thumb : ""};
      // Without a file name there is no cache key, so the picture is handed out unframed and
      // uncached.
      if (thumb != nullptr) found.pixbuf = cache_thumbnail(self, k, delivered, thumb);
      return found;
    }
    if (near && thumb != nullptr) {
      if (GdkPixbuf* hit = cache_lookup(self, thumb, kClasses[k].key_width, kClasses[k].key_height))
        return Found{hit, k, thumb};
      // Frees the string that thumb points to, so thumb must not be used in this round any more.
      // The path is recorded again only if the lookup below finds a picture.
      g_object_set_qdata(object, q.thumb_path[k], nullptr);
      GdkPixbuf* loaded = nullptr;
      gchar* name = dravik_vfs_thumb_factory_lookup_thumbnail_with_pixbuf(p->thumb_factories[k].get(), file->info,
                                                                          &loaded);
      if (name != nullptr && loaded != nullptr) {
        // The object data now owns name. It stays valid for the next line, where Found makes its
        // own copy.
        g_object_set_qdata_full(object, q.thumb_path[k], name, g_free);
        return Found{cache_thumbnail(self, k, loaded, name), k, name};
      }
      g_free(name);
      if (loaded != nullptr) g_object_unref(loaded);
    } else if (!near && thumb != nullptr) {
      // Name without picture: request_thumbnail uses that file as the source for the smaller
      // thumbnail.
      return Found{nullptr, k, thumb};
    }
  }
  return Found{nullptr, c, ""};
}

// Whether PIXBUF was handed out for another version (path or modification
// time) of FILE; the first hand-out stamps it.
bool is_stale(GdkPixbuf* pixbuf, DravikFile* file) {
  const Quarks& q = quarks();
  auto* path = static_cast<DravikVfsPath*>(g_object_get_qdata(G_OBJECT(pixbuf), q.source_path));
  auto* time = static_cast<gint64*>(g_object_get_qdata(G_OBJECT(pixbuf), q.source_time));
  // A fresh pixbuf has no stamps and counts as current. It gets a reference to the file's path and
  // a copy of the modification time, so later changes to the file's info show up as a difference:
  // stamped with 100, it is stale once the file says 200.
  if (path == nullptr || time == nullptr) {
    g_object_set_qdata_full(G_OBJECT(pixbuf), q.source_path, dravik_vfs_path_ref(file->info->path),
                            reinterpret_cast<GDestroyNotify>(dravik_vfs_path_unref));
    g_object_set_qdata_full(G_OBJECT(pixbuf), q.source_time, g_memdup2(&file->info->mtime, sizeof(gint64)), g_free);
    return false;
  }
  return !dravik_vfs_path_equal(path, file->info->path) || *time != file->info->mtime;
}

// The file's thumbnail, when it has one; orders it when it is missing.
GdkPixbuf* file_thumbnail(DravikIconFactory* self, DravikFile* file, gint width, gint height, gint limit) {
  const DravikFileThumbState s = dravik_file_get_thumb_state(file);
  dravik_file_refresh_if_stale(file);
  const int c = class_of(width, height);
  Found found = find_thumbnail(self, file, c);
  DravikFileThumbState state = s;
  // Only an undecided or pending file is ordered, and only while its exact class is missing. With
  // class 1 wanted and class 0 found, the small picture is shown and the right one is still
  // ordered.
  bool request = (s == DRAVIK_FILE_THUMB_STATE_UNKNOWN || s == DRAVIK_FILE_THUMB_STATE_LOADING) &&
                 !(found.pixbuf != nullptr && found.k == c);
  // Runs at most twice: after a stale thumbnail is dropped, found is empty, and the second round
  // ends right after the new order.
  for (;;) {
    if (request) state = request_thumbnail(self, file, width, height, c, found, limit);
    dravik_file_set_thumb_state(file, state);
    if (found.pixbuf == nullptr || !is_stale(found.pixbuf, file)) break;
    // Made for another version of the file: dropped, and ordered anew.
    if (!cache_remove(self, found.thumb.c_str(), kClasses[found.k].key_width, kClasses[found.k].key_height)) break;
    g_object_unref(found.pixbuf);
    g_object_set_qdata(G_OBJECT(file), quarks().thumb_path[c], nullptr);
    g_object_set_qdata(G_OBJECT(file), quarks().thumb_pixbuf[c], nullptr);
    found = Found{nullptr, c, ""};
    request = true;
  }
  GdkPixbuf* pixbuf = found.pixbuf;
  if (pixbuf == nullptr) return nullptr;
  // Much smaller than asked for (a small class shown while the asked one
  // is made): scaled up.
  if (gdk_pixbuf_get_width(pixbuf) < width / 3 * 2 && gdk_pixbuf_get_height(pixbuf) < height / 3 * 2) {
    // Reached only when both sides are under two thirds of the request, in whole numbers: for 96 x
    // 96 the limit is 64, so 48 x 48 is enlarged and 64 x 64 is not. If scaling fails, the small
    // picture is returned instead.
    GdkPixbuf* scaled = dravik_gdk_pixbuf_scale_ratio(pixbuf, width, height);
    if (scaled != nullptr) {
      // Still the file's thumbnail, for whoever asks the copy.
      const Quarks& q = quarks();
      auto* path = static_cast<DravikVfsPath*>(g_object_get_qdata(G_OBJECT(pixbuf), q.source_path));
      auto* time = g_object_get_qdata(G_OBJECT(pixbuf), q.source_time);
      if (path != nullptr && time != nullptr) {
        g_object_set_qdata_full(G_OBJECT(scaled), q.source_path, dravik_vfs_path_ref(path),
                                reinterpret_cast<GDestroyNotify>(dravik_vfs_path_unref));
        g_object_set_qdata_full(G_OBJECT(scaled), q.source_time, g_memdup2(time, sizeof(gint64)), g_free);
      }
      g_object_unref(pixbuf);
      pixbuf = scaled;
    }
  }
  return pixbuf;
}

gboolean theme_changed(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
  Private* p = DRAVIK_ICON_FACTORY(data)->priv;
  // The hook runs for a change of any icon theme in the process. Ring and cache both hold
  // references, so both are emptied; pixbufs already handed out live on with their holders.
  clear_ring(p);
  g_hash_table_remove_all(p->cache);
  // TRUE keeps the emission hook installed for the next change.
  return TRUE;
}

}  // namespace

static void dravik_icon_factory_init(DravikIconFactory* self) {
  Private* p = self->priv = new Private();
  // The table frees keys and drops its pixbuf references itself, on removal, replacement and
  // destruction.
  p->cache = g_hash_table_new_full(icon_key_hash, icon_key_equal, g_free, g_object_unref);
  for (int k = 0; k < 3; ++k) {
    p->thumb_factories[k] = kal::adopt(dravik_vfs_thumb_factory_new_at_size(kClasses[k].width, kClasses[k].height, FALSE));
    p->generators[k] = kal::adopt(dravik_thumbnail_generator_new(p->thumb_factories[k].get()));
  }
  // The hook holds a plain pointer to the factory, so finalize has to remove it. The signal can be
  // looked up only once the icon theme class is loaded, which the existing theme passed to
  // dravik_icon_factory_get_for_icon_theme ensures.
  p->theme_hook_id =
      g_signal_add_emission_hook(g_signal_lookup("changed", GTK_TYPE_ICON_THEME), 0, theme_changed, self, nullptr);
}

static void dravik_icon_factory_dispose(GObject* object) {
  Private* p = DRAVIK_ICON_FACTORY(object)->priv;
  // Removing the source also runs sweep_removed, which zeroes the id, so a repeated dispose does
  // not remove it twice. Private must still exist here, which is why it is deleted only in
  // finalize.
  if (p->sweep_id != 0) g_source_remove(p->sweep_id);
  G_OBJECT_CLASS(dravik_icon_factory_parent_class)->dispose(object);
}

static void dravik_icon_factory_finalize(GObject* object) {
  Private* p = DRAVIK_ICON_FACTORY(object)->priv;
  clear_ring(p);
  g_hash_table_destroy(p->cache);
  // Each generator's finalization waits for its worker.
  for (int k = 0; k < 3; ++k) {
    // The generator was created on top of the thumbnail factory and is released before it.
    p->generators[k].reset();
    p->thumb_factories[k].reset();
  }
  g_signal_remove_emission_hook(g_signal_lookup("changed", GTK_TYPE_ICON_THEME), p->theme_hook_id);
  // Clears the theme's pointer to this factory, so that the next request creates a new one instead
  // of finding a dead object. It has to precede the delete, which drops the reference to the
  // theme.
  if (p->icon_theme) g_object_set_data(G_OBJECT(p->icon_theme.get()), kThemeFactoryKey, nullptr);
  delete p;
  G_OBJECT_CLASS(dravik_icon_factory_parent_class)->finalize(object);  // last
}

static void dravik_icon_factory_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  Private* p = DRAVIK_ICON_FACTORY(object)->priv;
  switch (id) {
    case PROP_ICON_THEME: g_value_set_object(value, p->icon_theme.get()); break;
    case PROP_SHOW_THUMBNAILS: g_value_set_boolean(value, p->show_thumbnails); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_icon_factory_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  Private* p = DRAVIK_ICON_FACTORY(object)->priv;
  switch (id) {
    case PROP_SHOW_THUMBNAILS: {
      const bool show = g_value_get_boolean(value);
      // The property is installed with explicit notification, so GObject sends nothing by itself;
      // listeners hear only of real changes.
      if (show == p->show_thumbnails) break;
      p->show_thumbnails = show;
      g_object_notify_by_pspec(object, pspec);
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_icon_factory_class_init(DravikIconFactoryClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_icon_factory_dispose;
  gobject_class->finalize = dravik_icon_factory_finalize;
  gobject_class->get_property = dravik_icon_factory_get_property;
  gobject_class->set_property = dravik_icon_factory_set_property;
  g_object_class_install_property(
      gobject_class, PROP_ICON_THEME,
      g_param_spec_object("icon-theme", "icon-theme", "icon-theme", GTK_TYPE_ICON_THEME,
                          GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(
      gobject_class, PROP_SHOW_THUMBNAILS,
      g_param_spec_boolean("show-thumbnails", "show-thumbnails", "show-thumbnails", FALSE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS)));
}

DravikIconFactory* dravik_icon_factory_get_for_icon_theme(GtkIconTheme* icon_theme) {
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  auto* factory = static_cast<DravikIconFactory*>(g_object_get_data(G_OBJECT(icon_theme), kThemeFactoryKey));
  // At most one factory at a time serves a theme, so its users share one cache. Both paths return
  // a reference that the caller must release.
  if (factory != nullptr) return DRAVIK_ICON_FACTORY(g_object_ref(factory));
  factory = DRAVIK_ICON_FACTORY(g_object_new(DRAVIK_TYPE_ICON_FACTORY, nullptr));
  factory->priv->icon_theme = kal::ref(icon_theme);
  // No destroy notification: the theme's data does not keep the factory.
  g_object_set_data(G_OBJECT(icon_theme), kThemeFactoryKey, factory);
  return factory;
}

DravikIconFactory* dravik_icon_factory_get_default(void) {
  if (default_factory != nullptr) return DRAVIK_ICON_FACTORY(g_object_ref(default_factory));
  default_factory = dravik_icon_factory_get_for_icon_theme(gtk_icon_theme_get_default());
  // The first caller owns the only reference made here. When the last one goes, the weak pointer
  // resets default_factory, and the next call starts afresh.
  g_object_add_weak_pointer(G_OBJECT(default_factory), reinterpret_cast<gpointer*>(&default_factory));
  return default_factory;
}

GtkIconTheme* dravik_icon_factory_get_icon_theme(DravikIconFactory* factory) {
  kal_return_val_if_fail(DRAVIK_IS_ICON_FACTORY (factory), NULL);
  // Borrowed: the theme stays valid as long as the factory does, and no reference is added.
  return factory->priv->icon_theme.get();
}

GdkPixbuf* dravik_icon_factory_load_icon_at_size(DravikIconFactory* factory, const gchar* name, gint width,
                                                 gint height, gboolean wants_default) {
  kal_return_val_if_fail(DRAVIK_IS_ICON_FACTORY (factory), NULL);
  kal_return_val_if_fail(width > 0 && height > 0, NULL);
  return load_named(factory, name, width, height, wants_default);
}

GdkPixbuf* dravik_icon_factory_load_icon(DravikIconFactory* factory, const gchar* name, gint size,
                                         gboolean wants_default) {
  return dravik_icon_factory_load_icon_at_size(factory, name, size, size, wants_default);
}

GdkPixbuf* dravik_icon_factory_load_file_icon_at_size(DravikIconFactory* factory, DravikFile* file,
                                                      DravikFileIconState icon_state, gint width, gint height,
                                                      gint limit) {
  kal_return_val_if_fail(DRAVIK_IS_ICON_FACTORY (factory), NULL);
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  kal_return_val_if_fail(width > 0 && height > 0, NULL);
  Private* p = factory->priv;
  // Asked without the fallback, so a custom icon that cannot be loaded leaves the way open to the
  // thumbnail and the ordinary icon.
  if (const gchar* custom = dravik_vfs_info_get_custom_icon(file->info))
    if (GdkPixbuf* pixbuf = load_named(factory, custom, width, height, FALSE)) return pixbuf;
  if (p->show_thumbnails && file->info->type == DRAVIK_VFS_FILE_TYPE_REGULAR)
    if (GdkPixbuf* pixbuf = file_thumbnail(factory, file, width, height, limit)) return pixbuf;
  // Read again here, because file_thumbnail may just have ordered a thumbnail and set this state.
  if (dravik_file_get_thumb_state(file) == DRAVIK_FILE_THUMB_STATE_LOADING)
    if (GdkPixbuf* pixbuf = load_named(factory, kLoadingIcon, width, height, FALSE)) return pixbuf;
  const gchar* name = dravik_file_get_icon_name(file, icon_state, p->icon_theme.get());
  // The last step asks for the fallback, so a file always gets some picture.
  return load_named(factory, name, width, height, TRUE);
}

GdkPixbuf* dravik_icon_factory_load_file_icon(DravikIconFactory* factory, DravikFile* file,
                                              DravikFileIconState icon_state, gint size) {
  return dravik_icon_factory_load_file_icon_at_size(factory, file, icon_state, size, size, -1);
}

GdkPixbuf* dravik_gdk_pixbuf_scale_ratio(GdkPixbuf* pixbuf, gint width, gint height) {
  kal_return_val_if_fail(GDK_IS_PIXBUF (pixbuf), NULL);
  kal_return_val_if_fail(width > 0, NULL);
  kal_return_val_if_fail(height > 0, NULL);
  const gint w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  // The side with the larger ratio fills its bound and the other follows: 100 x 50 into 48 x 48
  // gives about 2.08 and 1.04, so the width becomes 48 and the height 24. Small pictures are
  // enlarged the same way, 16 x 16 to 48 x 48, and no side falls below 1.
  const double wr = double(w) / width, hr = double(h) / height;
  gint new_width = width, new_height = height;
  if (hr > wr)
    new_width = MAX(1, gint(rint(w / hr)));
  else
    new_height = MAX(1, gint(rint(h / wr)));
  return gdk_pixbuf_scale_simple(pixbuf, new_width, new_height, GDK_INTERP_BILINEAR);
}

// A count of 1 means that only the cache holds the pixbuf. One that is also in the ring, or still
// held by a caller, has at least 2 and stays for a later sweep.
void _dravik_icon_factory_sweep(DravikIconFactory* factory) {
  kal_return_if_fail(DRAVIK_IS_ICON_FACTORY (factory));
  // What only the cache holds goes.
  g_hash_table_foreach_remove(
      factory->priv->cache,
      [](gpointer, gpointer value, gpointer) -> gboolean { return G_OBJECT(value)->ref_count == 1; }, nullptr);
}
