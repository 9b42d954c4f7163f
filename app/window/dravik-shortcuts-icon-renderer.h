// DravikShortcutsIconRenderer: the icon renderer of the side panes. With a
// volume set it draws the volume's icon, dimmed while the volume is not
// mounted; without one it draws as DravikIconRenderer does.
//
// Property: "volume" (DravikVfsVolume, default NULL).
//
// Main thread only.
#pragma once

#include "app/views/dravik-icon-renderer.h"
#include "vfs/volumes/dravik-vfs-volume.h"

G_BEGIN_DECLS

typedef struct _DravikShortcutsIconRendererClass DravikShortcutsIconRendererClass;
typedef struct _DravikShortcutsIconRenderer DravikShortcutsIconRenderer;

#define DRAVIK_TYPE_SHORTCUTS_ICON_RENDERER (dravik_shortcuts_icon_renderer_get_type())
#define DRAVIK_SHORTCUTS_ICON_RENDERER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_SHORTCUTS_ICON_RENDERER, DravikShortcutsIconRenderer))
#define DRAVIK_IS_SHORTCUTS_ICON_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_SHORTCUTS_ICON_RENDERER))

struct _DravikShortcutsIconRendererClass {
  DravikIconRendererClass parent_class;
};

struct _DravikShortcutsIconRenderer {
  DravikIconRenderer parent;
  DravikVfsVolume* volume;  // referenced, or NULL
};

GType dravik_shortcuts_icon_renderer_get_type(void) G_GNUC_CONST;

GtkCellRenderer* dravik_shortcuts_icon_renderer_new(void) G_GNUC_MALLOC;

G_END_DECLS
