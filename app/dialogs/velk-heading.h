// VelkHeading: the banner at the top of a titled dialog: an icon, a large
// bold title and an optional subtitle under it, on the background colour
// of text entries.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _VelkHeadingPrivate VelkHeadingPrivate;
typedef struct _VelkHeadingClass VelkHeadingClass;
typedef struct _VelkHeading VelkHeading;

#define VELK_TYPE_HEADING (velk_heading_get_type())
#define VELK_HEADING(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), VELK_TYPE_HEADING, VelkHeading))
#define VELK_HEADING_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), VELK_TYPE_HEADING, VelkHeadingClass))
#define VELK_IS_HEADING(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), VELK_TYPE_HEADING))
#define VELK_IS_HEADING_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), VELK_TYPE_HEADING))
#define VELK_HEADING_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), VELK_TYPE_HEADING, VelkHeadingClass))

struct _VelkHeadingClass {
  GtkWidgetClass parent_class;
};

struct _VelkHeading {
  GtkWidget parent;
  VelkHeadingPrivate* priv;
};

GType velk_heading_get_type(void) G_GNUC_CONST;

// Without icon or texts.
GtkWidget* velk_heading_new(void);

// Getters return what the heading holds; setters copy (or reference) what
// they are given, queue a resize and notify their property. An icon wins
// over an icon name.
GdkPixbuf* velk_heading_get_icon(VelkHeading* heading);
void velk_heading_set_icon(VelkHeading* heading, GdkPixbuf* icon);
const gchar* velk_heading_get_icon_name(VelkHeading* heading);
void velk_heading_set_icon_name(VelkHeading* heading, const gchar* icon_name);
const gchar* velk_heading_get_subtitle(VelkHeading* heading);
void velk_heading_set_subtitle(VelkHeading* heading, const gchar* subtitle);
const gchar* velk_heading_get_title(VelkHeading* heading);
void velk_heading_set_title(VelkHeading* heading, const gchar* title);

G_END_DECLS
