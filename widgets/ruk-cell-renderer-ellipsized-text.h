// The toolkit's text cell renderer which, with "follow-state" on, draws the
// selection tightly behind the text and the focus rectangle around it
// instead of leaving the whole cell to the view.
#pragma once

#include <gtk/gtk.h>

// Declares a GObject subclass of GtkCellRendererText that adds no instance fields and no class
// slots. Code using this header therefore creates the renderer through the constructor and drives
// it through GObject properties and the inherited cell renderer methods.
G_BEGIN_DECLS

#define RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT (ruk_cell_renderer_ellipsized_text_get_type())
#define RUK_CELL_RENDERER_ELLIPSIZED_TEXT(obj)                                  \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT, \
                              RukCellRendererEllipsizedText))
#define RUK_CELL_RENDERER_ELLIPSIZED_TEXT_CLASS(klass)                       \
  (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT, \
                           RukCellRendererEllipsizedTextClass))
#define RUK_IS_CELL_RENDERER_ELLIPSIZED_TEXT(obj) \
  (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT))
#define RUK_IS_CELL_RENDERER_ELLIPSIZED_TEXT_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT))
#define RUK_CELL_RENDERER_ELLIPSIZED_TEXT_GET_CLASS(obj)                       \
  (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_CELL_RENDERER_ELLIPSIZED_TEXT, \
                             RukCellRendererEllipsizedTextClass))

typedef struct _RukCellRendererEllipsizedText RukCellRendererEllipsizedText;
typedef struct _RukCellRendererEllipsizedTextClass RukCellRendererEllipsizedTextClass;

// The parent must stay the first member: GObject casts reinterpret the same pointer as the parent
// type.
struct _RukCellRendererEllipsizedText {
  GtkCellRendererText __parent__;
};

// As with the instance, the parent class comes first so that inherited slots keep their offsets.
struct _RukCellRendererEllipsizedTextClass {
  GtkCellRendererTextClass __parent__;
};

// G_GNUC_CONST lets the compiler merge or drop repeated calls, so don't call this only for its
// side effect of registering the type.
GType ruk_cell_renderer_ellipsized_text_get_type(void) G_GNUC_CONST;

GtkCellRenderer* ruk_cell_renderer_ellipsized_text_new(void) G_GNUC_MALLOC;

G_END_DECLS
