/*
 * Turns a file into the text that its parent renderer draws, and queues work for files whose data
 * is still lacking. Setting the property runs set_file, which computes the text once and stores
 * it; later draws reuse that text, so a changed file shows its new text when the property is set
 * again. The render step looks at the stored file, may queue it on the renderer's own generator,
 * and then lets the parent draw. The mode has to be settled before the first file is set, because
 * set_file reads it.
 */
#include "app/views/dravik-meta-renderer.h"

#include "config/kal-holders.h"

namespace {

enum { PROP_0, PROP_FILE = 6 };

// What the worker leaves on a file it has probed.
GQuark image_meta_quark() {
  // The static makes the string lookup happen once. The name has to equal the key the worker
  // stores under, or the file would look unprobed at every draw.
  static const GQuark quark = g_quark_from_static_string("dravik-vfs-image-meta-data");
  return quark;
}

// The new file is referenced before the old one is released, so setting the file already held
// cannot drop its last reference on the way.
void set_file(DravikMetaRenderer* renderer, DravikFile* file) {
  if (file != nullptr) g_object_ref(file);
  if (renderer->file != nullptr) g_object_unref(renderer->file);
  renderer->file = file;
  if (file == nullptr) return;
  kal::GChars text(renderer->meta_mode ? dravik_file_get_metainfo_string(file) : g_strdup(file->info->display_name));
  if (text) g_object_set(renderer, "text", text.get(), nullptr);
}

}  // namespace

G_DEFINE_TYPE(DravikMetaRenderer, dravik_meta_renderer, DRAVIK_TYPE_TEXT_RENDERER)

static void dravik_meta_renderer_init(DravikMetaRenderer* renderer) {
  renderer->generator = dravik_thumbnail_generator_new(nullptr);
}

static void dravik_meta_renderer_finalize(GObject* object) {
  auto* renderer = DRAVIK_META_RENDERER(object);
  // The generator's end waits for its worker.
  g_clear_object(&renderer->generator);
  g_clear_object(&renderer->file);
  G_OBJECT_CLASS(dravik_meta_renderer_parent_class)->finalize(object);
}

static void dravik_meta_renderer_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE: g_value_set_object(value, DRAVIK_META_RENDERER(object)->file); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_meta_renderer_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE: set_file(DRAVIK_META_RENDERER(object), DRAVIK_FILE(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_meta_renderer_render(GtkCellRenderer* cell, GdkWindow* window, GtkWidget* widget,
                                        GdkRectangle* background_area, GdkRectangle* cell_area,
                                        GdkRectangle* expose_area, GtkCellRendererState flags) {
  auto* renderer = DRAVIK_META_RENDERER(cell);
  // An unprobed file is queued in meta mode at any draw, in name mode just when it is stale.
  // Drawing does not wait for the answer.
  DravikFile* file = renderer->file;
  // Once probed, a file is not asked about again, whatever the probe found.
  if (file != nullptr && g_object_get_qdata(G_OBJECT(file), image_meta_quark()) == nullptr &&
      (renderer->meta_mode || dravik_file_needs_background_refresh(file)))
    dravik_thumbnail_generator_queue_file(renderer->generator, file, DRAVIK_META_RENDERER_QUEUE_LIMIT);
  GTK_CELL_RENDERER_CLASS(dravik_meta_renderer_parent_class)
      ->render(cell, window, widget, background_area, cell_area, expose_area, flags);
}

static void dravik_meta_renderer_class_init(DravikMetaRendererClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_meta_renderer_finalize;
  gobject_class->get_property = dravik_meta_renderer_get_property;
  gobject_class->set_property = dravik_meta_renderer_set_property;
  GTK_CELL_RENDERER_CLASS(klass)->render = dravik_meta_renderer_render;

  g_object_class_install_property(
      gobject_class, PROP_FILE,
      g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

GtkCellRenderer* dravik_meta_renderer_new(gboolean meta_mode) {
  auto* renderer = DRAVIK_META_RENDERER(g_object_new(DRAVIK_TYPE_META_RENDERER, nullptr));
  // No file has been set at this point, so the first text is already made in the right mode.
  renderer->meta_mode = meta_mode;
  return GTK_CELL_RENDERER(renderer);
}
