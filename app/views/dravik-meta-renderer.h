// DravikMetaRenderer: the text renderer of a file's name or meta line.
//
// Takes a DravikFile ("file") instead of a string: in name mode it shows
// the file's display name, in meta mode the meta line (image size and file
// size). While drawing it asks a worker of its own to refresh stale file
// information and to probe image sizes, so the meta line fills in by
// itself: the result comes back as a change of the file, and the view
// draws the row again.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "app/core/dravik-thumbnail-generator.h"
#include "app/views/dravik-text-renderer.h"

G_BEGIN_DECLS

typedef struct _DravikMetaRendererClass DravikMetaRendererClass;
typedef struct _DravikMetaRenderer DravikMetaRenderer;

#define DRAVIK_TYPE_META_RENDERER (dravik_meta_renderer_get_type())
#define DRAVIK_META_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_META_RENDERER, DravikMetaRenderer))
#define DRAVIK_META_RENDERER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_META_RENDERER, DravikMetaRendererClass))
#define DRAVIK_IS_META_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_META_RENDERER))
#define DRAVIK_IS_META_RENDERER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_META_RENDERER))
#define DRAVIK_META_RENDERER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_META_RENDERER, DravikMetaRendererClass))

// How many requests may wait on a renderer's worker; older ones are
// dropped beyond it.
#define DRAVIK_META_RENDERER_QUEUE_LIMIT 2048

struct _DravikMetaRendererClass {
  DravikTextRendererClass parent_class;
};

struct _DravikMetaRenderer {
  DravikTextRenderer parent;

  // Without a thumbnail factory: it only refreshes information and probes
  // image sizes. Owned.
  DravikThumbnailGenerator* generator;
  DravikFile* file;  // referenced, or NULL
  // FALSE: the display name; TRUE: the meta line. Fixed at creation.
  gboolean meta_mode;
};

GType dravik_meta_renderer_get_type(void) G_GNUC_CONST;

GtkCellRenderer* dravik_meta_renderer_new(gboolean meta_mode) G_GNUC_MALLOC;

G_END_DECLS
