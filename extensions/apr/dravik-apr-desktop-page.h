// DravikAprDesktopPage: the page of a local desktop entry: its description,
// command or URL, comment and launch options. Every edit is written into
// the file at once, when a field is activated or left and when an option is
// toggled.
#pragma once

#include "extensions/apr/dravik-apr-abstract-page.h"

G_BEGIN_DECLS

#define DRAVIK_APR_TYPE_DESKTOP_PAGE (dravik_apr_desktop_page_get_type())
#define DRAVIK_APR_DESKTOP_PAGE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_APR_TYPE_DESKTOP_PAGE, DravikAprDesktopPage))
#define DRAVIK_APR_IS_DESKTOP_PAGE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_APR_TYPE_DESKTOP_PAGE))

typedef struct _DravikAprDesktopPage DravikAprDesktopPage;
typedef struct _DravikAprDesktopPageClass DravikAprDesktopPageClass;

struct _DravikAprDesktopPageClass {
  DravikAprAbstractPageClass parent_class;
};

struct _DravikAprDesktopPage {
  DravikAprAbstractPage parent_instance;

  GtkWidget* description_entry;
  GtkWidget* command_entry;
  GtkWidget* url_entry;
  GtkWidget* comment_entry;
  GtkWidget* snotify_button;
  GtkWidget* terminal_button;

  // The texts last shown or saved, so that a refresh leaves alone what the
  // file did not change.
  gchar* description_text;
  gchar* command_text;
  gchar* url_text;
  gchar* comment_text;
};

GType dravik_apr_desktop_page_get_type(void) G_GNUC_CONST;
void dravik_apr_desktop_page_register_type(DravikxProviderPlugin* plugin);

// The handlers of the fields and options; each saves its widget.
void dravik_apr_desktop_page_activated(GtkWidget* entry, DravikAprDesktopPage* desktop_page);
gboolean dravik_apr_desktop_page_focus_out_event(GtkWidget* entry, GdkEventFocus* event,
                                                 DravikAprDesktopPage* desktop_page);
void dravik_apr_desktop_page_toggled(GtkWidget* button, DravikAprDesktopPage* desktop_page);
// Writes one widget's value into the file; a failure is shown.
void dravik_apr_desktop_page_save_widget(DravikAprDesktopPage* desktop_page, GtkWidget* widget);

G_END_DECLS
