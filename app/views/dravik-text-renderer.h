// DravikTextRenderer: the cell renderer of file names and other texts in
// the folder views.
//
// Draws one string with Pango, optionally wrapped to a width; with
// "follow-state" it draws the selection as a box with cut corners and the
// focus as an icon view item does, with "follow-prelit" it underlines the
// text while the pointer is over it. In "editable" mode it edits the text
// in place with an entry that first selects the name without its
// extension, and emits "edited" (path, new text) when the edit is taken.
//
// Without a wrap width the size is estimated from the number of characters
// and the font's approximate character width, without laying the text out.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikTextRendererClass DravikTextRendererClass;
typedef struct _DravikTextRenderer DravikTextRenderer;

#define DRAVIK_TYPE_TEXT_RENDERER (dravik_text_renderer_get_type())
#define DRAVIK_TEXT_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_TEXT_RENDERER, DravikTextRenderer))
#define DRAVIK_TEXT_RENDERER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_TEXT_RENDERER, DravikTextRendererClass))
#define DRAVIK_IS_TEXT_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_TEXT_RENDERER))
#define DRAVIK_IS_TEXT_RENDERER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_TEXT_RENDERER))
#define DRAVIK_TEXT_RENDERER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_TEXT_RENDERER, DravikTextRendererClass))

struct _DravikTextRendererClass {
  GtkCellRendererClass parent_class;

  // signals
  void (*edited)(DravikTextRenderer* text_renderer, const gchar* path, const gchar* text);
};

struct _DravikTextRenderer {
  GtkCellRenderer parent;

  // Made for `widget`, whose font the metrics below come from.
  PangoLayout* layout;
  GtkWidget* widget;  // referenced
  // The text is the built-in empty string, not a copy to free.
  gboolean text_static;
  gchar* text;  // never NULL
  // Pixels, from the widget style's font.
  gint char_width;
  gint char_height;
  PangoWrapMode wrap_mode;
  // Pixels; -1 means no wrapping.
  gint wrap_width;
  gboolean follow_state;
  // The widget's "focus-padding" plus "focus-line-width".
  gint focus_width;
  gboolean follow_prelit;

  // The in-place editor while editing, and its context menu.
  GtkWidget* entry;
  gboolean entry_menu_active;
  guint entry_menu_popdown_timer;  // 0 when none
};

GType dravik_text_renderer_get_type(void) G_GNUC_CONST;

GtkCellRenderer* dravik_text_renderer_new(void) G_GNUC_MALLOC;

G_END_DECLS
